// The pixels of one Wayland surface: the canvas the platform paints into, and two
// wl_shm buffers in the same ARGB32 layout that the compositor reads. A buffer is
// brought up to date from the canvas (rows copied, no conversion) where it is stale
// before it is shown again; a buffer the compositor still holds is never written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/geometry.h"

struct wl_shm;
struct wl_buffer;
typedef struct _cairo_surface cairo_surface_t;

namespace pm::wl {

class SurfaceBuffers {
 public:
  explicit SurfaceBuffers(wl_shm* shm) : shm_(shm) {}
  ~SurfaceBuffers();
  SurfaceBuffers(const SurfaceBuffers&) = delete;
  SurfaceBuffers& operator=(const SurfaceBuffers&) = delete;

  // Sizes the canvas (its old pixels kept where they still fit); false when out of memory.
  bool resize(int cx, int cy);
  cairo_surface_t* canvas() const { return canvas_; }
  int width() const { return cx_; }
  int height() const { return cy_; }
  // The area r (canvas pixels, origin top left) was painted.
  void damage(const Rect& r);
  bool damaged() const { return !pending_.empty(); }
  // A buffer the compositor has let go of, brought up to date, with the area changed
  // since the last one shown in `changed`; null when both are still held or none can
  // be made.
  // `padTo`: the buffer's sides are rounded up to a multiple of it, the rest transparent.
  wl_buffer* take(Rect& changed, int padTo);

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    unsigned char* data = nullptr;
    size_t bytes = 0;
    int cx = 0, cy = 0;  // the buffer's size, padding and all
    int canvasCx = 0, canvasCy = 0;  // the canvas it was made for
    int stride = 0;
    bool held = false;  // by the compositor, until it releases it
    Rect stale;         // what differs from the canvas
  };
  bool make(Buffer& b, int cx, int cy);
  static void Drop(Buffer& b);
  static void Released(void* data, wl_buffer* buffer);

  wl_shm* shm_;
  cairo_surface_t* canvas_ = nullptr;
  int cx_ = 0, cy_ = 0;
  Rect pending_;  // painted since the last buffer was taken
  std::array<Buffer, 2> buffers_{};
};

}  // namespace pm::wl
