// Turning pages, and the page windows that come and go with them.
#include "controls/notebook/notebook_state.h"
#include "win/wm.h"

namespace pm::notebook {

namespace {

HWND LiveWindow(const NotebookState& st, PageId id) {
  const Page* page = st.pages.find(id);
  return page && page->window && Find(page->window) ? page->window : 0;
}

}  // namespace

void PlaceTopWindow(const NotebookState& st) {
  const HWND window = LiveWindow(st, st.top);
  const Window* book = Find(st.hwnd);
  if (!window || !book) return;
  if (!(book->style & WS_VISIBLE)) {
    HidePageWindow(st.hwnd, window);
    return;
  }
  // The page window is not the notebook's child (here it is its sibling), so the page
  // rectangle goes into the coordinates of the window's own parent, and the window is
  // raised to be seen above the notebook.
  ULONG fl = SWP_SHOW | SWP_ZORDER;
  Rect r;
  if (st.pages.find(st.top)->style & BKA_AUTOPAGESIZE) {
    const Rect area = LayoutOf(st).pageWindow;
    const Point at = MapPoint(st.hwnd, QueryWindow(window, QW_PARENT), {area.x, area.y});
    r = {at.x, at.y, area.cx, area.cy};
    fl |= SWP_MOVE | SWP_SIZE;
  }
  SetWindowPos(window, HWND_TOP, r.x, r.y, r.cx, r.cy, fl);
}

void HidePageWindow(HWND hwnd, HWND window) {
  const Window* w = Find(window);
  if (!w || !(w->style & WS_VISIBLE)) return;
  if (const HWND focus = Focus(); focus && IsDescendant(focus, window)) SetFocus(hwnd);
  SetWindowPos(window, 0, 0, 0, 0, 0, SWP_HIDE);
}

void TurnTo(HWND hwnd, PageId id) {
  NotebookState* st = State<NotebookState>(hwnd);
  if (!st || !st->pages.contains(id)) return;
  const PageId old = st->top;
  if (old != id) {
    if (st->pages.sectionHead(old) != st->pages.sectionHead(id)) st->minorFirst = 0;
    const HWND oldWindow = LiveWindow(*st, old);
    st->top = id;
    if (oldWindow && oldWindow != LiveWindow(*st, id)) HidePageWindow(hwnd, oldWindow);
    // Hiding runs other windows' code, which may have changed the notebook.
    st = State<NotebookState>(hwnd);
    if (!st || !st->pages.contains(id)) return;
  }
  st->cursor = TabOf(*st, id);
  Reveal(*st, id);
  PlaceTopWindow(*st);
  Invalidate(hwnd);
  // The owner gets its own copy: a turn from inside the handler sends a fresh one, and
  // nothing here reads the state again afterwards.
  PAGESELECTNOTIFY note{hwnd, old, id};
  NotifyOwner(hwnd, BKN_PAGESELECTED, &note);
}

}  // namespace pm::notebook
