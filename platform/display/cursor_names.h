// The names a cursor theme knows each pointer shape by, for the backends that load the
// user's theme (X11 through xcb-cursor, Wayland through libwayland-cursor).
#pragma once

#include <array>

namespace pm {

// Indexed by PointerShape: the theme's name for each shape, then the classic cursor
// font's, which older themes carry instead.
inline constexpr std::array<std::array<const char*, 2>, 8> kCursorNames{{
    {"default", "left_ptr"},
    {"text", "xterm"},
    {"wait", "watch"},
    {"move", "fleur"},
    {"nwse-resize", "bottom_right_corner"},
    {"nesw-resize", "bottom_left_corner"},
    {"ew-resize", "sb_h_double_arrow"},
    {"ns-resize", "sb_v_double_arrow"},
}};

}  // namespace pm
