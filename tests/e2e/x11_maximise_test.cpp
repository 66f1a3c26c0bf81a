// The frame's own maximise under a window manager (openbox) that maximises windows: the
// host is asked for _NET_WM_STATE_MAXIMIZED_VERT/HORZ, the frame fills the work area
// with its border on the screen and no stale pixels, restore takes the state back, and
// the desktop follows a work area that changes while the program runs (a panel, or
// the screen made smaller by RandR).
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/run.h"
#include "support/xvfb.h"

namespace {

using e2e::Centre;
using e2e::json;
using e2e::kHeight;
using e2e::kWidth;

constexpr int kFidMinMax = 0x8004;

class X11MaximiseTest : public e2e::X11Session {
 protected:
  void SetUp() override {
    e2e::X11Session::SetUp();
    if (IsSkipped()) return;
    for (const char* tool : {"openbox", "xprop", "import"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(server_->startWindowManager(test::FreshDir("openbox"))) << "openbox did not come up";
  }

  static const json& Frame(const json& dump) {
    static const json none;
    const json* frame = e2e::TopFrame(dump, e2e::kTitle);
    return frame ? *frame : none;
  }
  // A maximised frame, with its border on the screen.
  static void ExpectFillsTheScreen(const json& frame) {
    EXPECT_TRUE(frame.value("maximized", false));
    EXPECT_EQ(frame.at("x"), 0);
    EXPECT_EQ(frame.at("y"), 0);
    EXPECT_EQ(frame.at("cx"), kWidth);
    EXPECT_EQ(frame.at("cy"), kHeight);
  }
  // The maximise button: the right half of the pair.
  void clickMaximise(const json& dump) {
    const json minmax = e2e::Get(dump, "WC_MENU", kFidMinMax);
    click({minmax.at("x").get<int>() + minmax.at("cx").get<int>() * 3 / 4, Centre(minmax).y});
  }
  // A property as xprop prints it.
  std::string property(const std::string& where, const std::string& name) {
    const std::string out = program_->path("property.txt");
    server_->run("sh -c 'xprop " + where + " " + name + " > " + out + "'");
    return Read(out);
  }
  std::string wmState(uint32_t window) { return property("-id " + std::to_string(window), "_NET_WM_STATE"); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The pixels the X server shows in the window, as raw RGB.
  std::string screenPixels(uint32_t window, const std::string& name) {
    const std::string path = program_->path(name);
    EXPECT_EQ(server_->run("import -window " + std::to_string(window) + " -depth 8 rgb:" + path), 0);
    return Read(path);
  }
  std::string shotPixels(const std::string& png) {
    const std::string path = program_->path(png + ".rgb");
    EXPECT_EQ(server_->run("convert " + program_->path(png) + " -depth 8 rgb:" + path), 0);
    return Read(path);
  }
};

TEST_F(X11MaximiseTest, TheFramesMaximiseAsksTheWindowManagerAndLeavesNoStalePixels) {
  const json start = Start({"dump start.json", Phase(), "dump max.json", "shot max.png", Phase(), "key Alt+F5",
                            "wait 500", "dump restored.json", "key Alt+F10", "wait 500", "dump again.json",
                            "shot again.png", Phase()},
                           "start.json");
  ASSERT_TRUE(start.is_object());
  const uint32_t window = frameWindow();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(wmState(window).find("MAXIMIZED"), std::string::npos);

  clickMaximise(start);
  const json max = program_->waitForJson("max.json");
  ExpectFillsTheScreen(Frame(max));
  const std::string state = wmState(window);
  EXPECT_NE(state.find("_NET_WM_STATE_MAXIMIZED_VERT"), std::string::npos) << state;
  EXPECT_NE(state.find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos) << state;
  // What the screen shows is what the frame painted, and equals a whole repaint of it
  // (the frame restored and maximised again by the keyboard).
  const std::string shown = screenPixels(window, "screen.rgb");
  const json again = program_->waitForJson("again.json");
  ASSERT_TRUE(again.is_object());
  ASSERT_EQ(shown.size(), size_t{kWidth} * kHeight * 3);
  // Only the focused entry field's caret, which blinks meanwhile, may differ.
  const json* focus = e2e::ByHwnd(max, max.at("focus").get<unsigned>());
  ASSERT_NE(focus, nullptr);
  const int fx = focus->at("x"), fy = focus->at("y"), fcx = focus->at("cx"), fcy = focus->at("cy");
  auto differences = [&](const std::string& a, const std::string& b) {
    int outside = 0;
    if (a.size() != b.size()) return -1;
    for (size_t i = 0; i < a.size(); i += 3) {
      if (a.compare(i, 3, b, i, 3) == 0) continue;
      const int x = static_cast<int>(i / 3) % kWidth, y = kHeight - 1 - static_cast<int>(i / 3) / kWidth;
      outside += x < fx || x >= fx + fcx || y < fy || y >= fy + fcy;
    }
    return outside;
  };
  EXPECT_EQ(differences(shown, shotPixels("max.png")), 0) << "the screen differs from the frame's surface";
  EXPECT_EQ(differences(shotPixels("max.png"), shotPixels("again.png")), 0) << "stale pixels after the maximise";

  const json restored = program_->waitForJson("restored.json");
  EXPECT_EQ(Frame(restored).at("cx"), Frame(start).at("cx"));
  ExpectFillsTheScreen(Frame(again));
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// A panel along the bottom of the screen that the window manager keeps free.
class Panel {
 public:
  Panel(const std::string& display, int height) : c_(xcb_connect(display.c_str(), nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, kHeight - height, kWidth, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const uint32_t strut[4] = {0, 0, 0, static_cast<uint32_t>(height)};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut);
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    xcb_map_window(c_, window_);
    xcb_flush(c_);
  }
  ~Panel() { xcb_disconnect(c_); }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
  }
  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
};

TEST_F(X11MaximiseTest, MaximiseFitsAWorkAreaThatChangedWhileTheProgramRuns) {
  const json start = Start({"dump start.json", Phase(), "dump panel.json", "key Alt+F10", "dump max.json"},
                           "start.json");
  ASSERT_TRUE(start.is_object());
  EXPECT_EQ(start.at("desktop").at("cy"), kHeight);
  constexpr int kPanel = 40;
  const Panel panel(server_->display(), kPanel);
  const json withPanel = program_->waitForJson("panel.json");
  EXPECT_EQ(withPanel.at("desktop").at("cx"), kWidth);
  EXPECT_EQ(withPanel.at("desktop").at("cy"), kHeight - kPanel)
      << "the work area without the panel: " << property("-root", "_NET_WORKAREA");
  const json max = program_->waitForJson("max.json");
  EXPECT_EQ(Frame(max).at("cx"), kWidth);
  EXPECT_EQ(Frame(max).at("cy"), kHeight - kPanel);
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// The screen made smaller while the program runs, as xrandr does when a monitor
// changes: maximise fills the new work area, not the one the program started on.
class X11ResizedScreenTest : public e2e::X11Session {
 protected:
  X11ResizedScreenTest() { screen_ = test::Xvfb::Screen::Resizable; }
  void SetUp() override {
    X11Session::SetUp();
    if (IsSkipped()) return;
    for (const char* tool : {"xrandr", "openbox", "tint2"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  // A rectangle in X coordinates, y from the top.
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& out, const Area& a) {
    return out << a.width << "x" << a.height << "+" << a.x << "+" << a.y;
  }
  // What a maximised frame fills: the window manager's work area, else the screen.
  Area workArea(bool windowManager) const {
    if (!windowManager) {
      const auto [width, height] = server_->screenSize();
      return {0, 0, width, height};
    }
    const std::vector<uint32_t> w = server_->words(server_->root(), "_NET_WORKAREA");
    if (w.size() < 4) return {};
    return {static_cast<int>(w[0]), static_cast<int>(w[1]), static_cast<int>(w[2]), static_cast<int>(w[3])};
  }
  // Where the frame is maximised in `area`: without a window manager its sizing border
  // (4 px at scale 1) lies past the edges, as on the virtual desktop.
  static Area Maximised(const Area& area, bool windowManager) {
    const int border = windowManager ? 0 : 4;
    return {area.x - border, area.y - border, area.width + 2 * border, area.height + 2 * border};
  }
  Area frameOnScreen() const {
    for (const test::HostWindow& w : server_->windows("folvex"))
      if (w.name == e2e::kTitle) return {w.x, w.y, w.width, w.height};
    return {};
  }
  // Polls for a state the window manager, the panel and the program reach in their own time.
  template <class Done>
  static bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Maximise and restore, shrink the screen to 800x600, maximise again, grow the screen
  // back: the frame fills each work area in turn.
  void maximiseFollowsTheShrinkingScreen(bool windowManager) {
    if (windowManager) {
      const std::string home = test::FreshDir("resized-screen");
      ASSERT_TRUE(server_->startWindowManager(home)) << "openbox did not come up";
      startClient("tint2", home);
      ASSERT_TRUE(WaitFor([&] { return workArea(true).height > 0 && workArea(true).height < kHeight; }))
          << "no panel in the work area " << workArea(true);
    }
    ASSERT_TRUE(Start({"dump start.json"}, "start.json").is_object());
    ASSERT_NE(frameWindow(), 0u);
    const Area restored = frameOnScreen();
    // The panel restarts itself when the screen changes, and the work area goes without
    // it meanwhile: the frame fills the work area of a screen `width` wide once that
    // has the panel's strut again.
    const auto fills = [&](int width, int height) {
      const Area area = workArea(windowManager);
      return area.width == width && (area.height < height) == windowManager &&
             frameOnScreen() == Maximised(area, windowManager);
    };
    const auto shown = [&] {
      std::ostringstream out;
      out << "the frame at " << frameOnScreen() << " in the work area " << workArea(windowManager);
      return out.str();
    };
    xdo("key alt+F10");
    EXPECT_TRUE(WaitFor([&] { return fills(kWidth, kHeight); })) << "maximised: " << shown();
    xdo("key alt+F5");
    EXPECT_TRUE(WaitFor([&] { return frameOnScreen() == restored; })) << "restored to " << frameOnScreen();

    ASSERT_EQ(server_->run("xrandr -s 800x600"), 0);
    ASSERT_TRUE(WaitFor([&] { return workArea(windowManager).width == 800; })) << shown();
    xdo("key alt+F10");
    EXPECT_TRUE(WaitFor([&] { return fills(800, 600); })) << "maximised on the smaller screen: " << shown();

    // The screen grown back under the maximised frame: it fills the larger one.
    ASSERT_EQ(server_->run("xrandr -s 1024x768"), 0);
    EXPECT_TRUE(WaitFor([&] { return fills(kWidth, kHeight); })) << "after the screen grew: " << shown();
    EXPECT_EQ(CloseHostWindow().exitCode, 0);
  }
};

// The window manager maximises to its work area, less the panel, which follows the
// screen.
TEST_F(X11ResizedScreenTest, UnderAWindowManagerWithAPanelMaximiseFitsTheNewWorkArea) {
  maximiseFollowsTheShrinkingScreen(true);
}

// With no window manager the frame fills the screen itself, at its size now.
TEST_F(X11ResizedScreenTest, WithoutAWindowManagerMaximiseFillsTheScreenAtItsNewSize) {
  maximiseFollowsTheShrinkingScreen(false);
}

}  // namespace
