// The host screen as the desktop, with no window manager: the server shows exactly
// the program's top-level windows, each an X window of its own at its place: the
// frame where the program put it, a message box transient for it, the system menu
// as an override-redirect window; a menu near the screen's edges stays on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/xvfb.h"

namespace {

using e2e::Centre;
using e2e::json;
using e2e::kHeight;

bool Has(const std::vector<std::string>& atoms, const std::string& name) {
  return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

using X11HostScreenTest = e2e::X11Session;

TEST_F(X11HostScreenTest, TopLevelsAreTheServersWindows) {
  const json start = Start(
      {"dump start.json", Phase(), "dump box.json", Phase(), "dump menu.json", Phase(), "dump end.json"},
      "start.json", "BKM_TURNTOPAGE@2");
  const json* frame = e2e::TopFrame(start, e2e::kTitle);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ((*frame)["x"], 15);
  EXPECT_EQ((*frame)["y"], 18);
  EXPECT_EQ(start["desktop"]["cx"], e2e::kWidth) << "the desktop is the screen";
  EXPECT_EQ(start["desktop"]["cy"], kHeight);

  auto windows = server_->windows("folvex");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(server_->viewableRootChildren(), 1) << "nothing else is shown: no desktop window";
  const test::HostWindow main = windows[0];
  EXPECT_EQ(main.name, e2e::kTitle);
  EXPECT_EQ(main.width, (*frame)["cx"]);
  EXPECT_EQ(main.height, (*frame)["cy"]);
  EXPECT_EQ(main.x, 15);
  EXPECT_EQ(main.y + main.height, kHeight - 18) << "18 pixels above the bottom of the screen";
  EXPECT_TRUE(Has(main.type, "_NET_WM_WINDOW_TYPE_NORMAL"));

  // Turning to Page 2 fails on purpose: the program reports it in a box.
  click(Centre(e2e::TabRect(e2e::Get(start, "WC_NOTEBOOK"), "Page 2")));
  const json box = program_->waitForJson("box.json");
  ASSERT_TRUE(box.is_object());
  windows = server_->windows("folvex");
  ASSERT_EQ(windows.size(), 2u);
  const test::HostWindow& boxWindow = windows[1].id == main.id ? windows[0] : windows[1];
  EXPECT_EQ(boxWindow.transientFor, main.id);
  EXPECT_TRUE(Has(boxWindow.type, "_NET_WM_WINDOW_TYPE_DIALOG"));
  EXPECT_TRUE(Has(boxWindow.state, "_NET_WM_STATE_MODAL"));
  EXPECT_FALSE(boxWindow.overrideRedirect);
  // Centred on its owner.
  EXPECT_NEAR(boxWindow.x + boxWindow.width / 2, main.x + main.width / 2, 1);
  EXPECT_NEAR(boxWindow.y + boxWindow.height / 2, main.y + main.height / 2, 1);

  xdo("key Return alt+space");
  const json menu = program_->waitForJson("menu.json");
  ASSERT_TRUE(menu.is_object());
  windows = server_->windows("folvex");
  ASSERT_EQ(windows.size(), 2u) << "the box went; the menu came";
  const auto popup =
      std::find_if(windows.begin(), windows.end(), [](const auto& w) { return w.overrideRedirect; });
  ASSERT_NE(popup, windows.end());
  EXPECT_TRUE(Has(popup->type, "_NET_WM_WINDOW_TYPE_POPUP_MENU"));

  // A click outside, on the host's own desktop, closes the menu: its grab brings the
  // click to the program.
  xdo("mousemove --sync 1000 20 click 1");
  ASSERT_TRUE(program_->waitForJson("end.json").is_object());
  EXPECT_EQ(server_->windows("folvex").size(), 1u);
  const auto r = CloseHostWindow();
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.events("msgbox").size(), 1u);
}

// On a screen smaller than the program's usual window, all of it shows at start-up.
TEST_F(X11HostScreenTest, TheWholeFrameShowsOnASmallScreen) {
  server_.emplace(800, 600);
  ASSERT_FALSE(server_->display().empty());
  const json start = Start({"dump start.json"}, "start.json");
  const auto windows = server_->windows("folvex");
  ASSERT_EQ(windows.size(), 1u);
  const test::HostWindow& w = windows[0];
  EXPECT_GE(w.x, 0);
  EXPECT_GE(w.y, 0);
  EXPECT_LE(w.x + w.width, 800);
  EXPECT_LE(w.y + w.height, 600);
  const json* frame = e2e::TopFrame(start, e2e::kTitle);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(w.height, (*frame)["cy"]);
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// The pointer takes the shape of what is under it: a text cursor over an entry field,
// a resize arrow over the frame's sizing border, the arrow elsewhere.
TEST_F(X11HostScreenTest, PointerShapesFollowTheWindowUnderThePointer) {
  const json start = Start({"dump start.json", Phase(), Phase(), Phase()}, "start.json");
  const json* frame = e2e::TopFrame(start, e2e::kTitle);
  ASSERT_NE(frame, nullptr);
  const json entry = e2e::Get(start, "WC_ENTRYFIELD");
  const e2e::Point rightBorder{(*frame)["x"].get<int>() + (*frame)["cx"].get<int>() - 2,
                               (*frame)["y"].get<int>() + (*frame)["cy"].get<int>() / 2};
  const e2e::Point bottomLeft{(*frame)["x"].get<int>() + 1, (*frame)["y"].get<int>() + 1};
  const struct {
    const char* over;
    e2e::Point at;
    std::vector<std::string> names;  // the theme's or the cursor font's
  } rows[] = {
      {"entry field", Centre(entry), {"text", "xterm"}},
      {"right border", rightBorder, {"ew-resize", "sb_h_double_arrow"}},
      {"bottom left corner", bottomLeft, {"nesw-resize", "bottom_left_corner"}},
      {"title bar", Centre(e2e::Get(start, "WC_TITLEBAR")), {"default", "left_ptr"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.over);
    xdo("mousemove --sync " + XPos(row.at));
    std::string name;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !Has(row.names, name) && std::chrono::steady_clock::now() < until;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      name = server_->cursorName();
    }
    EXPECT_TRUE(Has(row.names, name)) << "the cursor is '" << name << "'";
  }
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// A text field's menu opens at the pointer, below it and to its right; near the
// screen's right or bottom edge it flips to the pointer's other side and so stays on
// the screen.
TEST_F(X11HostScreenTest, AMenuNearTheScreensEdgesFlipsToStayOnIt) {
  const json start = Start({"dump start.json"}, "start.json");
  const json* frame = e2e::TopFrame(start, e2e::kTitle);
  ASSERT_NE(frame, nullptr);
  const uint32_t window = frameWindow();
  ASSERT_NE(window, 0u);
  // The entry field's bottom right corner from the frame's top left, in X's rows.
  const json entry = e2e::Get(start, "WC_ENTRYFIELD");
  const int right = entry["x"].get<int>() + entry["cx"].get<int>() - (*frame)["x"].get<int>();
  const int bottom = (*frame)["y"].get<int>() + (*frame)["cy"].get<int>() - entry["y"].get<int>();
  const auto menus = [&] {
    std::vector<test::HostWindow> shown;
    for (const test::HostWindow& w : server_->windows("folvex"))
      if (w.overrideRedirect) shown.push_back(w);
    return shown;
  };
  const struct {
    const char* where;
    int x, y;  // the pointer, X coordinates
    bool left, up;
  } rows[] = {
      {"middle of the screen", 400, 300, false, false},
      {"right edge", e2e::kWidth - 3, 300, true, false},
      {"bottom edge", 400, kHeight - 3, false, true},
      {"bottom right corner", e2e::kWidth - 3, kHeight - 3, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.where);
    // The frame goes where the pointer is 3 px inside the entry field's corner.
    xdo("windowmove --sync " + std::to_string(window) + " " + std::to_string(row.x - right + 3) + " " +
        std::to_string(row.y - bottom + 3));
    xdo("mousemove --sync " + std::to_string(row.x) + " " + std::to_string(row.y) + " click 3");
    std::vector<test::HostWindow> shown;
    for (int waited = 0; waited < 10000 && shown.empty(); waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      shown = menus();
    }
    ASSERT_EQ(shown.size(), 1u) << "no menu";
    const test::HostWindow& menu = shown[0];
    EXPECT_TRUE(Has(menu.type, "_NET_WM_WINDOW_TYPE_POPUP_MENU"));
    EXPECT_GE(menu.x, 0);
    EXPECT_GE(menu.y, 0);
    EXPECT_LE(menu.x + menu.width, e2e::kWidth);
    EXPECT_LE(menu.y + menu.height, kHeight);
    if (row.left)
      EXPECT_LE(menu.x + menu.width, row.x + 1) << "left of the pointer";
    else
      EXPECT_GE(menu.x, row.x) << "right of the pointer";
    if (row.up)
      EXPECT_LE(menu.y + menu.height, row.y + 1) << "above the pointer";
    else
      EXPECT_GE(menu.y, row.y) << "below the pointer";
    xdo("key Escape");
    for (int waited = 0; waited < 10000 && !menus().empty(); waited += 20)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(menus().empty()) << "Escape left the menu open";
  }
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

}  // namespace
