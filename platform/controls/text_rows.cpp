/*
 * Places rows of equal height in a view whose y grows upwards, so row positions are measured down
 * from the view's top edge. Callers pass the first shown row to each geometry function; nothing is
 * stored here.
 */
#include "controls/text_rows.h"

#include <algorithm>

#include <os2.h>

#include "gpi/painter.h"
#include "gpi/palette.h"
#include "gpi/look.h"
#include "gpi/style.h"

namespace pm::rows {

namespace {
constexpr int32_t kRowPad = 1;      // above and below the text
constexpr int32_t kTextIndent = 3;  // from the row's left edge
}  // namespace

int32_t RowHeight(const Look& look) { return look.font.height + 2 * look.px(kRowPad); }

int FullRows(const Look& look, int32_t viewHeight) { return std::max(1, viewHeight / RowHeight(look)); }

Rect RowRect(const Look& look, const Rect& view, int top, int index) {
  const int32_t h = RowHeight(look);
  // With rows 20 pixels high and `top` 2, row 4 has its lower edge 60 pixels under the view's top.
  return {view.x, view.top() - (index - top + 1) * h, view.cx, h};
}

int RowAt(const Look& look, const Rect& view, int top, Point p) {
  if (!view.contains(p)) return -1;
  return top + (view.top() - 1 - p.y) / RowHeight(look);
}

int TopToReveal(int top, int index, int visible) {
  if (index < top) return index;
  // With 5 rows visible from 0, revealing row 7 answers 3, which shows rows 3 to 7.
  if (index >= top + visible) return index - visible + 1;
  return top;
}

// With fewer entries than visible rows the upper bound stays 0, as std::clamp needs.
int ClampTop(int top, int count, int visible) { return std::clamp(top, 0, std::max(0, count - visible)); }

void PaintRow(Painter& p, const Rect& row, std::string_view text, bool selected) {
  const Look& look = p.look();
  if (selected) p.fill(row, palette::kHighlight);
  const Rect area{row.x + look.px(kTextIndent), row.y, row.cx - look.px(kTextIndent), row.cy};
  p.textIn(area, text, selected ? palette::kHighlightText : palette::kText, DT_LEFT | DT_VCENTER);
}

void PaintCursor(Painter& p, const Rect& row, bool selected) {
  if (selected)
    p.frame(row, palette::kHighlightText, LineStyle::Dotted);
  else
    style::FocusRect(p, row);
}

}  // namespace pm::rows
