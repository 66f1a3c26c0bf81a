#include "display/wayland_surface_state.h"

#include "display/wayland_scaling.h"

namespace pm::wl {

void SurfaceState::toplevelConfigure(int logicalCx, int logicalCy, bool isActivated, bool isMaximized) {
  pendingCx_ = logicalCx > 0 ? logicalCx : 0;
  pendingCy_ = logicalCy > 0 ? logicalCy : 0;
  pendingActivated_ = isActivated;
  pendingMaximized_ = isMaximized;
  pending_ = true;
}

std::vector<InputEvent> SurfaceState::apply(uint32_t window, const Rect& rect, int quarters, bool minimizedAsked,
                                            const Rect& desktop) {
  std::vector<InputEvent> out;
  configured = true;
  if (!pending_) return out;  // a popup's configure, or one that changed nothing of a top-level
  pending_ = false;
  awaitingConfigure_ = false;
  maximized = pendingMaximized_;
  requiredCx_ = requiredCy_ = 0;
  if (pendingCx_ > 0 && pendingCy_ > 0) {
    const int cx = ToDevice(pendingCx_, quarters), cy = ToDevice(pendingCy_, quarters);
    // A maximised window must be the size given; any other may keep its own.
    if (maximized) requiredCx_ = cx, requiredCy_ = cy;
    if (cx != rect.cx || cy != rect.cy) {
      InputEvent placed;
      placed.kind = InputEvent::Kind::Placed;
      placed.window = window;
      placed.rect = Resized(rect, cx, cy, desktop);
      out.push_back(placed);
    }
  }
  if (pendingActivated_ != activated) {
    activated = pendingActivated_;
    if (activated && minimizedAsked) {
      InputEvent restored;
      restored.kind = InputEvent::Kind::Restored;
      restored.window = window;
      out.push_back(restored);
    }
    InputEvent focus;
    focus.kind = activated ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost;
    focus.window = window;
    out.push_back(focus);
  }
  return out;
}

bool SurfaceState::mayCommit(int cx, int cy) const {
  if (!configured || awaitingConfigure_) return false;
  return requiredCx_ == 0 || (cx == requiredCx_ && cy == requiredCy_);
}

}  // namespace pm::wl
