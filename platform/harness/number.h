// Whole-string integer parsing for harness settings and script arguments.
#pragma once

#include <charconv>
#include <concepts>
#include <string_view>
#include <system_error>

namespace pm {

// True for one or more ASCII digits and nothing else.
inline bool IsDecimalDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Parses all of `text` as an integer in `base` (a leading '-' only for signed T; no
// '+', spaces or prefix). Returns errc{} on success, invalid_argument for anything that
// is not exactly a number, result_out_of_range when it does not fit T.
template <std::integral T>
std::errc ParseInteger(std::string_view text, T& value, int base = 10) {
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value, base);
  if (ptr != end) return std::errc::invalid_argument;
  return error;
}

}  // namespace pm
