// Invalid-area bookkeeping shared by the window tree and the paint path.
#pragma once

#include "win/window.h"

namespace pm {

void MarkInvalid(Window& w, const Rect& r);
void MarkValid(Window& w);
// The first invalid window in paint order (parents before children, bottom to top), or 0.
HWND NextWindowToPaint();
// Desktop pixels painted since the last present go to the display.
void PresentDirty();

}  // namespace pm
