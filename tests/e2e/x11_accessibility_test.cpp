// A screen reader's view of the program: a private session bus with the accessibility
// bus and its registry on it, the real program in a real window, and the AT-SPI client
// library reading it and acting on it (accessibility_client.py).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run.h"
#include "support/weston.h"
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

  // Runs a client against a program that waits twenty seconds after its first dump, and
  // checks that both passed and the program ended on its own.
  void ClientBesideAWaitingProgram(const std::string& client) {
    test::Running program(test::RunOptions{.script = {"dump start.json", "wait 20000"},
                                           .env = {bus_, "PM_A11Y=1"},
                                           .unset = {"AT_SPI_BUS_ADDRESS", "PM_DESKTOP"}});
    ASSERT_FALSE(program.waitForJson("start.json").is_null()) << "no dump";
    RunClient("", client);
    EXPECT_TRUE(program.waitForExit(30000)) << "still running after its script";
    const test::RunResult result = program.finish();
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  }

  // Runs the hostile client in one of its modes, checking it passed; answers its output.
  std::string RunHostile(const std::string& mode) {
    const auto [status, output] = Shell(inEnv() + kPython + " " SOURCE_DIR
                                        "/tests/e2e/hostile_accessibility_client.py " + mode);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("OK"), std::string::npos) << output;
    return output;
  }

  // The program in a real window, its first dump read and its window known.
  struct Started {
    std::unique_ptr<test::Running> program;
    uint32_t window = 0;
  };
  Started StartInWindow(const std::string& faults = {}) {
    Started s;
    s.program = std::make_unique<test::Running>(
        test::RunOptions{.script = {"dump start.json"},
                         .faults = faults,
                         .backend = "x11",
                         .env = {server_->env(), bus_},
                         .unset = {"AT_SPI_BUS_ADDRESS", "PM_A11Y", "PM_DESKTOP"}});
    EXPECT_FALSE(s.program->waitForJson("start.json").is_null()) << "no dump";
    EXPECT_TRUE(WaitFor([&] { return (s.window = server_->findWindow("folvex")) != 0; })) << "no window";
    return s;
  }

  // Closes the window and checks the program ends well.
  void CloseAndFinish(Started& s) {
    EXPECT_TRUE(server_->sendDeleteWindow(s.window));
    EXPECT_TRUE(s.program->waitForExit(20000)) << "still running after the close";
    const test::RunResult result = s.program->finish();
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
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

// Under Wayland, where the compositor never tells a client where its windows are, the
// bridge is there as on X11 and reports places relative to each window, as GTK does
// there: the frame at 0,0 with its parts inside it, hit tests in the same terms, and
// the tree, text and actions (a tab pressed turns the page) as on X11.
TEST_F(Accessibility, UnderWaylandPlacesAreWindowRelative) {
  for (const char* tool : {"weston", "weston-info"})
    if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  const test::Weston weston(test::Weston::Options{});
  ASSERT_TRUE(weston.ok()) << "weston did not start; see " << weston.runtimeDir() << "/weston.log";
  std::vector<std::string> env = weston.env();
  env.push_back(bus_);
  test::Running program(test::RunOptions{.script = {"dump start.json"},
                                         .backend = "wayland",
                                         .env = env,
                                         .unset = {"AT_SPI_BUS_ADDRESS", "PM_A11Y", "PM_DESKTOP", "DISPLAY"}});
  const nlohmann::json dump = program.waitForJson("start.json");
  ASSERT_FALSE(dump.is_null()) << "no dump";
  const std::string frame = FrameOnScreen(dump);
  const std::string size = frame.substr(frame.find(',', frame.find(',') + 1) + 1);

  RunClient("keyboardless 0,0," + size);
  EXPECT_FALSE(program.waitForExit(0)) << "the program ended: " << program.finish().stderrText;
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

// A client that sends junk to every method of every object, noncharacters and huge
// strings, offsets past the text and past 65535, points whose sums overflow, and calls
// to objects that are not there, gets an answer to each (an error, or a refusal, or a
// clamped value); the field keeps its text and the program ends well afterwards.
TEST_F(Accessibility, HostileCallsAreAnsweredAndHarmNothing) {
  Started s = StartInWindow();
  ASSERT_NE(s.window, 0u);
  std::cout << RunHostile("table");
  CloseAndFinish(s);
}

// Page 3's dialog fails to load, so the first action that turns there opens a message
// box; the 20 000 actions queued behind it are refused or dropped instead of each
// opening another box inside the last one's modal loop.
// Once the box is dismissed, calls to its objects are answered with errors.
TEST_F(Accessibility, ActionsQueuedBehindAModalBoxOpenOneBox) {
  Started s = StartInWindow("WinLoadDlg:3000");
  ASSERT_NE(s.window, 0u);
  const std::string output = RunHostile("modal");
  EXPECT_GT(server_->pingMs(s.window, 10000), -1) << "the program does not answer";

  const size_t listed = output.find("GONE ");
  ASSERT_NE(listed, std::string::npos) << output;
  const std::string paths = output.substr(listed + 5, output.find('\n', listed) - listed - 5);
  auto box = [&] {
    for (const test::HostWindow& w : server_->windows("folvex"))
      if (w.transientFor != 0) return w.id;
    return uint32_t{0};
  };
  const uint32_t shown = box();
  ASSERT_NE(shown, 0u) << "no message box on the X server";
  EXPECT_EQ(server_->run("xdotool windowfocus --sync " + std::to_string(shown) + " key Return"), 0);
  ASSERT_TRUE(WaitFor([&] { return box() == 0; })) << "the box is still there";
  RunHostile("gone " + paths);
  CloseAndFinish(s);
}

// One "Name: value kB" line of /proc/PID/status, in bytes; -1 when missing.
long StatusBytes(int pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1)) * 1024;
  return -1;
}

// 100 000 InsertText and 100 000 DoAction calls waiting for the program at once: it
// keeps answering its user (a window manager's ping) while it works through them, with
// a bound generous for a loaded machine, and its memory stays where it was. Under
// the sanitizers, where each page turn costs ten times as much, a fifth of the calls
// still floods every bound.
TEST_F(Accessibility, FloodsOfCallsLeaveTheProgramAnsweringWithFlatMemory) {
  Started s = StartInWindow();
  ASSERT_NE(s.window, 0u);
  const int pid = s.program->pid();
  const long before = StatusBytes(pid, "VmRSS");
#if defined(__SANITIZE_ADDRESS__)
  const std::string calls = "20000";
#else
  const std::string calls = "100000";
#endif
  FILE* client = popen((inEnv() + kPython + " " SOURCE_DIR "/tests/e2e/hostile_accessibility_client.py flood " +
                        calls + " 2>&1")
                           .c_str(),
                       "r");
  ASSERT_NE(client, nullptr);
  std::string output;
  char line[512];
  while (fgets(line, sizeof line, client) && std::string_view(line) != "FLOODED\n") output += line;
  std::atomic<bool> done = false;
  int slowest = 0, unanswered = 0;
  std::thread prober([&] {
    while (!done) {
      const int ms = server_->pingMs(s.window, 10000);
      if (ms < 0) ++unanswered;
      slowest = std::max(slowest, ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  while (fgets(line, sizeof line, client)) output += line;
  const int status = pclose(client);
  done = true;
  prober.join();
  const long peak = StatusBytes(pid, "VmHWM");
  std::cout << output << "slowest ping " << slowest << " ms; memory " << before / 1024 << " kB, peak "
            << peak / 1024 << " kB\n";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("OK"), std::string::npos) << output;
  EXPECT_EQ(unanswered, 0);
  // Measured: 2 ms, 12 ms under the sanitizers; serving the whole backlog in one go took 1.5 s.
  EXPECT_LT(slowest, 500);
#if !defined(__SANITIZE_ADDRESS__)  // its quarantine keeps what was freed
  EXPECT_LT(peak - before, 50L << 20) << "from " << before << " to " << peak;
#endif
  CloseAndFinish(s);
}

// A socket that takes connections and never says a word: an accessibility bus (or a
// session bus) that hangs.
class SilentPeer {
 public:
  explicit SilentPeer(const std::string& path) : path_(path), fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    unlink(path.c_str());
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(fd_, 16) == 0;
  }
  ~SilentPeer() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  bool ok() const { return ok_; }
  std::string address() const { return "unix:path=" + path_; }

 private:
  std::string path_;
  int fd_;
  bool ok_ = false;
};

// Milliseconds a headless run of a one-line script takes, with its result.
std::pair<long, test::RunResult> TimedRun(const std::vector<std::string>& env) {
  const auto start = std::chrono::steady_clock::now();
  test::RunResult result = test::Run(test::RunOptions{
      .script = {"dump start.json"}, .env = env, .unset = {"AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}});
  return {std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
          std::move(result)};
}

// With an accessibility bus, or a session bus to ask for one, that never answers, the
// program starts and ends as quickly as without the bridge (the bound is generous for a
// loaded machine; the first wait was minutes) and does what its script says.
TEST(AccessibilityBus, APeerThatNeverAnswersCostsStartUpNothing) {
  const std::string dir = test::FreshDir("SilentPeer");
  const SilentPeer peer(dir + "/bus");
  ASSERT_TRUE(peer.ok()) << std::strerror(errno);
  const auto [normal, normalResult] = TimedRun({"PM_A11Y=0"});
  ASSERT_EQ(normalResult.exitCode, 0) << normalResult.stderrText;
  for (const std::string setting : {"AT_SPI_BUS_ADDRESS=", "DBUS_SESSION_BUS_ADDRESS="}) {
    const auto [silent, result] = TimedRun({"PM_A11Y=1", setting + peer.address()});
    std::cout << setting << ": " << silent << " ms, without the bridge " << normal << " ms\n";
    EXPECT_EQ(result.exitCode, 0) << setting << result.stderrText;
    EXPECT_FALSE(result.json("start.json").is_null()) << setting;
    EXPECT_LT(silent, normal + 3000) << setting;
  }
}

// Each change a user can see is told once, and nothing that did not change is told.
TEST_F(Accessibility, EachChangeIsHeardOnce) {
  ClientBesideAWaitingProgram("accessibility_events.py");
}

// Events go out only while a listener registered with the registry would hear them.
TEST_F(Accessibility, EventsAreSentOnlyForRegisteredListeners) {
  ClientBesideAWaitingProgram("accessibility_listeners.py");
}

}  // namespace
