/*
 * Collects what the compositor says about one top-level and turns it into platform events.
 * toplevelConfigure only records; apply makes the record current, returns the events and sets the
 * conditions that mayCommit tests before a buffer is shown. Separately, the outputs and the
 * preferred scale feed wantedQuarters, whose answer rescale compares with the scale drawn.
 */
#include "display/wayland_surface_state.h"

#include <algorithm>

#include "display/wayland_scaling.h"

namespace pm::wl {

void SurfaceState::toplevelConfigure(int logicalCx, int logicalCy, bool isActivated, bool isMaximized) {
  // A second configure before apply simply replaces the first.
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
  // Leaving here keeps the required size and any awaited answer as they were.
  if (!pending_) return out;  // a popup's configure, or one that changed nothing of a top-level
  pending_ = false;
  awaitingConfigure_ = false;
  maximized = pendingMaximized_;
  // Cleared each time, so a window no longer maximised, or given no size, is free to commit at its
  // own.
  requiredCx_ = requiredCy_ = 0;
  if (pendingCx_ > 0 && pendingCy_ > 0) {
    const int cx = ToDevice(pendingCx_, quarters), cy = ToDevice(pendingCy_, quarters);
    // A maximised window must be the size given; any other may keep its own.
    if (maximized) requiredCx_ = cx, requiredCy_ = cy;
    // At 6 quarters a logical 800 by 600 is 1200 by 900; a window already that size gets no Placed
    // event.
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
    // Restored goes out ahead of FocusGained, so the window is back before it takes the focus.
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

void SurfaceState::enteredOutput(uint32_t output, int scale) {
  // Removing the old entry first keeps one per output when an enter is repeated.
  leftOutput(output);
  outputs_.push_back({output, scale});
}

void SurfaceState::leftOutput(uint32_t output) {
  std::erase_if(outputs_, [&](const OnOutput& o) { return o.output == output; });
}

void SurfaceState::outputScale(uint32_t output, int scale) {
  for (OnOutput& o : outputs_)
    if (o.output == output) o.scale = scale;
}

int SurfaceState::wantedQuarters(int fallback) const {
  if (preferred120) return QuartersOfPreferredScale(preferred120);
  if (outputs_.empty()) return fallback;
  int most = 1;
  for (const OnOutput& o : outputs_) most = std::max(most, o.scale);
  // Outputs of scale 1 and 2 give 8 quarters; anything above 4 is held at 16.
  return std::min(most, 4) * kQuartersPerUnit;
}

std::optional<InputEvent> SurfaceState::rescale(uint32_t window, int drawnQuarters, int fallback) {
  const int wanted = wantedQuarters(fallback);
  // Asked once: the platform may keep its scale (PM_SCALE holds), and is not asked again.
  if (wanted == drawnQuarters) {
    // Forgetting the request once the scales agree lets the same scale be asked for again later.
    askedQuarters_ = 0;
    return std::nullopt;
  }
  if (wanted == askedQuarters_) return std::nullopt;
  askedQuarters_ = wanted;
  InputEvent rescaled;
  rescaled.kind = InputEvent::Kind::Rescaled;
  rescaled.window = window;
  rescaled.scale = static_cast<double>(wanted) / kQuartersPerUnit;
  return rescaled;
}

bool SurfaceState::mayCommit(int cx, int cy) const {
  if (!configured || awaitingConfigure_) return false;
  // Zero can stand for no required size because ToDevice never returns less than 1.
  return requiredCx_ == 0 || (cx == requiredCx_ && cy == requiredCy_);
}

}  // namespace pm::wl
