// The program as a client of a weston with a seat: weston's x11 backend nested in
// Xvfb, whose input xdotool makes. Clicks and typing reach the frame, a drag of the
// title bar and a corner become the compositor's move and resize, the frame's buttons
// maximise and restore through it, a menu closes on a click outside, and the
// clipboard goes both ways with wl-copy and wl-paste.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "e2e/desktop_dump.h"
#include "e2e/wayland_session.h"
#include "support/run.h"
#include "support/weston.h"
#include "support/xvfb.h"

namespace {

using e2e::json;
using e2e::Point;

constexpr int kWidth = 1024, kHeight = 768;  // weston's output, at the X screen's top left
constexpr int kPhaseMs = 10000;              // how long the script waits for the test's input

class WaylandInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "weston", "weston-screenshooter", "weston-info"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    // Room beside weston's window, for the pointer to come in from.
    xvfb_.emplace(kWidth + 64, kHeight + 64);
    ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
    weston_.emplace(test::Weston::Options{.width = kWidth, .height = kHeight, .xDisplay = xvfb_->display()});
    ASSERT_TRUE(weston_->ok()) << "weston did not start; see " << weston_->runtimeDir() << "/weston.log";
  }

  // Starts the program and finds its frame on the screen; answers the first dump.
  json Start(std::vector<std::string> script) {
    std::vector<std::string> env = weston_->env();
    env.push_back("WAYLAND_DEBUG=client");
    program_.emplace(test::RunOptions{.script = std::move(script), .backend = "wayland", .env = env});
    const json start = program_->waitForJson("start.json");
    if (!start.is_object()) return start;
    // weston's x11 backend follows the pointer once it has come into its window; the
    // pointer then waits over weston's panel, where no window goes, out of the screenshot's way.
    xdo("mousemove --sync " + std::to_string(kWidth + 32) + " " + std::to_string(kHeight + 32));
    xdo("mousemove --sync " + std::to_string(kWidth / 2) + " 8");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const e2e::Surface screen = Screenshot("before.png");
    if (!screen) return nullptr;
    frame_ = e2e::FrameArea(start, kHeight);
    const auto at = e2e::FrameOnScreen(screen.get(), start, kWidth, kHeight, "1", program_->path("frame.png"));
    if (!at) return nullptr;
    onScreen_ = *at;
    return start;
  }

  e2e::Surface Screenshot(const std::string& name) const {
    const std::string path = program_->path(name);
    return weston_->screenshot(path) ? e2e::LoadPng(path) : nullptr;
  }

  void xdo(const std::string& args) const { EXPECT_EQ(xvfb_->run("xdotool " + args), 0) << args; }
  // A desktop point as xdotool's screen coordinates: where weston put the frame.
  std::string At(Point p) const {
    return std::to_string(onScreen_.first + p.x - frame_.x) + " " +
           std::to_string(onScreen_.second + (kHeight - 1 - p.y) - frame_.y);
  }
  void click(Point p, int button = 1) const {
    xdo("mousemove --sync " + At(p) + " click " + std::to_string(button));
    Settle();
  }
  static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }
  e2e::WireLog Log() const { return e2e::WireLog(program_->path("stderr.txt")); }

  std::optional<test::Xvfb> xvfb_;
  std::optional<test::Weston> weston_;
  std::optional<test::Running> program_;
  e2e::TopDown frame_;
  std::pair<int, int> onScreen_;
};

TEST_F(WaylandInputTest, ClicksAndTypingReachTheFrameAndTitleAndCornerDragsMoveAndSizeIt) {
  const json start = Start({"dump start.json", "wait " + std::to_string(kPhaseMs), "dump after.json"});
  ASSERT_TRUE(start.is_object()) << "the frame did not show; see " << program_->path("");
  const json* notebook = e2e::FindIn(start, "WC_NOTEBOOK");
  ASSERT_NE(notebook, nullptr);
  click(e2e::Centre(e2e::TabRect(*notebook, "Page 3")));
  xdo("type --delay 20 'Hello W'");
  // A held key repeats, at the rate weston tells (repeat_info): the client repeats it.
  xdo("keydown x sleep 1.2 keyup x");
  Settle();
  // The title bar pressed, then moved: the compositor takes the move over.
  const Point title{frame_.x + frame_.cx / 2, kHeight - 1 - frame_.y - 10};
  xdo("mousemove --sync " + At(title) + " mousedown 1");
  Settle();
  xdo("mousemove_relative --sync 40 20");
  Settle();
  xdo("mousemove_relative --sync 60 40");
  Settle();
  xdo("mouseup 1");
  Settle();
  // The lower right corner, where the frame now is, pulled 60 right and 40 down: the
  // compositor's resize, which the frame follows.
  xdo("mousemove --sync " + std::to_string(onScreen_.first + 100 + frame_.cx - 2) + " " +
      std::to_string(onScreen_.second + 60 + frame_.cy - 2) + " mousedown 1");
  Settle();
  xdo("mousemove_relative --sync 30 20");
  Settle();
  xdo("mousemove_relative --sync 30 20");
  Settle();
  xdo("mouseup 1");
  Settle();

  const json after = program_->waitForJson("after.json", kPhaseMs + 5000);
  ASSERT_TRUE(after.is_object());
  EXPECT_EQ(e2e::TopPage(e2e::Get(after, "WC_NOTEBOOK")), "Page 3");
  const json* page3 = e2e::FindIn(after, "WC_FRAME", 3000);
  ASSERT_NE(page3, nullptr);
  const json* entry = e2e::FindWindow(*page3, [](const json& w) { return w["class"] == "WC_ENTRYFIELD"; });
  ASSERT_NE(entry, nullptr);
  const std::string text = (*entry)["text"];
  EXPECT_EQ(text.substr(0, 7), "Hello W");
  const size_t repeats = text.size() - std::min<size_t>(text.size(), 8);
  EXPECT_GT(repeats, 5u) << text;
  EXPECT_EQ(text.find_first_not_of('x', 7), std::string::npos) << text;

  EXPECT_TRUE(Log().has("xdg_toplevel@[0-9]+\\.move\\(wl_seat@[0-9]+, [0-9]+\\)"));
  EXPECT_TRUE(Log().has("xdg_toplevel@[0-9]+\\.resize\\(wl_seat@[0-9]+, [0-9]+, 10\\)")) << "not by the lower right corner";
  const json* sized = e2e::TopFrame(after, e2e::kTitle);
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ((*sized)["cx"], frame_.cx + 60);
  EXPECT_EQ((*sized)["cy"], frame_.cy + 40);
  const e2e::Surface moved = Screenshot("moved.png");
  ASSERT_TRUE(moved);
  // The title bar's left end (it is longer now), found again where the pointer left
  // it: 100 to the right and 60 down.
  const e2e::Surface before = e2e::LoadPng(program_->path("before.png"));
  const e2e::Surface titleBar = e2e::Crop(before.get(), onScreen_.first, onScreen_.second, 48, 24);
  const auto now = e2e::Locate(moved.get(), titleBar.get(), 0);
  ASSERT_TRUE(now) << "the frame is not on the screen; see " << program_->path("moved.png");
  EXPECT_EQ(now->first - onScreen_.first, 100);
  EXPECT_EQ(now->second - onScreen_.second, 60);
}

// The frame's own buttons ask the compositor: maximised it takes the size the
// compositor gives (the output less weston's panel), restored its own again (no buffer
// of another size is shown while maximised, which xdg-shell forbids), and minimised it
// leaves the screen.
TEST_F(WaylandInputTest, TheFramesButtonsMaximiseRestoreAndMinimiseThroughTheCompositor) {
  const json start = Start({"dump start.json", "wait 3000", "dump max.json", "wait 3000", "dump restored.json"});
  ASSERT_TRUE(start.is_object()) << "the frame did not show; see " << program_->path("");
  const auto screenAt = [&](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  // The maximise button is the title bar's last.
  xdo("mousemove --sync " + screenAt(onScreen_.first + frame_.cx - 13, onScreen_.second + 12) + " click 1");
  const json max = program_->waitForJson("max.json", 8000);
  ASSERT_TRUE(max.is_object());
  const json* maximised = e2e::TopFrame(max, e2e::kTitle);
  ASSERT_NE(maximised, nullptr);
  EXPECT_EQ((*maximised)["cx"], kWidth);
  EXPECT_GT((*maximised)["cy"].get<int>(), kHeight / 2);
  EXPECT_LT((*maximised)["cy"].get<int>(), kHeight) << "weston's panel takes the top";
  // Maximised, weston puts it below its panel, at the left.
  const int panel = kHeight - (*maximised)["cy"].get<int>();
  xdo("mousemove --sync " + screenAt(kWidth - 13, panel + 12) + " click 1");
  const json restored = program_->waitForJson("restored.json", 8000);
  ASSERT_TRUE(restored.is_object());
  const json* back = e2e::TopFrame(restored, e2e::kTitle);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ((*back)["cx"], frame_.cx);
  EXPECT_EQ((*back)["cy"], frame_.cy);
  // Then minimised by its button, next to the maximise button: weston takes it off the screen.
  const e2e::Surface before = e2e::LoadPng(program_->path("before.png"));
  const e2e::Surface titleBar = e2e::Crop(before.get(), onScreen_.first, onScreen_.second, 48, 24);
  const e2e::Surface shown = Screenshot("restored.png");
  ASSERT_TRUE(shown);
  const auto at = e2e::Locate(shown.get(), titleBar.get(), 0);
  ASSERT_TRUE(at) << "the restored frame is not on the screen";
  xdo("mousemove --sync " + screenAt(at->first + frame_.cx - 36, at->second + 14) + " click 1");
  Settle();
  const e2e::Surface minimised = Screenshot("minimised.png");
  ASSERT_TRUE(minimised);
  EXPECT_FALSE(e2e::Locate(minimised.get(), titleBar.get(), 0)) << "still on the screen";

  const e2e::WireLog log = Log();
  EXPECT_TRUE(log.has("xdg_toplevel@[0-9]+\\.set_minimized\\(\\)"));
  EXPECT_TRUE(log.has("xdg_toplevel@[0-9]+\\.set_maximized\\(\\)"));
  EXPECT_TRUE(log.has("xdg_toplevel@[0-9]+\\.unset_maximized\\(\\)"));
  EXPECT_FALSE(log.has("wl_display@1\\.error")) << "the compositor refused a request";
}

TEST_F(WaylandInputTest, TheClipboardGoesBothWaysAndAMenuClosesOnAClickOutside) {
  if (!test::HaveProgram("wl-copy") || !test::HaveProgram("wl-paste")) GTEST_SKIP() << "wl-clipboard is not installed";
  const json start = Start({"dump start.json", "wait " + std::to_string(kPhaseMs), "dump after.json"});
  ASSERT_TRUE(start.is_object()) << "the frame did not show; see " << program_->path("");
  const json* entry = e2e::FindWindow(start["windows"][0], [](const json& w) { return w["class"] == "WC_ENTRYFIELD"; });
  ASSERT_NE(entry, nullptr);
  const Point field = e2e::Centre(*entry);

  ASSERT_EQ(weston_->run("wl-copy --paste-once \"from wl-copy\""), 0);
  click(field);
  xdo("key ctrl+v");
  xdo("type --delay 20 ' and back'");
  xdo("key ctrl+a ctrl+c");
  Settle();
  EXPECT_EQ(weston_->output("wl-paste --no-newline"), "from wl-copy and back");

  // The field's menu opens as a popup; a click on weston's desktop beside it closes it.
  click(field, 3);
  xdo("mousemove --sync " + std::to_string(kWidth - 40) + " " + std::to_string(kHeight - 40) + " click 1");
  Settle();

  const json after = program_->waitForJson("after.json", kPhaseMs + 5000);
  ASSERT_TRUE(after.is_object());
  const json* typed = e2e::FindWindow(after["windows"][0], [](const json& w) { return w["class"] == "WC_ENTRYFIELD"; });
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ((*typed)["text"], "from wl-copy and back");
  const e2e::WireLog log = Log();
  EXPECT_TRUE(log.has("get_popup\\(new id xdg_popup@[0-9]+"));
  EXPECT_TRUE(log.has("xdg_popup@[0-9]+\\.grab\\(wl_seat@[0-9]+, [0-9]+\\)"));
  EXPECT_TRUE(log.has("xdg_popup@[0-9]+\\.popup_done\\(\\)"));
  EXPECT_EQ(after["windows"].size(), 1u) << "the menu is still open";
}

}  // namespace
