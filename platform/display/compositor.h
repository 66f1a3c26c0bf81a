// Composing: the top-levels of a host that shows one canvas (headless, a virtual
// desktop in one host window, a browser's canvas) each paint into an image surface of
// their own, as they would into a host window; the compositor draws the desktop's
// layer and theirs, bottom to top, into the canvas the host shows. A shot of the host
// screen is drawn by the same ComposeLayers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "display/display.h"

namespace pm {

// A surface and the desktop rectangle it covers; the surface's row 0 is the top.
struct Layer {
  cairo_surface_t* surface = nullptr;
  Rect area;
};

// Draws `area` (desktop pixels) of the layers, bottom to top, into `target`, which
// covers the desktop rectangle `targetArea`. The bottom layer is copied; each layer above
// is laid over what is below it (each paints all of its pixels, so what shows is the
// top-most layer's).
void ComposeLayers(cairo_surface_t* target, const Rect& targetArea, const Rect& area,
                   const std::vector<Layer>& layers);

class Compositor {
 public:
  // Whether the desktop's layer is made at once, or only once keepDesktop() asks for it
  // (a host that shows nothing until a shot is taken): until then what the desktop
  // window paints goes nowhere.
  enum class DesktopLayer { Kept, WhenAsked };
  // `desktop` is the handle the desktop window paints under; its layer is `size` big.
  Compositor(uint32_t desktop, const Rect& size, DesktopLayer layer = DesktopLayer::Kept);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // The layer a window paints into: the desktop's, a top-level's once sync has listed
  // it, else one that covers nothing.
  WindowSurface canvas(uint32_t window);
  // The window shows r (desktop pixels) of its layer from the next flush on; a new
  // layer shows nothing before.
  void show(uint32_t window, const Rect& r);
  // The shown top-levels, bottom to top: layers are made and sized to match, and where
  // the picture changed (a top-level moved, hid, changed places) is composed at the
  // next flush.
  void sync(const std::vector<TopLevel>& windows);
  // A top-level was destroyed: the area it covered is composed at the next flush.
  void forget(uint32_t window);
  // The desktop takes a new size: its layer, if kept, is made afresh (for the desktop to paint).
  void resize(const Rect& size);
  // Makes the desktop's layer where it was not kept yet, and answers true then: the
  // desktop window must paint all of it before the next flush.
  bool keepDesktop();
  const Rect& size() const { return size_; }
  // Composes what changed since the last flush into `target`, which covers the whole
  // desktop, and answers the areas composed.
  std::vector<Rect> flush(cairo_surface_t* target);

 private:
  struct Top {
    uint32_t window = 0;
    Rect area;
    cairo_surface_t* surface = nullptr;
    bool shown = false;  // in the last sync's list
    bool ready = false;  // shown since its layer was made
  };
  Top* find(uint32_t window);
  void changed(const Rect& r);

  uint32_t desktopWindow_;
  Rect size_;
  cairo_surface_t* desktop_ = nullptr;
  cairo_surface_t* nowhere_ = nullptr;  // what windows without a layer paint into
  std::vector<Top> tops_;       // in the order last synced, bottom to top; hidden ones after
  std::vector<Rect> changed_;  // to compose at the next flush
};

}  // namespace pm
