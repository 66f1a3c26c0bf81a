// A build without the browser backend (the native one): asking for it names the reason.
#include <cstdio>

#include "display/browser.h"

namespace pm {

std::unique_ptr<Display> MakeBrowserDisplay(int, int) {
  std::fputs("PM_BACKEND browser: only the web build runs in a browser; use x11, wayland or headless\n", stderr);
  return nullptr;
}

double BrowserPixelRatio() { return 1.0; }

}  // namespace pm
