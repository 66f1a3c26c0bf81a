// A display backend: where the desktop's windows are shown and where input comes from.
//
// One model serves every host. Each top-level window (a visible child of the desktop:
// frame, message box, menu, Window List) paints into a surface of its own, and so does
// the desktop; the window manager paints, asks the backend to present the changed area
// of a surface, and waits on it for input. What a backend does with the surfaces is its
// own business: the X11 host screen shows each top-level as a host window (and has no
// desktop surface: the host's screen is the desktop); headless, a virtual desktop in one
// host window, or any other host with one canvas composes them over the desktop's with
// the Compositor (display/compositor.h). The window manager never asks which it is.
//
// What a backend provides: the surfaces (canvas, present, syncTopLevels, forget; surface
// and size for the desktop as a whole) and input (wait). Placing is the host's: where the
// platform places a top-level itself it asks place(), and popups placePopup(); a host
// that places its windows itself answers as it likes, and may keep where they are to
// itself (Placement::positionKnown). A backend that is handed a keymap (the X11 server's,
// a compositor's text) turns keys into the platform's with display/keymap.h.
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

// The handle of the desktop window (HWND_DESKTOP), whose canvas is the desktop's.
constexpr uint32_t kDesktopWindow = 1;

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
  bool maximized = false;
  bool active = false;  // the platform's active frame
  friend bool operator==(const TopLevel&, const TopLevel&) = default;
};

// Placement is a request. Where the platform places a top-level itself, it says why and
// where it would like the window; the host answers where it put it (or will put it),
// and that answer is what the window manager records.
struct PlaceRequest {
  enum class Why {
    Default,   // a new window's first place
    Maximize,  // the work area (wanted: the work area grown by the frame's border)
    Restore,   // back from maximised or minimised to `wanted`
    Minimize,  // wanted: the icon's place on a desktop the platform draws
    Move,      // keyboard move or size (Alt+F7, Alt+F8) and other moves of the program's
    OnOwner,   // a message box centred on its owner
    IntoView,  // the Window List bringing a frame back onto the screen
  };
  Why why = Why::Move;
  Rect wanted;   // desktop pixels
  Rect current;  // where the window is now
};
struct Placement {
  Rect rect;  // where the window manager records the window
  // False where the host places its windows itself and does not say where: the window
  // keeps rect's origin as a desktop origin of its own (only its size is the host's), and
  // whatever needs screen coordinates gives them within the window instead (the
  // accessibility bridge does, as GTK does on such hosts).
  bool positionKnown = true;
};

// A popup (an open menu) is placed relative to the top-level it belongs to: an anchor
// rectangle in that window, the side of it the popup prefers, and the popup's size. A
// host that places popups itself (one that does not say where windows are) gets no more
// than this; the answer is in the parent's pixels too.
struct PopupRequest {
  enum class Side { Below, Above, Right, Left };
  uint32_t parent = 0;  // the top-level the popup belongs to
  Rect parentArea;      // where the platform has the parent (desktop pixels)
  Rect anchor;          // in the parent's pixels, origin at its lower left
  Side side = Side::Below;
  int cx = 0, cy = 0;  // the popup's size
};
// The usual rule, for hosts that leave it to the platform: on the preferred side of the
// anchor and lined up with its start (left or top), each way flipped to the other side
// or end when it does not fit within `bounds` (desktop pixels) and would there, then
// slid to stay within them. The answer is in the parent's pixels.
Rect PlacePopup(const PopupRequest& request, const Rect& bounds);

// Where a top-level window paints: a surface and the desktop rectangle it covers.
struct WindowSurface {
  cairo_surface_t* surface = nullptr;
  Rect area;
};

class Display {
 public:
  virtual ~Display() = default;

  // The one canvas the desktop shows in (Cairo image surface, ARGB32, size() pixels),
  // composed up to date: what a shot of a one-canvas host writes. Null where the host
  // shows each top-level by itself (the X11 host screen); a shot composes the canvases
  // then (ComposeLayers).
  virtual cairo_surface_t* surface() = 0;
  // A shot is about to read surface(). A host that kept no picture of the desktop so far
  // (headless, until something asks for one) starts keeping it and answers true: the
  // desktop window must then paint all of it afresh first.
  virtual bool keepPicture() { return false; }
  virtual Rect size() const = 0;
  // The surface a window is about to paint into and the desktop rectangle it covers:
  // a top-level's own once syncTopLevels has listed it, the desktop's for
  // kDesktopWindow. A surface that is not shown (a desktop that is the host's screen,
  // a window the host has not made) may cover no area: nothing painted there shows.
  virtual WindowSurface canvas(uint32_t window) = 0;
  // Shows the area r (desktop pixels) of a window's canvas.
  virtual void present(uint32_t window, const Rect& r) = 0;
  // The visible top-level windows, bottom to top: the backend follows them (host
  // windows or layers made, placed, named, stacked, shown and hidden to match; surfaces
  // sized to them) and shows what their moving, stacking or hiding uncovers by itself.
  virtual void syncTopLevels(const std::vector<TopLevel>& windows) = 0;
  // A top-level window was destroyed.
  virtual void forget(uint32_t window) = 0;
  // Where the host puts a top-level the platform places (see PlaceRequest). A host
  // that leaves placing to the platform puts it where it is wanted.
  virtual Placement place(uint32_t window, const PlaceRequest& request) {
    (void)window;
    return {request.wanted};
  }
  // Where a popup goes, in its parent's pixels (see PopupRequest): by the usual rule
  // within the desktop unless the host places popups itself.
  virtual Rect placePopup(const PopupRequest& request) { return PlacePopup(request, size()); }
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
  // Called before anything draws into a canvas: waits, if need be, until the display
  // has read what the last present showed (present may return before it has), so that
  // no drawing reaches the screen before its own present.
  virtual void willDraw() {}
  // Sends what was presented to the host now, where a backend would otherwise send it
  // at its next wait.
  virtual void flush() {}
  // Waits until input arrives or `timeoutMs` passes (-1: no limit, 0: just poll) and
  // answers the events that came. Backends without input answer at once. While it
  // waits it serves the watched descriptors, and answers as soon as one was served.
  virtual std::vector<InputEvent> wait(int timeoutMs) = 0;
  void watch(FdWatch w) { watches_.push_back(std::move(w)); }
  void unwatch(int fd) { std::erase_if(watches_, [fd](const FdWatch& w) { return w.fd == fd; }); }
  // Where the desktop's top-left corner lies on the host screen, in host pixels.
  virtual Point hostPosition() { return {0, 0}; }
  // Whether the host tells where its top-levels are. One that never does keeps every
  // window's place to itself, wherever the program put it (see Placement).
  virtual bool positionsKnown() const { return true; }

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
  // The scale the host asks for on its screens, where it tells one.
  virtual std::optional<double> hostScale() { return std::nullopt; }
  // The platform draws at this scale (in quarters): the host is told so.
  virtual void useScale(int quarters) { (void)quarters; }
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
// Wayland, each top-level an xdg_toplevel of the compositor WAYLAND_DISPLAY names;
// nullptr when it cannot be reached.
std::unique_ptr<Display> MakeWaylandDisplay();

}  // namespace pm
