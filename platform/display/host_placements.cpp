#include "display/host_placements.h"

#include <algorithm>

namespace pm {

void HostPlacements::asked(const Rect& r) {
  // An ask the host never answers must not hold on to the ones before it for ever.
  constexpr size_t kAsksKept = 16;
  asks_.push_back(r);
  if (asks_.size() > kAsksKept) asks_.pop_front();
}

std::optional<Rect> HostPlacements::answered(const Rect& where, const Rect& shown) {
  if (const auto ask = std::find(asks_.begin(), asks_.end(), where); ask != asks_.end()) {
    asks_.erase(asks_.begin(), ask + 1);
    if (!asks_.empty()) return std::nullopt;
  }
  if (where == shown) return std::nullopt;
  return where;
}

}  // namespace pm
