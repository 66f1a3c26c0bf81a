// Each top-level window is drawn at a scale of its own: its windows find the look they
// paint and lay out with through it, and a top-level whose scale changes is laid out
// and repainted at the new one.
#pragma once

#include <os2.h>

#include "gpi/look.h"

namespace pm {

// The look of the window's top-level; the session's for the desktop, for windows outside
// it (object windows) and for any handle that names no window.
const Look& LookOf(HWND hwnd);

// The session's scale and the top-level's scale (in quarters): a top-level whose scale
// changes takes its new size (grown or shrunk about its top left corner), its windows
// are placed and sized in proportion, told the font changed (WM_PRESPARAMCHANGED with
// PP_FONTNAMESIZE) so that what they measured is measured again, and all of it is repainted.
void SetSessionScale(int quarters);
void SetTopLevelScale(HWND top, int quarters);
// A top-level just made, before it is sized, takes the scale of the window it opens
// for (a message box its owner's, a menu its owner's), where it most likely shows.
void OpenAtScaleOf(HWND top, HWND of);

}  // namespace pm
