/*
 * Checks how a PM_DESKTOP setting such as 1024x768 is parsed: ParseDesktopSize returns a variant
 * that holds either a Size or an error message quoting the input.
 */
#include <gtest/gtest.h>

#include "harness/desktop_size.h"

namespace pm {
namespace {

// The separator may be x or X, and both ends of the range, 1 and 16384, are accepted.
TEST(DesktopSize, ParsesWidthByHeight) {
  EXPECT_EQ(std::get<Size>(ParseDesktopSize("1024x768")), (Size{1024, 768}));
  EXPECT_EQ(std::get<Size>(ParseDesktopSize("1X1")), (Size{1, 1}));
  EXPECT_EQ(std::get<Size>(ParseDesktopSize("16384x16384")), (Size{16384, 16384}));
}

TEST(DesktopSize, RejectsMalformedSettingsWithAMessage) {
  // Input that isn't digits, a separator and digits gets the format message; digits outside the
  // range get the other one, even 99999999999, which is too large for a 32-bit integer.
  const std::string format = ": expected WIDTHxHEIGHT, e.g. 1024x768";
  const std::string range = ": width and height must be 1 to 16384";
  struct Case {
    std::string_view input;
    std::string expected;
  };
  const Case cases[] = {
      {"0x768", "PM_DESKTOP '0x768'" + range},
      {"1024x0", "PM_DESKTOP '1024x0'" + range},
      {"16385x768", "PM_DESKTOP '16385x768'" + range},
      {"99999999999x768", "PM_DESKTOP '99999999999x768'" + range},
      {"", "PM_DESKTOP ''" + format},
      {"1024", "PM_DESKTOP '1024'" + format},
      {"1024x", "PM_DESKTOP '1024x'" + format},
      {"x768", "PM_DESKTOP 'x768'" + format},
      {"-1024x768", "PM_DESKTOP '-1024x768'" + format},
      {"1024x768px", "PM_DESKTOP '1024x768px'" + format},
      {"1024x768x2", "PM_DESKTOP '1024x768x2'" + format},
      {" 1024x768", "PM_DESKTOP ' 1024x768'" + format},
      {"+1024x768", "PM_DESKTOP '+1024x768'" + format},
      {"1024*768\n", "PM_DESKTOP '1024*768\\x0A'" + format},
  };
  for (const Case& c : cases) {
    const auto result = ParseDesktopSize(c.input);
    // Stops the test on a wrong alternative, since std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.input;
    EXPECT_EQ(std::get<std::string>(result), c.expected);
  }
}

}  // namespace
}  // namespace pm
