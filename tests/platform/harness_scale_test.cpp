/*
 * Checks how a scale factor becomes a whole number of quarters, where 4 stands for 1 and 16 for 4.
 * The number comes from the text of a setting or from the Xft.dpi resource divided by 96, and
 * LookAt takes it to turn lengths into whole pixels.
 */
#include <gtest/gtest.h>

#include "display/x11_resources.h"
#include "gpi/look.h"
#include "gpi/scale.h"
#include "harness/scale_setting.h"

namespace pm {
namespace {

TEST(ScaleSetting, ParsesFactorsToTheNearestQuarter) {
  // 1.1 is 4.4 quarters and goes down to 4, 1.13 is 4.52 and goes up to 5; 1.875 is 7.5, and the
  // tie goes up to 8.
  const std::pair<std::string_view, int> cases[] = {
      {"1", 4},    {"1.25", 5}, {"1.5", 6},  {"2", 8},     {"4", 16},
      {"4.0", 16}, {"1.1", 4},  {"1.13", 5}, {"1.875", 8}, {"01.5", 6},
  };
  for (const auto& [text, quarters] : cases) {
    const auto result = ParseScaleSetting(text);
    ASSERT_TRUE(std::holds_alternative<int>(result)) << text << ": " << std::get<std::string>(result);
    EXPECT_EQ(std::get<int>(result), quarters) << text;
  }
}

TEST(ScaleSetting, RejectsMalformedSettingsWithAMessage) {
  const std::string format = ": expected a factor such as 1, 1.25, 1.5 or 2";
  // The range is judged on the unrounded factor: 4.01 is 16.04 quarters and would round to a valid
  // 16, yet it is refused. Twenty digits are a number out of range, not a bad format.
  const std::string range = ": the factor must be 1 to 4";
  const std::pair<std::string_view, std::string> cases[] = {
      {"0.5", "PM_SCALE '0.5'" + range},
      {"0", "PM_SCALE '0'" + range},
      {"4.01", "PM_SCALE '4.01'" + range},
      {"99999999999999999999", "PM_SCALE '99999999999999999999'" + range},
      {"2.", "PM_SCALE '2.'" + format},
      {"", "PM_SCALE ''" + format},
      {".5", "PM_SCALE '.5'" + format},
      {"-2", "PM_SCALE '-2'" + format},
      {"2x", "PM_SCALE '2x'" + format},
      {"1,5", "PM_SCALE '1,5'" + format},
      {"1.2.5", "PM_SCALE '1.2.5'" + format},
      {"2e0", "PM_SCALE '2e0'" + format},
      {" 2", "PM_SCALE ' 2'" + format},
      {"inf", "PM_SCALE 'inf'" + format},
  };
  for (const auto& [text, expected] : cases) {
    const auto result = ParseScaleSetting(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << text;
    EXPECT_EQ(std::get<std::string>(result), expected);
  }
}

TEST(Scale, ScalesLengthsToWholePixels) {
  // quarters, length at 1, length at that scale
  const int cases[][3] = {{4, 13, 13}, {5, 13, 16}, {5, 2, 3}, {6, 1, 2},  {6, 3, 5},
                          {8, 16, 32}, {5, -2, -3}, {7, 0, 0}, {16, 3, 12}};
  // Halves go away from zero: 2 at 5 quarters is 2.5 and gives 3, and -2 gives -3.
  for (const auto& [quarters, px, expected] : cases) {
    EXPECT_EQ(LookAt(quarters).px(px), expected) << px << " at " << quarters << " quarters";
  }
}

TEST(XResources, FindXftDpiAmongTheResources) {
  // The name must match whole, and the value must be a positive, finite number with nothing after
  // it but blanks.
  const std::pair<std::string_view, std::optional<double>> cases[] = {
      {"Xft.dpi:\t192\n", 192.0},
      {"Xcursor.size: 24\nXft.dpi: 144\nXft.antialias: 1\n", 144.0},
      {"  Xft.dpi :  120.5  ", 120.5},
      {"Xft.dpi: 96\r\nXft.dpi: 192\n", 192.0},  // the later line wins
      {"Xft.dpi: 192\nXft.dpi: big\n", 192.0},   // a bad later value is skipped
      {"", std::nullopt},
      {"Xft.dpix: 192\n*dpi: 192\nXft.dpi 192\n", std::nullopt},
      {"Xft.dpi: 0\nXft.dpi: -96\nXft.dpi: 96dpi\nXft.dpi: inf\nXft.dpi:\n", std::nullopt},
  };
  for (const auto& [text, dpi] : cases) EXPECT_EQ(x11::XftDpiIn(text), dpi) << text;
  // 96 is 1; the rest to the nearest quarter, within 1 to 4.
  const std::pair<double, int> scales[] = {{96, 4}, {120, 5},   {144, 6}, {192, 8},
                                           {72, 4}, {1000, 16}, {110, 5}};
  // 110 / 96 is 4.58 quarters, so 5; 72 gives 3 and is raised to 4; 1000 gives 41.7 and is held at
  // 16.
  for (const auto& [dpi, quarters] : scales) EXPECT_EQ(NearestScaleQuarters(dpi / 96), quarters) << dpi;
}

}  // namespace
}  // namespace pm
