// How the Wayland backend maps between the platform's device pixels and the
// compositor's logical coordinates, and what a configure means for a top-level.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace pm::wl {

constexpr int kQuartersPerUnit = 4;

// How a surface the platform drew at the session's scale (in quarters) is shown: at a
// whole scale, as a buffer of that scale (its sides padded with transparent pixels to
// a multiple of it, as the protocol wants); at a fraction, as a viewport of the logical
// size (viewportCx 0: none). A compositor that scales by fractions (`fractional`) is
// always given a viewport, as that protocol asks.
struct Scaling {
  int bufferScale = 1;
  int viewportCx = 0, viewportCy = 0;
  int padTo = 1;  // the buffer's sides are multiples of this
  friend bool operator==(const Scaling&, const Scaling&) = default;
};
Scaling ScalingFor(int cx, int cy, int quarters, bool haveViewporter, bool fractional);

// A logical length in device pixels at the session's scale, and back (at least 1).
int ToDevice(int logical, int quarters);
int ToLogical(int device, int quarters);

// The scale a wp_fractional_scale_v1 preferred_scale names (in 120ths), in quarters,
// the nearest within 1..4.
int QuartersOfPreferredScale(uint32_t scale120);

// The edges of a frame being sized (bits: 1 left, 2 right, 4 bottom, 8 top) as an
// xdg_toplevel resize edge.
uint32_t ResizeEdge(unsigned edges);

// Where a top-level lies on the desktop after the compositor sized it: the host says
// nothing of positions, so the window keeps its top left corner where the platform had
// it, moved only as far as it takes to stay on the desktop, which is all the platform
// paints.
Rect Resized(const Rect& was, int cx, int cy, const Rect& desktop);

}  // namespace pm::wl
