/*
 * Lets the PM_A11Y environment variable override the default: unset keeps the default, and a value
 * other than 0 or 1 yields nothing plus a message in problem.
 */
#include <cstdlib>
#include <string_view>

#include "a11y/bridge.h"

namespace pm::a11y {

std::optional<bool> Wanted(bool offByDefault, std::string& problem) {
  const char* setting = std::getenv("PM_A11Y");
  if (!setting) return !offByDefault;
  const std::string_view value(setting);
  if (value == "1") return true;
  if (value == "0") return false;
  problem = "PM_A11Y must be 0 or 1, not \"" + std::string(value) + "\"";
  return std::nullopt;
}

}  // namespace pm::a11y
