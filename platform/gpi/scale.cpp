/*
 * Turns a scale factor into clamped whole quarters: 1.3 gives 5.
 */
#include "gpi/scale.h"

#include <algorithm>
#include <cmath>

namespace pm {

int NearestScaleQuarters(double factor) {
  // Infinity gives the minimum too, not the maximum.
  if (!std::isfinite(factor)) return kMinScaleQuarters;
  const double quarters = std::round(factor * kQuartersPerUnit);
  return static_cast<int>(std::clamp<double>(quarters, kMinScaleQuarters, kMaxScaleQuarters));
}

}  // namespace pm
