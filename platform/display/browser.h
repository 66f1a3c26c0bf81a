// The browser backend: the desktop is one canvas of a web page (the web build only).
#pragma once

#include <memory>

#include "display/display.h"

namespace pm {

// The page's canvas as the desktop: of its size in CSS pixels times `scale` when width
// and height are 0, else of that size. nullptr outside a browser.
std::unique_ptr<Display> MakeBrowserDisplay(int width, int height);
// The page's devicePixelRatio: the scale the look is drawn at; 1 outside a browser.
double BrowserPixelRatio();

}  // namespace pm
