// The frame controls: title bar, system-menu button, minimise/maximise buttons,
// and the popup menu that the system-menu button opens.
#pragma once

#include <os2.h>

#include "win/winlist.h"

namespace pm {

void RegisterFrameControlClasses();
bool CreateFrameControls(HWND frame, ULONG fcf);


}  // namespace pm
