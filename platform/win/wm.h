// The window manager's internal interface: what the API functions, the frame, the
// dialog manager and the controls call. Nothing here is traced or faulted; the os2.h
// functions are thin wrappers over these for the program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <os2.h>

#include "base/geometry.h"
#include "win/classes.h"
#include "win/observer.h"
#include "win/window.h"

namespace pm {

class Painter;
class Display;
struct AccessiblePart;
}  // namespace pm

namespace pm {

// ---------------------------------------------------------------- errors
// Leaves the error for the anchor block of the calling thread (there is one thread).
void SetError(USHORT error, USHORT severity = SEVERITY_ERROR);
// Keeps the program's pending error across platform work whose own failures are
// expected and harmless (a frame looking for a control it was made without).
class KeepError {
 public:
  KeepError();
  ~KeepError();
  KeepError(const KeepError&) = delete;
  KeepError& operator=(const KeepError&) = delete;

 private:
  ERRORID saved_;
};

// ---------------------------------------------------------------- classes
struct WindowClass {
  std::string name;     // registered name, or the WC_ constant's name for predefined ones
  uint32_t atom = 0;    // one of kPredefinedClasses for predefined classes, 0 otherwise
  PFNWP pfnwp = nullptr;
  ULONG style = 0;  // CS_*
  ULONG cbWindowData = 0;
  const AccessiblePart* accessible = nullptr;  // how its windows show to an assistive technology
};

// Registers a class of the program's; registering a name again replaces it, its
// accessible part included.
bool RegisterClass(PCSZ pszClassName, PFNWP pfnwp, ULONG style, ULONG cbWindowData,
                   const AccessiblePart* accessible = nullptr);
// Registers a predefined class (called by the controls at start-up), named as the table names it.
void RegisterPredefinedClass(uint32_t atom, PFNWP pfnwp, ULONG style, ULONG cbWindowData = 0,
                             const AccessiblePart* accessible = nullptr);
// Resolves a class argument: a WC_ constant (a predefined atom cast to a pointer) or a name.
const WindowClass* FindClass(PCSZ pszClass);
bool IsClass(HWND hwnd, uint32_t atom);

// ---------------------------------------------------------------- windows
// A window's position and size stay within the 16 bits that WM_SIZE and the mouse
// messages carry, so that no sum of positions and sizes along the window tree can
// overflow; CreateWindow and SetWindowPos clamp what they are given. A top-level
// window, which has a surface of its own as large as itself, is also at most twice the
// desktop each way: room for a frame sized past the screen's edges, where a template
// asking for tens of thousands of pixels each way would take gigabytes.
constexpr LONG kMinWindowCoordinate = -32768;
constexpr LONG kMaxWindowCoordinate = 32767;
Rect ClampedWindowRect(HWND parent, LONG x, LONG y, LONG cx, LONG cy);

Window* Find(HWND hwnd);  // nullptr for a stale or unknown handle
HWND CreateWindow(HWND parent, PCSZ pszClass, std::string_view text, ULONG style, Rect r, HWND owner,
                  HWND insertBehind, ULONG id, const void* ctlData, size_t cbCtlData);
// The size of the control data a window was created with, while its WM_CREATE runs
// (0 at any other time): what WM_CREATE's first parameter points to.
size_t CreationDataSize(HWND hwnd);
bool DestroyWindow(HWND hwnd);
HWND WindowFromId(HWND parent, ULONG id);
HWND QueryWindow(HWND hwnd, LONG cmd);
bool SetWindowText(HWND hwnd, std::string_view text);
std::string WindowText(HWND hwnd);
bool SetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// Puts those of the window's children that are listed in the listed order (bottom to
// top), each into one of the places in z-order the listed ones held; the others keep
// theirs. Nothing is repainted, activated or told.
void RestackChildren(HWND parent, const std::vector<HWND>& bottomToTop);
// Replaces the whole style word (QWL_STYLE), WS_VISIBLE included.
void SetStyle(HWND hwnd, ULONG style);
bool IsVisible(HWND hwnd);  // this window and all its ancestors are visible
bool IsEnabled(HWND hwnd);
void EnableWindow(HWND hwnd, bool enable);
// Rectangles: of the window in its own pixels (0, 0, cx, cy) and in desktop pixels.
Rect WindowRect(HWND hwnd);
Rect DesktopRect(HWND hwnd);
// Maps a point between windows (HWND_DESKTOP for desktop pixels).
Point MapPoint(HWND from, HWND to, Point p);
// Is `ancestor` the window itself or one of its ancestors?
bool IsDescendant(HWND hwnd, HWND ancestor);
// The frame window (a WC_FRAME with no WC_FRAME parent below the desktop) holding hwnd.
HWND TopFrameOf(HWND hwnd);

// The control's private state, typed. Controls make it on WM_CREATE:
//   SetState(hwnd, std::make_unique<EntryField>()); and read it with State<EntryField>(hwnd).
void SetState(HWND hwnd, std::unique_ptr<ControlState> state);
template <typename T>
T* State(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? dynamic_cast<T*>(w->state.get()) : nullptr;
}

// ---------------------------------------------------------------- messages
// Every send, post and dispatch passes here. Re-entrant.
MRESULT SendMsg(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);
bool PostMsg(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);
// Takes the next message: posted messages, then input, then timers, then WM_PAINT for
// invalid windows; waits when there is nothing. Answers false for WM_QUIT.
bool GetMsg(QMSG& qmsg);
bool PeekMsg(QMSG& qmsg, bool remove);
MRESULT DispatchMsg(const QMSG& qmsg);
MRESULT DefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// WM_CONTROL to the owner: (id, code) in mp1, data in mp2. Answers the owner's result.
MRESULT NotifyOwner(HWND hwnd, USHORT code, MPARAM data = nullptr);
// The message's name ("WM_CREATE", "BKM_INSERTPAGE", ...) or its number in hex.
std::string MessageName(ULONG msg);
// Runs a nested loop until `done` answers true or WM_QUIT arrives (which it leaves
// in the queue). Used by message boxes and modal dialogs.
void ModalLoop(const std::function<bool()>& done);
// While a modal window is up, input goes only to it and its descendants.
void PushModal(HWND hwnd);
void PopModal(HWND hwnd);
// Whether a modal window is up that `target` is not part of.
bool BlockedByModal(HWND target);

// Hooks on the dispatch point, for message-sequence tests.
struct MessageHook {
  enum class How { Sent, Posted };
  std::function<void(HWND, ULONG, MPARAM, MPARAM, How)> onEnter;
};
void SetMessageHook(MessageHook hook);

// ---------------------------------------------------------------- timers
bool StartTimer(HWND hwnd, ULONG id, ULONG ms);
bool StopTimer(HWND hwnd, ULONG id);
uint32_t NowMs();

// ---------------------------------------------------------------- painting
// Invalidates r (window pixels; nullptr for all of it) of the window and, with
// `children`, of every visible descendant it covers.
void Invalidate(HWND hwnd, const Rect* r = nullptr, bool children = true);
// Invalidates what a parent shows in a desktop rectangle (after a child's move, hide or
// show). Under a top-level there is nothing to invalidate: the desktop and the other
// top-levels have canvases of their own, which the display shows around it.
void InvalidateUnder(HWND parent, const Rect& area);
// Paints every invalid window now, parents before children, and presents (at most
// once a display frame: see PresentDirtyWhenDue).
void UpdateAll();
// The same, and what was painted goes to the display at once: WinUpdateWindow's
// window is up to date on the screen when it returns.
void UpdateAndPresent();
// Moves the pixels inside `area` (window pixels) by (dx, dy) on the desktop surface, as
// a window that scrolls its contents does, when all of the area is visible and painted;
// answers false, moving nothing, otherwise. Either way what the area should show after
// the move is the caller's to invalidate: the part moving uncovers, or all of it.
bool ScrollPixels(HWND hwnd, const Rect& area, int32_t dx, int32_t dy);
// A paint session. For WM_PAINT it validates the window and clips to the visible part
// of the invalid area; `Direct` draws on the whole visible window outside WM_PAINT
// (WinGetPS). Either way it gives a Painter in window pixels.
class PaintSession {
 public:
  enum class Mode { Paint, Direct };
  explicit PaintSession(HWND hwnd, Mode mode = Mode::Paint);
  ~PaintSession();
  PaintSession(const PaintSession&) = delete;
  PaintSession& operator=(const PaintSession&) = delete;
  Painter& painter();
  Rect area() const { return area_; }  // the area to paint, window pixels

 private:
  Rect area_;
  std::unique_ptr<Painter> painter_;
};

// ---------------------------------------------------------------- focus, activation, input
bool SetFocus(HWND hwnd);  // 0 takes the focus away
// Gives the focus back to where it was (a frame reactivated, a box or menu gone): the
// window keeps its caret and selection, where SetFocus is the focus brought in anew.
bool RestoreFocus(HWND hwnd);
// Whether the WM_SETFOCUS being sent is RestoreFocus's.
bool FocusRestoring();
HWND Focus();
HWND ActiveFrame();
void Activate(HWND frame);
// The frame windows among the desktop's children, bottom to top.
std::vector<HWND> DesktopFrames();
// The top-most frame that is shown and not minimised (the one the user last worked in), or 0.
HWND TopmostRestoredFrame();
// After the active frame went away: the top-most restored frame becomes active.
void ActivateTopFrame();
void SetCapture(HWND hwnd);  // 0 releases
HWND Capture();
// The top-most visible, enabled window under a desktop point.
HWND WindowFromPoint(Point desktop);
// Clipboard text (the host's clipboard under X11).
void SetClipboardText(const std::string& utf8);
std::string ClipboardText();
// The primary selection's text (the host's PRIMARY under X11).
void SetPrimaryText(const std::string& utf8);
std::string PrimaryText();
// Asks for it for a paste into `hwnd`: `paste` runs once the text has come (at once but
// under X11, where the owner may be slow), unless the window has gone by then.
void PastePrimaryText(HWND hwnd, std::function<void(const std::string&)> paste);

// ---------------------------------------------------------------- dialog units
// Pixels of `du` dialog units in a window (x / 4 and y / 8 of the font's average
// character width and height at the scale of the window's top-level).
Size DialogUnitsToPixels(HWND hwnd, Size du);

// ---------------------------------------------------------------- the display
Display& TheDisplay();
void Alarm(ULONG style);
void Beep(ULONG hz, ULONG ms);

}  // namespace pm
