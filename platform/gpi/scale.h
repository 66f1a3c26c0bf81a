// The scale of the look on dense screens: how much larger than its own pixel sizes the
// platform draws its font, frames and controls. Whole quarters from 1 to 4; each
// top-level window has its own (gpi/look.h).
#pragma once

namespace pm {

inline constexpr int kQuartersPerUnit = 4;
inline constexpr int kMinScaleQuarters = 1 * kQuartersPerUnit;
inline constexpr int kMaxScaleQuarters = 4 * kQuartersPerUnit;

// The factor nearest `factor` in whole quarters, within 1 to 4.
int NearestScaleQuarters(double factor);

}  // namespace pm
