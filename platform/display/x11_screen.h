// What the host screen offers the desktop: the work area of its primary monitor, and
// which requests its window manager (if any) carries out.
#pragma once

#include <cstdint>
#include <vector>

#include <xcb/xcb.h>

#include "display/x11_atoms.h"
#include "display/x11_framebuffer.h"

namespace pm::x11 {

class Connection;

struct HostScreen {
  XArea workArea;              // root coordinates
  bool windowManager = false;  // a window manager that follows EWMH runs
  bool moveResize = false;     // it takes drags over (_NET_WM_MOVERESIZE)
  bool activeWindow = false;   // it activates windows asked for (_NET_ACTIVE_WINDOW)
  bool maximize = false;       // it maximises windows asked for (_NET_WM_STATE_MAXIMIZED_VERT/HORZ)
};

// A window's property of 32-bit words of that type; empty when it has none.
std::vector<uint32_t> ReadCardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                    xcb_atom_t type);

// The work area: the window manager's _NET_WORKAREA within the primary monitor (RandR),
// or the whole root window (at its size now, which RandR may have changed) where neither
// says more.
HostScreen ReadHostScreen(Connection& conn, const Atoms& atoms);

}  // namespace pm::x11
