// The mouse pointer: the system pointers as handles, the one showing now, and the
// shape each window gives it by default as the pointer moves over it.
#pragma once

#include <os2.h>

#include "base/geometry.h"

namespace pm {

// The handle of a system pointer (SPTR_*), or 0 for an identifier there is none for.
HPOINTER SystemPointer(LONG id);
// Shows the pointer; false for a handle that is no pointer.
bool SetPointer(HPOINTER hptr);
HPOINTER CurrentPointer();
// Before a window sees WM_MOUSEMOVE at `local`: the pointer takes the window's own
// shape (a text cursor over text fields, resize arrows over a frame's sizing border,
// else the arrow), as its owner's WM_CONTROLPOINTER answer may change it. The
// window's procedure may still set another.
void ShowDefaultPointer(HWND hwnd, Point local);

}  // namespace pm
