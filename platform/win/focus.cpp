// The input focus, frame activation and mouse capture.
#include <utility>

#include "win/system.h"

namespace pm {

// Keeps the focus window, active frame and mouse capture in the one System object, and passes
// clipboard and primary text to its display. A focus change stores the new window before it sends
// any message, so handlers that ask for the focus already see the new one. Gaining focus can
// activate the window's top frame, and activation can in turn move the focus. Each step therefore
// checks that its change still holds before going on, and the observer hears only of a change that
// lasted.
bool SetFocus(HWND hwnd) {
  System& sys = Sys();
  if (hwnd != 0 && !Find(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return false;
  }
  if (hwnd == HWND_DESKTOP) hwnd = 0;
  if (hwnd == sys.focus) return true;
  const HWND old = sys.focus;
  sys.focus = hwnd;
  // The old window's handler may destroy windows or set the focus again, so the steps below test
  // both.
  if (old && Find(old)) SendMsg(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
  if (hwnd && sys.focus == hwnd) {
    if (HWND frame = TopFrameOf(hwnd); frame && frame != sys.active) Activate(frame);
    if (sys.focus == hwnd && Find(hwnd)) SendMsg(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
  }
  if (sys.focus == hwnd) TellObserver(hwnd, Change::Focus);
  return true;
}

bool RestoreFocus(HWND hwnd) {
  System& sys = Sys();
  // The outer value is put back, not false, so a nested restore does not clear the mark early.
  const bool outer = std::exchange(sys.focusRestoring, true);
  const bool done = SetFocus(hwnd);
  sys.focusRestoring = outer;
  return done;
}

bool FocusRestoring() { return Initialized() && Sys().focusRestoring; }

HWND Focus() { return Initialized() ? Sys().focus : 0; }
HWND ActiveFrame() { return Initialized() ? Sys().active : 0; }

void Activate(HWND frame) {
  System& sys = Sys();
  if (frame) frame = TopFrameOf(frame);
  if (frame == sys.active) return;
  const HWND old = sys.active;
  sys.active = frame;
  if (old && Find(old)) SendMsg(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(frame));
  if (frame && Find(frame)) {
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    SendMsg(frame, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(old));
  }
  if (sys.active == frame) TellObserver(frame, Change::Activated);
}

// A handle that names no window releases the capture.
void SetCapture(HWND hwnd) { Sys().capture = Find(hwnd) ? hwnd : 0; }
HWND Capture() { return Initialized() ? Sys().capture : 0; }

void SetClipboardText(const std::string& utf8) { Sys().display->setClipboard(utf8); }
std::string ClipboardText() { return Sys().display->clipboard(); }

void SetPrimaryText(const std::string& utf8) { Sys().display->setPrimary(utf8); }
std::string PrimaryText() { return Sys().display->primary(); }
void PastePrimaryText(HWND hwnd, std::function<void(const std::string&)> paste) {
  Sys().display->requestPrimary([hwnd, paste = std::move(paste)](const std::string& text) {
    // The window is looked up again when the text arrives, as it may be gone by then.
    if (const Window* w = Find(hwnd); w && !w->destroying) paste(text);
  });
}

}  // namespace pm
