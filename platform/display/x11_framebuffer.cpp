/*
 * Keeps the pixels that Cairo draws and carries clipped areas of them to an X drawable. Create
 * settles how: if a shared segment can be attached, a put only tells the server which part of it
 * to read, otherwise the rows are copied into PutImage requests. After a shared put the server
 * still has to read the same memory, so awaitRead belongs between that put and the next drawing;
 * after a copied put it has nothing to wait for.
 */
#include "display/x11_framebuffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include <cairo.h>
#include <xcb/shm.h>

#include "display/display.h"
#include "display/x11_connection.h"

namespace pm::x11 {
namespace {

// The first format listed for the depth decides, and a server that lists none is refused, since
// the pixels are sent only as 32-bit words.
bool ServerTakes32BitPixels(const xcb_setup_t* setup) {
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
    if (it.data->depth == Framebuffer::kDepth) return it.data->bits_per_pixel == 32;
  }
  return false;
}

bool ServerIsLittleEndian(const xcb_setup_t* setup) {
  return setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

// An area that misses the surface comes back as all zeros, so testing the width is enough. On a
// 100 by 50 surface, {-10, 40, 30, 20} becomes {0, 40, 20, 10}.
XArea Clip(XArea a, int width, int height) {
  const int left = std::max(a.x, 0), top = std::max(a.y, 0);
  const int right = std::min(a.x + a.width, width), bottom = std::min(a.y + a.height, height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

}  // namespace

std::unique_ptr<Framebuffer> Framebuffer::Create(Connection& conn, int width, int height, Sharing sharing) {
  const xcb_setup_t* setup = xcb_get_setup(conn.get());
  if (!ServerTakes32BitPixels(setup)) return nullptr;
  std::unique_ptr<Framebuffer> fb(new Framebuffer(conn, width, height));
  fb->stride_ = DesktopStride(width);
  // Must be set before attachSharedMemory, which refuses when the orders differ: the server reads
  // a segment as it is, and only putCopied can swap.
  fb->swapBytes_ = ServerIsLittleEndian(setup) != (std::endian::native == std::endian::little);
  if (sharing == Sharing::Never || !fb->attachSharedMemory()) {
    fb->heap_ = std::make_unique<unsigned char[]>(static_cast<size_t>(fb->stride_) * height);
    fb->pixels_ = fb->heap_.get();
  }
  fb->surface_ =
      cairo_image_surface_create_for_data(fb->pixels_, CAIRO_FORMAT_ARGB32, width, height, fb->stride_);
  // Cairo reports failure through a surface in an error state, not through null. The destructor
  // then releases whatever was set up so far.
  if (cairo_surface_status(fb->surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
  return fb;
}

Framebuffer::~Framebuffer() {
  // The surface goes before its pixels, because Cairo only borrows the memory.
  if (surface_) cairo_surface_destroy(surface_);
  if (segment_) {
    xcb_shm_detach(conn_.get(), segment_);
    xcb_flush(conn_.get());
    shmdt(pixels_);
  }
}

bool Framebuffer::attachSharedMemory() {
  xcb_connection_t* c = conn_.get();
  if (!conn_.local() || swapBytes_) return false;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  if (!shm || !shm->present) return false;
  const int id = shmget(IPC_PRIVATE, static_cast<size_t>(stride_) * height_, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* address = shmat(id, nullptr, 0);
  // shmat signals failure with -1, not null. Nothing is attached yet, so the removal here frees
  // the segment at once.
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(c);
  // Waits for the server's verdict, so a refusal is known before the segment is marked for removal
  // and before a put relies on it. The final 1 attaches it read-only for the server.
  Reply<xcb_generic_error_t> error(xcb_request_check(c, xcb_shm_attach_checked(c, segment, id, 1)));
  // Marked for removal now: it goes away once both sides have detached, even after a crash.
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    shmdt(address);
    return false;
  }
  segment_ = segment;
  pixels_ = static_cast<unsigned char*>(address);
  return true;
}

void Framebuffer::put(xcb_drawable_t drawable, xcb_gcontext_t gc, XArea area) {
  const XArea a = Clip(area, width_, height_);
  if (a.width == 0) return;
  // Cairo may hold drawing back; the pixels are read directly below, so it has to be finished
  // first.
  cairo_surface_flush(surface_);
  if (shared()) {
    putShared(drawable, gc, a);
  } else {
    putCopied(drawable, gc, a);
  }
}

void Framebuffer::putShared(xcb_drawable_t drawable, xcb_gcontext_t gc, const XArea& a) {
  const auto x = static_cast<int16_t>(a.x), y = static_cast<int16_t>(a.y);
  // The total width is in pixels, hence the stride divided by 4. No completion event is asked for.
  xcb_shm_put_image(conn_.get(), drawable, gc, static_cast<uint16_t>(stride_ / 4),
                    static_cast<uint16_t>(height_), static_cast<uint16_t>(a.x), static_cast<uint16_t>(a.y),
                    static_cast<uint16_t>(a.width), static_cast<uint16_t>(a.height), x, y, kDepth,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  // The server reads the segment when it gets to the request; the wait for that is put
  // off until the next drawing, which usually comes after it anyway.
  xcb_flush(conn_.get());
  unread_ = true;
}

void Framebuffer::awaitRead() {
  if (!unread_) return;
  // The server handles a connection's requests in order, so once it has caught up it has read the
  // segment.
  conn_.sync();
  unread_ = false;
}

void Framebuffer::putCopied(xcb_drawable_t drawable, xcb_gcontext_t gc, const XArea& a) {
  xcb_connection_t* c = conn_.get();
  constexpr size_t kRequestHeader = 32;  // PutImage's fields plus the BIG-REQUESTS length
  const size_t rowBytes = static_cast<size_t>(a.width) * 4;
  const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - kRequestHeader;
  // The limit comes in 4-byte units. With 65535 units and a width of 1000, 262108 bytes remain for
  // rows of 4000, so a band has 65 rows. At least one row keeps the loop advancing.
  const int bandRows = static_cast<int>(std::max<size_t>(1, maxBytes / rowBytes));
  std::vector<uint32_t> band;
  for (int top = a.y; top < a.y + a.height; top += bandRows) {
    const int rows = std::min(bandRows, a.y + a.height - top);
    band.resize(static_cast<size_t>(a.width) * rows);
    for (int row = 0; row < rows; ++row) {
      // Rows lie stride_ apart in the surface but back to back in the band.
      const unsigned char* source = pixels_ + static_cast<size_t>(top + row) * stride_ + a.x * 4;
      std::memcpy(&band[static_cast<size_t>(row) * a.width], source, rowBytes);
    }
    // Only the copy is swapped; the surface stays in the order Cairo draws in.
    if (swapBytes_)
      std::ranges::transform(band, band.begin(), [](uint32_t p) { return __builtin_bswap32(p); });
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<uint16_t>(a.width),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(a.x), static_cast<int16_t>(top), 0,
                  kDepth, static_cast<uint32_t>(band.size() * 4),
                  reinterpret_cast<const uint8_t*>(band.data()));
  }
  xcb_flush(c);
}

}  // namespace pm::x11
