// The desktop size named by PM_DESKTOP ("1024x768").
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace pm {

struct DesktopSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const DesktopSize&, const DesktopSize&) = default;
};

constexpr int kMaxDesktopSide = 16384;

// The size, or a one-line message quoting the setting and saying what is wrong.
std::variant<DesktopSize, std::string> ParseDesktopSize(std::string_view text);

}  // namespace pm
