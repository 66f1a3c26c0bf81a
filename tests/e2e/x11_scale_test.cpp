// Under x11 the scale follows the host's Xft.dpi resource, as the other toolkits on the
// desktop do, unless PM_SCALE says otherwise.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/x11_session.h"
#include "support/dump.h"
#include "support/picture.h"

namespace {

using e2e::json;

// The frame the program opens with, headless on a desktop of the X screen's size.
json HeadlessFrame(const std::string& scale) {
  const auto r = test::Run({.script = {"dump d.json"},
                            .desktop = std::to_string(e2e::kWidth) + "x" + std::to_string(e2e::kHeight),
                            .env = {"PM_SCALE=" + scale}});
  return test::dump::Get(r.json("d.json"), "WC_FRAME");
}

// The server forgets its resources when its last client leaves: a test that sets them
// keeps a connection of its own.
class X11ScaleTest : public e2e::X11Session {
 protected:
  void SetUp() override {
    e2e::X11Session::SetUp();
    if (IsSkipped()) return;
    if (!test::HaveProgram("xrdb")) GTEST_SKIP() << "xrdb is not installed";
    keeper_.reset(xcb_connect(server_->display().c_str(), nullptr));
    ASSERT_EQ(xcb_connection_has_error(keeper_.get()), 0);
    resources_ = test::FreshDir("x11-scale") + "/resources";
  }
  void setDpi(int dpi) {
    std::ofstream(resources_) << "Xft.dpi: " << dpi << "\n";
    ASSERT_EQ(server_->run("xrdb -nocpp -merge " + resources_), 0);
  }
  std::optional<test::HostWindow> hostFrame() const {
    const uint32_t id = frameWindow();
    for (const test::HostWindow& w : server_->windows("folvex"))
      if (w.id == id) return w;
    return std::nullopt;
  }

  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> keeper_{nullptr, &xcb_disconnect};
  std::string resources_;
};

// Where the pixels of one colour lie in a picture (within `area`, when given), and where
// the others lie inside that: the active title bar's fill and the title's ink on it.
struct Box {
  int left = 0, bottom = 0, right = -1, top = -1;  // inclusive; empty when right < left
  bool empty() const { return right < left; }
  void add(int x, int y) {
    if (empty()) left = right = x, bottom = top = y;
    left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
  }
};
constexpr uint32_t kTitleFill = 0x000080;

Box TitleBar(const test::Picture& p) {
  Box box;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (p.at(x, y) == kTitleFill) box.add(x, y);
  return box;
}
Box TitleInk(const test::Picture& p, const Box& bar) {
  Box ink;
  for (int y = bar.bottom; y <= bar.top; ++y)
    for (int x = bar.left; x <= bar.right; ++x)
      if (p.at(x, y) != kTitleFill) ink.add(x, y);
  return ink;
}
// Whether the title's ink is the same drawing, pixel for pixel, in both pictures.
bool SameInk(const test::Picture& a, const Box& inA, const test::Picture& b, const Box& inB) {
  if (inA.empty() || inB.empty() || inA.right - inA.left != inB.right - inB.left ||
      inA.top - inA.bottom != inB.top - inB.bottom)
    return false;
  for (int y = 0; y <= inA.top - inA.bottom; ++y)
    for (int x = 0; x <= inA.right - inA.left; ++x)
      if (a.at(inA.left + x, inA.bottom + y) != b.at(inB.left + x, inB.bottom + y)) return false;
  return true;
}

TEST_F(X11ScaleTest, XftDpiSetsTheScaleUnlessPmScaleIsSet) {
  setDpi(192);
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

// xrdb giving the desktop a new Xft.dpi while the program runs: the frame takes the new
// scale, its size in proportion (on the screen still), and draws its text anew at that scale (the title is
// the one a frame started at 1.5 draws, not the old one enlarged); PM_SCALE holds.
TEST_F(X11ScaleTest, ANewXftDpiLaysTheFrameOutAgainAtItsScale) {
  if (!test::HaveProgram("import")) GTEST_SKIP() << "ImageMagick's import is not installed";
  const auto fresh = test::Run({.script = {"shot fresh.png"},
                                .desktop = std::to_string(e2e::kWidth) + "x" + std::to_string(e2e::kHeight),
                                .env = {"PM_SCALE=1.5"}});
  ASSERT_EQ(fresh.exitCode, 0) << fresh.stderrText;
  const test::Picture expected(fresh.path("fresh.png"));
  ASSERT_TRUE(expected.ok());
  const Box expectedInk = TitleInk(expected, TitleBar(expected));

  for (const bool pinned : {false, true}) {
    SCOPED_TRACE(pinned ? "PM_SCALE=1" : "no PM_SCALE");
    setDpi(96);
    const json start = Start({"dump start.json", "wait 60000"}, "start.json", "",
                             pinned ? std::vector<std::string>{"PM_SCALE=1"} : std::vector<std::string>{});
    ASSERT_TRUE(start.is_object());
    const std::optional<test::HostWindow> before = hostFrame();
    ASSERT_TRUE(before);
    setDpi(144);
    std::optional<test::HostWindow> after;
    if (pinned) {
      // Two answered pings: the loop has handled the change of resources and what it led to.
      ASSERT_GT(server_->pingMs(before->id, 10000), -1);
      ASSERT_GT(server_->pingMs(before->id, 10000), -1);
      after = hostFrame();
      ASSERT_TRUE(after);
      EXPECT_EQ(after->width, before->width);
      EXPECT_EQ(after->height, before->height);
    } else {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while ((!after || after->width == before->width) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        after = hostFrame();
      }
      ASSERT_TRUE(after);
      EXPECT_LE(std::abs(after->width - before->width * 3 / 2), 1) << before->width << " to " << after->width;
      EXPECT_LE(std::abs(after->height - before->height * 3 / 2), 1) << before->height << " to " << after->height;
      // The top left corner stays, moved only as far as it takes to stay on the screen.
      EXPECT_EQ(after->x, before->x);
      EXPECT_EQ(after->y, std::min(before->y, e2e::kHeight - after->height));
      EXPECT_LT(after->y, before->y) << "the frame did not need to move up: the case is not shown";
      // The repaint follows the new size: the title is looked at until it is drawn.
      const std::string shot = program_->path("x11.png");
      bool same = false;
      for (int tries = 0; tries < 100 && !same; ++tries) {
        if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(server_->run("import -window " + std::to_string(after->id) + " PNG24:" + shot), 0);
        const test::Picture actual(shot);
        same = actual.ok() && SameInk(actual, TitleInk(actual, TitleBar(actual)), expected, expectedInk);
      }
      EXPECT_TRUE(same) << "the title in " << shot << " is not the one in " << fresh.path("fresh.png");
    }
    EXPECT_EQ(CloseHostWindow().exitCode, 0);
  }
}

}  // namespace
