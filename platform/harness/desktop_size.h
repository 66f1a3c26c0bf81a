// The desktop size named by PM_DESKTOP ("1024x768").
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "base/geometry.h"

namespace pm {

constexpr int kMaxDesktopSide = 16384;

// The size, or a one-line message quoting the setting and saying what is wrong.
std::variant<Size, std::string> ParseDesktopSize(std::string_view text);

}  // namespace pm
