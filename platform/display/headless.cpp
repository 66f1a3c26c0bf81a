// The headless backend: the desktop and each top-level paint into layers in memory,
// composed into one image; nothing is shown and input comes only from the script.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "display/compositor.h"
#include "display/display.h"

namespace pm {

namespace {

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(int width, int height)
      : compositor_(kDesktopWindow, {0, 0, width, height}, Compositor::DesktopLayer::WhenAsked) {}
  ~HeadlessDisplay() override {
    if (surface_) cairo_surface_destroy(surface_);
  }

  // Composed when it is looked at; null until keepPicture() asked for it.
  cairo_surface_t* surface() override {
    if (!surface_) return nullptr;
    compositor_.flush(surface_);
    cairo_surface_flush(surface_);
    return surface_;
  }
  // Nothing can read the desktop's picture before the first shot: until then neither
  // the desktop's layer nor the picture composed from the layers is kept.
  bool keepPicture() override {
    if (surface_) return false;
    const Rect size = compositor_.size();
    pixels_.assign(static_cast<size_t>(DesktopStride(size.cx)) * static_cast<size_t>(std::max(0, size.cy)), 0);
    surface_ = cairo_image_surface_create_for_data(pixels_.data(), CAIRO_FORMAT_ARGB32, size.cx, size.cy,
                                                   DesktopStride(size.cx));
    return compositor_.keepDesktop();
  }
  Rect size() const override { return compositor_.size(); }
  // Nothing is on show until it is looked at: whatever is painted shows.
  WindowSurface canvas(uint32_t window) override {
    const WindowSurface canvas = compositor_.canvas(window);
    compositor_.show(window, canvas.area);
    return canvas;
  }
  void present(uint32_t, const Rect&) override {}
  void syncTopLevels(const std::vector<TopLevel>& windows) override { compositor_.sync(windows); }
  void forget(uint32_t window) override { compositor_.forget(window); }
  // No input can arrive; a wait for a timer or a script pause just sleeps, or serves
  // the watched descriptors meanwhile.
  std::vector<InputEvent> wait(int timeoutMs) override {
    if (!watches_.empty())
      PollWithWatches(-1, timeoutMs, watches_);
    else if (timeoutMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return {};
  }

 private:
  std::vector<unsigned char> pixels_;  // zeroed, as a new Cairo surface is
  cairo_surface_t* surface_ = nullptr;
  Compositor compositor_;
};

}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay(int width, int height) {
  return std::make_unique<HeadlessDisplay>(width, height);
}

}  // namespace pm
