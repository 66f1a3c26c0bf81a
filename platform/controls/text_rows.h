// Rows of text in a white view, as the list box shows its items and the container
// its records: one row per entry from the top, the selected one in the selection
// colours. Geometry as plain functions so painting and hit-testing agree.
#pragma once

#include <string_view>

#include "base/geometry.h"

namespace pm {
class Painter;
struct Look;
}

namespace pm::rows {

// At the look of the control's top-level.
int32_t RowHeight(const Look& look);
// Whole rows that fit in a view this high (at least one).
int FullRows(const Look& look, int32_t viewHeight);
// Row `index` of a view whose first shown row is `top`.
Rect RowRect(const Look& look, const Rect& view, int top, int index);
// The row under p (may be past the last entry), or -1 when p is outside the view.
int RowAt(const Look& look, const Rect& view, int top, Point p);
// The top row that keeps `top` as far as possible while `index` shows whole.
int TopToReveal(int top, int index, int visible);
// `top` within 0 .. count - visible.
int ClampTop(int top, int count, int visible);
void PaintRow(Painter& p, const Rect& row, std::string_view text, bool selected);
// The dotted keyboard cursor round a row, light on a selected one so that it shows.
void PaintCursor(Painter& p, const Rect& row, bool selected);

}  // namespace pm::rows
