// The program as a client of a private headless weston: its frame is an xdg_toplevel
// with the program's title that shows what the headless backend draws, at twice the
// size and as crisp at scale 2; a message box and the Window List are the frame's
// children; a menu a popup;
// the session chooses the backend; a compositor that never answers is named.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <set>
#include <tuple>

#include "e2e/desktop_dump.h"
#include "e2e/wayland_session.h"
#include "support/run.h"
#include "support/weston.h"
#include "support/xvfb.h"

namespace {

using e2e::json;

class WaylandWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"weston", "weston-screenshooter", "weston-info"})
      if (!test::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  void StartWeston(int width, int height, int scale) {
    weston_.emplace(test::Weston::Options{.width = width, .height = height, .scale = scale});
    ASSERT_TRUE(weston_->ok()) << "weston did not start; see " << weston_->runtimeDir() << "/weston.log";
  }

  // The program on weston with its requests logged; answers the script's first dump.
  json Start(std::vector<std::string> script, const std::string& first, const std::string& faults = "") {
    std::vector<std::string> env = weston_->env();
    env.push_back("WAYLAND_DEBUG=client");
    program_.emplace(test::RunOptions{.script = std::move(script), .faults = faults, .backend = "wayland", .env = env});
    return program_->waitForJson(first);
  }

  e2e::WireLog Log() const { return e2e::WireLog(program_->path("stderr.txt")); }

  // A screenshot once the frame has been shown: the compositor takes a frame or two.
  e2e::Surface Screenshot(const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string path = program_->path(name);
    if (!weston_->screenshot(path)) return nullptr;
    return e2e::LoadPng(path);
  }

  std::optional<test::Weston> weston_;
  std::optional<test::Running> program_;
};

// The frame in weston's screenshot against the same frame drawn headless: it is
// found, and no more than the caret's blink differs.
void ExpectShowsAsHeadlessDraws(cairo_surface_t* screen, const json& dump, int width, int height,
                                const std::string& scale, const std::string& dir) {
  const std::string expectedPath = dir + "/expected.png";
  const auto at = e2e::FrameOnScreen(screen, dump, width, height, scale, expectedPath);
  ASSERT_TRUE(at) << "the frame is not in the screenshot in " << dir;
  const e2e::Surface expected = e2e::LoadPng(expectedPath);
  ASSERT_TRUE(expected);
  EXPECT_LE(e2e::DifferencesAt(screen, at->first, at->second, expected.get()), 60) << "see " << dir;
}

TEST_F(WaylandWindowTest, FrameIsAToplevelWithTheTitleAndShowsAsHeadlessDraws) {
  StartWeston(1024, 768, 1);
  const json start = Start({"dump start.json"}, "start.json");
  ASSERT_TRUE(start.is_object()) << program_->path("stderr.txt");
  const e2e::Surface screen = Screenshot("weston.png");
  ASSERT_TRUE(screen);
  const e2e::WireLog log = Log();
  EXPECT_NE(log.toplevelTitled(e2e::kTitle), 0) << "no xdg_toplevel titled so";
  EXPECT_TRUE(log.has("xdg_toplevel@[0-9]+\\.set_app_id\\(\"folvex\"\\)"));
  EXPECT_TRUE(log.has("xdg_toplevel@[0-9]+\\.set_min_size\\([1-9][0-9]*, [1-9][0-9]*\\)"));
  // Shown through shared memory, two buffers at most, and paced by frame callbacks.
  EXPECT_TRUE(log.has("wl_shm_pool@[0-9]+\\.create_buffer\\(new id wl_buffer@[0-9]+, 0, [0-9]+, [0-9]+, [0-9]+, 0\\)"))
      << "not ARGB8888";
  EXPECT_TRUE(log.has("wl_surface@[0-9]+\\.frame\\(new id wl_callback"));
  ExpectShowsAsHeadlessDraws(screen.get(), start, 1024, 768, "1", program_->path(""));
}

// At output scale 2 the program draws at twice the size itself (buffer scale 2), so
// that edges and text are as crisp as headless draws them at scale 2, not a blown-up copy.
TEST_F(WaylandWindowTest, AtScaleTwoTheFrameIsDrawnAtTheDevicePixels) {
  StartWeston(1024, 768, 2);  // logical: 2048 x 1536 pixels
  const json start = Start({"dump start.json"}, "start.json");
  ASSERT_TRUE(start.is_object()) << program_->path("stderr.txt");
  const e2e::Surface screen = Screenshot("weston.png");
  ASSERT_TRUE(screen);
  EXPECT_TRUE(Log().has("wl_surface@[0-9]+\\.set_buffer_scale\\(2\\)"));
  ExpectShowsAsHeadlessDraws(screen.get(), start, 2048, 1536, "2", program_->path(""));
  // A pixel-doubled picture is made of uniform 2 x 2 blocks; text drawn at the
  // device pixels is not.
  const e2e::TopDown f = e2e::FrameArea(start, 1536);
  const e2e::Surface drawn = e2e::Crop(e2e::LoadPng(program_->path("expected.png")).get(), 0, 0, f.cx, f.cy);
  int mixedBlocks = 0;
  for (int y = 0; y + 1 < f.cy; y += 2)
    for (int x = 0; x + 1 < f.cx; x += 2) {
      const uint32_t p = e2e::PixelAt(drawn.get(), x, y);
      mixedBlocks += p != e2e::PixelAt(drawn.get(), x + 1, y) || p != e2e::PixelAt(drawn.get(), x, y + 1) ||
                     p != e2e::PixelAt(drawn.get(), x + 1, y + 1);
    }
  EXPECT_GT(mixedBlocks, 500);
}

TEST_F(WaylandWindowTest, MessageBoxAndWindowListAreChildrenOfTheFrameAndAMenuAPopupOfIt) {
  StartWeston(1024, 768, 1);
  // The entry field's menu, then Page 2A fails to load: its message box opens over the frame.
  const json menu = Start({"key Shift+F10", "dump menu.json", "key Escape", "key Alt+PageDown", "dump box.json",
                           "key Escape", "key Ctrl+Escape", "dump list.json"},
                          "menu.json", "WinLoadDlg:2100");
  ASSERT_TRUE(menu.is_object()) << program_->path("stderr.txt");
  ASSERT_GE(menu["windows"].size(), 2u) << "no menu opened";
  ASSERT_TRUE(program_->waitForJson("box.json").is_object());
  const json list = program_->waitForJson("list.json");
  ASSERT_TRUE(list.is_object());
  ASSERT_GE(list["windows"].size(), 2u) << "no Window List";
  // The message box, then the Window List, each a toplevel of its own with the frame as
  // parent. The wire log lags the dumps (more so under the sanitizers on a loaded
  // machine): read it until both have come, for some seconds at most.
  std::set<std::string> children;
  e2e::WireLog log = Log();
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);;) {
    log = Log();
    const int frame = log.toplevelTitled(e2e::kTitle);
    ASSERT_NE(frame, 0);
    const std::regex child("xdg_toplevel@([0-9]+)\\.set_parent\\(xdg_toplevel@" + std::to_string(frame) + "\\)");
    children.clear();
    for (auto m = std::sregex_iterator(log.text().begin(), log.text().end(), child); m != std::sregex_iterator(); ++m)
      children.insert((*m)[1]);
    children.erase(std::to_string(frame));
    if (children.size() >= 2u || std::chrono::steady_clock::now() > until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(children.size(), 2u) << "the message box and the Window List are not both the frame's children";
  EXPECT_TRUE(log.has("xdg_surface@[0-9]+\\.get_popup\\(new id xdg_popup@[0-9]+, xdg_surface@[0-9]+, xdg_positioner"))
      << "the menu is no popup";
}

// Unset, PM_BACKEND follows the session: WAYLAND_DISPLAY makes the program a Wayland
// client; PM_BACKEND=x11 still puts it on X11 (XWayland's, in a real session), as does a
// compositor that does not answer.
TEST_F(WaylandWindowTest, TheSessionChoosesTheBackendUnlessOneIsNamed) {
  if (!test::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  StartWeston(1024, 768, 1);
  test::Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty());
  const auto run = [&](const std::string& backend, std::vector<std::string> env) {
    env.push_back(xvfb.env());
    env.push_back("WAYLAND_DEBUG=client");
    test::Running program({.script = {"dump start.json"}, .backend = backend, .env = env});
    const json start = program.waitForJson("start.json");
    const bool onX = xvfb.findWindow("folvex") != 0;
    const e2e::WireLog log(program.path("stderr.txt"));
    return std::tuple{start.is_object(), onX, log.toplevelTitled(e2e::kTitle) != 0, log.text()};
  };
  const auto [waylandStarted, waylandOnX, waylandToplevel, waylandLog] = run("", weston_->env());
  EXPECT_TRUE(waylandStarted);
  EXPECT_TRUE(waylandToplevel);
  EXPECT_FALSE(waylandOnX);
  const auto [x11Started, x11OnX, x11Toplevel, x11Log] = run("x11", weston_->env());
  EXPECT_TRUE(x11Started);
  EXPECT_TRUE(x11OnX);
  EXPECT_FALSE(x11Toplevel);
  const auto [fallbackStarted, fallbackOnX, fallbackToplevel, fallbackLog] =
      run("", {"XDG_RUNTIME_DIR=" + weston_->runtimeDir(), "WAYLAND_DISPLAY=no-such-compositor"});
  EXPECT_TRUE(fallbackStarted);
  EXPECT_TRUE(fallbackOnX);
  EXPECT_NE(fallbackLog.find("Wayland display: cannot connect to no-such-compositor"), std::string::npos)
      << fallbackLog;
}

// A compositor that takes the connection and never answers: the program says so and
// does not start, rather than waiting for ever.
TEST(WaylandStartup, ACompositorThatNeverAnswersIsNamedWithinFiveSeconds) {
  const std::string dir = test::FreshDir("WaylandStartup.Silent");
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = dir + "/silent";
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  const auto result = test::Run({.script = {"close"},
                                 .backend = "wayland",
                                 .env = {"XDG_RUNTIME_DIR=" + dir, "WAYLAND_DISPLAY=silent"},
                                 .timeoutSeconds = 20});
  close(listener);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.stderrText.find("Wayland display: the compositor did not answer within 5 seconds"),
            std::string::npos)
      << result.stderrText;
}

}  // namespace
