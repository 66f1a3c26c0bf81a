// The desktop surface in memory the X server can read: a shared-memory segment when
// the server is local and offers MIT-SHM, otherwise ordinary memory sent with PutImage.
#pragma once

#include <cstdint>
#include <memory>

#include <xcb/shm.h>
#include <xcb/xcb.h>

typedef struct _cairo_surface cairo_surface_t;

namespace pm::x11 {

class Connection;

// A window area in X coordinates: origin at the top left, y down.
struct XArea {
  int x = 0, y = 0, width = 0, height = 0;
};

class Framebuffer {
 public:
  // The depth the pixels are sent at: 24 bits of colour in 32-bit pixels, the layout of
  // Cairo's ARGB32 (alpha ignored).
  static constexpr uint8_t kDepth = 24;

  enum class Sharing { WhenPossible, Never };

  // nullptr when the server does not take 32-bit pixels at depth 24.
  static std::unique_ptr<Framebuffer> Create(Connection& conn, int width, int height,
                                             Sharing sharing = Sharing::WhenPossible);
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  cairo_surface_t* surface() const { return surface_; }
  bool shared() const { return segment_ != 0; }
  // Copies `area` of the surface (clipped to it) to the same place in `drawable`. With
  // shared memory the server reads the pixels later, while the caller goes on.
  void put(xcb_drawable_t drawable, xcb_gcontext_t gc, XArea area);
  // Waits until the server has read what the last put sent; the surface may then be
  // drawn into without the drawing showing early.
  void awaitRead();

 private:
  Framebuffer(Connection& conn, int width, int height) : conn_(conn), width_(width), height_(height) {}
  bool attachSharedMemory();
  void putShared(xcb_drawable_t drawable, xcb_gcontext_t gc, const XArea& a);
  void putCopied(xcb_drawable_t drawable, xcb_gcontext_t gc, const XArea& a);

  Connection& conn_;
  int width_, height_;
  int stride_ = 0;
  bool swapBytes_ = false;                 // the server wants the other byte order
  unsigned char* pixels_ = nullptr;        // the shared segment or heap_
  std::unique_ptr<unsigned char[]> heap_;  // without shared memory
  xcb_shm_seg_t segment_ = 0;
  bool unread_ = false;  // a put the server may not have read yet
  cairo_surface_t* surface_ = nullptr;
};

}  // namespace pm::x11
