// The desktop window: HWND_DESKTOP, the size of the display.
#pragma once

namespace pm {

void RegisterDesktopClass();
void CreateDesktopWindow();

}  // namespace pm
