// Message boxes: a movable, application-modal frame with a text and an OK button.
#pragma once

#include <string_view>

#include <os2.h>

namespace pm {

void RegisterMessageBoxClass();
// Shows the box and waits in a modal loop until it is dismissed; answers the button.
// Headless, the box is traced and dismissed at once with its default button.
ULONG MessageBox(HWND owner, std::string_view text, std::string_view caption, ULONG id, ULONG style);

}  // namespace pm
