/*
 * Works out the lengths of a look at one scale and keeps them for reuse. LookAt clamps the scale
 * and, on the first request for it, has MakeLook fill a Look whose lengths are rounded through px;
 * later requests get the same object.
 */
#include "gpi/look.h"

#include <algorithm>
#include <array>
#include <memory>

#include "gpi/style.h"

namespace pm {

namespace {

int32_t ScaledLength(int32_t length, int quarters) {
  if (quarters == kQuartersPerUnit || length == 0) return length;
  // Halves round away from zero, the same way for both signs.
  const int64_t scaled = static_cast<int64_t>(length) * quarters;
  // Adding half before the truncating division rounds: 3 at 5 quarters is 15, and 17 / 4 gives 4;
  // -2 is -10 and gives -3.
  const int64_t half = kQuartersPerUnit / 2;
  const int64_t rounded =
      scaled >= 0 ? (scaled + half) / kQuartersPerUnit : -((-scaled + half) / kQuartersPerUnit);
  return static_cast<int32_t>(rounded);
}

Look MakeLook(int quarters) {
  Look look;
  // Set before the first px call, which reads it.
  look.quarters = quarters;
  look.factor = static_cast<double>(quarters) / kQuartersPerUnit;
  look.font = FontMetricsAt(quarters);
  look.line = look.px(1);
  look.sunkenBorder = look.px(style::kSunkenBorderWidth);
  look.scrollBar = look.px(style::kScrollBarWidth);
  look.sizeBorder = look.px(style::kSizeBorder);
  look.dlgBorder = look.px(style::kDlgBorder);
  look.titleBarCy = look.font.height + look.px(6);
  look.menuItemCy = look.font.height + look.px(4);
  look.pushButtonCy = look.font.height + look.px(10);
  return look;
}

}  // namespace

int32_t Look::px(int32_t length) const { return ScaledLength(length, quarters); }

const Look& LookAt(int quarters) {
  // Per-process window-system state, like the fonts it measures with.
  static std::array<std::unique_ptr<const Look>, kMaxScaleQuarters + 1> looks;
  const int q = std::clamp(quarters, kMinScaleQuarters, kMaxScaleQuarters);
  std::unique_ptr<const Look>& look = looks[static_cast<size_t>(q)];
  if (!look) look = std::make_unique<const Look>(MakeLook(q));
  return *look;
}

}  // namespace pm
