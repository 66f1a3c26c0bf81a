#include "win/look_of.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "win/frame.h"
#include "win/system.h"
#include "win/wm.h"

namespace pm {

namespace {

int SessionQuarters() {
  const System* sys = SysIfStarted();
  return sys ? sys->scaleQuarters : kQuartersPerUnit;
}

// The top-level holding the window: the child of the desktop it lies in, if any.
Window* TopLevelOf(HWND hwnd) {
  Window* top = nullptr;
  for (Window* w = Find(hwnd); w && w->hwnd != HWND_DESKTOP; w = Find(w->parent)) top = w;
  return top && top->parent == HWND_DESKTOP ? top : nullptr;
}

int QuartersOf(const Window& top) { return top.scaleQuarters ? top.scaleQuarters : SessionQuarters(); }

// A coordinate at the new scale: edges are scaled, not sizes, so that windows that
// touched still touch.
LONG Rescaled(LONG v, double by) { return static_cast<LONG>(std::lround(v * by)); }
Rect Rescaled(const Rect& r, double byX, double byY) {
  const LONG x = Rescaled(r.x, byX), y = Rescaled(r.y, byY);
  return {x, y, Rescaled(r.right(), byX) - x, Rescaled(r.top(), byY) - y};
}


// The window's descendants, each after its own children: a parent laid out last lays
// its children out at the new scale over their proportional places.
void CollectBottomUp(HWND hwnd, std::vector<HWND>& out) {
  const Window* w = Find(hwnd);
  if (!w) return;
  for (const HWND child : std::vector<HWND>(w->children)) {
    CollectBottomUp(child, out);
    out.push_back(child);
  }
}

}  // namespace

const Look& LookOf(HWND hwnd) {
  const Window* top = TopLevelOf(hwnd);
  return LookAt(top ? QuartersOf(*top) : SessionQuarters());
}

void SetTopLevelScale(HWND hwnd, int quarters) {
  Window* top = Find(hwnd);
  if (!top || top->parent != HWND_DESKTOP) return;
  const int to = LookAt(quarters).quarters, from = QuartersOf(*top);
  top->scaleQuarters = static_cast<uint8_t>(to);
  if (from == to) return;
  std::vector<HWND> inside;
  CollectBottomUp(hwnd, inside);
  // What the windows measured in the old font they measure again, before anything is
  // laid out at the new scale.
  for (const HWND h : inside) SendMsg(h, WM_PRESPARAMCHANGED, MPFROMLONG(PP_FONTNAMESIZE));
  // Everything keeps its place in proportion, dialog items too: a dialog made now
  // lays out in the new font's dialog units, which are not quite in proportion, and the
  // items would no longer fit the dialog.
  const double by = static_cast<double>(to) / from;
  for (const HWND h : inside) {
    const Window* w = Find(h);
    if (!w) continue;
    const Rect r = Rescaled(w->rect, by, by);
    SetWindowPos(h, 0, r.x, r.y, r.cx, r.cy, SWP_MOVE | SWP_SIZE | SWP_NOADJUST | SWP_NOREDRAW);
  }
  top = Find(hwnd);
  if (!top) return;
  // The top-level keeps its top left corner, moved only as far as it takes to stay on
  // the desktop; a maximised one keeps the work area it fills.
  if (FrameState* frame = State<FrameState>(hwnd); frame && !frame->restoreRect.empty()) {
    const Rect was = frame->restoreRect;
    const Rect size = Rescaled({0, 0, was.cx, was.cy}, by, by);
    frame->restoreRect = {was.x, was.top() - size.cy, size.cx, size.cy};
  }
  if (!top->maximized && !top->minimized) {
    const Rect was = top->rect, desk = WindowRect(HWND_DESKTOP);
    const Rect size = Rescaled({0, 0, was.cx, was.cy}, by, by);
    const LONG x = std::max(std::min(was.x, desk.right() - size.cx), std::min(was.x, desk.x));
    const LONG y = std::max(was.top() - size.cy, std::min(desk.y, desk.top() - size.cy));
    SetWindowPos(hwnd, 0, x, y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
  }
  Invalidate(hwnd);
}

void OpenAtScaleOf(HWND hwnd, HWND of) {
  if (Window* top = Find(hwnd); top && top->parent == HWND_DESKTOP)
    top->scaleQuarters = static_cast<uint8_t>(LookOf(of).quarters);
}

void SetSessionScale(int quarters) {
  System& sys = Sys();
  const int to = LookAt(quarters).quarters;
  std::vector<HWND> tops;
  if (const Window* desktop = Find(HWND_DESKTOP)) tops = desktop->children;
  // Each top-level keeps the scale it had until it is told its new one.
  for (const HWND h : tops)
    if (Window* w = Find(h); w && !w->scaleQuarters) w->scaleQuarters = static_cast<uint8_t>(sys.scaleQuarters);
  sys.scaleQuarters = to;
  for (const HWND h : tops) SetTopLevelScale(h, to);
  Invalidate(HWND_DESKTOP);
}

}  // namespace pm
