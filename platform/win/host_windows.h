// The top-level windows as the display shows them, and what the host does to them
// coming back as the platform's own work.
#pragma once

#include "display/display.h"

namespace pm {

// Tells the display which top-level windows show, where and how.
void SyncTopLevels();
// The host moved, sized, iconified, restored, focused, restacked or closed a top-level
// window (or resized the virtual desktop): handled as the platform's own moves,
// minimise and restore, activation, z-order and close. Answers false for events of other kinds.
bool HandleHostEvent(const InputEvent& ev);

}  // namespace pm
