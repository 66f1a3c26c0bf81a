// What the compositor tells one top-level, gathered as its events arrive and applied
// when the xdg_surface configure that ends them comes: the events the platform sees.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "display/display.h"

namespace pm::wl {

struct SurfaceState {
  // From xdg_toplevel.configure, until the xdg_surface configure applies it. A size of
  // 0 leaves the size to the window.
  void toplevelConfigure(int logicalCx, int logicalCy, bool activated, bool maximized);
  // The xdg_surface configure: answers what changed for the window at `rect` on the
  // `desktop` (drawn at the session's scale, in quarters). `minimizedAsked`: the program minimised it, and
  // only the compositor's activating it again shows that it came back.
  std::vector<InputEvent> apply(uint32_t window, const Rect& rect, int quarters, bool minimizedAsked,
                                const Rect& desktop);
  // The window asked to be maximised or restored: the compositor answers with a
  // configure, and until then nothing is shown, lest a buffer contradict the answer.
  void askedForState() { awaitingConfigure_ = true; }
  // Whether a buffer of the canvas's size (device pixels) may be shown now: the first
  // configure has come, none asked for is due, and a maximised window has the size
  // the compositor gave it.
  bool mayCommit(int cx, int cy) const;
  // wp_fractional_scale_v1.preferred_scale, in 120ths.
  void preferredScale(uint32_t scale120) { preferred120 = scale120; }
  // wl_surface.enter and leave: the outputs (by their global's name) the surface is on,
  // and an output's wl_output.scale, told again when it changes.
  void enteredOutput(uint32_t output, int scale);
  void leftOutput(uint32_t output);
  void outputScale(uint32_t output, int scale);
  // The scale the surface is to be drawn at, in quarters: its own preferred fractional
  // scale where the compositor tells one, else the highest scale of the outputs it is
  // on, else (on none yet) `fallback`.
  int wantedQuarters(int fallback) const;
  // The platform draws the window at `drawnQuarters`: a Rescaled event for it when the
  // surface wants another scale, once for each scale it comes to want.
  std::optional<InputEvent> rescale(uint32_t window, int drawnQuarters, int fallback);

  bool configured = false;  // the first configure has come: buffers may be attached
  bool activated = false;
  bool maximized = false;
  // The compositor scales by fractions (it told a preferred scale): the surface is
  // sized by a viewport, never by a buffer scale.
  uint32_t preferred120 = 0;

 private:
  struct OnOutput {
    uint32_t output;
    int scale;
  };
  std::vector<OnOutput> outputs_;
  int askedQuarters_ = 0;  // the scale last asked for, 0 for none
  int pendingCx_ = 0, pendingCy_ = 0;
  bool pendingActivated_ = false, pendingMaximized_ = false;
  bool pending_ = false;
  bool awaitingConfigure_ = false;
  int requiredCx_ = 0, requiredCy_ = 0;  // device pixels, while maximised at a size
};

}  // namespace pm::wl
