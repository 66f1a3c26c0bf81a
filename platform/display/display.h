// A display backend: where the desktop surface is shown and where input comes from.
// The window manager paints into the surface, asks the backend to present the changed
// area, and waits on it for input.
#pragma once

#include <cstdint>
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
    ButtonDown,   // button 1..3 pressed at pos (1 left, 2 right, 3 middle, as WM_BUTTONn)
    ButtonUp,     // released
    Motion,       // pointer moved to pos
    Wheel,        // wheel turned: delta > 0 away from the user
    Key,          // a key went down (or up, with `up`): vk/chr as WM_CHAR carries them
    CloseRequest, // the host asks the desktop to close (the host window's close button)
    FocusLost,    // the host window lost the keyboard focus
    FocusGained,
  };
  Kind kind = Kind::Motion;
  Point pos;
  int button = 1;
  int delta = 0;
  bool up = false;       // for Key: the key was released
  uint16_t vk = 0;       // VK_* or 0 for a plain character key
  uint32_t chr = 0;      // the Unicode character typed, 0 for none
  uint16_t scan = 0;     // hardware scan code where known
  bool shift = false, ctrl = false, alt = false;
  uint32_t timeMs = 0;   // event time; 0 means "now"
};

class Display {
 public:
  virtual ~Display() = default;

  // The desktop surface (Cairo image surface, ARGB32) of size() pixels.
  virtual cairo_surface_t* surface() = 0;
  virtual Rect size() const = 0;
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

  virtual void setTitle(const std::string& utf8) { (void)utf8; }
  // 32 x 32 premultiplied ARGB, row 0 at the top.
  virtual void setIcon(const std::vector<uint32_t>& argb, int size) { (void)argb, (void)size; }
  virtual void alarm(int style) { (void)style; }
  virtual void beep(uint32_t hz, uint32_t ms) { (void)hz, (void)ms; }
  // The host clipboard (UTF-8 text). The headless backend keeps its own.
  virtual void setClipboard(const std::string& utf8) { clipboard_ = utf8; }
  virtual std::string clipboard() { return clipboard_; }
  // Whether a script should wait for real input (true under a real display).
  virtual bool interactive() const { return false; }

 protected:
  std::string clipboard_;
  std::vector<FdWatch> watches_;
};

// Headless: an image surface in memory.
std::unique_ptr<Display> MakeHeadlessDisplay(int width, int height);
// X11 through XCB; nullptr when no display can be opened.
std::unique_ptr<Display> MakeX11Display(int width, int height);

}  // namespace pm
