// The headless backend: the desktop is an image in memory; nothing is shown and
// input comes only from the script.
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "display/display.h"

namespace pm {

namespace {

struct FreeMemory {
  void operator()(unsigned char* p) const { std::free(p); }
};

std::unique_ptr<unsigned char, FreeMemory> Zeroed(size_t bytes) {
  auto* p = static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1));
  if (!p) throw std::bad_alloc();
  return std::unique_ptr<unsigned char, FreeMemory>(p);
}

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(int width, int height, bool seen)
      // Zeroed, as a new Cairo surface is; calloc takes fresh pages from the system for
      // a surface this large, so the ones nothing paints stay out of memory.
      : pixels_(Zeroed(static_cast<size_t>(DesktopStride(width)) * static_cast<size_t>(height > 0 ? height : 0))),
        surface_(cairo_image_surface_create_for_data(pixels_.get(), CAIRO_FORMAT_ARGB32, width, height,
                                                     DesktopStride(width))),
        width_(width),
        height_(height),
        seen_(seen) {}
  ~HeadlessDisplay() override { cairo_surface_destroy(surface_); }

  cairo_surface_t* surface() override { return surface_; }
  Rect size() const override { return {0, 0, width_, height_}; }
  bool desktopSeen() const override { return seen_; }
  void present(const Rect&) override { cairo_surface_flush(surface_); }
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
  std::unique_ptr<unsigned char, FreeMemory> pixels_;
  cairo_surface_t* surface_;
  int width_;
  int height_;
  bool seen_;
};

}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay(int width, int height, bool seen) {
  return std::make_unique<HeadlessDisplay>(width, height, seen);
}

}  // namespace pm
