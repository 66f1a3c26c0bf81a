// Title bar, system-menu button and the minimise/maximise pair of a frame.
#include "win/frame_controls.h"

#include "win/accessible.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "gpi/style.h"
#include "win/frame.h"
#include "win/input_params.h"
#include "win/popup_menu.h"
#include "win/system.h"

namespace pm {

namespace {

// Draws a frame's controls and turns mouse presses on them into a drag, a popup menu or
// WM_SYSCOMMAND messages to the frame. CreateFrameControls makes them children of the frame, so
// each procedure finds its frame through the parent link and reads flags, icon and maximised state
// there when it needs them. MenuClassProc splits one window class by window id between the
// system-menu button, the minimise/maximise pair and popup menus. The pair alone keeps state of
// its own, the button held down.
HWND FrameOf(HWND control) { return QueryWindow(control, QW_PARENT); }

struct PressState : ControlState {
  int pressed = -1;  // the button held down, -1 for none
};

MRESULT TitleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      PaintSession ps(hwnd);
      const HWND frame = FrameOf(hwnd);
      style::TitleBar(ps.painter(), WindowRect(hwnd), WindowText(frame), ActiveFrame() == frame);
      return nullptr;
    }
    case WM_BUTTON1DOWN:
      // The drag starts from a desktop point, because the title bar moves with its frame and a
      // point in its own pixels would shift under the drag.
      BeginFrameDrag(FrameOf(hwnd), 0, MapPoint(hwnd, HWND_DESKTOP, MouseAt(mp1)));
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: {
      const HWND frame = FrameOf(hwnd);
      Window* f = Find(frame);
      // Without FCF_MAXBUTTON a double click does nothing; with it the frame toggles between
      // maximised and restored.
      if (f && (State<FrameState>(frame)->fcf & FCF_MAXBUTTON))
        SendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(f->maximized ? SC_RESTORE : SC_MAXIMIZE));
      return MRFROMLONG(TRUE);
    }
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The two buttons of FID_MINMAX, left to right, as the frame's flags ask for them.
struct MinMaxLayout {
  int count = 0;
  USHORT command[2] = {};
  style::FrameButton face[2] = {};
};

MinMaxLayout LayoutOf(HWND hwnd) {
  MinMaxLayout l;
  const HWND frame = FrameOf(hwnd);
  FrameState* st = State<FrameState>(frame);
  Window* f = Find(frame);
  if (!st || !f) return l;
  if (st->fcf & FCF_MINBUTTON) {
    l.command[l.count] = SC_MINIMIZE;
    l.face[l.count++] = style::FrameButton::Minimize;
  }
  if (st->fcf & FCF_MAXBUTTON) {
    l.command[l.count] = f->maximized ? SC_RESTORE : SC_MAXIMIZE;
    l.face[l.count++] = f->maximized ? style::FrameButton::Restore : style::FrameButton::Maximize;
  }
  return l;
}

int ButtonAt(HWND hwnd, Point p) {
  const Rect r = WindowRect(hwnd);
  const MinMaxLayout l = LayoutOf(hwnd);
  if (!r.contains(p) || l.count == 0) return -1;
  // Integer division can leave pixels at the right edge, which go to the last button: in 41 pixels
  // two buttons are 20 wide each, and x = 40 gives 2, cut back to 1. The inner max avoids dividing
  // by zero in a very narrow window.
  return std::min(l.count - 1, p.x / std::max(1, r.cx / l.count));
}

MRESULT MinMaxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* st = State<PressState>(hwnd);
  switch (msg) {
    // The window owns the state from here on; st is null until then, hence the tests below.
    case WM_CREATE: SetState(hwnd, std::make_unique<PressState>()); return nullptr;
    case WM_PAINT: {
      PaintSession ps(hwnd);
      const Rect r = WindowRect(hwnd);
      const MinMaxLayout l = LayoutOf(hwnd);
      const int w = l.count ? r.cx / l.count : 0;
      for (int i = 0; i < l.count; ++i)
        style::FrameButtonFace(ps.painter(), {i * w, 0, w, r.cy}, l.face[i], st && st->pressed == i);
      return nullptr;
    }
    case WM_BUTTON1DOWN:
      if (st) {
        st->pressed = ButtonAt(hwnd, MouseAt(mp1));
        // The capture brings the release here even when the pointer has left the window, so the
        // held button is let go wherever that happens.
        SetCapture(hwnd);
        Invalidate(hwnd);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      if (st && st->pressed >= 0) {
        const int released = ButtonAt(hwnd, MouseAt(mp1));
        const int pressed = st->pressed;
        st->pressed = -1;
        SetCapture(0);
        Invalidate(hwnd);
        // A release over the other button, or outside the window where ButtonAt gives -1, cancels
        // the press.
        if (released == pressed) {
          const MinMaxLayout l = LayoutOf(hwnd);
          // Posted, so the frame acts on it after this procedure has returned.
          PostMsg(FrameOf(hwnd), WM_SYSCOMMAND, MPFROMSHORT(l.command[pressed]),
                  MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        }
      }
      return MRFROMLONG(TRUE);
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT SysMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      PaintSession ps(hwnd);
      FrameState* st = State<FrameState>(FrameOf(hwnd));
      static const std::vector<uint32_t> kNone;
      style::SysMenuButton(ps.painter(), WindowRect(hwnd), st ? st->icon : kNone, st ? st->iconSize : 0,
                           false);
      return nullptr;
    }
    case WM_BUTTON1DOWN: ShowSystemMenu(FrameOf(hwnd)); return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
      PostMsg(FrameOf(hwnd), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
      return MRFROMLONG(TRUE);
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT MenuClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = Find(hwnd);
  // The id must already be set when WM_CREATE arrives, or MinMaxProc would not get to make its
  // PressState.
  if (w && w->id == FID_SYSMENU) return SysMenuProc(hwnd, msg, mp1, mp2);
  if (w && w->id == FID_MINMAX) return MinMaxProc(hwnd, msg, mp1, mp2);
  return PopupMenuProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void RegisterFrameControlClasses() {
  RegisterPredefinedClass(kTitleBarAtom, TitleBarProc, 0, 0, &kUnseenAccessiblePart);
  RegisterPredefinedClass(kMenuAtom, MenuClassProc, CS_SAVEBITS, 0, &kUnseenAccessiblePart);
}

// Stops at the first control that fails and leaves the earlier ones in place. The controls start
// with an empty rectangle and have to be placed afterwards. Either button flag alone is enough for
// the FID_MINMAX window.
bool CreateFrameControls(HWND frame, ULONG fcf) {
  auto make = [&](PCSZ cls, ULONG id) {
    return CreateWindow(frame, cls, "", WS_VISIBLE, {}, frame, HWND_TOP, id, nullptr, 0) != 0;
  };
  if ((fcf & FCF_SYSMENU) && !make(WC_MENU, FID_SYSMENU)) return false;
  if ((fcf & FCF_TITLEBAR) && !make(WC_TITLEBAR, FID_TITLEBAR)) return false;
  if ((fcf & (FCF_MINBUTTON | FCF_MAXBUTTON)) && !make(WC_MENU, FID_MINMAX)) return false;
  return true;
}

void ShowSystemMenu(HWND frame) {
  KeepError keep;
  Window* f = Find(frame);
  FrameState* st = State<FrameState>(frame);
  if (!f || !st) return;
  // A command the frame does not allow stays in the list, with the answer of SysCommandAllowed
  // passed along in its item.
  const auto item = [&](const char* text, USHORT command, const char* accel) {
    return PopupItem{text, command, SysCommandAllowed(frame, command), accel};
  };
  std::vector<PopupItem> items = {
      item("~Restore", SC_RESTORE, "Alt+F5"),
      item("~Move", SC_MOVE, "Alt+F7"),
      item("~Size", SC_SIZE, "Alt+F8"),
      item("Mi~nimize", SC_MINIMIZE, "Alt+F9"),
      item("Ma~ximize", SC_MAXIMIZE, "Alt+F10"),
      item("~Close", SC_CLOSE, "Alt+F4"),
      item("~Window list", SC_TASKMANAGER, "Ctrl+Esc"),
  };
  const Rect fr = DesktopRect(frame);
  const Rect sysButton = DesktopRect(WindowFromId(frame, FID_SYSMENU));
  // Below the system menu button, or from the top of an icon.
  const Rect anchor = f->minimized ? Rect{fr.x, fr.top(), 0, 0} : sysButton;
  OpenPopupMenu(frame, std::move(items), anchor, PopupRequest::Side::Below);
}

}  // namespace pm
