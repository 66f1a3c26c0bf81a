// The X11 backend. By default each top-level window of the platform's is an X window
// of its own on the host screen, managed by the host's window manager; with a desktop
// size, the whole desktop is one X window (a virtual desktop), which shows the
// top-levels' layers composed over the desktop's. Surfaces live in memory the server
// reads (shared when it can); input comes from the windows' events.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <thread>
#include <utility>

#include <cairo.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include "base/utf8.h"
#include "display/compositor.h"
#include "display/display.h"
#include "display/host_placements.h"
#include "display/x11_atoms.h"
#include "display/x11_clipboard.h"
#include "display/x11_connection.h"
#include "display/x11_framebuffer.h"
#include "display/x11_keyboard.h"
#include "display/x11_pointer.h"
#include "display/x11_resources.h"
#include "display/x11_screen.h"
#include "display/x11_window.h"

namespace pm {
namespace {

using namespace x11;

constexpr int kMaxSide = 32767;  // X window sizes and positions are 16-bit
constexpr char kXkbName[] = "XKEYBOARD";
constexpr char kNoXkb[] = "X11 display: the X server offers no usable XKB keyboard extension\n";
// After the server has gone, how long a wait without limit pauses before it says so again.
constexpr auto kLostServerPause = std::chrono::milliseconds(250);
// ICCCM window states (WM_STATE, WM_CHANGE_STATE).
constexpr uint32_t kNormalState = 1, kIconicState = 3;
// _NET_WM_MOVERESIZE directions, clockwise from the top left corner; then a move.
constexpr uint32_t kMoveResizeMove = 8;
// The edges of a frame being sized (bits: 1 left, 2 right, 4 bottom, 8 top) as a
// _NET_WM_MOVERESIZE direction.
uint32_t MoveResizeDirection(unsigned edges) {
  switch (edges) {
    case 8 | 1: return 0;
    case 8: return 1;
    case 8 | 2: return 2;
    case 2: return 3;
    case 4 | 2: return 4;
    case 4: return 5;
    case 4 | 1: return 6;
    case 1: return 7;
    default: return kMoveResizeMove;
  }
}

// A depth-24 TrueColor visual laid out as Cairo's ARGB32 without alpha; the root
// visual when it is one.
const xcb_visualtype_t* FindVisual(const xcb_screen_t& screen) {
  const xcb_visualtype_t* found = nullptr;
  for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem; xcb_depth_next(&depth)) {
    if (depth.data->depth != Framebuffer::kDepth) continue;
    for (auto v = xcb_depth_visuals_iterator(depth.data); v.rem; xcb_visualtype_next(&v)) {
      const xcb_visualtype_t& visual = *v.data;
      if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR || visual.red_mask != 0xFF0000 ||
          visual.green_mask != 0x00FF00 || visual.blue_mask != 0x0000FF) {
        continue;
      }
      if (visual.visual_id == screen.root_visual) return &visual;
      if (!found) found = &visual;
    }
  }
  return found;
}

uint32_t BellValue(uint32_t v) { return std::min<uint32_t>(v, 32767); }  // INT16 in the protocol

// A top-level window on the host screen and what the host was last told about it.
struct Hosted {
  uint32_t window = 0;  // the platform's handle
  std::unique_ptr<HostWindow> host;
  TopLevel shown;          // as last synced
  Rect hostRect;           // where the host says it is
  HostPlacements asked;    // placements asked for that the host has not confirmed yet
  bool mapped = false;
  bool iconic = false;
  bool placePending = false;            // the host moved or sized it; where to is still to be read
  bool maximizeAsked = false;           // the window manager was asked to maximise it
  std::optional<PointerShape> pointer;  // the shape set on it
  int width = 0, height = 0;            // its size, as the host last said
};

class X11Display final : public Display {
 public:
  X11Display(std::unique_ptr<Connection> conn, const xcb_visualtype_t& visual, int width, int height);
  ~X11Display() override;
  bool ready() const { return leader_ != 0 && (!virtual_ || desktop_); }

  cairo_surface_t* surface() override;
  Rect size() const override { return {0, 0, width_, height_}; }
  WindowSurface canvas(uint32_t window) override;
  void present(uint32_t window, const Rect& r) override;
  void syncTopLevels(const std::vector<TopLevel>& windows) override;
  void forget(uint32_t window) override;
  bool takesDrags(uint32_t window) override;
  bool hostDrag(uint32_t window, unsigned edges, Point at) override;
  Placement place(uint32_t window, const PlaceRequest& request) override;
  void willDraw() override;
  void flush() override { xcb_flush(c_); }
  std::vector<InputEvent> wait(int timeoutMs) override;
  void setPointer(uint32_t window, PointerShape shape) override;
  Point hostPosition() override;
  void setTitle(const std::string& utf8) override;
  void setIcon(const std::vector<uint32_t>& argb, int size) override;
  void alarm(int style) override;
  void beep(uint32_t hz, uint32_t ms) override;
  void setClipboard(const std::string& utf8) override { selection_->set(utf8); }
  std::string clipboard() override { return selection_->get(); }
  void setPrimary(const std::string& utf8) override { primary_->set(utf8); }
  std::string primary() override { return primary_->get(); }
  void requestPrimary(std::function<void(std::string)> done) override { primary_->request(std::move(done)); }
  std::optional<double> hostDpi() override { return dpi_ = ReadXftDpi(*conn_); }
  bool interactive() const override { return true; }

 private:
  Hosted* find(uint32_t window);
  Hosted* findX(xcb_window_t x);
  void showComposed();
  Hosted* make(const TopLevel& t);
  void place(Hosted& h, const Rect& r);
  void showState(Hosted& h, const TopLevel& t);
  void activate(Hosted& h);
  void sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data);
  void readPlacements(std::vector<InputEvent>& out);
  void readWmStates(std::vector<InputEvent>& out);
  void readStacking(std::vector<InputEvent>& out);
  void readScreen(std::vector<InputEvent>& out);
  void readResources(std::vector<InputEvent>& out);
  void askMaximized(Hosted& h, bool maximized);
  void restacked(const std::vector<xcb_window_t>& bottomToTop, std::vector<InputEvent>& out);
  std::vector<InputEvent> lostServer(int timeoutMs);
  bool gone() const { return windowGone_ || conn_->broken(); }

  void handle(const xcb_generic_event_t& e, std::vector<InputEvent>& out);
  void key(const xcb_key_press_event_t& e, bool up, std::vector<InputEvent>& out);
  void button(const xcb_button_press_event_t& e, bool up, std::vector<InputEvent>& out);
  void motion(const xcb_motion_notify_event_t& e, std::vector<InputEvent>& out);
  void focus(const xcb_focus_in_event_t& e, bool in, std::vector<InputEvent>& out);
  void configure(const xcb_configure_notify_event_t& e, std::vector<InputEvent>& out);
  void clientMessage(const xcb_client_message_event_t& e, std::vector<InputEvent>& out);
  InputEvent pointerEvent(InputEvent::Kind kind, xcb_window_t event, int16_t x, int16_t y, int16_t rootX,
                          int16_t rootY, xcb_timestamp_t time, uint16_t state) const;
  // The keyboard, loaded on first use; null when the server's XKB cannot give a keymap.
  Keyboard* keyboard();
  // The window an event came to, as the platform names it: 0 for the virtual desktop.
  uint32_t platformWindow(xcb_window_t x) {
    const Hosted* h = findX(x);
    return h ? h->window : 0;
  }
  // X's y grows down from the top; the desktop's grows up from the bottom. On the host
  // screen the desktop is the work area; a virtual desktop is its own window.
  Point toDesktop(int x, int y) const { return {x - origin_.x, origin_.y + height_ - 1 - y}; }
  XArea toRoot(const Rect& r) const { return {origin_.x + r.x, origin_.y + height_ - r.top(), r.cx, r.cy}; }
  Rect fromRoot(int x, int y, int width, int height) const {
    return {x - origin_.x, origin_.y + height_ - (y + height), width, height};
  }

  std::unique_ptr<Connection> conn_;
  xcb_connection_t* c_;
  Atoms atoms_;
  HostScreen screen_;
  const xcb_visualtype_t& visual_;
  const bool virtual_;
  int width_, height_;
  Point origin_;                 // the desktop's top left corner in root coordinates (0, 0 for a virtual one)
  xcb_colormap_t colormap_ = 0;  // ours, when the visual is not the root's
  xcb_window_t leader_ = 0;      // never shown: the group leader and the clipboard's window
  std::unique_ptr<HostWindow> desktop_;  // the virtual desktop's window
  std::optional<Compositor> composed_;   // what the virtual desktop shows
  std::vector<Hosted> hosted_;           // the top-level windows on the host screen
  uint32_t activeAsked_ = 0;             // the top-level last asked to be activated
  std::vector<uint32_t> stacking_;       // the top-levels as the host last stacked them, bottom to top
  bool stackingPending_ = false;         // without a window manager: one of ours was restacked, maybe
  // WM_STATE reads asked for and not yet answered, oldest first: a PropertyNotify asks,
  // and the answer is taken when it has come, without waiting for it.
  std::deque<std::pair<xcb_window_t, xcb_get_property_cookie_t>> wmStateAsks_;
  bool screenPending_ = false;           // the screen's size or the work area may have changed
  bool resourcesPending_ = false;        // the desktop's X resources (Xft.dpi) may have changed
  std::optional<double> dpi_;            // Xft.dpi as last read
  cairo_surface_t* nowhere_ = nullptr;   // what windows without a host window paint into
  // Loaded once the first frame is out (the first wait with nothing to do after a
  // present) or at the first key, whichever comes first: compiling the keymap takes
  // longer than the first paint, and nothing needs it before a key.
  std::unique_ptr<Keyboard> keyboard_;
  bool keyboardFailed_ = false;
  bool presented_ = false;  // something was put on the screen
  Pointers pointers_;
  std::optional<PointerShape> desktopPointer_;  // the shape set on the virtual desktop
  std::optional<Clipboard> selection_;
  std::optional<Clipboard> primary_;
  bool focused_ = false;
  bool windowGone_ = false;  // someone destroyed the virtual desktop's window
  bool lostReported_ = false;
  Clock::time_point lastRead_;  // when wait() last read the socket
};

X11Display::X11Display(std::unique_ptr<Connection> conn, const xcb_visualtype_t& visual, int width, int height)
    : conn_(std::move(conn)),
      c_(conn_->get()),
      atoms_(Atoms::Intern(c_)),
      visual_(visual),
      virtual_(width > 0 && height > 0),
      width_(width),
      height_(height),
      nowhere_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
      pointers_(*conn_) {
  const xcb_screen_t& screen = conn_->screen();
  xcb_colormap_t colormap = screen.default_colormap;
  if (visual.visual_id != screen.root_visual) {
    colormap_ = colormap = xcb_generate_id(c_);
    xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colormap, screen.root, visual.visual_id);
  }
  screen_ = ReadHostScreen(*conn_, atoms_);
  if (!virtual_) {
    origin_ = {screen_.workArea.x, screen_.workArea.y};
    width_ = screen_.workArea.width, height_ = screen_.workArea.height;
  }
  // A window manager tells how it stacks the windows and where its work area is in
  // properties of the root window, and xrdb the desktop's resources (Xft.dpi); RandR
  // sizing the screen configures the root. A virtual desktop follows only the resources.
  const uint32_t rootEvents =
      XCB_EVENT_MASK_PROPERTY_CHANGE | (virtual_ ? 0 : XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  xcb_change_window_attributes(c_, screen.root, XCB_CW_EVENT_MASK, &rootEvents);
  leader_ = xcb_generate_id(c_);
  const uint32_t leaderEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, leader_, screen.root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &leaderEvents);
  const WindowContext ctx{*conn_, atoms_, visual, colormap, leader_};
  if (virtual_) {
    desktop_ = HostWindow::Create(ctx, HostWindow::Role::Desktop, {0, 0, width_, height_});
    if (!desktop_) return;
    desktop_->setSizeHints({0, 0, width_, height_}, 1, 1, false);
    composed_.emplace(kDesktopWindow, size());
    xcb_map_window(c_, desktop_->id());
  }
  const xcb_window_t owner = desktop_ ? desktop_->id() : leader_;
  selection_.emplace(*conn_, atoms_, owner, atoms_.clipboard, atoms_.transfer);
  primary_.emplace(*conn_, atoms_, owner, XCB_ATOM_PRIMARY, atoms_.primaryTransfer);
  xcb_flush(c_);
}

X11Display::~X11Display() {
  hosted_.clear();
  composed_.reset();
  desktop_.reset();
  if (leader_) xcb_destroy_window(c_, leader_);
  if (colormap_) xcb_free_colormap(c_, colormap_);
  cairo_surface_destroy(nowhere_);
  // A server that sees the connection close may drop what it has not done yet: the
  // last beep would go unheard.
  conn_->sync();
}

Hosted* X11Display::find(uint32_t window) {
  for (Hosted& h : hosted_)
    if (h.window == window) return &h;
  return nullptr;
}

Hosted* X11Display::findX(xcb_window_t x) {
  for (Hosted& h : hosted_)
    if (h.host->id() == x) return &h;
  return nullptr;
}

// The host screen is the desktop itself: its window has nothing to show, as a window
// the host has not been asked to make yet has not.
WindowSurface X11Display::canvas(uint32_t window) {
  if (composed_) return composed_->canvas(window);
  if (const Hosted* h = find(window)) return {h->host->surface(), h->shown.rect};
  return {nowhere_, {}};
}

cairo_surface_t* X11Display::surface() {
  if (!composed_) return nullptr;
  showComposed();
  return desktop_->surface();
}

// The virtual desktop's window shows what changed in the layers.
void X11Display::showComposed() {
  if (!composed_ || !desktop_ || windowGone_) return;
  desktop_->awaitRead();
  for (const Rect& r : composed_->flush(desktop_->surface()))
    if (const Rect visible = Intersect(r, size()); !visible.empty())
      desktop_->put({visible.x, height_ - visible.top(), visible.cx, visible.cy});
}

void X11Display::willDraw() {
  if (desktop_) desktop_->awaitRead();
  for (Hosted& h : hosted_) h.host->awaitRead();
}

void X11Display::present(uint32_t window, const Rect& r) {
  if (composed_) {
    composed_->show(window, r);
    presented_ = true;
    return showComposed();
  }
  Hosted* h = find(window);
  if (!h || !h->mapped || !h->host->id()) return;
  const Rect area = h->shown.rect;
  const Rect visible = Intersect(r, area);
  if (visible.empty()) return;
  h->host->put({visible.x - area.x, area.top() - visible.top(), visible.cx, visible.cy});
  presented_ = true;
}

Hosted* X11Display::make(const TopLevel& t) {
  const HostWindow::Role role = t.kind == TopLevel::Kind::Dialog ? HostWindow::Role::Dialog
                                : t.kind == TopLevel::Kind::Menu ? HostWindow::Role::Menu
                                                                 : HostWindow::Role::Normal;
  const WindowContext ctx{*conn_, atoms_, visual_, colormap_ ? colormap_ : conn_->screen().default_colormap,
                          leader_};
  auto host = HostWindow::Create(ctx, role, toRoot(t.rect));
  if (!host) return nullptr;
  Hosted h;
  h.window = t.window;
  h.host = std::move(host);
  h.hostRect = t.rect;
  h.shown.rect = t.rect;
  h.shown.kind = t.kind;
  h.host->setSizeHints(toRoot(t.rect), t.minCx, t.minCy, t.kind == TopLevel::Kind::Dialog);
  hosted_.push_back(std::move(h));
  return &hosted_.back();
}

// Asks the host to put the window at r; the host's answer comes back as a placement.
void X11Display::place(Hosted& h, const Rect& r) {
  const XArea a = toRoot(r);
  const std::array<uint32_t, 4> values{static_cast<uint32_t>(a.x), static_cast<uint32_t>(a.y),
                                       static_cast<uint32_t>(std::clamp(a.width, 1, kMaxSide)),
                                       static_cast<uint32_t>(std::clamp(a.height, 1, kMaxSide))};
  xcb_configure_window(
      c_, h.host->id(),
      XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
      values.data());
  h.asked.asked(r);
}

void X11Display::sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = window;
  m.type = type;
  std::copy(data.begin(), data.end(), m.data.data32);
  xcb_send_event(c_, 0, conn_->screen().root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&m));
}

// Maps, iconifies or withdraws the window as the platform shows it.
void X11Display::showState(Hosted& h, const TopLevel& t) {
  const xcb_window_t id = h.host->id();
  if (t.minimized && !h.iconic) {
    h.iconic = true;
    if (screen_.windowManager && h.mapped) {
      sendToRoot(id, atoms_.wmChangeState, {kIconicState, 0, 0, 0, 0});
    } else if (h.mapped) {
      // Without a window manager there is nowhere to keep an icon: the window goes
      // until the program shows it again (the Window List does).
      xcb_unmap_window(c_, id);
      h.mapped = false;
    }
    return;
  }
  if (t.minimized) return;
  if (h.iconic || !h.mapped) {
    h.iconic = false;
    h.mapped = true;
    xcb_map_window(c_, id);
    if (t.kind == TopLevel::Kind::Menu) {
      // The menu has the pointer and keyboard to itself while it is open; a click
      // anywhere else reaches it too, and closes it.
      constexpr uint16_t kPointerEvents =
          XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
      xcb_grab_pointer(c_, 1, id, kPointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                       XCB_NONE, XCB_CURRENT_TIME);
      xcb_grab_keyboard(c_, 1, id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
  }
}

void X11Display::activate(Hosted& h) {
  const xcb_window_t id = h.host->id();
  if (screen_.activeWindow) {
    constexpr uint32_t kFromApplication = 1;
    sendToRoot(id, atoms_.netActiveWindow, {kFromApplication, conn_->time(), 0, 0, 0});
    return;
  }
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c_, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  if (!screen_.windowManager) xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
}

void X11Display::syncTopLevels(const std::vector<TopLevel>& windows) {
  if (composed_) {
    composed_->sync(windows);
    return showComposed();
  }
  if (gone()) return;
  for (const TopLevel& t : windows) {
    Hosted* h = find(t.window);
    if (!h) h = make(t);
    if (!h || !h->host->id()) continue;
    HostWindow& host = *h->host;
    if (!host.resizeSurface(std::max(1, t.rect.cx), std::max(1, t.rect.cy))) continue;
    const TopLevel before = h->shown;
    if (t.title != before.title) host.setTitle(t.title);
    if (t.icon && (t.icon != before.icon || t.iconSize != before.iconSize)) host.setIcon(*t.icon, t.iconSize);
    if (t.owner != before.owner) {
      const Hosted* owner = find(t.owner);
      host.setTransientFor(owner ? owner->host->id() : 0);
    }
    if (!h->mapped && (t.modal != before.modal || t.skipTaskbar != before.skipTaskbar))
      host.setInitialState(t.modal, t.skipTaskbar);
    if (t.minCx != before.minCx || t.minCy != before.minCy || t.rect.cx != before.rect.cx ||
        t.rect.cy != before.rect.cy)
      host.setSizeHints(toRoot(t.rect), t.minCx, t.minCy, t.kind == TopLevel::Kind::Dialog);
    if (t.rect != h->hostRect && !h->asked.lastAsked(t.rect)) place(*h, t.rect);
    h->shown = t;
    showState(*h, t);
  }
  for (Hosted& h : hosted_) {
    const bool listed =
        std::any_of(windows.begin(), windows.end(), [&](const TopLevel& t) { return t.window == h.window; });
    if (listed || !h.mapped || !h.host->id()) continue;
    xcb_unmap_window(c_, h.host->id());
    h.mapped = h.iconic = false;
    if (h.shown.kind == TopLevel::Kind::Menu) {
      xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
      xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    }
  }
  const auto active =
      std::find_if(windows.begin(), windows.end(), [](const TopLevel& t) { return t.active; });
  const uint32_t activeNow = active == windows.end() ? 0 : active->window;
  if (activeNow != activeAsked_) {
    activeAsked_ = activeNow;
    if (Hosted* h = find(activeNow); h && h->mapped) activate(*h);
  }
  xcb_flush(c_);
}

void X11Display::forget(uint32_t window) {
  if (composed_) {
    composed_->forget(window);
    return showComposed();
  }
  if (Hosted* h = find(window); h && h->mapped && h->shown.kind == TopLevel::Kind::Menu) {
    xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
  }
  std::erase_if(hosted_, [&](const Hosted& h) { return h.window == window; });
  if (activeAsked_ == window) activeAsked_ = 0;
}

// On the host screen the host keeps a minimised window's icon, and a window manager
// that can maximises a window itself: its taskbar then knows, and the frame fits the
// work area with its border on the screen. Everything else goes where it is wanted.
Placement X11Display::place(uint32_t window, const PlaceRequest& request) {
  if (composed_ || gone()) return {request.wanted};
  Hosted* h = find(window);
  switch (request.why) {
    case PlaceRequest::Why::Minimize: return {request.current};
    case PlaceRequest::Why::Maximize:
      if (!screen_.maximize || !h || !h->host->id()) return {request.wanted};
      askMaximized(*h, true);
      return {size()};
    case PlaceRequest::Why::Restore:
      if (h && h->maximizeAsked && h->host->id()) askMaximized(*h, false);
      return {request.wanted};
    default: return {request.wanted};
  }
}

void X11Display::askMaximized(Hosted& h, bool maximized) {
  h.maximizeAsked = maximized;
  constexpr uint32_t kRemove = 0, kAdd = 1, kFromApplication = 1;
  sendToRoot(h.host->id(), atoms_.netWmState,
             {maximized ? kAdd : kRemove, atoms_.netWmStateMaximizedVert, atoms_.netWmStateMaximizedHorz,
              kFromApplication, 0});
  xcb_flush(c_);
}

bool X11Display::takesDrags(uint32_t window) { return screen_.moveResize && find(window); }

bool X11Display::hostDrag(uint32_t window, unsigned edges, Point at) {
  Hosted* h = find(window);
  if (!h || !screen_.moveResize) return false;
  // The window manager grabs the pointer itself; ours from the button press goes first.
  xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
  const Point root{at.x + origin_.x, origin_.y + height_ - 1 - at.y};
  constexpr uint32_t kButton1 = 1, kFromApplication = 1;
  sendToRoot(h->host->id(), atoms_.netWmMoveresize,
             {static_cast<uint32_t>(root.x), static_cast<uint32_t>(root.y), MoveResizeDirection(edges),
              kButton1, kFromApplication});
  xcb_flush(c_);
  return true;
}

std::vector<InputEvent> X11Display::wait(int timeoutMs) {
  if (gone()) return lostServer(timeoutMs);
  Deadline deadline =
      timeoutMs < 0 ? Deadline{} : Deadline{Clock::now() + std::chrono::milliseconds(timeoutMs)};
  if (const auto paste = primary_->requestDeadline()) deadline = deadline ? std::min(*deadline, *paste) : *paste;
  std::vector<InputEvent> events;
  // A program that polls between bits of work (WinPeekMsg in a loop) would otherwise
  // pay a read of the socket each time; the server is read at most once a millisecond
  // then, which no one typing or clicking can tell.
  constexpr auto kPollInterval = std::chrono::milliseconds(1);
  const auto now = Clock::now();
  if (timeoutMs == 0 && now - lastRead_ < kPollInterval) {
    while (const Event e = conn_->pollQueued()) handle(*e, events);
    readScreen(events);
    readResources(events);
    readPlacements(events);
    readWmStates(events);
    readStacking(events);
    xcb_flush(c_);  // what the program asked of the server goes out all the same
    primary_->finish();
    return events;
  }
  lastRead_ = now;
  for (;;) {
    while (const Event e = conn_->poll()) handle(*e, events);
    readScreen(events);
    readResources(events);
    readPlacements(events);
    readWmStates(events);
    readStacking(events);
    if (gone()) {
      auto lost = lostServer(0);
      events.insert(events.end(), lost.begin(), lost.end());
      break;
    }
    if (!events.empty() || primary_->requestSettled()) break;
    if (presented_ && !keyboard_ && !keyboardFailed_) {
      xcb_flush(c_);  // the frame goes out before the keymap's requests
      keyboard();
      continue;  // loading it read the socket: events may be queued
    }
    if (!conn_->block(deadline, watches_)) break;
  }
  xcb_flush(c_);
  // A paste that has its text runs here, with the events handled.
  primary_->finish();
  return events;
}

// Where the host put the windows it moved or sized: asked of the server once for all
// of them, since a reparenting window manager reports positions in its own frame. The
// size is asked with the position, as the host may have sized the window again since
// the notice that is being read.
void X11Display::readPlacements(std::vector<InputEvent>& out) {
  struct Ask {
    Hosted* h;
    xcb_translate_coordinates_cookie_t at;
    xcb_get_geometry_cookie_t size;
  };
  std::vector<Ask> asks;
  for (Hosted& h : hosted_)
    if (std::exchange(h.placePending, false))
      asks.push_back({&h, xcb_translate_coordinates(c_, h.host->id(), conn_->screen().root, 0, 0),
                      xcb_get_geometry(c_, h.host->id())});
  for (const Ask& ask : asks) {
    const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(c_, ask.at, nullptr));
    const Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c_, ask.size, nullptr));
    if (!at || !size) continue;
    Hosted& h = *ask.h;
    h.width = size->width, h.height = size->height;
    const Rect r = fromRoot(at->dst_x, at->dst_y, h.width, h.height);
    h.hostRect = r;
    const std::optional<Rect> news = h.asked.answered(r, h.shown.rect);
    if (!news) continue;
    InputEvent placed;
    placed.kind = InputEvent::Kind::Placed;
    placed.window = h.window;
    placed.rect = *news;
    out.push_back(placed);
  }
}

// On the host screen the desktop is the work area; a virtual desktop is where the host
// put its window.
Point X11Display::hostPosition() {
  if (!virtual_) return origin_;
  if (gone() || !desktop_) return {0, 0};
  const auto reply = Reply<xcb_translate_coordinates_reply_t>(xcb_translate_coordinates_reply(
      c_, xcb_translate_coordinates(c_, desktop_->id(), conn_->screen().root, 0, 0), nullptr));
  return reply ? Point{reply->dst_x, reply->dst_y} : Point{0, 0};
}

// Without its window the desktop cannot go on; it asks to be closed, and keeps asking at
// a gentle pace should the window manager carry on waiting. Without its server the
// program ends at once.
std::vector<InputEvent> X11Display::lostServer(int timeoutMs) {
  conn_->endIfLost();
  if (!lostReported_) {
    std::fputs("X11 display: the window was destroyed\n", stderr);
    lostReported_ = true;
  } else if (timeoutMs != 0) {
    const auto pause = std::chrono::milliseconds(timeoutMs);
    std::this_thread::sleep_for(timeoutMs < 0 ? kLostServerPause
                                              : std::min<std::chrono::milliseconds>(pause, kLostServerPause));
  }
  InputEvent close;
  close.kind = InputEvent::Kind::CloseRequest;
  return {close};
}

void X11Display::handle(const xcb_generic_event_t& e, std::vector<InputEvent>& out) {
  const uint8_t type = EventType(e);
  switch (type) {
    case XCB_KEY_PRESS: key(reinterpret_cast<const xcb_key_press_event_t&>(e), false, out); break;
    case XCB_KEY_RELEASE: key(reinterpret_cast<const xcb_key_release_event_t&>(e), true, out); break;
    case XCB_BUTTON_PRESS: button(reinterpret_cast<const xcb_button_press_event_t&>(e), false, out); break;
    case XCB_BUTTON_RELEASE: button(reinterpret_cast<const xcb_button_release_event_t&>(e), true, out); break;
    case XCB_MOTION_NOTIFY: motion(reinterpret_cast<const xcb_motion_notify_event_t&>(e), out); break;
    case XCB_FOCUS_IN: focus(reinterpret_cast<const xcb_focus_in_event_t&>(e), true, out); break;
    case XCB_FOCUS_OUT: focus(reinterpret_cast<const xcb_focus_out_event_t&>(e), false, out); break;
    case XCB_CONFIGURE_NOTIFY:
      configure(reinterpret_cast<const xcb_configure_notify_event_t&>(e), out);
      break;
    case XCB_CLIENT_MESSAGE:
      clientMessage(reinterpret_cast<const xcb_client_message_event_t&>(e), out);
      break;
    case XCB_EXPOSE: {
      // Repainted from the surface: the window manager's picture is already there.
      const auto& x = reinterpret_cast<const xcb_expose_event_t&>(e);
      const XArea area{x.x, x.y, x.width, x.height};
      if (desktop_ && x.window == desktop_->id()) desktop_->put(area);
      if (Hosted* h = findX(x.window)) h->host->put(area);
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const xcb_window_t w = reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window;
      if (desktop_ && w == desktop_->id()) {
        windowGone_ = true;
        desktop_->lost();
      } else if (Hosted* h = findX(w)) {
        // Someone else destroyed it: the window closes, as its close button would.
        std::fputs("X11 display: the window was destroyed\n", stderr);
        h->host->lost();
        InputEvent close;
        close.kind = InputEvent::Kind::CloseRequest;
        close.window = h->window;
        out.push_back(close);
      }
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
      conn_->noteTime(p.time);
      if (primary_->handle(e)) break;  // a part of a paste under way
      if (p.atom == atoms_.wmState) {
        if (findX(p.window))
          wmStateAsks_.emplace_back(p.window,
                                    xcb_get_property(c_, 0, p.window, atoms_.wmState, atoms_.wmState, 0, 1));
      } else if (p.window != conn_->screen().root) {
        break;
      } else if (p.atom == XCB_ATOM_RESOURCE_MANAGER) {
        resourcesPending_ = true;
      } else if (virtual_) {
        break;  // the host screen's stacking and work area are not the virtual desktop's
      } else if (p.atom == atoms_.netClientListStacking) {
        restacked(ReadCardinals(c_, p.window, p.atom, XCB_ATOM_WINDOW), out);
      } else if (p.atom == atoms_.netWorkarea) {
        screenPending_ = true;
      }
      break;
    }
    case XCB_SELECTION_REQUEST:
    case XCB_SELECTION_CLEAR:
    case XCB_SELECTION_NOTIFY: selection_->handle(e) || primary_->handle(e); break;
    default:
      if (keyboard_ && type == keyboard_->eventBase()) keyboard_->handleXkbEvent(e);
      break;  // errors (a selection requestor that went away) and events we did not ask for
  }
}

// The host iconified the window or showed it again (from a taskbar, say): the WM_STATE
// reads that have been answered so far.
void X11Display::readWmStates(std::vector<InputEvent>& out) {
  while (!wmStateAsks_.empty()) {
    const auto [window, cookie] = wmStateAsks_.front();
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(c_, cookie.sequence, &answer, &error) == 0) return;  // not yet
    wmStateAsks_.pop_front();
    std::free(error);
    const Reply<xcb_get_property_reply_t> reply(static_cast<xcb_get_property_reply_t*>(answer));
    Hosted* h = findX(window);
    if (!h || !reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) continue;
    const uint32_t state = *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const bool iconic = state == kIconicState;
    if (state != kIconicState && state != kNormalState) continue;  // withdrawn: the platform hid it
    if (iconic == h->iconic) continue;
    h->iconic = iconic;
    InputEvent event;
    event.kind = iconic ? InputEvent::Kind::Minimized : InputEvent::Kind::Restored;
    event.window = h->window;
    out.push_back(event);
  }
}

void X11Display::configure(const xcb_configure_notify_event_t& e, std::vector<InputEvent>& out) {
  if (!virtual_ && e.window == conn_->screen().root) {
    screenPending_ = true;
    return;
  }
  if (desktop_ && e.window == desktop_->id()) {
    // The virtual desktop takes the size the host gives its window.
    if (e.width == width_ && e.height == height_) return;
    if (!desktop_->resizeSurface(e.width, e.height)) return;
    width_ = e.width, height_ = e.height;
    composed_->resize(size());
    InputEvent placed;
    placed.kind = InputEvent::Kind::Placed;
    placed.rect = size();
    out.push_back(placed);
    return;
  }
  if (Hosted* h = findX(e.window)) {
    h->placePending = true;
    h->width = e.width, h->height = e.height;
    // Without a window manager our windows are the root's own children, restacked in place.
    stackingPending_ |= !screen_.windowManager;
  }
}

// The screen took a new size (RandR) or the window manager a new work area (a panel
// came or went): the desktop follows, and where the windows are in it is read again.
void X11Display::readScreen(std::vector<InputEvent>& out) {
  if (!std::exchange(screenPending_, false)) return;
  const HostScreen now = ReadHostScreen(*conn_, atoms_);
  const XArea was = screen_.workArea;
  const XArea is = now.workArea;
  screen_ = now;
  if (is.x == was.x && is.y == was.y && is.width == was.width && is.height == was.height) return;
  origin_ = {is.x, is.y};
  width_ = is.width, height_ = is.height;
  for (Hosted& h : hosted_) {
    h.hostRect = {};
    h.placePending = h.mapped && h.width > 0;
  }
  // Where the windows are in the new desktop goes first: a maximised frame that then
  // hears of the desktop fills it, and is not put back where it was by the news of its
  // old place.
  readPlacements(out);
  InputEvent placed;
  placed.kind = InputEvent::Kind::Placed;
  placed.rect = size();
  out.push_back(placed);
}

// xrdb changed the desktop's resources: a new Xft.dpi is a new scale for every window
// (none is the density the look is drawn at by itself).
void X11Display::readResources(std::vector<InputEvent>& out) {
  if (!std::exchange(resourcesPending_, false)) return;
  const std::optional<double> now = ReadXftDpi(*conn_);
  if (now == dpi_) return;
  dpi_ = now;
  InputEvent rescaled;
  rescaled.kind = InputEvent::Kind::Rescaled;
  rescaled.scale = now.value_or(kBaseDpi) / kBaseDpi;
  out.push_back(rescaled);
}

// Without a window manager the root's children are in stacking order, bottom to top:
// asked for once however many of ours moved.
void X11Display::readStacking(std::vector<InputEvent>& out) {
  if (!std::exchange(stackingPending_, false)) return;
  const xcb_window_t root = conn_->screen().root;
  const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root), nullptr));
  if (!tree) return;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  restacked({children, children + xcb_query_tree_children_length(tree.get())}, out);
}

// The host stacked these X windows so (bottom to top): the platform's top-levels among
// them that it shows follow, when their order changed.
void X11Display::restacked(const std::vector<xcb_window_t>& bottomToTop, std::vector<InputEvent>& out) {
  std::vector<uint32_t> stacking;
  for (const xcb_window_t x : bottomToTop)
    if (const Hosted* h = findX(x); h && h->mapped) stacking.push_back(h->window);
  if (stacking == stacking_) return;
  stacking_ = stacking;
  InputEvent event;
  event.kind = InputEvent::Kind::Restacked;
  event.stacking = std::move(stacking);
  out.push_back(std::move(event));
}

Keyboard* X11Display::keyboard() {
  if (!keyboard_ && !keyboardFailed_) {
    keyboard_ = Keyboard::Create(c_);
    keyboardFailed_ = !keyboard_;
    if (keyboardFailed_) std::fputs(kNoXkb, stderr);
  }
  return keyboard_.get();
}

void X11Display::key(const xcb_key_press_event_t& e, bool up, std::vector<InputEvent>& out) {
  conn_->noteInputTime(e.time);
  Keyboard* keys = keyboard();
  if (!keys) return;
  auto event = keys->translate(e, up);
  if (!event) return;
  event->window = platformWindow(e.event);
  event->pos = virtual_ ? toDesktop(e.event_x, e.event_y) : toDesktop(e.root_x, e.root_y);
  event->timeMs = e.time;
  out.push_back(*event);
}

InputEvent X11Display::pointerEvent(InputEvent::Kind kind, xcb_window_t window, int16_t x, int16_t y,
                                    int16_t rootX, int16_t rootY, xcb_timestamp_t time, uint16_t state) const {
  InputEvent event;
  event.kind = kind;
  if (const Hosted* h = const_cast<X11Display*>(this)->findX(window)) event.window = h->window;
  event.pos = virtual_ ? toDesktop(x, y) : toDesktop(rootX, rootY);
  event.timeMs = time;
  // Before the keymap is loaded the core state says the same of Shift, Control and Alt.
  const Modifiers m = keyboard_ ? keyboard_->modifiers()
                                : Modifiers{(state & XCB_MOD_MASK_SHIFT) != 0, (state & XCB_MOD_MASK_CONTROL) != 0,
                                            (state & XCB_MOD_MASK_1) != 0};
  event.shift = m.shift, event.ctrl = m.ctrl, event.alt = m.alt;
  return event;
}

void X11Display::button(const xcb_button_press_event_t& e, bool up, std::vector<InputEvent>& out) {
  conn_->noteInputTime(e.time);
  // X numbers the middle button 2 and the right one 3; the platform the other way round.
  constexpr std::array<int, 4> kPlatformButton{0, 1, 3, 2};
  constexpr xcb_button_t kWheelAway = 4, kWheelToward = 5;
  if (e.detail == kWheelAway || e.detail == kWheelToward) {
    if (up) return;
    InputEvent wheel =
        pointerEvent(InputEvent::Kind::Wheel, e.event, e.event_x, e.event_y, e.root_x, e.root_y, e.time, e.state);
    wheel.delta = e.detail == kWheelAway ? 1 : -1;
    out.push_back(wheel);
    return;
  }
  if (e.detail < 1 || e.detail >= kPlatformButton.size()) return;
  InputEvent event = pointerEvent(up ? InputEvent::Kind::ButtonUp : InputEvent::Kind::ButtonDown, e.event,
                                  e.event_x, e.event_y, e.root_x, e.root_y, e.time, e.state);
  event.button = kPlatformButton[e.detail];
  out.push_back(event);
}

void X11Display::motion(const xcb_motion_notify_event_t& e, std::vector<InputEvent>& out) {
  conn_->noteTime(e.time);
  const InputEvent event =
      pointerEvent(InputEvent::Kind::Motion, e.event, e.event_x, e.event_y, e.root_x, e.root_y, e.time, e.state);
  // Only where the pointer went matters, not every step on the way.
  if (!out.empty() && out.back().kind == InputEvent::Kind::Motion) {
    out.back() = event;
  } else {
    out.push_back(event);
  }
}

void X11Display::focus(const xcb_focus_in_event_t& e, bool in, std::vector<InputEvent>& out) {
  // Grabs (a host window manager's key bindings, an open menu) and moves inside one
  // window do not change who has the keyboard.
  if (e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB) return;
  if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR || e.detail == XCB_NOTIFY_DETAIL_POINTER) return;
  InputEvent event;
  event.kind = in ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost;
  if (virtual_) {
    if (in == focused_) return;
    focused_ = in;
  } else {
    const Hosted* h = findX(e.event);
    if (!h) return;
    event.window = h->window;
    if (in) activeAsked_ = h->window;  // the host did what activating it would
  }
  if (!in && keyboard_) keyboard_->reset();
  out.push_back(event);
}

void X11Display::clientMessage(const xcb_client_message_event_t& e, std::vector<InputEvent>& out) {
  if (e.type != atoms_.wmProtocols || e.format != 32) return;
  const xcb_atom_t protocol = e.data.data32[0];
  const xcb_timestamp_t time = e.data.data32[1];
  conn_->noteTime(time);
  if (protocol == atoms_.wmDeleteWindow) {
    InputEvent close;
    close.kind = InputEvent::Kind::CloseRequest;
    close.window = platformWindow(e.window);
    close.timeMs = time;
    out.push_back(close);
  } else if (protocol == atoms_.netWmPing) {
    // Answering tells the host window manager that the program is alive.
    xcb_client_message_event_t pong = e;
    pong.response_type = XCB_CLIENT_MESSAGE;
    pong.window = conn_->screen().root;
    xcb_send_event(c_, 0, pong.window,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&pong));
  }
}

void X11Display::setPointer(uint32_t window, PointerShape shape) {
  HostWindow* host = desktop_.get();
  std::optional<PointerShape>* current = &desktopPointer_;
  if (!virtual_) {
    Hosted* h = find(window);
    if (!h) return;
    host = h->host.get();
    current = &h->pointer;
  }
  if (!host || !host->id() || *current == shape) return;
  *current = shape;
  const xcb_cursor_t cursor = pointers_.cursor(shape);
  xcb_change_window_attributes(c_, host->id(), XCB_CW_CURSOR, &cursor);
  xcb_flush(c_);
}

// A virtual desktop's window is named after the active frame; on the host screen each
// window carries its own name.
void X11Display::setTitle(const std::string& utf8) {
  if (!desktop_) return;
  desktop_->setTitle(utf8);
  xcb_flush(c_);
}

void X11Display::setIcon(const std::vector<uint32_t>& argb, int size) {
  if (!desktop_) return;
  desktop_->setIcon(argb, size);
  xcb_flush(c_);
}

void X11Display::alarm(int /*style*/) {
  xcb_bell(c_, 0);
  xcb_flush(c_);
}

// The tone is set for this one ring; the user's own bell settings come back after it.
void X11Display::beep(uint32_t hz, uint32_t ms) {
  const Reply<xcb_get_keyboard_control_reply_t> saved(
      xcb_get_keyboard_control_reply(c_, xcb_get_keyboard_control(c_), nullptr));
  constexpr uint32_t kBellTone = XCB_KB_BELL_PITCH | XCB_KB_BELL_DURATION;
  const std::array<uint32_t, 2> tone{BellValue(hz), BellValue(ms)};
  xcb_change_keyboard_control(c_, kBellTone, tone.data());
  xcb_bell(c_, 0);
  if (saved) {
    const std::array<uint32_t, 2> previous{saved->bell_pitch, saved->bell_duration};
    xcb_change_keyboard_control(c_, kBellTone, previous.data());
  }
  xcb_flush(c_);
}

}  // namespace

std::unique_ptr<Display> MakeX11Display(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || (width == 0) != (height == 0)) {
    std::fprintf(stderr, "X11 display: desktop size %dx%d is outside 1..%d\n", width, height, kMaxSide);
    return nullptr;
  }
  auto conn = Connection::Open();
  if (!conn) return nullptr;
  const xcb_visualtype_t* visual = FindVisual(conn->screen());
  if (!visual) {
    std::fputs("X11 display: the screen offers no 24-bit TrueColor visual\n", stderr);
    return nullptr;
  }
  // The keymap itself is loaded later (see keyboard()); that XKB is there is known now.
  xcb_connection_t* c = conn->get();
  const xcb_query_extension_cookie_t xkb = xcb_query_extension(c, sizeof kXkbName - 1, kXkbName);
  auto display = std::make_unique<X11Display>(std::move(conn), *visual, width, height);
  const Reply<xcb_query_extension_reply_t> xkbReply(xcb_query_extension_reply(c, xkb, nullptr));
  if (!xkbReply || !xkbReply->present) {
    std::fputs(kNoXkb, stderr);
    return nullptr;
  }
  if (!display->ready()) {
    std::fputs("X11 display: the X server takes no 32-bit pixels at depth 24\n", stderr);
    return nullptr;
  }
  return display;
}

}  // namespace pm
