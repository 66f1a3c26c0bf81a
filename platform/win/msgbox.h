// Message boxes: a movable, application-modal frame with a text and an OK button.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <os2.h>

namespace pm {

void RegisterMessageBoxClass();
// Shows the box and waits in a modal loop until it is dismissed; answers the button.
// Headless, the box is traced and dismissed at once with its default button.
ULONG MessageBox(HWND owner, std::string_view text, std::string_view caption, ULONG id, ULONG style);

// The message a box's client shows, or nothing when `client` is not a box's client.
// The client answers WM_QUERYPARTRECT for its text (part 0) and its button (part 1).
std::optional<std::string> MessageBoxText(HWND client);
// Presses the box's button, as a click on it does.
void PressMessageBoxButton(HWND client);

}  // namespace pm
