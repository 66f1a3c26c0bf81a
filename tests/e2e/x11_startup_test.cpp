// Starting with no display to show the window on: the real window fails plainly, and
// the headless demo that run.sh falls back to still works.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/run.h"

namespace {

TEST(X11Startup, WithoutADisplaySaysSoAndEnds) {
  const struct {
    const char* why;
    test::RunOptions options;
    const char* says;  // the platform's line, before the program's own
  } rows[] = {
      {"DISPLAY unset",
       {.backend = "x11", .unset = {"DISPLAY"}},
       "X11 display: DISPLAY is not set, so there is no X server to connect to\n"},
      // "unix:" names the local socket alone: a bare ":N" would try TCP on localhost
      // next, and then the answer depends on the machine's resolver and its ports.
      {"no server there",
       {.backend = "x11", .env = {"DISPLAY=unix:64999"}},
       "X11 display 'unix:64999': cannot connect: No such file or directory\n"},
      {"a name with control characters",
       {.backend = "x11", .env = {"DISPLAY=\x1b]0;x\x07"}},
       "X11 display '\\x1B]0;x\\x07': cannot connect: the display name does not parse\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const auto r = test::Run(row.options);
    EXPECT_EQ(r.stderrText, std::string(row.says) + "WinInitialize failed!");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.calls("WinCreateMsgQueue").empty());
    // No display to ring, but the program's alarm is still traced.
    EXPECT_EQ(r.events("alarm").size(), 1u);
  }
}

// A listening socket in the abstract namespace, where XCB looks for display :N first;
// it takes connections (the kernel queues them) and never says a word. Nothing is made
// on disk.
class SilentServer {
 public:
  SilentServer() {
    for (int number = 64100; number < 64200 && fd_ < 0; ++number) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
      std::memcpy(address.sun_path + 1, name.data(), name.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 8) == 0) {
        fd_ = fd;
        display_ = ":" + std::to_string(number);
      } else {
        close(fd);
      }
    }
  }
  ~SilentServer() {
    if (fd_ >= 0) close(fd_);
  }
  const std::string& display() const { return display_; }

 private:
  int fd_ = -1;
  std::string display_;
};

TEST(X11Startup, AServerThatNeverAnswersIsGivenUpOn) {
  SilentServer server;
  ASSERT_FALSE(server.display().empty()) << "no free abstract socket";
  const auto started = std::chrono::steady_clock::now();
  const auto r = test::Run({.backend = "x11", .env = {"DISPLAY=" + server.display()}, .timeoutSeconds = 30});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  EXPECT_EQ(r.stderrText, "X11 display '" + server.display() +
                              "': the X server did not answer within 5 seconds\nWinInitialize failed!");
  EXPECT_EQ(r.exitCode, 1);
}

// What run.sh does when there is no display: the demo script, headless, from the top
// of the tree, one screenshot per page under build/shots.
TEST(X11Startup, HeadlessDemoWritesAShotOfEveryPage) {
  const std::string top = test::FreshDir("demo");
  std::filesystem::create_directories(top + "/build/shots");
  const auto r = test::Run({.backend = "headless",
                            .env = {"PM_SCRIPT=" + std::string(SOURCE_DIR) + "/tools/demo/visit-pages.txt"},
                            .unset = {"DISPLAY"},
                            .dir = top});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::set<std::string> pictures;
  for (const char* page : {"page-1", "page-2a", "page-2b", "page-3"}) {
    const std::string path = top + "/build/shots/" + page + ".png";
    cairo_surface_t* shot = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS) << path;
    EXPECT_EQ(cairo_image_surface_get_width(shot), 1024) << path;
    cairo_surface_destroy(shot);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pictures.insert(bytes.str());
  }
  EXPECT_EQ(pictures.size(), 4u) << "every page looks different";
}

}  // namespace
