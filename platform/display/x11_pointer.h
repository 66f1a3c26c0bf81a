// The pointer shapes as X cursors from the user's cursor theme (xcb-cursor), loaded
// the first time each is needed; xcb-cursor itself (and the three libraries it needs)
// only when the first one is, so that a program the pointer never crosses maps none.
#pragma once

#include <array>

#include <xcb/xcb.h>

#include "display/display.h"

typedef struct xcb_cursor_context_t xcb_cursor_context_t;

namespace pm::x11 {

class Connection;

class Pointers {
 public:
  explicit Pointers(Connection& conn) : conn_(conn) {}
  ~Pointers();
  Pointers(const Pointers&) = delete;
  Pointers& operator=(const Pointers&) = delete;

  // The cursor for a shape; XCB_NONE (the parent's) when the theme has none for it.
  xcb_cursor_t cursor(PointerShape shape);

 private:
  static constexpr size_t kShapes = static_cast<size_t>(PointerShape::SizeNS) + 1;

  // What the pointer shapes need of xcb-cursor, opened on first use.
  struct CursorLibrary {
    int (*contextNew)(xcb_connection_t*, xcb_screen_t*, xcb_cursor_context_t**) = nullptr;
    xcb_cursor_t (*loadCursor)(xcb_cursor_context_t*, const char*) = nullptr;
    void (*contextFree)(xcb_cursor_context_t*) = nullptr;
  };

  Connection& conn_;
  CursorLibrary lib_;
  xcb_cursor_context_t* context_ = nullptr;
  bool contextTried_ = false;
  bool nameCursors_ = false;
  std::array<xcb_cursor_t, kShapes> cursors_{};
  std::array<bool, kShapes> loaded_{};
};

}  // namespace pm::x11
