#include "harness/scale_setting.h"

#include <cstdlib>
#include <string>

#include "base/quote.h"
#include "gpi/scale.h"
#include "harness/number.h"

namespace pm {

std::variant<int, std::string> ParseScaleSetting(std::string_view text) {
  const std::string prefix = "PM_SCALE " + QuoteInput(text) + ": ";
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "0" : text.substr(point + 1);
  if (!IsDecimalDigits(whole) || !IsDecimalDigits(fraction))
    return prefix + "expected a factor such as 1, 1.25, 1.5 or 2";

  // Digits and a point only, so the C library reads it as from_chars would (which
  // libc++ 14 lacks for doubles); far too large, it is infinite.
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  if (value < kMinScaleQuarters / double{kQuartersPerUnit} ||
      value > kMaxScaleQuarters / double{kQuartersPerUnit})
    return prefix + "the factor must be 1 to 4";
  return NearestScaleQuarters(value);
}

}  // namespace pm
