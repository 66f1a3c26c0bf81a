#include "gpi/scale.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {
// Per-process window-system state, like the default font that depends on it.
int currentQuarters = kQuartersPerUnit;
}  // namespace

int NearestScaleQuarters(double factor) {
  if (!std::isfinite(factor)) return kMinScaleQuarters;
  const double quarters = std::round(factor * kQuartersPerUnit);
  return static_cast<int>(std::clamp<double>(quarters, kMinScaleQuarters, kMaxScaleQuarters));
}

int ScaleQuarters() { return currentQuarters; }

void SetScaleQuarters(int quarters) {
  currentQuarters = std::clamp(quarters, kMinScaleQuarters, kMaxScaleQuarters);
}

double ScaleFactor() { return static_cast<double>(currentQuarters) / kQuartersPerUnit; }

int32_t Scaled(int32_t px) {
  if (currentQuarters == kQuartersPerUnit || px == 0) return px;
  // Halves round away from zero, the same way for both signs.
  const int64_t scaled = static_cast<int64_t>(px) * currentQuarters;
  const int64_t half = kQuartersPerUnit / 2;
  const int64_t rounded =
      scaled >= 0 ? (scaled + half) / kQuartersPerUnit : -((-scaled + half) / kQuartersPerUnit);
  return static_cast<int32_t>(rounded);
}

}  // namespace pm
