// The look at one scale: the default font and the lengths every part of the platform
// is drawn and laid out with, computed once per scale so that every part rounds them
// the same way. Each top-level window has a scale of its own; its windows are handed
// its look with their painter and find it through their top-level.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "gpi/painter.h"
#include "gpi/scale.h"

namespace pm {

struct Look {
  int quarters = kQuartersPerUnit;
  double factor = 1.0;  // quarters / 4

  // A length of the look, `length` pixels at scale 1, at this scale, rounded to whole
  // pixels (halves away from zero) so that lines stay crisp.
  int32_t px(int32_t length) const;
  Size px(Size s) const { return {px(s.cx), px(s.cy)}; }

  FontMetrics font;  // the default font's metrics at this scale

  // The lengths the parts share, and the sums they lay out with.
  int32_t line = 1;           // one pixel of the look: outlines, focus marks, carets
  int32_t sunkenBorder = 2;   // fields, lists, shafts
  int32_t scrollBar = 16;     // a scroll bar's width
  int32_t sizeBorder = 4;     // a sizing frame's border
  int32_t dlgBorder = 3;      // a dialog frame's border
  int32_t titleBarCy = 0;     // the font's height and the title bar's padding
  int32_t menuItemCy = 0;     // a menu's row, and the Window List's
  int32_t pushButtonCy = 0;   // a message box's or the Window List's button

  friend bool operator==(const Look&, const Look&) = default;
};

// The look at a scale (whole quarters, clamped to 1..4), made the first time it is asked
// for and kept for the life of the process; the reference stays valid.
const Look& LookAt(int quarters);
// The look at scale 1: the platform's own pixel sizes.
inline const Look& UnscaledLook() { return LookAt(kQuartersPerUnit); }

}  // namespace pm
