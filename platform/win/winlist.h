// The Window List: the frames with a task-list entry, to switch to or close.
#pragma once

#include <os2.h>

namespace pm {

void ShowWindowList();

}  // namespace pm
