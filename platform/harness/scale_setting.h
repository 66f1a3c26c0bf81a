// The scale named by PM_SCALE ("1", "1.25", "2").
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace pm {

// The scale in whole quarters (the nearest one), or a one-line message quoting the
// setting and saying what is wrong.
std::variant<int, std::string> ParseScaleSetting(std::string_view text);

}  // namespace pm
