// The top-level windows as the host shows them, where the display hosts each one (the
// host screen), and what the host does to them coming back as the platform's own work.
#pragma once

#include "display/display.h"

namespace pm {

// Whether each top-level window has a host window and a surface of its own.
bool HostsTopLevels();
// Tells the display which top-level windows show, where and how.
void SyncTopLevels();
// The host moved, sized, iconified, restored, focused or closed a top-level window
// (or resized the virtual desktop): handled as the platform's own moves, minimise
// and restore, activation and close. Answers false for events of other kinds.
bool HandleHostEvent(const InputEvent& ev);

}  // namespace pm
