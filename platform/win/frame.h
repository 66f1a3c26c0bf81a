// Frame windows: the standard frame with its frame controls, and dialog frames.
#pragma once

#include <cstdint>
#include <vector>

#include <os2.h>

#include "base/geometry.h"
#include "win/classes.h"
#include "win/window.h"

namespace pm {

struct FrameState : ControlState {
  ULONG fcf = 0;               // FCF_* flags it was created with
  std::vector<uint32_t> icon;  // 32 x 32 premultiplied ARGB, empty when none
  int iconSize = 0;
  Rect restoreRect;     // the normal rectangle, while minimised or maximised
  HWND savedFocus = 0;  // the focus to give back on activation
  HWND client = 0;
  // Tracking a move or size with the mouse.
  enum class Track { None, Move, Size } track = Track::None;
  unsigned edges = 0;            // 1 left, 2 right, 4 bottom, 8 top
  Point trackStart;              // desktop pixels
  Point trackPoint;              // where the pointer the frame follows is now
  Rect trackRect;                // the frame's rectangle when tracking began
  HWND focusBeforeKeyTrack = 0;  // while Move or Size from the menu has the keys
  // A press on the title bar or border (at trackStart, on `edges`) that the host takes
  // over once the pointer moves past the drag threshold with the button held.
  bool hostDragPending = false;
};

void RegisterFrameClasses();
// The frame's window procedure; dialogs' default processing ends here too.
MRESULT FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
HWND CreateStdWindow(HWND parent, ULONG flStyle, ULONG fcf, PCSZ clientClass, std::string_view title,
                     ULONG clientStyle, ULONG idResources, HWND* phwndClient);
// The border width and title-bar height a frame with these flags has.
int FrameBorderWidth(ULONG fcf, ULONG style);
int TitleBarHeight();
// The sizing edges (1 left, 2 right, 4 bottom, 8 top) under a point of the frame, 0
// for none.
unsigned FrameEdgesAt(HWND frame, Point local);
// The smallest frame a user can size (cx, cy): room for the title bar's buttons.
Rect FrameMinTrackSize();
// A drag on the title bar (edges 0, a move) or the sizing border begins at a desktop
// point: the host's window manager takes it over where it can (once the pointer has
// moved past the drag threshold), else the frame tracks it.
void BeginFrameDrag(HWND frame, unsigned edges, Point desktop);
// Converts between frame and client rectangles (exclusive right and top edges):
// with `fromFrame` the frame rectangle becomes the client's, else the other way.
bool CalcFrameRect(HWND frame, RECTL& rcl, bool fromFrame);
// Minimise, maximise and restore for WinSetWindowPos; updates `next` and `fl`.
bool FrameMinMax(HWND frame, ULONG& fl, Rect& next);
// Before a client paints: WM_ERASEBACKGROUND, and the frame erases when it answers TRUE.
void EraseClientBackground(HWND client);
// Starts tracking a move (from the title bar) of a frame with the pointer at `desktop`.
void BeginFrameTrack(HWND frame, FrameState::Track how, unsigned edges, Point desktop);
// Opens the frame's system menu.
void ShowSystemMenu(HWND frame);
// Whether the system menu offers the command (SC_*) in the frame's present state.
bool SysCommandAllowed(HWND frame, USHORT cmd);
// The frame's title text changed or it was activated: the host window shows it.
void UpdateHostTitle();

}  // namespace pm
