// The bridge to the desktop's accessibility bus (AT-SPI2): it puts the window tree on
// the bus for screen readers and tells them what changes.
#pragma once

#include <optional>
#include <string>

namespace pm::a11y {

// PM_A11Y: "1" switches the bridge on, "0" off; unset it is on under x11 and wayland
// and off under headless and in a browser (`offByDefault`). Answers nothing, with the reason in
// `problem`, for any other value.
std::optional<bool> Wanted(bool offByDefault, std::string& problem);

// Connects to the accessibility bus when one is running and watches the window tree
// from then on. Without a bus it does nothing: no library is loaded, no connection
// made, no descriptor watched.
void Start();

}  // namespace pm::a11y
