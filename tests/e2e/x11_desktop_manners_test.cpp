// The program among other clients under openbox (with a tint2 panel where the taskbar
// matters): a click on the title bar leaves no window-manager move behind and a fast
// double click still maximises; Alt+Tab away and back keeps an entry field's caret; the
// Window List and a message box are dialogs that belong with the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/run.h"
#include "support/xvfb.h"

namespace {

using e2e::Centre;
using e2e::json;
using e2e::Point;

constexpr uint32_t kWsMaximized = 0x00800000;  // WS_MAXIMIZED
constexpr int kEntryField = 1001;

bool Has(const std::vector<std::string>& atoms, const std::string& name) {
  return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

class X11DesktopMannersTest : public e2e::X11Session {
 protected:
  void SetUp() override {
    e2e::X11Session::SetUp();
    if (IsSkipped()) return;
    if (!test::HaveProgram("openbox")) GTEST_SKIP() << "openbox is not installed";
    home_ = test::FreshDir("desktop-manners");
    ASSERT_TRUE(server_->startWindowManager(home_)) << "openbox did not come up";
  }
  // Starts another client in the background, its settings in the test's own folder.
  void startClient(const std::string& command) { X11Session::startClient(command, home_); }
  // What `xprop` says of a property of the root window.
  std::string rootProperty(const std::string& name) {
    const std::string out = home_ + "/" + name + ".txt";
    EXPECT_EQ(server_->run("sh -c 'xprop -root " + name + " > " + out + "'"), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string Hex(uint32_t id) {
    std::ostringstream s;
    s << "0x" << std::hex << id;
    return s.str();
  }
  const json& frame(const json& dump) {
    static const json none;
    const json* f = e2e::TopFrame(dump, e2e::kTitle);
    return f ? *f : none;
  }
  Point titleGrip(const json& dump) {
    const json* title =
        e2e::FindWindow(frame(dump), [](const json& w) { return w["class"] == "WC_TITLEBAR"; });
    return title ? Centre(*title) : Point{};
  }

  std::string home_;
};

// The host's move starts once the pointer has gone past the drag threshold with the
// button held: a click alone starts none (else the frame would follow the pointer
// afterwards), a drag still is the window manager's, and both presses of a double
// click reach the title bar.
TEST_F(X11DesktopMannersTest, TitleBarClickDragAndDoubleClick) {
  const json start = Start({"dump start.json", Phase(), "dump clicked.json", Phase(), "dump dragged.json",
                            Phase(), "dump maximised.json"},
                           "start.json");
  ASSERT_TRUE(start.is_object());
  const Point grip = titleGrip(start);
  ASSERT_NE(grip.x, 0);

  click(grip);
  xdo("sleep 0.3");
  EXPECT_FALSE(server_->pointerGrabbed()) << "the window manager's move is running";
  xdo("mousemove --sync " + XPos({grip.x + 150, grip.y - 100}) + " sleep 0.3");
  const json clicked = program_->waitForJson("clicked.json");
  EXPECT_EQ(frame(clicked).at("x"), frame(start).at("x")) << "no move left running after the click";
  EXPECT_EQ(frame(clicked).at("y"), frame(start).at("y"));

  // As a hand drags: the pointer takes its time between the steps.
  xdo("mousemove --sync " + XPos(grip) + " mousedown 1 sleep 0.2 mousemove --sync " +
      XPos({grip.x + 60, grip.y - 20}) + " sleep 0.2 mousemove --sync " + XPos({grip.x + 120, grip.y - 40}) +
      " sleep 0.2 mouseup 1");
  const json dragged = program_->waitForJson("dragged.json");
  EXPECT_EQ(frame(dragged).at("x"), frame(start).at("x").get<int>() + 120);
  EXPECT_EQ(frame(dragged).at("y"), frame(start).at("y").get<int>() - 40);
  EXPECT_FALSE(server_->pointerGrabbed()) << "the move ended with the button";

  // The title bar followed the pointer, which may already be where it is asked to go
  // (where a synchronous move would wait for ever).
  xdo("mousemove " + XPos(titleGrip(dragged)) + " sleep 0.1 click --repeat 2 --delay 60 1");
  const json maximised = program_->waitForJson("maximised.json");
  EXPECT_TRUE(frame(maximised).at("style").get<uint32_t>() & kWsMaximized) << "the double click maximised";
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// Alt+Tab to another client and back gives the frame its focus window again as it
// was: the caret stays where the user put it, and the next key inserts there.
TEST_F(X11DesktopMannersTest, AltTabAwayAndBackKeepsTheEntryFieldsCaret) {
  startClient("xev -geometry 300x200+600+100");
  const json start = Start({"type hello", "dump start.json", Phase(), "dump away.json", Phase(),
                            "dump back.json", Phase(), "dump typed.json"},
                           "start.json");
  ASSERT_TRUE(start.is_object());
  ASSERT_EQ(e2e::Get(start, "WC_ENTRYFIELD", kEntryField).at("text"), "hello");
  xdo("key Home");
  xdo("key alt+Tab");
  const json away = program_->waitForJson("away.json");
  EXPECT_EQ(away["active"], 0) << "the other client has the focus";
  xdo("key alt+Tab");
  const json back = program_->waitForJson("back.json");
  EXPECT_EQ(back["active"], frame(back).at("hwnd"));
  xdo("type X");
  const json typed = program_->waitForJson("typed.json");
  EXPECT_EQ(e2e::Get(typed, "WC_ENTRYFIELD", kEntryField).at("text"), "Xhello");
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// A taskbar lists the clients the window manager manages (_NET_CLIENT_LIST) but for
// those that skip it (_NET_WM_STATE_SKIP_TASKBAR) or are transient for another: the
// Window List is a dialog with no entry of its own, the frame's being the program's.
TEST_F(X11DesktopMannersTest, TheWindowListHasNoTaskbarEntryOfItsOwn) {
  if (!test::HaveProgram("tint2")) GTEST_SKIP() << "tint2 is not installed";
  startClient("tint2");
  ASSERT_TRUE(Start({"dump start.json", Phase(), "dump list.json"}, "start.json").is_object());
  const uint32_t main = frameWindow();
  ASSERT_NE(main, 0u);
  xdo("key ctrl+Escape");
  ASSERT_TRUE(program_->waitForJson("list.json").is_object());
  const uint32_t list = shownWindow("Window List");
  ASSERT_NE(list, 0u) << "the Window List shows";
  const std::string clients = rootProperty("_NET_CLIENT_LIST");
  EXPECT_NE(clients.find(Hex(main)), std::string::npos) << clients;
  EXPECT_NE(clients.find(Hex(list)), std::string::npos) << "managed as any client: " << clients;
  for (const test::HostWindow& w : server_->windows("folvex")) {
    if (w.id != list) continue;
    const bool skips = Has(w.state, "_NET_WM_STATE_SKIP_TASKBAR");
    EXPECT_TRUE(skips || w.transientFor == main) << "transient for " << w.transientFor;
    EXPECT_TRUE(Has(w.type, "_NET_WM_WINDOW_TYPE_DIALOG"));
  }
  xdo("key Escape");
  EXPECT_EQ(CloseHostWindow(main).exitCode, 0);
}

// A failure reported while the program's frame is not yet shown, or never made: the
// box is a dialog all the same.
TEST_F(X11DesktopMannersTest, AMessageBoxWithItsOwnerHiddenIsADialog) {
  const struct {
    const char* faults;
    bool goesOn;  // the program shows its window after the box
  } rows[] = {{"BKM_SETNOTEBOOKCOLORS", true}, {"WinRegisterClass=0x1234", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.faults);
    program_.emplace(test::RunOptions{.faults = row.faults, .backend = "x11", .env = {server_->env()}});
    ASSERT_NE(shownWindow(), 0u) << "the box shows";
    const std::vector<test::HostWindow> shown = server_->windows("folvex");
    ASSERT_EQ(shown.size(), 1u) << "the box alone";
    EXPECT_TRUE(Has(shown[0].type, "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_FALSE(Has(shown[0].type, "_NET_WM_WINDOW_TYPE_NORMAL"));
    xdo("windowactivate --sync " + std::to_string(shown[0].id) + " key Return");
    if (row.goesOn) {
      ASSERT_NE(frameWindow(), 0u);
      CloseHostWindow();
    } else {
      EXPECT_TRUE(program_->waitForExit(kExitWaitMs));
      program_->finish();
    }
  }
}

}  // namespace
