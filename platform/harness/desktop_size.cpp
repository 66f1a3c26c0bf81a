/*
 * Turns the desktop setting into a Size in two steps, the form first and the range second, each
 * with its own message.
 */
#include "harness/desktop_size.h"

#include "harness/number.h"
#include "base/quote.h"

namespace pm {

std::variant<Size, std::string> ParseDesktopSize(std::string_view text) {
  const std::string prefix = "PM_DESKTOP " + QuoteInput(text) + ": ";
  const std::size_t x = text.find_first_of("xX");
  const std::string_view width = text.substr(0, x);
  // Without a separator the height stays empty; "1024x768x2" leaves "768x2", which is not all
  // digits.
  const std::string_view height = x == std::string_view::npos ? std::string_view{} : text.substr(x + 1);
  if (!IsDecimalDigits(width) || !IsDecimalDigits(height))
    return prefix + "expected WIDTHxHEIGHT, e.g. 1024x768";

  Size size;
  const bool fits =
      ParseInteger(width, size.cx) == std::errc{} && ParseInteger(height, size.cy) == std::errc{};
  // Digits alone can still overflow, hence the fits test.
  if (!fits || size.cx < 1 || size.cy < 1 || size.cx > kMaxDesktopSide ||
      size.cy > kMaxDesktopSide) {
    return prefix + "width and height must be 1 to " + std::to_string(kMaxDesktopSide);
  }
  return size;
}

}  // namespace pm
