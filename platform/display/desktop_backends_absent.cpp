// A build without the desktop backends (the web build): asking for one names the reason.
#include <cstdio>

#include "display/display.h"

namespace pm {

std::unique_ptr<Display> MakeX11Display(int, int) {
  std::fputs("PM_BACKEND x11: this build has no X11 backend; use headless or browser\n", stderr);
  return nullptr;
}

std::unique_ptr<Display> MakeWaylandDisplay() {
  std::fputs("PM_BACKEND wayland: this build has no Wayland backend; use headless or browser\n", stderr);
  return nullptr;
}

}  // namespace pm
