#include "win/host_windows.h"

#include <algorithm>

#include "win/classes.h"
#include "win/frame.h"
#include "win/look_of.h"
#include "win/system.h"

namespace pm {

namespace {

// `frameShown`: one of the program's main frames is up (minimised too), and so on the
// host's taskbar.
TopLevel Describe(const Window& w, bool frameShown) {
  const System& sys = Sys();
  TopLevel t;
  t.window = w.hwnd;
  t.rect = w.rect;
  t.minimized = w.minimized;
  t.maximized = w.maximized;
  t.active = sys.active == w.hwnd;
  t.modal = std::find(sys.modal.begin(), sys.modal.end(), w.hwnd) != sys.modal.end();
  if (IsClass(w.hwnd, kMenuAtom)) {
    t.kind = TopLevel::Kind::Menu;
    return t;
  }
  t.title = w.text;
  const auto* frame = dynamic_cast<const FrameState*>(w.state.get());
  const HWND owner = w.owner ? TopFrameOf(w.owner) : 0;
  // A frame with a dialog border (a message box, the Window List) is a dialog even with
  // no frame to belong to, as at start-up before the main frame shows. One of no frame
  // (the Window List) leaves the taskbar to the frames, the way to the program there.
  const bool dialogBorder = frame && (frame->fcf & FCF_DLGBORDER);
  if (!frame || frame->fcf == 0 || dialogBorder || owner) t.kind = TopLevel::Kind::Dialog;
  t.owner = owner != w.hwnd ? owner : 0;
  t.skipTaskbar = t.kind == TopLevel::Kind::Dialog && !t.owner && frameShown;
  if (frame && !frame->icon.empty()) {
    t.icon = &frame->icon;
    t.iconSize = frame->iconSize;
  }
  const Look& look = LookOf(w.hwnd);
  const Rect least = FrameMinTrackSize(look);
  t.minCx = least.cx, t.minCy = least.cy;
  t.quarters = look.quarters;
  return t;
}

void Close(HWND hwnd) {
  if (IsClass(hwnd, kMenuAtom)) {
    DestroyWindow(hwnd);
  } else {
    PostMsg(hwnd, WM_CLOSE);
  }
}

}  // namespace

void SyncTopLevels() {
  System& sys = Sys();
  std::vector<TopLevel> shown;
  const Window* desktop = Find(HWND_DESKTOP);
  if (!desktop) return;
  const bool frameShown = std::any_of(desktop->shown.begin(), desktop->shown.end(), [](HWND child) {
    const Window* w = Find(child);
    const auto* frame = w ? dynamic_cast<const FrameState*>(w->state.get()) : nullptr;
    return frame && frame->fcf != 0 && !(frame->fcf & FCF_DLGBORDER) && !w->owner;
  });
  for (HWND child : desktop->shown)
    if (const Window* w = Find(child)) shown.push_back(Describe(*w, frameShown));
  sys.display->syncTopLevels(shown);
}

Rect PlaceTopLevel(HWND hwnd, PlaceRequest::Why why, const Rect& wanted) {
  Window* w = Find(hwnd);
  if (!w || w->parent != HWND_DESKTOP) return wanted;
  const Placement answer = Sys().display->place(hwnd, {why, wanted, w->rect});
  w->positionUnknown = !answer.positionKnown;
  return answer.rect;
}

bool HandleHostEvent(const InputEvent& ev) {
  System& sys = Sys();
  Window* w = ev.window ? Find(ev.window) : nullptr;
  switch (ev.kind) {
    case InputEvent::Kind::Placed:
      if (!ev.window) {
        // The desktop has a new size (the virtual desktop's window, the host's screen
        // or work area): its canvas is painted afresh, the top-levels keep theirs, and
        // maximised frames fill it again.
        if (Window* desktop = Find(HWND_DESKTOP)) desktop->rect = ev.rect;
        Invalidate(HWND_DESKTOP, nullptr, false);
        for (HWND frame : DesktopFrames())
          if (const Window* f = Find(frame); f && f->maximized) SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
      } else if (w && w->rect != ev.rect && !w->minimized) {
        SetWindowPos(ev.window, 0, ev.rect.x, ev.rect.y, ev.rect.cx, ev.rect.cy, SWP_MOVE | SWP_SIZE);
      }
      return true;
    case InputEvent::Kind::Minimized:
      if (w && !w->minimized) SetWindowPos(ev.window, 0, 0, 0, 0, 0, SWP_MINIMIZE);
      return true;
    case InputEvent::Kind::Restored:
      if (w && w->minimized) SetWindowPos(ev.window, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW);
      return true;
    case InputEvent::Kind::Rescaled:
      // PM_SCALE, where it is given, holds whatever the host says.
      if (sys.harness->scaleQuarters()) return true;
      if (!ev.window) {
        SetSessionScale(NearestScaleQuarters(ev.scale));
        sys.display->useScale(sys.scaleQuarters);
      } else if (w && w->parent == HWND_DESKTOP) {
        SetTopLevelScale(ev.window, NearestScaleQuarters(ev.scale));
      }
      return true;
    case InputEvent::Kind::Restacked:
      // Each top-level shows from its own surface: the new order needs no painting, and
      // the host, which made it, is not told it again.
      RestackChildren(HWND_DESKTOP, ev.stacking);
      return true;
    case InputEvent::Kind::CloseRequest:
      if (!ev.window) {
        // The host closes the desktop: every frame is closed as its user would.
        for (HWND frame : DesktopFrames()) PostMsg(frame, WM_CLOSE);
      } else if (w) {
        Close(ev.window);
      }
      return true;
    case InputEvent::Kind::FocusGained:
      // While a message box is up its owner stays inactive, as its input does.
      if (w && !w->minimized && (sys.modal.empty() || TopFrameOf(sys.modal.back()) == ev.window) &&
          IsClass(ev.window, kFrameAtom))
        Activate(ev.window);
      return ev.window != 0;
    case InputEvent::Kind::FocusLost:
      if (!ev.window) return false;
      // The frame keeps its focus window for later; meanwhile no caret blinks.
      if (sys.active == ev.window) {
        Activate(0);
        SetFocus(0);
      }
      return true;
    default: return false;
  }
}

}  // namespace pm
