// The primary selection on a real X server: text selected by a drag in the program is
// what other clients read as PRIMARY, and a middle click pastes it, copying, never
// moving, what was selected.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/xvfb.h"

namespace {

using e2e::json;
using e2e::Point;

constexpr int kEntryField = 1001, kTopMle = 1002;

class X11PrimaryTest : public e2e::X11Session {
 protected:
  // What `xclip` reads as the PRIMARY selection.
  std::string primary() {
    const std::string out = program_->path("primary.txt");
    EXPECT_EQ(server_->run("sh -c 'xclip -o -selection primary > " + out + "'"), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void middleClick(Point p) { xdo("mousemove --sync " + XPos(p) + " click 2"); }
  // A drag along a window's text from its left edge, a few pixels down from its top.
  void dragAlong(const json& w) {
    const int x = w.at("x").get<int>(), top = w.at("y").get<int>() + w.at("cy").get<int>() - 1;
    const int y = w.at("class") == "WC_MLE" ? top - 8 : top - w.at("cy").get<int>() / 2;
    drag({x + 3, y}, {x + w.at("cx").get<int>() - 4, y});
  }
};

TEST_F(X11PrimaryTest, ADragSetsPrimaryAndAMiddleClickPastesIt) {
  if (!test::HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
  const json start =
      Start({"type hello world", "dump start.json", "wait 8000", "dump after.json"}, "start.json");
  ASSERT_NE(window_, 0u) << "no folvex window on the X server";
  const json field = e2e::Get(start, "WC_ENTRYFIELD", kEntryField);
  const json mle = e2e::Get(start, "WC_MLE", kTopMle);
  ASSERT_TRUE(field.is_object() && mle.is_object());

  dragAlong(field);
  EXPECT_EQ(primary(), "hello world");
  middleClick(e2e::Centre(mle));
  // The MLE's text selected by a drag, then pasted at the start of the entry field.
  dragAlong(mle);
  EXPECT_EQ(primary(), "hello world");
  middleClick({field.at("x").get<int>() + 2, e2e::Centre(field).y});

  const json after = program_->waitForJson("after.json");
  EXPECT_EQ(e2e::Get(after, "WC_MLE", kTopMle).at("text"), "hello world") << "the MLE kept its text";
  EXPECT_EQ(e2e::Get(after, "WC_ENTRYFIELD", kEntryField).at("text"), "hello worldhello world");
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

}  // namespace
