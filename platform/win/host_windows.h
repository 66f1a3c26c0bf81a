// The top-level windows as the display shows them, and what the host does to them
// coming back as the platform's own work.
#pragma once

#include <os2.h>

#include "display/display.h"

namespace pm {

// Tells the display which top-level windows show, where and how.
void SyncTopLevels();
// Where a top-level window goes that the platform places itself (why, and where it would
// like it): the display's answer, which the caller records with SetWindowPos. Windows
// inside others are placed where they are wanted.
Rect PlaceTopLevel(HWND hwnd, PlaceRequest::Why why, const Rect& wanted);
// The host moved, sized, iconified, restored, focused, restacked or closed a top-level
// window (or resized the desktop: the virtual one's window, the screen, the work area): handled as the platform's own moves,
// minimise and restore, activation, z-order and close. Answers false for events of other kinds.
bool HandleHostEvent(const InputEvent& ev);

}  // namespace pm
