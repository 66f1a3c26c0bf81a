// The frame window: border, frame controls, client, activation, minimise and maximise.
#include "win/frame.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "dos/pointer.h"
#include "dos/resource_table.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/look_of.h"
#include "gpi/style.h"
#include "win/accessible.h"
#include "win/frame_controls.h"
#include "win/host_windows.h"
#include "win/input_params.h"
#include "win/system.h"

namespace pm {

namespace {

// A minimised frame: its icon, and below it two lines of its title.
constexpr int kIconCellCx = 120, kIconCellCy = 72;
// These count down from the cell's top while y grows upward, so PaintFrame subtracts them from the
// height: in a cell 72 high, before scaling, the icon ends at y 36 and the title starts at y 34.
constexpr int kIconTop = 36;       // from the cell's top to the icon's bottom
constexpr int kLabelTop = 38;      // from the cell's top to the title's top
constexpr int kKeyTrackStep = 8;   // pixels an arrow key moves or sizes a tracked frame
constexpr int kDragThreshold = 8;  // pixels the pointer moves before a press becomes a drag

FrameState* StateOf(HWND frame) { return State<FrameState>(frame); }

// A frame without state or without FCF_* flags counts as a dialog, and FrameChar then gives it
// neither the system menu nor its accelerators.
bool IsDialogFrame(HWND frame) { return StateOf(frame) == nullptr || StateOf(frame)->fcf == 0; }

// Places the frame controls and the client for the frame's size.
void FormatFrame(HWND frame) {
  KeepError keep;
  Window* w = Find(frame);
  FrameState* st = StateOf(frame);
  if (!w || !st) return;
  const Look& look = LookOf(frame);
  const int b = FrameBorderWidth(look, st->fcf, w->style);
  const int th = (st->fcf & FCF_TITLEBAR) ? look.titleBarCy : 0;
  const int cx = w->rect.cx, cy = w->rect.cy;
  const bool showControls = !w->minimized;
  // A minimised frame hides its controls and client in the same pass, which leaves the whole cell
  // to PaintFrame.
  const ULONG show = showControls ? SWP_SHOW : SWP_HIDE;
  // The title row hangs from the top edge: with a height of 200, a border of 4 and a title bar of
  // 20 it starts at y 176, and the client fills the 172 pixels from y 4 up to it.
  const int top = cy - b - th;
  // The system menu and the buttons narrow this span from either end, so the title bar must be
  // placed after both to get what is left.
  int left = b, right = cx - b;
  if (HWND sys = WindowFromId(frame, FID_SYSMENU)) {
    SetWindowPos(sys, 0, left, top, th, th, SWP_MOVE | SWP_SIZE | show);
    left += th;
  }
  if (HWND mm = WindowFromId(frame, FID_MINMAX)) {
    // Each button takes a square as wide as the title bar is high.
    const int buttons = ((st->fcf & FCF_MINBUTTON) ? 1 : 0) + ((st->fcf & FCF_MAXBUTTON) ? 1 : 0);
    right -= buttons * th;
    SetWindowPos(mm, 0, right, top, buttons * th, th, SWP_MOVE | SWP_SIZE | show);
  }
  if (HWND title = WindowFromId(frame, FID_TITLEBAR))
    SetWindowPos(title, 0, left, top, std::max(0, right - left), th, SWP_MOVE | SWP_SIZE | show);
  if (HWND client = WindowFromId(frame, FID_CLIENT))
    SetWindowPos(client, 0, b, b, std::max(0, cx - 2 * b), std::max(0, cy - 2 * b - th),
                 SWP_MOVE | SWP_SIZE | show);
}

void PaintFrame(HWND frame) {
  const Look& look = LookOf(frame);
  PaintSession ps(frame);
  Painter& p = ps.painter();
  Window* w = Find(frame);
  FrameState* st = StateOf(frame);
  const Rect r = WindowRect(frame);
  if (!st || st->fcf == 0) {
    p.fill(r, palette::kFace);  // a dialog: the face colour is its background
    return;
  }
  if (w->minimized) {
    p.fill(r, palette::kDesktop);
    const int slot = look.px(32), iconSide = style::IconSide(slot, st->iconSize);
    // An icon smaller than the 32-pixel slot is centred in it, both ways.
    const Rect icon{(r.cx - iconSide) / 2, r.cy - look.px(kIconTop) + (slot - iconSide) / 2, iconSide,
                    iconSide};
    if (!st->icon.empty()) p.image(st->icon, st->iconSize, st->iconSize, icon);
    const bool active = Sys().active == frame;
    // Whole lines only: a line cut in half reads as a smudge.
    const int lineCy = look.font.height;
    // With 34 pixels left under the icon and lines of 15, 34 / 15 * 15 gives 30, two full lines. A
    // cell shorter than the label's offset gives 0, not a negative height.
    const int labelCy = std::max(0, r.cy - look.px(kLabelTop)) / lineCy * lineCy;
    const Rect label{0, r.cy - look.px(kLabelTop) - labelCy, r.cx, labelCy};
    if (active) p.fill(label, palette::kHighlight);
    p.textIn(label, w->text, active ? palette::kHighlightText : palette::kLight,
             DT_CENTER | DT_TOP | DT_WORDBREAK);
    return;
  }
  p.fill(r, palette::kFace);
  const int b = FrameBorderWidth(look, st->fcf, w->style);
  if (b > 0) style::FrameBorder(p, r, b, Sys().active == frame);
}

}  // namespace

// Combines the edge bits from a grip zone and then keeps them only if the point is on the border.
// With a grip of 8 and a border of 4, the point (2, 6) gives left and bottom, 1 | 4 = 5, while (6,
// 6) lies inside the border and gives 0.
unsigned FrameEdgesAt(HWND frame, Point local) {
  const Look& look = LookOf(frame);
  Window* w = Find(frame);
  FrameState* st = StateOf(frame);
  if (!w || !st || !(st->fcf & FCF_SIZEBORDER) || w->minimized || w->maximized) return 0;
  const int grip = look.px(std::max(style::kSizeBorder, 8));
  unsigned e = 0;
  if (local.x < grip) e |= 1;
  if (local.x >= w->rect.cx - grip) e |= 2;
  if (local.y < grip) e |= 4;
  if (local.y >= w->rect.cy - grip) e |= 8;
  // Only the border itself starts sizing; corners reach a little further in.
  const int b = FrameBorderWidth(look, st->fcf, w->style);
  const bool onBorder = local.x < b || local.x >= w->rect.cx - b || local.y < b || local.y >= w->rect.cy - b;
  return onBorder ? e : 0;
}

namespace {

// Works from the rectangle and pointer position saved when tracking began, not from the last step,
// so rounding, clamping or a host that places the frame elsewhere does not add up over many moves.
void Track(HWND frame, Point desktop) {
  FrameState* st = StateOf(frame);
  Window* w = Find(frame);
  if (!st || !w) return;
  st->trackPoint = desktop;
  const int dx = desktop.x - st->trackStart.x, dy = desktop.y - st->trackStart.y;
  Rect r = st->trackRect;
  // The host has the last word on where the frame goes.
  auto place = [&](const Rect& wanted) {
    const Rect to = PlaceTopLevel(frame, PlaceRequest::Why::Move, wanted);
    // Compared with the present size, so a pure move does not ask for a size change.
    const bool sized = to.cx != w->rect.cx || to.cy != w->rect.cy;
    SetWindowPos(frame, 0, to.x, to.y, to.cx, to.cy, SWP_MOVE | (sized ? SWP_SIZE : 0));
  };
  if (st->track == FrameState::Track::Move) return place({r.x + dx, r.y + dy, w->rect.cx, w->rect.cy});
  const Rect least = FrameMinTrackSize(LookOf(frame));
  const int minCx = least.cx, minCy = least.cy;
  if (st->edges & 1) {
    // The right edge stays put while the left one moves. For a frame at x 100, 300 wide with a
    // minimum of 120, a pull of 250 to the right stops at min(350, 280) = 280, which leaves a
    // width of 120.
    const int nx = std::min(r.x + dx, r.right() - minCx);
    r.cx = r.right() - nx;
    r.x = nx;
  }
  if (st->edges & 2) r.cx = std::max(minCx, r.cx + dx);
  if (st->edges & 4) {
    // The same with the top edge fixed: y is the bottom of the frame, so moving that edge changes
    // both y and the height.
    const int ny = std::min(r.y + dy, r.top() - minCy);
    r.cy = r.top() - ny;
    r.y = ny;
  }
  if (st->edges & 8) r.cy = std::max(minCy, r.cy + dy);
  place(r);
}

// Does nothing when no tracking is on, so WM_BUTTON1UP can call it for every release.
void EndTrack(HWND frame, bool cancel) {
  FrameState* st = StateOf(frame);
  if (!st || st->track == FrameState::Track::None) return;
  // Cleared before the calls below, so that whatever they set off finds the tracking already over.
  st->track = FrameState::Track::None;
  if (Capture() == frame) SetCapture(0);
  if (cancel)
    SetWindowPos(frame, 0, st->trackRect.x, st->trackRect.y, st->trackRect.cx, st->trackRect.cy,
                 SWP_MOVE | SWP_SIZE);
  if (st->focusBeforeKeyTrack) {
    // Emptied before the focus moves, since a nonzero value is what makes FrameChar treat keys as
    // tracking keys. If the earlier window has been destroyed, the focus stays where it is.
    const HWND back = std::exchange(st->focusBeforeKeyTrack, 0);
    if (Find(back)) RestoreFocus(back);
  }
}

// The pointer moved with a press pending on the title bar or border: past the drag
// threshold the host takes the drag over from where the press was, or the frame tracks
// it if the host no longer will.
void HandOverDrag(HWND frame, Point desktop) {
  const Look& look = LookOf(frame);
  FrameState* st = StateOf(frame);
  const Point from = st->trackStart;
  const int threshold = look.px(kDragThreshold);
  // Each axis is measured by itself: with a threshold of 8, a movement of (8, 8) still waits and
  // (9, 0) starts the drag.
  if (std::abs(desktop.x - from.x) <= threshold && std::abs(desktop.y - from.y) <= threshold) return;
  st->hostDragPending = false;
  // Released before the host is asked; if the host declines, BeginFrameTrack takes the capture
  // again.
  SetCapture(0);
  if (TheDisplay().hostDrag(frame, st->edges, from)) return;
  BeginFrameTrack(frame, st->edges ? FrameState::Track::Size : FrameState::Track::Move, st->edges, from);
  // Catches up with the distance covered while the press was pending. BeginFrameTrack may have
  // refused, which shows as Track::None.
  if (st->track != FrameState::Track::None) Track(frame, desktop);
}

// Move and Size chosen from the system menu: the arrow keys move the pointer the
// frame follows, Enter keeps the result and Escape puts the frame back.
bool TrackKey(HWND frame, USHORT vk) {
  const Look& look = LookOf(frame);
  FrameState* st = StateOf(frame);
  // Track stores the new point back in trackPoint, so repeated keys add up. As y grows upward,
  // Down subtracts.
  Point to = st->trackPoint;
  switch (vk) {
    case VK_LEFT: to.x -= look.px(kKeyTrackStep); break;
    case VK_RIGHT: to.x += look.px(kKeyTrackStep); break;
    case VK_DOWN: to.y -= look.px(kKeyTrackStep); break;
    case VK_UP: to.y += look.px(kKeyTrackStep); break;
    case VK_ENTER:
    case VK_NEWLINE: EndTrack(frame, false); return true;
    case VK_ESC: EndTrack(frame, true); return true;
    // Other keys are left to FrameChar, which goes on to its usual handling.
    default: return false;
  }
  Track(frame, to);
  return true;
}

// The system menu's accelerators, as the menu shows them.
constexpr struct {
  USHORT vk;
  USHORT command;
} kSysMenuKeys[] = {
    {VK_F5, SC_RESTORE}, {VK_F7, SC_MOVE}, {VK_F8, SC_SIZE}, {VK_F9, SC_MINIMIZE}, {VK_F10, SC_MAXIMIZE},
};

// Tries the key as a tracking key, then as one of the frame's own accelerators, and last hands it
// to the owner. TRUE tells the sender that the key was used.
MRESULT FrameChar(HWND frame, MPARAM mp1, MPARAM mp2) {
  const KeyStroke key = KeyOf(mp1, mp2);
  const USHORT vk = key.vk;
  // Releases stop here and are not passed to the owner either.
  if (key.up()) return MRFROMLONG(FALSE);
  // Tracking with the mouse alone leaves focusBeforeKeyTrack at 0, so the arrow keys steer only a
  // move or size begun from a command.
  if (FrameState* st = StateOf(frame); st && st->focusBeforeKeyTrack && vk && TrackKey(frame, vk))
    return MRFROMLONG(TRUE);
  // Tested without IsDialogFrame, unlike the two cases below, so Alt+F4 closes dialogs as well.
  // The command is posted, so it runs after this key message has been answered.
  if (key.alt() && vk == VK_F4) {
    PostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    return MRFROMLONG(TRUE);
  }
  if (key.alt() && vk == VK_SPACE && !IsDialogFrame(frame)) {
    ShowSystemMenu(frame);
    return MRFROMLONG(TRUE);
  }
  if (key.alt() && !IsDialogFrame(frame))
    for (const auto& key : kSysMenuKeys)
      if (vk == key.vk) {
        // A command that does not apply now is dropped but its key still counts as used: Alt+F8 on
        // a maximised frame does nothing and does not reach the owner.
        if (SysCommandAllowed(frame, key.command))
          PostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(key.command), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return MRFROMLONG(TRUE);
      }
  if (Window* w = Find(frame); w && w->owner && w->owner != HWND_DESKTOP)
    return SendMsg(w->owner, WM_CHAR, mp1, mp2);
  return MRFROMLONG(FALSE);
}

// Tracking that the keyboard drives as well as the mouse: the frame takes the keys.
void BeginKeyTrack(HWND frame, FrameState::Track how, unsigned edges) {
  BeginFrameTrack(frame, how, edges, Sys().lastPointer);
  FrameState* st = StateOf(frame);
  // A minimised or maximised frame does not start tracking, and must not take the focus then.
  if (!st || st->track == FrameState::Track::None) return;
  const HWND focus = Focus();
  // When the frame itself has the focus, or no window has, the client is noted instead, so that
  // EndTrack does not hand the focus back to the frame.
  st->focusBeforeKeyTrack = focus && focus != frame ? focus : WindowFromId(frame, FID_CLIENT);
  SetFocus(frame);
}

// Carries out a command without asking SysCommandAllowed, which FrameChar does before it posts one
// of the menu's accelerators.
MRESULT SysCommand(HWND frame, USHORT cmd) {
  Window* w = Find(frame);
  if (!w) return nullptr;
  switch (cmd) {
    case SC_CLOSE: SendMsg(frame, WM_CLOSE); break;
    // The zeros are placeholders: FrameMinMax works out the rectangle for minimise, maximise and
    // restore.
    case SC_MINIMIZE: SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE); break;
    case SC_MAXIMIZE: SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW); break;
    case SC_RESTORE: SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW); break;
    case SC_MOVE: BeginKeyTrack(frame, FrameState::Track::Move, 0); break;
    // Keyboard sizing moves the right and bottom edges: Right widens the frame and Down makes it
    // taller, while its top left corner stays.
    case SC_SIZE: BeginKeyTrack(frame, FrameState::Track::Size, 2 | 4); break;
    case SC_TASKMANAGER: ShowWindowList(); break;
    default: break;
  }
  return nullptr;
}

// Notes the focus when the frame is deactivated and gives it back on activation. When SetFocus
// caused the activation, the focus is already inside the frame and is left alone.
MRESULT FrameActivate(HWND frame, bool active) {
  KeepError keep;
  FrameState* st = StateOf(frame);
  if (st) {
    if (!active) {
      // A focus outside this frame is not noted, so the earlier savedFocus stays.
      if (HWND f = Focus(); f && IsDescendant(f, frame)) st->savedFocus = f;
    } else if (!Focus() || !IsDescendant(Focus(), frame)) {
      // The noted window may have been destroyed since; the client, or else the frame, then gets
      // the focus.
      if (st->savedFocus && Find(st->savedFocus)) {
        RestoreFocus(st->savedFocus);
      } else {
        const HWND client = WindowFromId(frame, FID_CLIENT);
        SetFocus(client ? client : frame);
      }
    }
    UpdateHostTitle();
  }
  // The border and a minimised frame's title are painted differently when active, so both the
  // frame gaining activation and the one losing it must repaint.
  Invalidate(frame, nullptr, true);
  return nullptr;
}

}  // namespace

// Handles the frame's messages and leaves the rest to DefWindowProc. Size changes lay out the
// controls, and presses, moves and releases drive the pending drag and the tracking kept in
// FrameState.
MRESULT FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  FrameState* st = StateOf(hwnd);
  switch (msg) {
    case WM_PAINT: PaintFrame(hwnd); return nullptr;
    case WM_SIZE: FormatFrame(hwnd); return nullptr;
    case WM_CALCFRAMERECT: {
      auto* prcl = static_cast<PRECTL>(PVOIDFROMMP(mp1));
      if (!prcl) return MRFROMLONG(FALSE);
      return MRFROMLONG(CalcFrameRect(hwnd, *prcl, SHORT1FROMMP(mp2) != 0) ? TRUE : FALSE);
    }
    case WM_ACTIVATE: return FrameActivate(hwnd, SHORT1FROMMP(mp1) != 0);
    case WM_SETWINDOWPARAMS: {
      KeepError keep;
      // The title bar is a window of its own that shows the frame's text, so it has to be
      // repainted when the frame's parameters change.
      if (HWND title = WindowFromId(hwnd, FID_TITLEBAR)) Invalidate(title);
      UpdateHostTitle();
      return MRFROMLONG(TRUE);
    }
    case WM_CLOSE:
      // The client is asked first and its answer is returned, so the frame is not closed here
      // behind its back. Without a living client the default processing applies.
      if (st && st->client && Find(st->client)) return SendMsg(st->client, WM_CLOSE, mp1, mp2);
      return DefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND: return SysCommand(hwnd, SHORT1FROMMP(mp1));
    case WM_CHAR: return FrameChar(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN: {
      // The position is relative to the frame, which itself moves while tracked. Drags are
      // therefore measured in desktop coordinates, here and on every move.
      const Point local = MouseAt(mp1);
      if (const unsigned edges = FrameEdgesAt(hwnd, local))
        BeginFrameDrag(hwnd, edges, MapPoint(hwnd, HWND_DESKTOP, local));
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK:
      if (Window* w = Find(hwnd); w && w->minimized)
        SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW);
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      // A pending press comes first: it has not become a move or size yet, and HandOverDrag
      // decides whether the host or the frame follows the pointer.
      if (st && st->hostDragPending && Capture() == hwnd) {
        HandOverDrag(hwnd, MapPoint(hwnd, HWND_DESKTOP, MouseAt(mp1)));
      } else if (st && st->track != FrameState::Track::None && Capture() == hwnd) {
        Track(hwnd, MapPoint(hwnd, HWND_DESKTOP, MouseAt(mp1)));
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      // Released before the threshold, the press was only a click. The pending mark must go, or a
      // later move could start a drag, and a capture that another window holds is left alone.
      if (st && std::exchange(st->hostDragPending, false) && Capture() == hwnd) SetCapture(0);
      EndTrack(hwnd, false);
      return MRFROMLONG(TRUE);
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Refuses a minimised or maximised frame without reporting it, so callers that go on tracking look
// at st->track afterwards.
void BeginFrameTrack(HWND frame, FrameState::Track how, unsigned edges, Point desktop) {
  FrameState* st = StateOf(frame);
  Window* w = Find(frame);
  if (!st || !w || w->minimized || w->maximized) return;
  st->track = how;
  st->edges = edges;
  st->trackStart = st->trackPoint = desktop;
  // Both the base from which Track computes each step and the place to which a cancelled track
  // returns.
  st->trackRect = w->rect;
  SetCapture(frame);
}

// Judges by the present state and the creation flags. A minimised frame may be restored, or
// maximised if it has that button, but not moved or sized; a maximised one may still be minimised.
bool SysCommandAllowed(HWND frame, USHORT cmd) {
  Window* w = Find(frame);
  FrameState* st = StateOf(frame);
  if (!w || !st) return false;
  const bool normal = !w->minimized && !w->maximized;
  switch (cmd) {
    case SC_RESTORE: return !normal;
    case SC_MOVE: return normal;
    case SC_SIZE: return normal && (st->fcf & FCF_SIZEBORDER);
    case SC_MINIMIZE: return !w->minimized && (st->fcf & FCF_MINBUTTON);
    case SC_MAXIMIZE: return !w->maximized && (st->fcf & FCF_MAXBUTTON);
    // Commands that do not depend on the state, such as SC_CLOSE, are offered for any frame that
    // has FrameState.
    default: return true;
  }
}

// Only cx and cy carry meaning. With a title bar of 20, a sizing border of 4 and no scaling, the
// result is 60 + 8 + 40 = 108 wide and 20 + 8 + 8 = 36 high.
Rect FrameMinTrackSize(const Look& look) {
  return {0, 0, 3 * look.titleBarCy + 2 * look.sizeBorder + look.px(40),
          look.titleBarCy + 2 * look.sizeBorder + look.px(8)};
}

void BeginFrameDrag(HWND frame, unsigned edges, Point desktop) {
  Window* w = Find(frame);
  FrameState* st = StateOf(frame);
  if (!w || !st || w->minimized || w->maximized) return;
  // Only a frame directly on the desktop can be handed to the host; one inside another window is
  // tracked here.
  if (w->parent == HWND_DESKTOP && TheDisplay().takesDrags(frame)) {
    // Handed over on the press, the host's drag would outlive a click that never moved
    // and take the second press of a double click for itself.
    st->hostDragPending = true;
    st->edges = edges;
    // HandOverDrag measures the threshold from this point and starts the drag there, so the
    // distance moved while waiting is not lost.
    st->trackStart = desktop;
    // Keeps moves and the release coming to the frame even when the pointer leaves it.
    SetCapture(frame);
    return;
  }
  BeginFrameTrack(frame, edges ? FrameState::Track::Size : FrameState::Track::Move, edges, desktop);
}

// The first match wins, in the order sizing, dialog, thin line. Either the creation flag or the
// matching window style is enough, so frames made without FCF_* flags get their border from the
// style.
int FrameBorderWidth(const Look& look, ULONG fcf, ULONG style) {
  if ((fcf & FCF_SIZEBORDER) || (style & FS_SIZEBORDER)) return look.sizeBorder;
  if ((fcf & FCF_DLGBORDER) || (style & FS_DLGBORDER)) return look.dlgBorder;
  if ((fcf & FCF_BORDER) || (style & FS_BORDER)) return look.line;
  return 0;
}

// With a border of 4 and a title bar of 20, the frame rectangle (0, 0)-(300, 200) becomes the
// client's (4, 4)-(296, 176); the other direction adds the same amounts back. The title bar counts
// only at the top, since y grows upward.
bool CalcFrameRect(HWND frame, RECTL& rcl, bool fromFrame) {
  Window* w = Find(frame);
  FrameState* st = StateOf(frame);
  if (!w) return false;
  const ULONG fcf = st ? st->fcf : 0;
  const Look& look = LookOf(frame);
  const int b = FrameBorderWidth(look, fcf, w->style);
  const int th = (fcf & FCF_TITLEBAR) ? look.titleBarCy : 0;
  const int sign = fromFrame ? 1 : -1;
  rcl.xLeft += sign * b;
  rcl.yBottom += sign * b;
  rcl.xRight -= sign * b;
  rcl.yTop -= sign * (b + th);
  return true;
}

// Builds the frame, its state, its controls and then the client. If the controls or the client
// cannot be made, the frame is destroyed and 0 returned, and *phwndClient is 0 until a client
// exists.
HWND CreateStdWindow(HWND parent, ULONG flStyle, ULONG fcf, PCSZ clientClass, std::string_view title,
                     ULONG clientStyle, ULONG idResources, HWND* phwndClient) {
  if (phwndClient) *phwndClient = 0;
  // Checked before anything is created, so an unknown class leaves nothing to undo.
  if (clientClass && !FindClass(clientClass)) {
    SetError(PMERR_INVALID_PARAMETERS);
    return 0;
  }
  // The frame is made hidden; its controls and client come first, then it shows.
  const HWND frame =
      CreateWindow(parent, WC_FRAME, title, flStyle & ~WS_VISIBLE, {}, 0, HWND_TOP, 0, nullptr, 0);
  if (!frame) return 0;
  auto state = std::make_unique<FrameState>();
  state->fcf = fcf;
  if (fcf & FCF_ICON) {
    // A missing or undecodable icon does not fail the call; the frame just has none.
    if (const ResourceEntry* res = FindResource(RT_POINTER, idResources))
      if (auto icon = DecodePointer({res->data, res->size})) {
        state->icon = std::move(icon->argb);
        state->iconSize = icon->size;
      }
  }
  // Ownership passes to the window on the next line; this pointer serves to reach the state after
  // the move.
  FrameState* st = state.get();
  SetState(frame, std::move(state));
  if (!CreateFrameControls(frame, fcf)) {
    DestroyWindow(frame);
    return 0;
  }
  if (fcf & FCF_ICON && !st->icon.empty()) TheDisplay().setIcon(st->icon, st->iconSize);
  if (clientClass) {
    const HWND client = CreateWindow(frame, clientClass, "", clientStyle | WS_VISIBLE, {}, frame, HWND_BOTTOM,
                                     FID_CLIENT, nullptr, 0);
    if (!client) {
      DestroyWindow(frame);
      return 0;
    }
    st = StateOf(frame);
    st->client = client;
    if (phwndClient) *phwndClient = client;
  }
  if (flStyle & WS_VISIBLE) SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_SHOW);
  return frame;
}

// Changes the state flags, works out the new rectangle and lets WM_MINMAXFRAME adjust it. False
// means that the frame was destroyed meanwhile; true is also returned when there was nothing to
// do.
bool FrameMinMax(HWND frame, ULONG& fl, Rect& next) {
  const Look& look = LookOf(frame);
  Window* w = Find(frame);
  if (!w || !IsClass(frame, kFrameAtom)) return true;
  const Rect desk = WindowRect(HWND_DESKTOP);
  // The caller's position and size do not apply to a change of state: the rectangle is worked out
  // below.
  fl &= ~(SWP_MOVE | SWP_SIZE);
  if (fl & SWP_MINIMIZE) {
    if (w->minimized) return true;
    // Noted only when leaving the normal state. A frame that is maximised, then minimised, then
    // restored so returns to its normal rectangle, not to the maximised one.
    if (FrameState* st = StateOf(frame); st && !w->maximized) st->restoreRect = w->rect;
    w->minimized = true;
    w->maximized = false;
    w->style = (w->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
    // Where the host keeps the icon itself, the frame keeps its place meanwhile.
    const Rect icon{look.px(8), look.px(8), look.px(kIconCellCx), look.px(kIconCellCy)};
    next = PlaceTopLevel(frame, PlaceRequest::Why::Minimize, icon);
    if (Sys().active == frame) Activate(0);
  } else if (fl & SWP_MAXIMIZE) {
    if (FrameState* st = StateOf(frame); st && !w->minimized && !w->maximized) st->restoreRect = w->rect;
    w->minimized = false;
    w->maximized = true;
    w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
    const int b = FrameBorderWidth(look, StateOf(frame) ? StateOf(frame)->fcf : 0, w->style);
    // Grows past the desktop by the border on each side, which puts the border out of sight: for a
    // desktop of 1000 x 700 and a border of 4, the request is (-4, -4), 1008 x 708.
    next = PlaceTopLevel(frame, PlaceRequest::Why::Maximize, {-b, -b, desk.cx + 2 * b, desk.cy + 2 * b});
  } else if (fl & SWP_RESTORE) {
    if (!w->minimized && !w->maximized) return true;
    w->minimized = w->maximized = false;
    w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
    const FrameState* st = StateOf(frame);
    next = PlaceTopLevel(frame, PlaceRequest::Why::Restore, st ? st->restoreRect : w->rect);
    // Restoring also brings activation, which the caller learns from this flag.
    fl |= SWP_ACTIVATE;
  }
  // The frame hears of the change before it happens, with where it is going, whether
  // its own buttons, its menu, the Window List or the host asked for it; a subclass may
  // move it elsewhere.
  SWP swp{fl | SWP_MOVE | SWP_SIZE, next.cy, next.cx, next.y, next.x, 0, frame, 0, 0};
  SendMsg(frame, WM_MINMAXFRAME, MPFROMP(&swp));
  // The message may have destroyed the frame, so the earlier pointer must not be used again.
  w = Find(frame);
  if (!w) return false;
  // Read back because a handler may have changed the rectangle; its changes to the flags are not
  // taken over.
  next = {swp.x, swp.y, swp.cx, swp.cy};
  // The frame controls show or hide with the new state on the WM_SIZE that follows;
  // force one even when the size does not change.
  if (next.cx == w->rect.cx && next.cy == w->rect.cy) FormatFrame(frame);
  Invalidate(frame, nullptr, true);
  return true;
}

void EraseClientBackground(HWND client) {
  Window* w = Find(client);
  // Applies only to the client of a frame; other windows get no WM_ERASEBACKGROUND from here.
  if (!w || w->id != FID_CLIENT || !IsClass(w->parent, kFrameAtom)) return;
  RECTL rcl{w->invalid.x, w->invalid.y, w->invalid.right(), w->invalid.top()};
  // A null answer is FALSE: the client sees to its own background. Any other answer makes the
  // frame fill the invalid area with the field colour.
  if (SendMsg(client, WM_ERASEBACKGROUND, nullptr, MPFROMP(&rcl)) == nullptr) return;
  // Paint the background without validating: the client still paints its own part.
  PaintSession ps(client, PaintSession::Mode::Direct);
  ps.painter().pushClip(w->invalid);
  ps.painter().fill(w->invalid, palette::kField);
  ps.painter().popClip();
}

void UpdateHostTitle() {
  const HWND active = Sys().active;
  if (!active) return;
  // While a dialog frame, which has no FCF_* flags, is active, the host keeps the title it had.
  if (FrameState* st = StateOf(active); st && st->fcf) TheDisplay().setTitle(WindowText(active));
}

// A top-level frame is a frame, or an alert when what it frames is one; a frame
// inside a window (a dialog shown as a notebook page) is a panel.
AccessibleRole FrameRole(HWND hwnd, int) {
  const Window* w = Find(hwnd);
  if (!w || w->parent != HWND_DESKTOP) return AccessibleRole::Panel;
  const HWND client = WindowFromId(hwnd, FID_CLIENT);
  const AccessiblePart& framed = AccessiblePartOf(client);
  // The client is asked through its own role function, if it has one; a frame without a client is
  // a plain Frame.
  return client && framed.role && framed.role(client, -1) == AccessibleRole::Alert ? AccessibleRole::Alert
                                                                                   : AccessibleRole::Frame;
}

const AccessiblePart kFrameAccessible{
    .role = FrameRole,
    .name =
        [](HWND hwnd, int item) {
          // A panel gives no name of its own, while a top-level frame answers with its window
          // text.
          return FrameRole(hwnd, item) == AccessibleRole::Panel ? std::string()
                                                                : AccessibleWindowText(hwnd, item);
        },
    .states =
        [](HWND hwnd, int, AccessibleStates& states) {
          const AccessibleRole role = FrameRole(hwnd, -1);
          // A frame inside another window reports neither Active nor Modal.
          if (role == AccessibleRole::Panel) return;
          if (ActiveFrame() == hwnd) states.push_back(AccessibleState::Active);
          if (role == AccessibleRole::Alert) states.push_back(AccessibleState::Modal);
        },
};

void RegisterFrameClasses() {
  RegisterPredefinedClass(kFrameAtom, FrameWindowProc, CS_FRAME | CS_CLIPCHILDREN, 0, &kFrameAccessible);
  RegisterFrameControlClasses();
}

}  // namespace pm
