// Routing of display and script input to windows.
#pragma once

#include "display/display.h"

namespace pm {

// Turns one input event into queued mouse or keyboard messages at the right window.
void RouteInput(const InputEvent& ev);
// Queues an event as if it came from the display (the script does this).
void QueueInput(const InputEvent& ev);

inline constexpr uint32_t kDoubleClickMs = 500;
inline constexpr int kDoubleClickSlop = 4;

}  // namespace pm
