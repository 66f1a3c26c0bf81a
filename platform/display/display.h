// A display backend: where the desktop's windows are shown and where input comes from.
// The window manager paints into a surface, asks the backend to present the changed
// area, and waits on it for input. A backend either shows the whole desktop from one
// surface (headless, or a virtual desktop in one host window), or hosts each top-level
// window (a visible child of the desktop) as a host window with a surface of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "display/fd_watch.h"

typedef struct _cairo_surface cairo_surface_t;

namespace pm {

// The bytes from one row of a desktop surface `width` pixels wide to the next: a cache
// line more than its ARGB32 pixels take, so that the rows under a window do not all
// fall into the same cache sets, as they do when rows lie a power of two apart (a
// desktop 1024 pixels wide). Filling and moving areas is up to twice as fast that way.
inline int DesktopStride(int width) { return (width > 0 ? width : 0) * 4 + 64; }

// One input event, in desktop pixels with the origin at the lower left.
struct InputEvent {
  enum class Kind {
    ButtonDown,    // button 1..3 pressed at pos (1 left, 2 right, 3 middle, as WM_BUTTONn)
    ButtonUp,      // released
    Motion,        // pointer moved to pos
    Wheel,         // wheel turned: delta > 0 away from the user
    Key,           // a key went down (or up, with `up`): vk/chr as WM_CHAR carries them
    CloseRequest,  // the host asks the desktop to close (the host window's close button)
    FocusLost,     // the host window lost the keyboard focus
    FocusGained,
    Placed,     // the host moved or sized `window` to `rect`, or the virtual desktop to rect's size
    Minimized,  // the host iconified `window`
    Restored,   // the host showed the iconified `window` again
    Restacked,  // the host stacked the top-level windows in `stacking` in that order
  };
  Kind kind = Kind::Motion;
  uint32_t window = 0;  // the top-level window the event is for; 0 for the desktop as a whole
  Rect rect;            // for Placed
  Point pos;
  int button = 1;
  int delta = 0;
  bool up = false;    // for Key: the key was released
  uint16_t vk = 0;    // VK_* or 0 for a plain character key
  uint32_t chr = 0;   // the Unicode character typed, 0 for none
  uint16_t scan = 0;  // hardware scan code where known
  bool shift = false, ctrl = false, alt = false;
  uint32_t timeMs = 0;             // event time; 0 means "now"
  std::vector<uint32_t> stacking;  // for Restacked: the windows the host shows, bottom to top
};

// The pointer's look, as the window under it asks for it.
enum class PointerShape { Arrow, Text, Wait, Move, SizeNWSE, SizeNESW, SizeWE, SizeNS };

// A top-level window as the host shows it.
struct TopLevel {
  enum class Kind { Normal, Dialog, Menu };
  uint32_t window = 0;  // its handle
  Kind kind = Kind::Normal;
  uint32_t owner = 0;  // the top-level a dialog belongs to, or 0
  Rect rect;           // desktop pixels
  std::string title;
  const std::vector<uint32_t>* icon = nullptr;  // premultiplied ARGB, iconSize square
  int iconSize = 0;
  int minCx = 0, minCy = 0;  // the smallest size the window can be tracked to
  bool modal = false;
  bool skipTaskbar = false;  // the host's taskbar leaves it out
  bool minimized = false;
  bool active = false;  // the platform's active frame
  friend bool operator==(const TopLevel&, const TopLevel&) = default;
};

// Where a top-level window paints: a surface and the desktop rectangle it covers.
struct WindowSurface {
  cairo_surface_t* surface = nullptr;
  Rect area;
};

class Display {
 public:
  virtual ~Display() = default;

  // The desktop surface (Cairo image surface, ARGB32) of size() pixels; null where
  // the backend hosts the top-level windows.
  virtual cairo_surface_t* surface() = 0;
  virtual Rect size() const = 0;
  // Whether each top-level window has a host window and a surface of its own.
  virtual bool hostsTopLevels() const { return false; }
  // The surface a top-level window paints into: its own (null until syncTopLevels has
  // seen it), or the desktop surface.
  virtual WindowSurface canvas(uint32_t window) {
    (void)window;
    return {surface(), size()};
  }
  // Shows the area r (desktop pixels) of a top-level window's canvas.
  virtual void present(uint32_t window, const Rect& r) {
    (void)window;
    present(r);
  }
  // The visible top-level windows, bottom to top: the host windows follow them (made,
  // placed, named, shown and hidden to match; surfaces sized to them).
  virtual void syncTopLevels(const std::vector<TopLevel>& windows) { (void)windows; }
  // A top-level window was destroyed.
  virtual void forget(uint32_t window) { (void)window; }
  // Whether the host would take a drag of the top-level window over (hostDrag).
  virtual bool takesDrags(uint32_t window) {
    (void)window;
    return false;
  }
  // The user started to move (edges 0) or size a top-level window by its border at a
  // desktop point: true when the host takes the drag over.
  virtual bool hostDrag(uint32_t window, unsigned edges, Point at) {
    (void)window, (void)edges, (void)at;
    return false;
  }
  // Shows the area r (desktop pixels, origin lower left) of the surface. The display
  // may still be reading the surface when this returns: see willDraw.
  virtual void present(const Rect& r) = 0;
  // Called before anything draws into the surface: waits, if need be, until the display
  // has read what the last present showed, so that no drawing reaches the screen before
  // its own present.
  virtual void willDraw() {}
  // Waits until input arrives or `timeoutMs` passes (-1: no limit, 0: just poll) and
  // answers the events that came. Backends without input answer at once. While it
  // waits it serves the watched descriptors, and answers as soon as one was served.
  virtual std::vector<InputEvent> wait(int timeoutMs) = 0;
  void watch(FdWatch w) { watches_.push_back(std::move(w)); }
  void unwatch(int fd) { std::erase_if(watches_, [fd](const FdWatch& w) { return w.fd == fd; }); }
  // Where the desktop's top-left corner lies on the host screen, in host pixels.
  virtual Point hostPosition() { return {0, 0}; }

  // The pointer over a top-level window (0: over the desktop) takes this shape.
  virtual void setPointer(uint32_t window, PointerShape shape) { (void)window, (void)shape; }
  virtual void setTitle(const std::string& utf8) { (void)utf8; }
  // 32 x 32 premultiplied ARGB, row 0 at the top.
  virtual void setIcon(const std::vector<uint32_t>& argb, int size) { (void)argb, (void)size; }
  virtual void alarm(int style) { (void)style; }
  virtual void beep(uint32_t hz, uint32_t ms) { (void)hz, (void)ms; }
  // The host clipboard (UTF-8 text). The headless backend keeps its own.
  virtual void setClipboard(const std::string& utf8) { clipboard_ = utf8; }
  virtual std::string clipboard() { return clipboard_; }
  // The primary selection (the text selected last, which a middle click pastes): the
  // host's X PRIMARY; the headless backend keeps its own.
  virtual void setPrimary(const std::string& utf8) { primary_ = utf8; }
  virtual std::string primary() { return primary_; }
  // The same for a paste, without waiting for a slow owner: `done` gets the text from
  // a later wait() once it has come, or "" when the owner misses its deadline.
  virtual void requestPrimary(std::function<void(std::string)> done) { done(primary_); }
  // The screen density the host's desktop settings name (X11's Xft.dpi), if any.
  virtual std::optional<double> hostDpi() { return std::nullopt; }
  // Whether a script should wait for real input (true under a real display).
  virtual bool interactive() const { return false; }

 protected:
  std::string clipboard_;
  std::vector<FdWatch> watches_;
  std::string primary_;
};

// Headless: an image surface in memory.
std::unique_ptr<Display> MakeHeadlessDisplay(int width, int height);
// X11 through XCB; nullptr when no display can be opened. With a size, the desktop is
// one host window of that size (a virtual desktop); with 0 x 0, the host screen.
std::unique_ptr<Display> MakeX11Display(int width, int height);

}  // namespace pm
