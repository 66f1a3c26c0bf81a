/*
 * Places a popup beside its anchor, keeping it within bounds and flipping it to the other side
 * when only that fits.
 */
#include <algorithm>

#include "display/display.h"

namespace pm {

namespace {

// One way of placing: `preferred` or else `flipped` (both where the popup's low edge
// goes), whichever fits between lo and hi, then kept between them.
int32_t Along(int32_t preferred, int32_t flipped, int32_t size, int32_t lo, int32_t hi) {
  const auto fits = [&](int32_t v) { return v >= lo && v + size <= hi; };
  // With lo 0, hi 100 and size 30, preferred -10 does not fit and flipped 60 does, so 60 is taken.
  const int32_t v = !fits(preferred) && fits(flipped) ? flipped : preferred;
  // For a popup larger than the space, the max keeps clamp's limits in order and the result is lo.
  return std::clamp(v, lo, std::max(lo, hi - size));
}

}  // namespace

Rect PlacePopup(const PopupRequest& request, const Rect& bounds) {
  // Into the coordinates of bounds; the return subtracts the same offset.
  const Rect a = request.anchor.offset(request.parentArea.x, request.parentArea.y);
  const int32_t cx = request.cx, cy = request.cy;
  int32_t x = 0, y = 0;
  const auto alongX = [&](int32_t preferred, int32_t flipped) {
    x = Along(preferred, flipped, cx, bounds.x, bounds.right());
  };
  const auto alongY = [&](int32_t preferred, int32_t flipped) {
    y = Along(preferred, flipped, cy, bounds.y, bounds.top());
  };
  switch (request.side) {
    case PopupRequest::Side::Below:
      // y grows upwards, so the popup's low edge lies its full height under the anchor.
      alongY(a.y - cy, a.top());
      alongX(a.x, a.right() - cx);
      break;
    case PopupRequest::Side::Above:
      alongY(a.top(), a.y - cy);
      alongX(a.x, a.right() - cx);
      break;
    case PopupRequest::Side::Right:
      alongX(a.right(), a.x - cx);
      alongY(a.top() - cy, a.y);
      break;
    case PopupRequest::Side::Left:
      alongX(a.x - cx, a.right());
      alongY(a.top() - cy, a.y);
      break;
  }
  return {x - request.parentArea.x, y - request.parentArea.y, cx, cy};
}

}  // namespace pm
