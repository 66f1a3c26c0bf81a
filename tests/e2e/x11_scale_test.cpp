// Under x11 the scale follows the host's Xft.dpi resource, as the other toolkits on the
// desktop do, unless PM_SCALE says otherwise.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/x11_session.h"
#include "support/dump.h"

namespace {

using e2e::json;

// The frame the program opens with, headless on a desktop of the X screen's size.
json HeadlessFrame(const std::string& scale) {
  const auto r = test::Run({.script = {"dump d.json"},
                            .desktop = std::to_string(e2e::kWidth) + "x" + std::to_string(e2e::kHeight),
                            .env = {"PM_SCALE=" + scale}});
  return test::dump::Get(r.json("d.json"), "WC_FRAME");
}

using X11ScaleTest = e2e::X11Session;

TEST_F(X11ScaleTest, XftDpiSetsTheScaleUnlessPmScaleIsSet) {
  if (!test::HaveProgram("xrdb")) GTEST_SKIP() << "xrdb is not installed";
  // The server forgets its resources when its last client leaves: one stays.
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> keeper(
      xcb_connect(server_->display().c_str(), nullptr), &xcb_disconnect);
  ASSERT_EQ(xcb_connection_has_error(keeper.get()), 0);
  const std::string resources = test::FreshDir("x11-scale") + "/resources";
  std::ofstream(resources) << "Xft.dpi: 192\n";
  ASSERT_EQ(server_->run("xrdb -nocpp -merge " + resources), 0);
  const struct {
    std::vector<std::string> env;
    std::string sameAs;  // the headless scale it must match
  } rows[] = {{{}, "2"}, {{"PM_SCALE=1"}, "1"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sameAs);
    const json start = Start({"dump start.json", "wait 60000"}, "start.json", "", row.env);
    const json frame = test::dump::Get(start, "WC_FRAME"), expected = HeadlessFrame(row.sameAs);
    ASSERT_TRUE(frame.is_object() && expected.is_object());
    EXPECT_EQ(frame.value("cx", 0), expected.value("cx", -1));
    EXPECT_EQ(frame.value("cy", 0), expected.value("cy", -1));
  }
}

}  // namespace
