/*
 * Holds the arithmetic between device pixels and logical coordinates, with scales counted in
 * quarters, so 6 means 1.5. ScalingFor picks a buffer scale or a viewport for a surface, and
 * Resized places a window whose size has changed. The functions keep no state.
 */
#include "display/wayland_scaling.h"

#include <algorithm>
#include <cmath>
#include <xdg-shell-client-protocol.h>


namespace pm::wl {

Scaling ScalingFor(int cx, int cy, int quarters, bool haveViewporter, bool fractional) {
  cx = std::max(cx, 1), cy = std::max(cy, 1);
  const bool whole = quarters % kQuartersPerUnit == 0;
  const int factor = std::max(1, quarters / kQuartersPerUnit);
  // Tested before the whole scales, so even a scale of 2 gets a viewport here.
  if (fractional && haveViewporter) return {1, ToLogical(cx, quarters), ToLogical(cy, quarters), 1};
  if (whole) return {factor, 0, 0, factor};
  // For example, 300 device pixels at 6 quarters become a viewport of 200.
  if (haveViewporter) return {1, ToLogical(cx, quarters), ToLogical(cy, quarters), 1};
  return {1, 0, 0, 1};
}

int ToDevice(int logical, int quarters) {
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(logical) * quarters / kQuartersPerUnit)));
}

int ToLogical(int device, int quarters) {
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(device) * kQuartersPerUnit / quarters)));
}

int QuartersOfPreferredScale(uint32_t scale120) {
  const double factor = scale120 / 120.0;
  // 150 is 1.25, which gives 5 quarters; results stay within 4 to 16.
  return std::clamp(static_cast<int>(std::lround(factor * kQuartersPerUnit)), 1 * kQuartersPerUnit,
                    4 * kQuartersPerUnit);
}

uint32_t ResizeEdge(unsigned edges) {
  uint32_t edge = XDG_TOPLEVEL_RESIZE_EDGE_NONE;
  if (edges & 8) edge |= XDG_TOPLEVEL_RESIZE_EDGE_TOP;
  if (edges & 4) edge |= XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
  if (edges & 1) edge |= XDG_TOPLEVEL_RESIZE_EDGE_LEFT;
  if (edges & 2) edge |= XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
  return edge;
}

Rect Resized(const Rect& was, int cx, int cy, const Rect& desktop) {
  // y is the lower edge, so a new height is taken off the old top to keep that corner still.
  Rect r{was.x, was.top() - cy, cx, cy};
  if (r.right() > desktop.right()) r.x = std::max(desktop.x, desktop.right() - cx);
  // A window taller than the desktop keeps its top edge in view and hangs out below.
  if (r.y < desktop.y) r.y = std::min(desktop.y, desktop.top() - cy);
  if (r.top() > desktop.top()) r.y = std::max(desktop.y, desktop.top() - cy);
  return r;
}

}  // namespace pm::wl
