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
// The same, unless the last present was less than a display frame ago: a program
// that paints faster than any screen shows (turning pages in a loop) then presents
// once a frame, not once a paint. Waiting for input always presents what is left.
void PresentDirtyWhenDue();

}  // namespace pm
