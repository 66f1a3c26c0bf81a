// The host's stacking of the program's top-level X windows is the desktop's z-order:
// the lower of two windows raised through the host (by a window manager, or straight
// on the root without one) comes out on top of the desktop's children in a dump.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/run.h"
#include "support/xvfb.h"

namespace {

using e2e::json;

constexpr char kWindowList[] = "Window List";

// Where a top-level frame of that title lies among the desktop's children, bottom to
// top; -1 when it is not there.
int StackPlace(const json& dump, const std::string& title) {
  const json& tops = e2e::TopWindows(dump);
  for (size_t i = 0; i < tops.size(); ++i)
    if (tops[i].value("class", "") == "WC_FRAME" && tops[i].value("text", "") == title)
      return static_cast<int>(i);
  return -1;
}

class X11StackingTest : public e2e::X11Session {};

TEST_F(X11StackingTest, TheHostRaisingTheLowerWindowPutsItOnTopOfTheDesktop) {
  for (const bool windowManager : {false, true}) {
    SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
    if (windowManager) {
      if (!test::HaveProgram("openbox")) GTEST_SKIP() << "openbox is not installed";
      ASSERT_TRUE(server_->startWindowManager(test::FreshDir("openbox"))) << "openbox did not come up";
    }
    const json list = Start({"key Ctrl+Escape", Phase(), "dump list.json", Phase(), "dump raised.json",
                             "key Escape", "dump closed.json"},
                            "list.json");
    // The list opens on top, once the host has put it there.
    ASSERT_LT(StackPlace(list, e2e::kTitle), StackPlace(list, kWindowList));
    // The host shows it in its own time: a window manager reparents it first.
    std::vector<test::HostWindow> shown = server_->windows("folvex");
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         shown.size() != 2u && std::chrono::steady_clock::now() < until; shown = server_->windows("folvex"))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(shown.back().name, kWindowList) << "the host agrees";
    const uint32_t frame = frameWindow();
    ASSERT_NE(frame, 0u);

    xdo("windowraise " + std::to_string(frame));
    const json raised = program_->waitForJson("raised.json");
    EXPECT_GT(StackPlace(raised, e2e::kTitle), StackPlace(raised, kWindowList));
    EXPECT_GE(StackPlace(raised, kWindowList), 0) << "the list is still there";
    EXPECT_EQ(server_->windows("folvex").back().name, e2e::kTitle) << "the host shows it on top";
    ASSERT_TRUE(program_->waitForJson("closed.json").is_object());
    EXPECT_EQ(CloseHostWindow().exitCode, 0);
  }
}

}  // namespace
