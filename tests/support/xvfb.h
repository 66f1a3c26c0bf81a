// A private X server for end-to-end tests of the real window, and the tools that act
// on it as a user would (xdotool, ImageMagick's import).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test {

// Whether an executable of this name is on PATH.
bool HaveProgram(const std::string& name);

// A client's top-level window as the server shows it.
struct HostWindow {
  uint32_t id = 0;
  std::string name;  // _NET_WM_NAME
  int x = 0, y = 0;  // the top left corner, root coordinates
  int width = 0, height = 0;
  bool overrideRedirect = false;
  uint32_t transientFor = 0;
  std::vector<std::string> type;   // _NET_WM_WINDOW_TYPE, by atom name
  std::vector<std::string> state;  // _NET_WM_STATE
};

// Xvfb picks a free display number itself and tells it through a pipe (-displayfd),
// so that tests running side by side never meet. Xvfb's screen keeps its size; a
// resizable one is Xephyr's, nested in an Xvfb of its own, whose size RandR changes
// (`xrandr -s 800x600`) as on a real monitor.
class Xvfb {
 public:
  enum class Screen { Fixed, Resizable };
  explicit Xvfb(int width = 1024, int height = 768, Screen screen = Screen::Fixed);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& display() const { return display_; }
  // "DISPLAY=:N", for test::RunOptions::env.
  std::string env() const { return "DISPLAY=" + display_; }
  // Runs a shell command against this server, its output discarded; answers its exit status.
  int run(const std::string& command) const;
  // The root window of the screen.
  uint32_t root() const;
  // The root window's size now (RandR may have changed it), {0, 0} when unknown.
  std::pair<int, int> screenSize() const;
  // A property of 32-bit words of a window, as _NET_WORKAREA; empty when it has none.
  std::vector<uint32_t> words(uint32_t window, const std::string& property) const;
  // The top-level window of the given WM_CLASS instance name (and, when given, title),
  // or 0 when there is none yet.
  uint32_t findWindow(const std::string& instance, const std::string& title = "") const;
  // The viewable top-level windows of that instance name, bottom to top; inside a
  // window manager's frames too.
  std::vector<HostWindow> windows(const std::string& instance) const;
  // Every viewable child of the root window.
  int viewableRootChildren() const;
  // Asks the window to close as a window manager does: WM_PROTOCOLS / WM_DELETE_WINDOW.
  bool sendDeleteWindow(uint32_t window) const;
  // Sends a client message about `window` to the root, as pagers and taskbars ask a
  // window manager for things (_NET_WM_STATE, _NET_ACTIVE_WINDOW); `atoms` named in
  // the data words are interned.
  bool askWindowManager(uint32_t window, const std::string& type, const std::vector<uint32_t>& words,
                        const std::vector<std::string>& atoms = {}) const;
  // How long the program owning `window` takes to answer a _NET_WM_PING, in ms; -1 when
  // it does not answer within `timeoutMs`. The answer comes from its event loop, so this
  // is how long the loop keeps its user waiting.
  int pingMs(uint32_t window, int timeoutMs) const;
  // Whether another client holds the pointer grabbed (a window manager's move or size
  // running, a menu open): a grab of our own is refused then.
  bool pointerGrabbed() const;
  // The name of the cursor the pointer shows now (XFixes), "" when it has none.
  std::string cursorName() const;
  // The window's ICCCM state (WM_STATE: 1 normal, 3 iconic), 0 when it has none.
  uint32_t wmState(uint32_t window) const;
  // Starts openbox on the server, its settings and cache in `home`; false when it does
  // not come up. It goes with the server.
  bool startWindowManager(const std::string& home);
  // Stops the server at once, as when the machine's display goes away.
  void kill();

 private:
  pid_t pid_ = -1;
  pid_t host_ = -1;  // the Xvfb a resizable screen is nested in
  pid_t windowManager_ = -1;
  std::string display_;
};

}  // namespace test
