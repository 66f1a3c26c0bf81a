// A fixture for the real executable in a real X window: a private Xvfb, the program
// running in the background on it, and xdotool acting as the user.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/desktop_dump.h"
#include "support/run.h"
#include "support/xvfb.h"

namespace e2e {

inline constexpr int kWidth = 1024, kHeight = 768;  // the X screen, and so the desktop

class X11Session : public ::testing::Test {
 protected:
  // How long a script waits for the test's input to arrive: xdotool, a window manager and
  // the program share what may be a loaded two-core machine.
  static constexpr int kPhaseMs = 4000;
  static constexpr int kExitWaitMs = 10000;
  static constexpr int kShowWaitMs = 15000;  // a loaded two-core machine takes seconds

  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    if (screen_ == test::Xvfb::Screen::Resizable && !test::HaveProgram("Xephyr"))
      GTEST_SKIP() << "Xephyr is not installed";
    server_.emplace(kWidth, kHeight, screen_);
    ASSERT_FALSE(server_->display().empty()) << "the X server did not start";
  }
  void TearDown() override {
    for (pid_t pid : others_) kill(pid, SIGTERM);
  }

  // Starts another client in the background, its settings in `home`; it is ended with
  // the test.
  void startClient(const std::string& command, const std::string& home) {
    const std::string pidFile = home + "/client" + std::to_string(others_.size()) + ".pid";
    ASSERT_EQ(server_->run("sh -c 'HOME=" + home + " XDG_CONFIG_HOME=" + home + "/.config " + command +
                           " & echo $! > " + pidFile + "'"),
              0);
    std::ifstream in(pidFile);
    pid_t pid = 0;
    ASSERT_TRUE(in >> pid) << command;
    others_.push_back(pid);
  }

  static std::string Phase() { return "wait " + std::to_string(kPhaseMs); }

  // Starts the program in a real window and answers the script's first dump, `first`
  // (null when it never came); the keyboard then goes to the program's window, as
  // there is no window manager to put it there. `env` adds settings.
  json Start(std::vector<std::string> script, const std::string& first, const std::string& faults = "",
             std::vector<std::string> env = {}) {
    env.push_back(server_->env());
    program_.emplace(test::RunOptions{
        .script = std::move(script), .faults = faults, .backend = "x11", .env = std::move(env)});
    const json dump = program_->waitForJson(first);
    window_ = shownWindow();
    if (window_) xdo("windowfocus --sync " + std::to_string(window_));
    return dump;
  }

  // The X window of the program's main frame, once it shows (a window manager takes a
  // moment to put it on the screen), or 0.
  uint32_t frameWindow() const { return shownWindow(kTitle); }
  // The same for the first of the program's windows with that title (any, for "").
  uint32_t shownWindow(const std::string& title = "") const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShowWaitMs);
    do {
      if (const uint32_t w = server_->findWindow("folvex", title)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
  }

  void xdo(const std::string& args) { EXPECT_EQ(server_->run("xdotool " + args), 0) << args; }
  // xdotool's words for a pointer at a desktop point: X counts rows from the top.
  static std::string XPos(Point p) { return std::to_string(p.x) + " " + std::to_string(kHeight - 1 - p.y); }
  void click(Point p) { xdo("mousemove --sync " + XPos(p) + " click 1"); }
  // Button 1 pressed at `from`, moved through the middle, released at `to`.
  void drag(Point from, Point to) {
    xdo("mousemove --sync " + XPos(from) + " mousedown 1 mousemove --sync " +
        XPos({(from.x + to.x) / 2, (from.y + to.y) / 2}) + " mousemove --sync " + XPos(to) + " mouseup 1");
  }

  // Closes the frame's X window (or another, one not shown) as a window manager does,
  // and answers what the program left.
  test::RunResult CloseHostWindow(uint32_t window = 0) {
    EXPECT_TRUE(server_->sendDeleteWindow(window ? window : frameWindow()));
    EXPECT_TRUE(program_->waitForExit(kExitWaitMs)) << "still running after the close";
    return program_->finish();
  }

  test::Xvfb::Screen screen_ = test::Xvfb::Screen::Fixed;  // a fixture may ask for a resizable one
  std::optional<test::Xvfb> server_;
  std::optional<test::Running> program_;
  uint32_t window_ = 0;
  std::vector<pid_t> others_;
};

}  // namespace e2e
