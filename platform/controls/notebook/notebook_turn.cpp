// Turning pages, and the page windows that come and go with them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/notebook/notebook_state.h"
#include "gpi/scale.h"
#include "win/wm.h"

namespace pm::notebook {

namespace {

HWND LiveWindow(const NotebookState& st, PageId id) {
  const Page* page = st.pages.find(id);
  return page && page->window && Find(page->window) ? page->window : 0;
}

// The status line and page buttons as a turn leaves them, to tell whether they change.
struct StatusLook {
  bool shown = false;
  std::string text;
  bool hasPrev = false;
  bool hasNext = false;
};

StatusLook StatusLookOf(const NotebookState& st) {
  const Page* top = st.pages.find(st.top);
  if (!top) return {};
  const bool shown = top->style & BKA_STATUSTEXTON;
  return {shown, shown ? std::string(top->statusText()) : std::string(), st.pages.prev(st.top) != 0,
          st.pages.next(st.top) != 0};
}

// When the column of major tabs only scrolled, its pixels move, together with the
// bridges under the back pages and the page's edge beside them, which look the same
// all the way down below the sheets' top corners. Painted afresh: what the move
// uncovers, the rows by those corners, and a scroll arrow that turns on or off; the
// caller adds the tabs whose look changed.
bool ScrollMajorTabs(const NotebookState& st, const Layout& before, const Layout& after) {
  const TabStrip& was = before.major;
  const TabStrip& is = after.major;
  if (was.count != is.count || was.tabs != is.tabs || is.shown() < 2) return false;
  const int32_t pitch = is.tabs[0].y - is.tabs[1].y;
  const int32_t shift = (is.first - was.first) * pitch;  // upwards when scrolling forward
  const Rect column = Union(is.tabs.front(), is.tabs.back());
  const int32_t left = after.page.right() - 1;
  const int32_t belowCorners = std::min(column.top(), after.page.top() - BackBand(LookAt(st.quarters)) - 1);
  const Rect moving{left, column.y, column.right() - left, belowCorners - column.y};
  if (std::abs(shift) >= moving.cy || !ScrollPixels(st.hwnd, moving, 0, shift)) return false;
  auto add = [&](Rect r) {
    if (!r.empty()) Invalidate(st.hwnd, &r);
  };
  const int32_t uncovered = std::abs(shift);
  add(shift > 0 ? Rect{moving.x, moving.y, moving.cx, uncovered}
                : Rect{moving.x, moving.top() - uncovered, moving.cx, uncovered});
  add({moving.x, moving.top(), moving.cx, column.top() - moving.top()});
  // An arrow changes only when it comes to an end of the column or leaves it.
  if ((was.first > 0) != (is.first > 0)) add(is.back);
  if ((was.first + was.shown() < was.count) != (is.first + is.shown() < is.count)) add(is.forward);
  return true;
}

// What a turn changes, from how the notebook looked before it (`before`, with the old
// top page `old`, tab cursor `oldCursor` and status `oldStatus`). The binding and the
// back pages stay valid unless their layout moved, and a page window repaints itself.
void InvalidateTurn(const NotebookState& st, const Layout& before, PageId old, PageId oldCursor,
                    const StatusLook& oldStatus) {
  const Layout& after = LayoutOf(st);
  if (before.page != after.page) {
    Invalidate(st.hwnd);
    return;
  }
  // Each piece is invalidated on its own, so that pieces far apart (a tab at the top
  // right, the status line at the bottom) do not drag the binding between them in.
  auto add = [&](Rect r) {
    if (!r.empty()) Invalidate(st.hwnd, &r);
  };
  const Rect window = WindowRect(st.hwnd);
  if (before.backPages.size() != after.backPages.size()) {
    Rect steps;
    for (const Rect& r : before.backPages) steps = Union(steps, r);
    for (const Rect& r : after.backPages) steps = Union(steps, r);
    // The sheets show only right of and below the page; the binding stays out.
    const Rect& page = after.page;
    add(Intersect(steps, {page.right(), steps.y, steps.right() - page.right(), steps.cy}));
    add(Intersect(steps, {page.x, steps.y, steps.right() - page.x, page.y - steps.y}));
  }
  const StatusLook status = StatusLookOf(st);
  if (status.shown != oldStatus.shown || status.text != oldStatus.text) add(after.status);
  if (status.hasPrev != oldStatus.hasPrev) add(after.prevButton);
  if (status.hasNext != oldStatus.hasNext) add(after.nextButton);
  const bool majorMoved = before.major.first != after.major.first || before.major.count != after.major.count;
  if (majorMoved && !ScrollMajorTabs(st, before, after)) {
    const int32_t x = after.page.right() - 1;
    add({x, 0, window.cx - x, window.cy});
  } else {
    // Usually the same few tabs under several names: each is looked up once.
    std::vector<PageId> tabs;
    for (const PageId id : {old, oldCursor, st.top, st.cursor})
      for (const PageId tab : {TabOf(st, id), st.pages.sectionHead(id)})
        if (std::find(tabs.begin(), tabs.end(), tab) == tabs.end()) tabs.push_back(tab);
    for (const PageId tab : tabs) add(TabArea(st, after, tab));
  }
  const bool minorShown = before.minor.count > 0 || after.minor.count > 0;
  if (minorShown && (st.pages.sectionHead(old) != st.pages.sectionHead(st.top) ||
                     before.minor.first != after.minor.first || before.minor.count != after.minor.count))
    add({0, 0, window.cx, after.page.y + 1});
  const HWND pageWindow = LiveWindow(st, st.top);
  const Window* w = pageWindow ? Find(pageWindow) : nullptr;
  if (!w || !(w->style & WS_VISIBLE)) add(after.pageWindow);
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
  // rectangle goes into the coordinates of the window's own parent, and a window below
  // the notebook is raised to be seen above it. One above it already stays where it is:
  // moving it among thousands of hidden pages would cost a pass over all of them.
  const Window* page = Find(window);
  const bool below = page->parent == book->parent ? page->zKey < book->zKey : page->parent != st.hwnd;
  ULONG fl = SWP_SHOW | (below ? SWP_ZORDER : 0);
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

void TurnTo(NotebookState& state, PageId id, Notify notify) {
  NotebookState* st = &state;
  const HWND hwnd = st->hwnd;
  if (!st->pages.contains(id)) return;
  const PageId old = st->top;
  const PageId oldCursor = st->cursor;
  const Layout before = LayoutOf(*st);
  const StatusLook oldStatus = StatusLookOf(*st);
  HWND oldWindow = 0;
  if (old != id) {
    if (st->pages.sectionHead(old) != st->pages.sectionHead(id)) st->minorFirst = 0;
    oldWindow = LiveWindow(*st, old);
    st->top = id;
  }
  st->cursor = TabOf(*st, id);
  Reveal(*st, id);
  // The new page window goes up before the old one goes down, so that the notebook under
  // them is not uncovered in between and need not be painted.
  const HWND newWindow = LiveWindow(*st, id);
  PlaceTopWindow(*st);
  if (oldWindow && oldWindow != newWindow) HidePageWindow(hwnd, oldWindow);
  // Showing and hiding run other windows' code, which may have changed the notebook.
  st = StateNow(hwnd);
  if (!st || !st->pages.contains(id)) return;
  InvalidateTurn(*st, before, old, oldCursor, oldStatus);
  if (old == id && notify == Notify::WhenTurned) return;
  // The owner gets its own copy: a turn from inside the handler sends a fresh one, and
  // nothing here reads the state again afterwards.
  PAGESELECTNOTIFY note{hwnd, old, id};
  NotifyOwner(hwnd, BKN_PAGESELECTED, &note);
  if (old != id) TellObserver(hwnd, Change::Page, static_cast<int>(st->pages.position(id)));
}

}  // namespace pm::notebook
