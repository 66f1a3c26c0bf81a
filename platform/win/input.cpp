// Input routing: the window under the pointer (or the capture) gets the mouse, the
// focus window gets the keys; a modal window keeps both to itself.
#include <algorithm>
#include <cstdlib>

#include "win/frame.h"
#include "win/host_windows.h"
#include "win/input.h"
#include "win/system.h"
#include "win/winlist.h"

namespace pm {

namespace {

HWND HitTest(Window& w, Point p) {  // p in w's parent's coordinates
  if (!(w.style & WS_VISIBLE) || !w.rect.contains(p)) return 0;
  const Point local{p.x - w.rect.x, p.y - w.rect.y};
  for (auto it = w.shown.rbegin(); it != w.shown.rend(); ++it)
    if (Window* c = Find(*it))
      if (HWND h = HitTest(*c, local)) return h;
  return w.hwnd;
}

// The KC_* flags of the keys held with an event.
USHORT ModifierFlags(const InputEvent& ev) {
  return (ev.shift ? KC_SHIFT : 0) | (ev.ctrl ? KC_CTRL : 0) | (ev.alt ? KC_ALT : 0);
}

void QueueMouse(HWND target, ULONG msg, Point desktop, const InputEvent& ev) {
  const Point local = MapPoint(HWND_DESKTOP, target, desktop);
  const USHORT fs = ModifierFlags(ev);
  QMSG q{};
  q.hwnd = target;
  q.msg = msg;
  // A point far outside the window (a captured drag off the desktop) stays on its side
  // of the window instead of wrapping around in the 16-bit fields.
  const auto toShort = [](int32_t v) {
    return static_cast<SHORT>(std::clamp<int32_t>(v, kMinWindowCoordinate, kMaxWindowCoordinate));
  };
  q.mp1 = MPFROM2SHORT(toShort(local.x), toShort(local.y));
  q.mp2 = MPFROM2SHORT(0, fs);
  q.time = ev.timeMs ? ev.timeMs : NowMs();
  q.ptl = {desktop.x, desktop.y};
  auto& input = Sys().input;
  if (msg == WM_MOUSEMOVE && !input.empty() && input.back().msg == WM_MOUSEMOVE &&
      input.back().hwnd == target) {
    input.back() = q;
    return;
  }
  input.push_back(q);
}

ULONG ButtonMessage(int button, int which) {  // which: 0 down, 1 up, 2 double click
  const ULONG base = button == 2 ? WM_BUTTON2DOWN : button == 3 ? WM_BUTTON3DOWN : WM_BUTTON1DOWN;
  return base + static_cast<ULONG>(which);
}

// The window under the pointer. On the host screen the event names the top-level it
// came to, which the host's stacking put there.
HWND PointerTarget(const InputEvent& ev) {
  if (ev.window) {
    Window* top = Find(ev.window);
    if (!top) return 0;
    if (HWND h = HitTest(*top, ev.pos)) return IsEnabled(h) ? h : 0;
  }
  return WindowFromPoint(ev.pos);
}

void RouteMouse(const InputEvent& ev) {
  System& sys = Sys();
  sys.lastPointer = ev.pos;
  HWND target = sys.capture ? sys.capture : PointerTarget(ev);
  if (!target) return;
  switch (ev.kind) {
    case InputEvent::Kind::Motion:
      if (!BlockedByModal(target)) QueueMouse(target, WM_MOUSEMOVE, ev.pos, ev);
      return;
    case InputEvent::Kind::ButtonDown: {
      if (BlockedByModal(target)) {
        Alarm(WA_WARNING);
        return;
      }
      if (ev.button >= 1 && ev.button <= 3) sys.buttonDown[ev.button] = true;
      const uint32_t now = ev.timeMs ? ev.timeMs : NowMs();
      const bool dbl = sys.lastClickButton == ev.button && now - sys.lastClickTime <= kDoubleClickMs &&
                       std::abs(ev.pos.x - sys.lastClickPos.x) <= kDoubleClickSlop &&
                       std::abs(ev.pos.y - sys.lastClickPos.y) <= kDoubleClickSlop;
      if (HWND frame = TopFrameOf(target); frame && frame != sys.active) Activate(frame);
      if (!Find(target)) return;
      if (dbl) {
        QueueMouse(target, ButtonMessage(ev.button, 2), ev.pos, ev);
        sys.lastClickButton = 0;
      } else {
        QueueMouse(target, ButtonMessage(ev.button, 0), ev.pos, ev);
        sys.lastClickButton = ev.button;
        sys.lastClickTime = now;
        sys.lastClickPos = ev.pos;
      }
      return;
    }
    case InputEvent::Kind::ButtonUp:
      if (ev.button >= 1 && ev.button <= 3) sys.buttonDown[ev.button] = false;
      if (!BlockedByModal(target)) QueueMouse(target, ButtonMessage(ev.button, 1), ev.pos, ev);
      return;
    case InputEvent::Kind::Wheel:
      if (!BlockedByModal(target)) {
        QueueMouse(target, WM_MOUSEWHEEL, ev.pos, ev);
        Sys().input.back().mp2 = MPFROM2SHORT(static_cast<SHORT>(ev.delta), 0);
      }
      return;
    default: return;
  }
}

void RouteKey(const InputEvent& ev) {
  System& sys = Sys();
  if (!ev.up && ev.ctrl && ev.vk == VK_ESC) {
    ShowWindowList();
    return;
  }
  HWND target = sys.focus ? sys.focus : sys.active;
  if (!sys.modal.empty() && (!target || !IsDescendant(target, sys.modal.back()))) target = sys.modal.back();
  if (!target) return;
  USHORT fs = KC_SCANCODE | ModifierFlags(ev);
  if (ev.vk) fs |= KC_VIRTUALKEY;
  if (ev.chr) fs |= KC_CHAR;
  if (ev.up) fs |= KC_KEYUP;
  QMSG q{};
  q.hwnd = target;
  q.msg = WM_CHAR;
  q.mp1 = MPFROMSH2CH(fs, 1, ev.scan & 0xFF);
  q.time = ev.timeMs ? ev.timeMs : NowMs();
  q.ptl = {sys.lastPointer.x, sys.lastPointer.y};
  // WM_CHAR's character is 16 bits: a character beyond them comes as its UTF-16
  // surrogate pair, high then low, in two WM_CHARs that the text controls join.
  if (ev.chr > 0xFFFF) {
    const uint32_t offset = ev.chr - 0x10000;
    q.mp2 = MPFROM2SHORT(0xD800 + (offset >> 10), ev.vk);
    sys.input.push_back(q);
    q.mp2 = MPFROM2SHORT(0xDC00 + (offset & 0x3FF), ev.vk);
  } else {
    q.mp2 = MPFROM2SHORT(ev.chr, ev.vk);
  }
  sys.input.push_back(q);
}

}  // namespace

HWND WindowFromPoint(Point desktop) {
  Window* d = Find(HWND_DESKTOP);
  if (!d) return 0;
  for (auto it = d->children.rbegin(); it != d->children.rend(); ++it)
    if (Window* c = Find(*it))
      if (HWND h = HitTest(*c, desktop)) return IsEnabled(h) ? h : 0;
  return HWND_DESKTOP;
}

void QueueInput(const InputEvent& ev) { Sys().rawInput.push_back(ev); }

void RouteInput(const InputEvent& ev) {
  System& sys = Sys();
  // A key an assistive tool takes for its own command never reaches the program, nor
  // a recording of what the user did to it.
  if (ev.kind == InputEvent::Kind::Key && ObserverConsumesKey(ev)) return;
  sys.harness->input(ev);
  if (HandleHostEvent(ev)) return;
  switch (ev.kind) {
    case InputEvent::Kind::Key: RouteKey(ev); return;
    case InputEvent::Kind::FocusLost:
      // The frame keeps its focus window for later; meanwhile no caret blinks.
      if (sys.active) Activate(0);
      SetFocus(0);
      return;
    case InputEvent::Kind::FocusGained:
      if (!sys.active) Activate(TopmostRestoredFrame());
      return;
    default: RouteMouse(ev); return;
  }
}

}  // namespace pm
