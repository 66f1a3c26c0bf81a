// The program under a real window manager (openbox): what the host does to the frame's
// X window (size, maximise, iconify, restore, close, Alt+F4) comes back as the
// platform's own moves, sizes, minimise and restore and close; the frame's own
// minimise button iconifies the X window.
#include <gtest/gtest.h>

#include <string>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/run.h"
#include "support/xvfb.h"

namespace {

using e2e::Centre;
using e2e::json;
using e2e::kHeight;
using e2e::kWidth;

constexpr uint32_t kWsMinimized = 0x01000000;  // WS_MINIMIZED
constexpr uint32_t kIconicState = 3, kNormalState = 1;

class X11WindowManagerTest : public e2e::X11Session {
 protected:
  void SetUp() override {
    e2e::X11Session::SetUp();
    if (IsSkipped()) return;
    if (!test::HaveProgram("openbox")) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(server_->startWindowManager(test::FreshDir("openbox"))) << "openbox did not come up";
  }

  static const json& Frame(const json& dump) {
    static const json none;
    const json* frame = e2e::TopFrame(dump, e2e::kTitle);
    return frame ? *frame : none;
  }
};

TEST_F(X11WindowManagerTest, HostSizeMaximiseIconifyAndRestoreReachTheFrame) {
  const json start = Start({"dump start.json", Phase(), "dump sized.json", Phase(), "dump maximised.json",
                            Phase(), "dump iconic.json", Phase(), "dump restored.json"},
                           "start.json");
  ASSERT_TRUE(start.is_object());
  const uint32_t window = frameWindow();
  ASSERT_NE(window, 0u);
  const json startBook = e2e::Get(start, "WC_NOTEBOOK");
  const json startPage = e2e::Get(start, "WC_FRAME", 1000);

  xdo("windowsize --sync " + std::to_string(window) + " 600 500");
  const json sized = program_->waitForJson("sized.json");
  EXPECT_EQ(Frame(sized).at("cx"), 600);
  EXPECT_EQ(Frame(sized).at("cy"), 500);
  // The notebook and its page follow, as when the frame's own border sizes it.
  const int dx = 600 - Frame(start).at("cx").get<int>(), dy = 500 - Frame(start).at("cy").get<int>();
  EXPECT_EQ(e2e::Get(sized, "WC_NOTEBOOK").at("cx"), startBook.at("cx").get<int>() + dx);
  EXPECT_EQ(e2e::Get(sized, "WC_NOTEBOOK").at("cy"), startBook.at("cy").get<int>() + dy);
  EXPECT_GT(e2e::Get(sized, "WC_FRAME", 1000).at("cx").get<int>(), startPage.at("cx").get<int>());

  ASSERT_TRUE(server_->askWindowManager(window, "_NET_WM_STATE", {1},
                                        {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}));
  const json maximised = program_->waitForJson("maximised.json");
  EXPECT_EQ(Frame(maximised).at("x"), 0);
  EXPECT_EQ(Frame(maximised).at("y"), 0);
  EXPECT_EQ(Frame(maximised).at("cx"), kWidth) << "the whole work area";
  EXPECT_EQ(Frame(maximised).at("cy"), kHeight);

  xdo("windowminimize --sync " + std::to_string(window));
  const json iconic = program_->waitForJson("iconic.json");
  EXPECT_TRUE(Frame(iconic).at("style").get<uint32_t>() & kWsMinimized);
  EXPECT_EQ(iconic["active"], 0);

  xdo("windowactivate --sync " + std::to_string(window));
  const json restored = program_->waitForJson("restored.json");
  EXPECT_FALSE(Frame(restored).at("style").get<uint32_t>() & kWsMinimized);
  EXPECT_EQ(restored["active"], Frame(restored).at("hwnd"));
  EXPECT_EQ(Frame(restored).at("cx"), kWidth) << "as it was before the host iconified it";

  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

TEST_F(X11WindowManagerTest, TheFramesMinimiseButtonIconifiesItsWindow) {
  const json start = Start({"dump start.json", Phase(), "dump iconic.json"}, "start.json");
  ASSERT_TRUE(start.is_object());
  const uint32_t window = frameWindow();
  EXPECT_EQ(server_->wmState(window), kNormalState);
  constexpr int kFidMinMax = 0x8004;
  const json minmax = e2e::Get(start, "WC_MENU", kFidMinMax);
  // The minimise button is the left half of the pair.
  click({minmax.at("x").get<int>() + minmax.at("cx").get<int>() / 4, Centre(minmax).y});
  const json iconic = program_->waitForJson("iconic.json");
  EXPECT_TRUE(Frame(iconic).at("style").get<uint32_t>() & kWsMinimized);
  EXPECT_EQ(server_->wmState(window), kIconicState);
  EXPECT_TRUE(server_->windows("folvex").empty()) << "nothing of it left on the screen";
  EXPECT_EQ(CloseHostWindow(window).exitCode, 0);
}

// The host's close and Alt+F4 close the frame's window as its own Close does; on a
// message box they close only the box, as Escape would.
TEST_F(X11WindowManagerTest, HostCloseAndAltF4) {
  const struct {
    const char* how;
    bool key;  // Alt+F4, else the window manager's close
  } rows[] = {{"close", false}, {"Alt+F4", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    ASSERT_TRUE(Start({"dump start.json"}, "start.json").is_object());
    if (row.key) {
      xdo("windowactivate --sync " + std::to_string(frameWindow()) + " key alt+F4");
      ASSERT_TRUE(program_->waitForExit(kExitWaitMs)) << "still running";
      EXPECT_EQ(program_->finish().exitCode, 0);
    } else {
      EXPECT_EQ(CloseHostWindow().exitCode, 0);
    }
  }

  const json start = Start({"dump start.json", Phase(), "dump box.json", Phase(), "dump after.json"},
                           "start.json", "BKM_TURNTOPAGE@2");
  click(Centre(e2e::TabRect(e2e::Get(start, "WC_NOTEBOOK"), "Page 2")));
  ASSERT_TRUE(program_->waitForJson("box.json").is_object());
  ASSERT_EQ(server_->windows("folvex").size(), 2u) << "the box is up";
  xdo("key alt+F4");
  const json after = program_->waitForJson("after.json");
  ASSERT_TRUE(after.is_object()) << "the program goes on";
  EXPECT_EQ(server_->windows("folvex").size(), 1u) << "the box went";
  EXPECT_NE(e2e::TopFrame(after, e2e::kTitle), nullptr);
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

}  // namespace
