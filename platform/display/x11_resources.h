// The X resources the host desktop publishes (the root window's RESOURCE_MANAGER
// property, as xrdb sets it), for the one setting the platform follows: Xft.dpi.
#pragma once

#include <optional>
#include <string_view>

namespace pm::x11 {

// The screen density `Xft.dpi` names in resource text ("Xft.dpi:\t192"); nullopt when
// the text has none, or its value is not a positive number.
std::optional<double> XftDpiIn(std::string_view resources);

class Connection;

// Xft.dpi of the connection's server; nullopt when it sets none.
std::optional<double> ReadXftDpi(Connection& connection);

}  // namespace pm::x11
