// A screen reader's view of the program: a private session bus with the accessibility
// bus and its registry on it, the real program in a real window, and the AT-SPI client
// library reading it and acting on it (accessibility_client.py).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run.h"
#include "support/xvfb.h"

namespace {

constexpr char kLauncher[] = "/usr/libexec/at-spi-bus-launcher";
constexpr char kRegistry[] = "/usr/libexec/at-spi2-registryd";
constexpr char kPython[] = "/usr/bin/python3";
constexpr auto kStartTimeout = std::chrono::seconds(10);

// A helper process with settings of its own, ended when this goes. With `firstLine`
// its standard output is read until the first line (dbus-daemon prints its address).
class Helper {
 public:
  Helper(std::vector<std::string> argv, const std::vector<std::string>& env, bool firstLine = false) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(firstLine ? fds[1] : null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      close(fds[0]);
      for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> args;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(fds[1]);
    if (firstLine) line_ = ReadLine(fds[0]);
    close(fds[0]);
  }
  ~Helper() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  const std::string& line() const { return line_; }

 private:
  static std::string ReadLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      if (read(fd, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }

  pid_t pid_ = -1;
  std::string line_;
};

// Runs a shell command and answers its exit status and what it printed.
std::pair<int, std::string> Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, out};
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) out += buf;
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

template <typename F>
bool WaitFor(F done) {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The frame's rectangle in screen pixels with y from the top, as "X,Y,CX,CY", from a dump.
std::string FrameOnScreen(const nlohmann::json& dump) {
  const int height = dump["desktop"]["cy"];
  for (const auto& w : dump["windows"])
    if (w["class"] == "WC_FRAME") {
      const int x = w["x"], y = w["y"], cx = w["cx"], cy = w["cy"];
      return std::to_string(x) + "," + std::to_string(height - y - cy) + "," + std::to_string(cx) + "," +
             std::to_string(cy);
    }
  return {};
}

// A private session bus with the accessibility bus on it, its launcher and, once
// something registers, its registry; on the X server the launcher needs.
class Accessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon", "dbus-send"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    for (const char* path : {kLauncher, kRegistry, kPython})
      if (access(path, X_OK) != 0) GTEST_SKIP() << path << " is not installed (at-spi2-core, python3)";
    if (Shell(std::string(kPython) + " -c 'import pyatspi'").first != 0)
      GTEST_SKIP() << "python3-pyatspi is not installed";
    server_.emplace();
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    dir_ = test::FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // What the helpers keep (the launcher's socket folder) stays in the test's folder.
    const std::vector<std::string> base{server_->env(), "HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_};
    session_.emplace(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, base,
        true);
    ASSERT_FALSE(session_->line().empty()) << "the private session bus did not start";
    bus_ = "DBUS_SESSION_BUS_ADDRESS=" + session_->line();
    std::vector<std::string> env = base;
    env.push_back(bus_);
    launcher_.emplace(std::vector<std::string>{kLauncher, "--launch-immediately"}, env);
    ASSERT_TRUE(WaitFor([&] {
      return Shell(inEnv() +
                   "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                   "org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus")
                 .second.find("boolean true") != std::string::npos;
    })) << "the accessibility bus did not come up";
  }

  // The shell words that run a command on this test's X server and session bus.
  std::string inEnv() const { return "env '" + server_->env() + "' '" + bus_ + "' "; }

  // Runs an AT-SPI client (accessibility_client.py unless another is named) against the
  // program, and checks that it passed.
  void RunClient(const std::string& arguments, const std::string& client = "accessibility_client.py") {
    const auto [status, output] =
        Shell(inEnv() + kPython + " " SOURCE_DIR "/tests/e2e/" + client + " " + arguments);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("OK"), std::string::npos) << output;
  }

  std::optional<test::Xvfb> server_;
  std::string dir_, bus_;
  std::optional<Helper> session_, launcher_;
};

TEST_F(Accessibility, AScreenReaderReadsAndWorksTheNotebookInARealWindow) {
  test::Running program(test::RunOptions{.script = {"dump start.json"},
                                         .backend = "x11",
                                         .env = {server_->env(), bus_},
                                         .unset = {"AT_SPI_BUS_ADDRESS", "PM_A11Y", "PM_DESKTOP"}});
  const nlohmann::json dump = program.waitForJson("start.json");
  ASSERT_FALSE(dump.is_null()) << "no dump";
  uint32_t window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = server_->findWindow("folvex")) != 0; })) << "no window";
  EXPECT_EQ(server_->run("xdotool windowfocus --sync " + std::to_string(window)), 0);

  RunClient(std::to_string(window) + " " + FrameOnScreen(dump));

  EXPECT_TRUE(server_->sendDeleteWindow(window));
  EXPECT_TRUE(program.waitForExit(10000)) << "still running after the close";
  const test::RunResult result = program.finish();
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
}

// A message box is read: its text and button are in the tree, the button's focus is
// heard, and pressing it through its action dismisses the box.
TEST_F(Accessibility, AMessageBoxIsReadAndItsButtonPressed) {
  test::Running program(test::RunOptions{.script = {"dump start.json"},
                                         .faults = "WinLoadDlg:3000@1",
                                         .backend = "x11",
                                         .env = {server_->env(), bus_},
                                         .unset = {"AT_SPI_BUS_ADDRESS", "PM_A11Y", "PM_DESKTOP"}});
  const nlohmann::json dump = program.waitForJson("start.json");
  ASSERT_FALSE(dump.is_null()) << "no dump";
  uint32_t window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = server_->findWindow("folvex")) != 0; })) << "no window";

  RunClient(std::to_string(window) + " " + FrameOnScreen(dump) + " box");

  EXPECT_TRUE(server_->sendDeleteWindow(window));
  EXPECT_TRUE(program.waitForExit(10000)) << "still running after the close";
  const test::RunResult result = program.finish();
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
}

// Headless, the bridge is there only when PM_A11Y asks for it.
TEST_F(Accessibility, HeadlessTheBridgeIsSwitchedOnForTests) {
  test::Running program(test::RunOptions{.script = {"dump start.json", "wait 15000"},
                                         .env = {bus_, "PM_A11Y=1"},
                                         .unset = {"AT_SPI_BUS_ADDRESS", "PM_DESKTOP"}});
  const nlohmann::json dump = program.waitForJson("start.json");
  ASSERT_FALSE(dump.is_null()) << "no dump";

  RunClient("headless " + FrameOnScreen(dump));

  EXPECT_TRUE(program.waitForExit(20000)) << "still running after its script";
  const test::RunResult result = program.finish();
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
}

// Each change a user can see is told once, and nothing that did not change is told.
TEST_F(Accessibility, EachChangeIsHeardOnce) {
  test::Running program(test::RunOptions{.script = {"dump start.json", "wait 20000"},
                                         .env = {bus_, "PM_A11Y=1"},
                                         .unset = {"AT_SPI_BUS_ADDRESS", "PM_DESKTOP"}});
  ASSERT_FALSE(program.waitForJson("start.json").is_null()) << "no dump";

  RunClient("", "accessibility_events.py");

  EXPECT_TRUE(program.waitForExit(30000)) << "still running after its script";
  const test::RunResult result = program.finish();
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
}

}  // namespace
