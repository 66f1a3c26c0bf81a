// The desktop as one X window: the surface lives in memory the server reads (shared
// when it can), input comes from the window's events, and the window carries the
// hints a host window manager needs to decorate, name and close it.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <thread>

#include <cairo.h>
#include <xcb/xcb.h>

#include "base/utf8.h"
#include "display/display.h"
#include "display/x11_atoms.h"
#include "display/x11_clipboard.h"
#include "display/x11_connection.h"
#include "display/x11_framebuffer.h"
#include "display/x11_keyboard.h"
#include "display/x11_text.h"

namespace pm {
namespace {

using namespace x11;

constexpr int kMaxSide = 32767;  // X window sizes and positions are 16-bit
// After the server has gone, how long a wait without limit pauses before it says so again.
constexpr auto kLostServerPause = std::chrono::milliseconds(250);
constexpr uint32_t kEventMask =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
    XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// WM_SIZE_HINTS flags: program-specified size, minimum and maximum.
constexpr uint32_t kSizeHintsSize = 8, kSizeHintsMin = 16, kSizeHintsMax = 32;
constexpr size_t kSizeHintsFields = 18;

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

// _NET_WM_ICON wants straight (not premultiplied) alpha.
uint32_t Unpremultiply(uint32_t argb) {
  const uint32_t alpha = argb >> 24;
  if (alpha == 0) return 0;
  if (alpha == 255) return argb;
  const auto channel = [&](int shift) {
    const uint32_t c = (argb >> shift) & 0xFF;
    return std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha) << shift;
  };
  return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

uint32_t BellValue(uint32_t v) { return std::min<uint32_t>(v, 32767); }  // INT16 in the protocol

class X11Display final : public Display {
 public:
  X11Display(std::unique_ptr<Connection> conn, const xcb_visualtype_t& visual,
             std::unique_ptr<Framebuffer> fb, std::unique_ptr<Keyboard> keyboard, int width, int height);
  ~X11Display() override;

  cairo_surface_t* surface() override { return framebuffer_->surface(); }
  Rect size() const override { return {0, 0, width_, height_}; }
  void present(const Rect& r) override;
  void willDraw() override { framebuffer_->awaitRead(); }
  std::vector<InputEvent> wait(int timeoutMs) override;
  Point hostPosition() override;
  void setTitle(const std::string& utf8) override;
  void setIcon(const std::vector<uint32_t>& argb, int size) override;
  void alarm(int style) override;
  void beep(uint32_t hz, uint32_t ms) override;
  void setClipboard(const std::string& utf8) override { selection_.set(utf8); }
  std::string clipboard() override { return selection_.get(); }
  bool interactive() const override { return true; }

 private:
  void createWindow(const xcb_visualtype_t& visual);
  void setHints();
  void replaceProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, size_t count, const void* data);
  std::vector<InputEvent> lostServer(int timeoutMs);
  bool gone() const { return windowGone_ || conn_->broken(); }

  void handle(const xcb_generic_event_t& e, std::vector<InputEvent>& out);
  void key(const xcb_key_press_event_t& e, bool up, std::vector<InputEvent>& out);
  void button(const xcb_button_press_event_t& e, bool up, std::vector<InputEvent>& out);
  void motion(const xcb_motion_notify_event_t& e, std::vector<InputEvent>& out);
  void focus(const xcb_focus_in_event_t& e, bool in, std::vector<InputEvent>& out);
  void clientMessage(const xcb_client_message_event_t& e, std::vector<InputEvent>& out);
  InputEvent pointerEvent(InputEvent::Kind kind, int16_t x, int16_t y, xcb_timestamp_t time) const;
  // X's y grows down from the top; the desktop's grows up from the bottom.
  Point toDesktop(int16_t x, int16_t y) const { return {x, height_ - 1 - y}; }

  std::unique_ptr<Connection> conn_;
  xcb_connection_t* c_;
  Atoms atoms_;
  int width_, height_;
  xcb_window_t window_ = 0;
  xcb_colormap_t colormap_ = 0;  // ours, when the visual is not the root's
  xcb_gcontext_t gc_ = 0;
  std::unique_ptr<Framebuffer> framebuffer_;
  std::unique_ptr<Keyboard> keyboard_;
  Clipboard selection_;
  bool focused_ = false;
  bool windowGone_ = false;  // someone destroyed the window: the desktop has nowhere to show
  bool lostReported_ = false;
  Clock::time_point lastRead_;  // when wait() last read the socket
};

X11Display::X11Display(std::unique_ptr<Connection> conn, const xcb_visualtype_t& visual,
                       std::unique_ptr<Framebuffer> fb, std::unique_ptr<Keyboard> keyboard, int width,
                       int height)
    : conn_(std::move(conn)),
      c_(conn_->get()),
      atoms_(Atoms::Intern(c_)),
      width_(width),
      height_(height),
      window_(xcb_generate_id(c_)),
      framebuffer_(std::move(fb)),
      keyboard_(std::move(keyboard)),
      selection_(*conn_, atoms_, window_) {
  createWindow(visual);
  setHints();
  xcb_map_window(c_, window_);
  xcb_flush(c_);
}

X11Display::~X11Display() {
  xcb_free_gc(c_, gc_);
  if (!windowGone_) xcb_destroy_window(c_, window_);
  if (colormap_) xcb_free_colormap(c_, colormap_);
  // A server that sees the connection close may drop what it has not done yet: the
  // last beep would go unheard.
  conn_->sync();
}

void X11Display::createWindow(const xcb_visualtype_t& visual) {
  const xcb_screen_t& screen = conn_->screen();
  xcb_colormap_t colormap = screen.default_colormap;
  if (visual.visual_id != screen.root_visual) {
    colormap_ = colormap = xcb_generate_id(c_);
    xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colormap, screen.root, visual.visual_id);
  }
  // No background: exposed areas are filled from the surface, without a flash first.
  const std::array<uint32_t, 4> values{XCB_BACK_PIXMAP_NONE, 0, kEventMask, colormap};
  xcb_create_window(c_, Framebuffer::kDepth, window_, screen.root, 0, 0, static_cast<uint16_t>(width_),
                    static_cast<uint16_t>(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual.visual_id,
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                    values.data());
  gc_ = xcb_generate_id(c_);
  const uint32_t noExposures = 0;
  xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

void X11Display::replaceProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, size_t count,
                                 const void* data) {
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, property, type, format,
                      static_cast<uint32_t>(count), data);
}

void X11Display::setHints() {
  constexpr std::string_view kClass{"folvex\0Folvex\0", 14};  // instance and class name
  replaceProperty(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, kClass.size(), kClass.data());

  const std::array<xcb_atom_t, 2> protocols{atoms_.wmDeleteWindow, atoms_.netWmPing};
  replaceProperty(atoms_.wmProtocols, XCB_ATOM_ATOM, 32, protocols.size(), protocols.data());

  // The desktop has a fixed size: the host window manager offers no resizing.
  std::array<uint32_t, kSizeHintsFields> hints{};
  hints[0] = kSizeHintsSize | kSizeHintsMin | kSizeHintsMax;
  hints[3] = hints[5] = hints[7] = static_cast<uint32_t>(width_);
  hints[4] = hints[6] = hints[8] = static_cast<uint32_t>(height_);
  replaceProperty(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, hints.size(), hints.data());

  // The process id means something only together with the machine it runs on.
  const uint32_t pid = static_cast<uint32_t>(getpid());
  replaceProperty(atoms_.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
  std::array<char, 256> host{};
  if (gethostname(host.data(), host.size() - 1) == 0) {
    const std::string_view name(host.data());
    replaceProperty(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, name.size(), name.data());
  }
}

void X11Display::present(const Rect& r) {
  const Rect visible = Intersect(r, size());
  if (visible.empty() || windowGone_) return;
  framebuffer_->put(window_, gc_, {visible.x, height_ - visible.top(), visible.cx, visible.cy});
}

std::vector<InputEvent> X11Display::wait(int timeoutMs) {
  if (gone()) return lostServer(timeoutMs);
  const Deadline deadline =
      timeoutMs < 0 ? Deadline{} : Deadline{Clock::now() + std::chrono::milliseconds(timeoutMs)};
  std::vector<InputEvent> events;
  // A program that polls between bits of work (WinPeekMsg in a loop) would otherwise
  // pay a read of the socket each time; the server is read at most once a millisecond
  // then, which no one typing or clicking can tell.
  constexpr auto kPollInterval = std::chrono::milliseconds(1);
  const auto now = Clock::now();
  if (timeoutMs == 0 && now - lastRead_ < kPollInterval) {
    while (const Event e = conn_->pollQueued()) handle(*e, events);
    xcb_flush(c_);  // what the program asked of the server goes out all the same
    return events;
  }
  lastRead_ = now;
  for (;;) {
    while (const Event e = conn_->poll()) handle(*e, events);
    if (gone()) {
      auto lost = lostServer(0);
      events.insert(events.end(), lost.begin(), lost.end());
      break;
    }
    if (!events.empty() || !conn_->block(deadline, watches_)) break;
  }
  xcb_flush(c_);
  return events;
}

Point X11Display::hostPosition() {
  if (gone()) return {0, 0};
  const auto reply = x11::Reply<xcb_translate_coordinates_reply_t>(xcb_translate_coordinates_reply(
      c_, xcb_translate_coordinates(c_, window_, conn_->screen().root, 0, 0), nullptr));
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
    case XCB_CLIENT_MESSAGE:
      clientMessage(reinterpret_cast<const xcb_client_message_event_t&>(e), out);
      break;
    case XCB_EXPOSE: {
      // Repainted from the surface: the window manager's picture is already there.
      const auto& x = reinterpret_cast<const xcb_expose_event_t&>(e);
      framebuffer_->put(window_, gc_, {x.x, x.y, x.width, x.height});
      break;
    }
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window == window_) windowGone_ = true;
      break;
    case XCB_PROPERTY_NOTIFY:
      conn_->noteTime(reinterpret_cast<const xcb_property_notify_event_t&>(e).time);
      break;
    case XCB_SELECTION_REQUEST:
    case XCB_SELECTION_CLEAR: selection_.handle(e); break;
    default:
      if (type == keyboard_->eventBase()) keyboard_->handleXkbEvent(e);
      break;  // errors (a selection requestor that went away) and events we did not ask for
  }
}

void X11Display::key(const xcb_key_press_event_t& e, bool up, std::vector<InputEvent>& out) {
  conn_->noteTime(e.time);
  auto event = keyboard_->translate(e, up);
  if (!event) return;
  event->pos = toDesktop(e.event_x, e.event_y);
  event->timeMs = e.time;
  out.push_back(*event);
}

InputEvent X11Display::pointerEvent(InputEvent::Kind kind, int16_t x, int16_t y, xcb_timestamp_t time) const {
  InputEvent event;
  event.kind = kind;
  event.pos = toDesktop(x, y);
  event.timeMs = time;
  const Modifiers m = keyboard_->modifiers();
  event.shift = m.shift, event.ctrl = m.ctrl, event.alt = m.alt;
  return event;
}

void X11Display::button(const xcb_button_press_event_t& e, bool up, std::vector<InputEvent>& out) {
  conn_->noteTime(e.time);
  // X numbers the middle button 2 and the right one 3; the platform the other way round.
  constexpr std::array<int, 4> kPlatformButton{0, 1, 3, 2};
  constexpr xcb_button_t kWheelAway = 4, kWheelToward = 5;
  if (e.detail == kWheelAway || e.detail == kWheelToward) {
    if (up) return;
    InputEvent wheel = pointerEvent(InputEvent::Kind::Wheel, e.event_x, e.event_y, e.time);
    wheel.delta = e.detail == kWheelAway ? 1 : -1;
    out.push_back(wheel);
    return;
  }
  if (e.detail < 1 || e.detail >= kPlatformButton.size()) return;
  InputEvent event = pointerEvent(up ? InputEvent::Kind::ButtonUp : InputEvent::Kind::ButtonDown, e.event_x,
                                  e.event_y, e.time);
  event.button = kPlatformButton[e.detail];
  out.push_back(event);
}

void X11Display::motion(const xcb_motion_notify_event_t& e, std::vector<InputEvent>& out) {
  conn_->noteTime(e.time);
  const InputEvent event = pointerEvent(InputEvent::Kind::Motion, e.event_x, e.event_y, e.time);
  // Only where the pointer went matters, not every step on the way.
  if (!out.empty() && out.back().kind == InputEvent::Kind::Motion) {
    out.back() = event;
  } else {
    out.push_back(event);
  }
}

void X11Display::focus(const xcb_focus_in_event_t& e, bool in, std::vector<InputEvent>& out) {
  // Grabs (a host window manager's key bindings) and moves between our own
  // windows do not change who has the keyboard.
  if (e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB) return;
  if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR || e.detail == XCB_NOTIFY_DETAIL_POINTER) return;
  if (in == focused_) return;
  focused_ = in;
  if (!in) keyboard_->reset();
  InputEvent event;
  event.kind = in ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost;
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

void X11Display::setTitle(const std::string& utf8) {
  const std::string title = ValidUtf8(utf8);
  replaceProperty(atoms_.netWmName, atoms_.utf8String, 8, title.size(), title.data());
  const std::string latin1 = Utf8ToLatin1(title);
  replaceProperty(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, latin1.size(), latin1.data());
  xcb_flush(c_);
}

void X11Display::setIcon(const std::vector<uint32_t>& argb, int size) {
  if (size <= 0 || argb.size() < static_cast<size_t>(size) * size) return;
  const size_t words = 2 + static_cast<size_t>(size) * size;
  if (words + 8 > xcb_get_maximum_request_length(c_)) return;
  std::vector<uint32_t> icon;
  icon.reserve(words);
  icon.push_back(static_cast<uint32_t>(size));
  icon.push_back(static_cast<uint32_t>(size));
  std::transform(argb.begin(), argb.begin() + (words - 2), std::back_inserter(icon), Unpremultiply);
  replaceProperty(atoms_.netWmIcon, XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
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
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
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
  auto framebuffer = Framebuffer::Create(*conn, width, height);
  if (!framebuffer) {
    std::fputs("X11 display: the X server takes no 32-bit pixels at depth 24\n", stderr);
    return nullptr;
  }
  auto keyboard = Keyboard::Create(conn->get());
  if (!keyboard) {
    std::fputs("X11 display: the X server offers no usable XKB keyboard extension\n", stderr);
    return nullptr;
  }
  return std::make_unique<X11Display>(std::move(conn), *visual, std::move(framebuffer), std::move(keyboard),
                                      width, height);
}

}  // namespace pm
