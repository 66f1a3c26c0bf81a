#include "display/x11_pointer.h"

#include <cstring>

#include <xcb/xcb_cursor.h>
#include <xcb/xfixes.h>

#include "display/x11_connection.h"

namespace pm::x11 {
namespace {

// The theme's name for each shape, then the classic cursor font's.
constexpr std::array<std::array<const char*, 2>, 8> kNames{{
    {"default", "left_ptr"},
    {"text", "xterm"},
    {"wait", "watch"},
    {"move", "fleur"},
    {"nwse-resize", "bottom_right_corner"},
    {"nesw-resize", "bottom_left_corner"},
    {"ew-resize", "sb_h_double_arrow"},
    {"ns-resize", "sb_v_double_arrow"},
}};

}  // namespace

Pointers::~Pointers() {
  for (size_t i = 0; i < kShapes; ++i)
    if (cursors_[i] != XCB_NONE) xcb_free_cursor(conn_.get(), cursors_[i]);
  if (context_) xcb_cursor_context_free(context_);
}

xcb_cursor_t Pointers::cursor(PointerShape shape) {
  const auto i = static_cast<size_t>(shape);
  if (i >= kShapes) return XCB_NONE;
  if (loaded_[i]) return cursors_[i];
  loaded_[i] = true;
  if (!contextTried_) {
    contextTried_ = true;
    if (xcb_cursor_context_new(conn_.get(), const_cast<xcb_screen_t*>(&conn_.screen()), &context_) < 0)
      context_ = nullptr;
    // Naming the cursors (XFixes) lets others see what the pointer shows, as
    // screen readers and recorders ask; the extension wants its version told first.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(conn_.get(), &xcb_xfixes_id);
    if (xfixes && xfixes->present)
      xcb_discard_reply(conn_.get(), xcb_xfixes_query_version(conn_.get(), 2, 0).sequence);
    nameCursors_ = xfixes && xfixes->present;
  }
  if (!context_) return XCB_NONE;
  for (const char* name : kNames[i]) {
    cursors_[i] = xcb_cursor_load_cursor(context_, name);
    if (cursors_[i] == XCB_NONE) continue;
    if (nameCursors_)
      xcb_xfixes_set_cursor_name(conn_.get(), cursors_[i], static_cast<uint16_t>(std::strlen(name)), name);
    break;
  }
  return cursors_[i];
}

}  // namespace pm::x11
