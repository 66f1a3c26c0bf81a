// What held buttons and the mouse wheel do alike in every control: a held arrow (of a
// spin button or a scroll bar) or a held scroll-bar track repeats after a first delay,
// then at a steady rate; a wheel notch scrolls a few lines (see WheelNotches in
// win/input_params.h).
#pragma once

#include <os2.h>

namespace pm {

inline constexpr ULONG kFirstRepeatMs = 400;
inline constexpr ULONG kRepeatMs = 60;
inline constexpr int kWheelLines = 3;

}  // namespace pm
