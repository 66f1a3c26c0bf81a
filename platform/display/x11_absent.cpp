// A build without the X11 backend (the web build): asking for it names the reason.
#include <cstdio>

#include "display/display.h"
#include "display/x11_resources.h"

namespace pm {

std::unique_ptr<Display> MakeX11Display(int, int) {
  std::fputs("PM_BACKEND x11: this build has no X11 backend; use headless or browser\n", stderr);
  return nullptr;
}

namespace x11 {
std::optional<double> ReadXftDpi() { return std::nullopt; }
}  // namespace x11

}  // namespace pm
