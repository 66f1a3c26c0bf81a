// Messages the platform's own windows answer beside the documented ones, so that an
// assistive technology can find each part of a control where it is drawn: a tab, a
// cell, a character. Their numbers lie in the system's range, below WM_USER, where no
// documented message uses them.
#pragma once

#include <os2.h>

#include "base/geometry.h"

namespace pm {

// mp1: the item's index in the window's own order (a notebook's pages, a value set's
// cells row by row, a message box's text then its button); mp2: PRECTL, filled in
// window coordinates. Answers TRUE when the item is shown, FALSE (rectangle empty) when not.
inline constexpr ULONG WM_QUERYPARTRECT = 0x0FE0;
// mp1: a character offset; mp2: PRECTL, filled with the character's cell in window
// coordinates (at the end of the text, an empty cell where the caret would go). TRUE
// when there is text to measure.
inline constexpr ULONG WM_QUERYCHARRECT = 0x0FE1;
// mp1: MPFROM2SHORT(x, y) in window coordinates. Answers the character offset at the
// point, or -1 when the point lies outside the text.
inline constexpr ULONG WM_QUERYCHARATPOINT = 0x0FE2;
// A value set's cells: answers MRFROM2SHORT(rows, columns).
inline constexpr ULONG WM_QUERYPARTGRID = 0x0FE3;
// A slider's positions of the arm on its primary scale: answers their number.
inline constexpr ULONG WM_QUERYINCREMENTS = 0x0FE4;

// A control's answer to WM_QUERYPARTRECT or WM_QUERYCHARRECT: fills the caller's
// rectangle and says whether the part is shown.
inline MRESULT AnswerPartRect(MPARAM mp2, const Rect& r, bool shown) {
  if (auto* out = static_cast<PRECTL>(mp2)) *out = {r.x, r.y, r.x + r.cx, r.y + r.cy};
  return MRFROMLONG(shown ? TRUE : FALSE);
}

}  // namespace pm
