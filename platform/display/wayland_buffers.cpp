/*
 * Carries painted pixels from a cairo canvas into shared-memory buffers. damage widens pending_
 * and the stale area of both buffers; take picks a buffer that is not held, remakes it if its size
 * no longer matches, copies the stale rows and marks it held until Released clears the flag.
 * resize must have succeeded once before take yields a buffer.
 */
#include "display/wayland_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <cairo.h>
#include <wayland-client.h>

namespace pm::wl {

SurfaceBuffers::~SurfaceBuffers() {
  for (Buffer& b : buffers_) Drop(b);
  if (canvas_) cairo_surface_destroy(canvas_);
}

void SurfaceBuffers::Drop(Buffer& b) {
  if (b.buffer) wl_buffer_destroy(b.buffer);
  if (b.data) munmap(b.data, b.bytes);
  b = {};
}

bool SurfaceBuffers::resize(int cx, int cy) {
  cx = std::max(cx, 1), cy = std::max(cy, 1);
  if (canvas_ && cx == cx_ && cy == cy_) return true;
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
  if (cairo_surface_status(canvas) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(canvas);
    return false;
  }
  if (canvas_) {
    cairo_t* cr = cairo_create(canvas);
    cairo_set_source_surface(cr, canvas_, 0, 0);
    // SOURCE replaces pixels together with their alpha, and leaves transparent whatever the old
    // canvas does not cover.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(canvas_);
  }
  canvas_ = canvas;
  cx_ = cx, cy_ = cy;
  pending_ = {0, 0, cx, cy};
  // Buffers of the old size go when the compositor lets go of them (see take).
  for (Buffer& b : buffers_) b.stale = {0, 0, cx, cy};
  return true;
}

void SurfaceBuffers::damage(const Rect& r) {
  // Clipping here keeps the row copy in take inside the canvas and the buffer.
  const Rect area = Intersect(r, {0, 0, cx_, cy_});
  if (area.empty()) return;
  pending_ = pending_.empty() ? area : Union(pending_, area);
  for (Buffer& b : buffers_) b.stale = b.stale.empty() ? area : Union(b.stale, area);
}

bool SurfaceBuffers::make(Buffer& b, int cx, int cy) {
  // From here until success b is empty, so a failed attempt is simply tried again by the next
  // take.
  Drop(b);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, cx);
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(cy);
  const int fd = memfd_create("folvex-surface", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes));
  // Cairo's ARGB32 is premultiplied native-endian 0xAARRGGBB, which is what
  // WL_SHM_FORMAT_ARGB8888 means: the canvas's rows go over as they are.
  b.buffer = wl_shm_pool_create_buffer(pool, 0, cx, cy, stride, WL_SHM_FORMAT_ARGB8888);
  // The buffer keeps the pool's memory alive on the compositor's side, and the mapping outlives
  // the descriptor, so both handles can go.
  wl_shm_pool_destroy(pool);
  close(fd);
  b.data = static_cast<unsigned char*>(data);
  b.bytes = bytes;
  b.cx = cx, b.cy = cy;
  b.canvasCx = cx_, b.canvasCy = cy_;
  b.stride = stride;
  b.stale = {0, 0, cx_, cy_};
  static const wl_buffer_listener kListener{Released};
  wl_buffer_add_listener(b.buffer, &kListener, this);
  return true;
}

void SurfaceBuffers::Released(void* data, wl_buffer* buffer) {
  auto* self = static_cast<SurfaceBuffers*>(data);
  for (Buffer& b : self->buffers_)
    if (b.buffer == buffer) b.held = false;
}

wl_buffer* SurfaceBuffers::take(Rect& changed, int padTo) {
  if (!canvas_) return nullptr;
  auto free = std::find_if(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return !b.held; });
  if (free == buffers_.end()) return nullptr;
  Buffer& b = *free;
  padTo = std::max(padTo, 1);
  // Rounds up: 101 with padTo 4 gives 104.
  const int cx = (cx_ + padTo - 1) / padTo * padTo, cy = (cy_ + padTo - 1) / padTo * padTo;
  // The canvas size is compared too: 103 and 101 both pad to 104, and reusing the buffer would
  // leave old pixels in the padding.
  if ((b.cx != cx || b.cy != cy || b.canvasCx != cx_ || b.canvasCy != cy_ || !b.buffer) && !make(b, cx, cy))
    return nullptr;
  cairo_surface_flush(canvas_);
  const unsigned char* pixels = cairo_image_surface_get_data(canvas_);
  const int stride = cairo_image_surface_get_stride(canvas_);
  const Rect& s = b.stale;
  if (!s.empty()) {
    // Four bytes a pixel; the offset is the same on both sides but the strides may differ, as the
    // buffer can be wider.
    const size_t offset = static_cast<size_t>(s.x) * 4, length = static_cast<size_t>(s.cx) * 4;
    for (int row = s.y; row < s.top(); ++row)
      std::memcpy(b.data + static_cast<size_t>(row) * static_cast<size_t>(b.stride) + offset,
                  pixels + static_cast<size_t>(row) * static_cast<size_t>(stride) + offset, length);
  }
  b.stale = {};
  b.held = true;
  // What changed since the last buffer taken, which may be less than was copied: this buffer may
  // have missed the previous frame as well.
  changed = pending_;
  pending_ = {};
  return b.buffer;
}

}  // namespace pm::wl
