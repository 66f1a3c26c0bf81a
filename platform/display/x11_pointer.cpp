#include "display/x11_pointer.h"

#include <dlfcn.h>

#include <cstring>

#include <xcb/xcb_cursor.h>
#include <xcb/xfixes.h>

#include "display/cursor_names.h"
#include "display/x11_connection.h"

namespace pm::x11 {
namespace {

template <typename F>
bool Resolve(void* handle, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  return fn != nullptr;
}

}  // namespace

Pointers::~Pointers() {
  for (size_t i = 0; i < kShapes; ++i)
    if (cursors_[i] != XCB_NONE) xcb_free_cursor(conn_.get(), cursors_[i]);
  if (context_) lib_.contextFree(context_);
}

xcb_cursor_t Pointers::cursor(PointerShape shape) {
  const auto i = static_cast<size_t>(shape);
  if (i >= kShapes) return XCB_NONE;
  if (loaded_[i]) return cursors_[i];
  loaded_[i] = true;
  if (!contextTried_) {
    contextTried_ = true;
    // Kept open for the rest of the session: the cursors' context lives as long.
    void* handle = dlopen("libxcb-cursor.so.0", RTLD_NOW | RTLD_LOCAL);
    const bool usable = handle && Resolve(handle, "xcb_cursor_context_new", lib_.contextNew) &&
                        Resolve(handle, "xcb_cursor_load_cursor", lib_.loadCursor) &&
                        Resolve(handle, "xcb_cursor_context_free", lib_.contextFree);
    if (!usable ||
        lib_.contextNew(conn_.get(), const_cast<xcb_screen_t*>(&conn_.screen()), &context_) < 0)
      context_ = nullptr;
    // Naming the cursors (XFixes) lets others see what the pointer shows, as
    // screen readers and recorders ask; the extension wants its version told first.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(conn_.get(), &xcb_xfixes_id);
    if (xfixes && xfixes->present)
      xcb_discard_reply(conn_.get(), xcb_xfixes_query_version(conn_.get(), 2, 0).sequence);
    nameCursors_ = xfixes && xfixes->present;
  }
  if (!context_) return XCB_NONE;
  for (const char* name : kCursorNames[i]) {
    cursors_[i] = lib_.loadCursor(context_, name);
    if (cursors_[i] == XCB_NONE) continue;
    if (nameCursors_)
      xcb_xfixes_set_cursor_name(conn_.get(), cursors_[i], static_cast<uint16_t>(std::strlen(name)), name);
    break;
  }
  return cursors_[i];
}

}  // namespace pm::x11
