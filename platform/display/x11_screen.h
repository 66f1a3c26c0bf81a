// What the host screen offers the desktop: the work area of its primary monitor, and
// which requests its window manager (if any) carries out.
#pragma once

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
};

// The work area: the window manager's _NET_WORKAREA within the primary monitor (RandR),
// or the whole root window where neither says more.
HostScreen ReadHostScreen(Connection& conn, const Atoms& atoms);

}  // namespace pm::x11
