// The scale of the look on dense screens: how much larger than its own pixel sizes the
// platform draws its font, frames and controls. Whole quarters from 1 to 4.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace pm {

inline constexpr int kQuartersPerUnit = 4;
inline constexpr int kMinScaleQuarters = 1 * kQuartersPerUnit;
inline constexpr int kMaxScaleQuarters = 4 * kQuartersPerUnit;

// The factor nearest `factor` in whole quarters, within 1 to 4.
int NearestScaleQuarters(double factor);

// Part of the per-process window-system state: set when the display opens, back to 1
// when the system stops.
int ScaleQuarters();
void SetScaleQuarters(int quarters);
double ScaleFactor();

// A length of the look, `px` pixels at scale 1, at the current scale, rounded to whole
// pixels (halves away from zero) so that lines stay crisp.
int32_t Scaled(int32_t px);
inline Size Scaled(Size s) { return {Scaled(s.cx), Scaled(s.cy)}; }

}  // namespace pm
