// WC_NOTEBOOK: pages with major and minor tabs, a status line and page buttons, each
// page showing a window of the owner's.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/controls.h"
#include "controls/notebook/notebook_state.h"
#include "gpi/painter.h"
#include "win/accessible.h"
#include "win/input_params.h"
#include "win/look_of.h"
#include "win/part_queries.h"
#include "win/wm.h"

namespace pm {

namespace notebook {

namespace {

// BOOKERR_INVALID_PARAMETERS travels as the all-ones MRESULT.
MRESULT Invalid() { return MRFROMLONG(BOOKERR_INVALID_PARAMETERS); }
MRESULT Done() { return MRFROMLONG(TRUE); }
MRESULT Failed(USHORT error) {
  SetError(error);
  return nullptr;
}

PageId IdFrom(MPARAM mp) { return LONGFROMMP(mp); }

// A style filter from the high word of BKM_QUERYPAGEID; false for a word that names none.
bool FilterFrom(USHORT word, Filter& filter) {
  switch (word) {
    case 0: filter = Filter::Any; return true;
    case BKA_MAJOR: filter = Filter::Major; return true;
    case BKA_MINOR: filter = Filter::Minor; return true;
    default: return false;
  }
}

// The invalidation and page-window placement every change of the layout needs.
void Relayout(NotebookState& st) {
  st.majorFirst = LayoutOf(st).major.first;
  PlaceTopWindow(st);
  Invalidate(st.hwnd);
}

MRESULT OnCreate(HWND hwnd) {
  auto st = std::make_unique<NotebookState>();
  st->hwnd = hwnd;
  const Look& look = LookOf(hwnd);
  st->quarters = look.quarters;
  st->majorTab = look.px(kDefaultMajorTab);
  st->minorTab = look.px(kDefaultMinorTab);
  st->pageButton = look.px(kDefaultPageButton);
  SetState(hwnd, std::move(st));
  return nullptr;
}

// The notebook's top-level changed its scale: the dimensions it was given follow, and
// the coil is drawn again.
void OnScaleChanged(NotebookState& st) {
  const int to = LookOf(st.hwnd).quarters, from = st.quarters;
  if (to == from) return;
  const auto follow = [&](Size s) {
    return Size{std::max(1, (s.cx * to + from / 2) / from), std::max(1, (s.cy * to + from / 2) / from)};
  };
  st.majorTab = follow(st.majorTab);
  st.minorTab = follow(st.minorTab);
  st.pageButton = follow(st.pageButton);
  st.quarters = to;
  st.coil.clear();
  Relayout(st);
}

// The page windows outlive the notebook; they stop sending it their keys.
void OnDestroy(NotebookState& st) {
  st.pages.forEach([&](PageId, const Page& page) {
    if (Window* w = Find(page.window); w && w->keysTo == st.hwnd) w->keysTo = 0;
  });
}

MRESULT InsertPage(NotebookState& st, PageId reference, USHORT style, USHORT order) {
  if ((style & BKA_MAJOR) && (style & BKA_MINOR)) return Failed(PMERR_INVALID_PARAMETERS);
  PageList::Where where;
  switch (order) {
    case BKA_FIRST: where = PageList::Where::First; break;
    case BKA_LAST: where = PageList::Where::Last; break;
    case BKA_NEXT: where = PageList::Where::After; break;
    case BKA_PREV: where = PageList::Where::Before; break;
    default: return Failed(PMERR_INVALID_PARAMETERS);
  }
  if ((where == PageList::Where::After || where == PageList::Where::Before) && !st.pages.contains(reference))
    return Invalid();
  Page page;
  page.style = style;
  const PageId id = st.pages.insert(std::move(page), where, reference);
  if (!id) return Failed(PMERR_INSUFFICIENT_MEMORY);
  if (!st.top) {
    // The first page comes to the top, and says so (its data is still 0).
    TurnTo(st, id);
  } else {
    Relayout(st);
  }
  return MRFROMLONG(id);
}

// The first page after `id` whose tab ranks with its own or higher: where a BKA_TAB
// deletion stops. Pages without a tab rank lowest, major pages highest.
PageId EndOfTab(const PageList& pages, PageId id) {
  switch (pages.find(id)->kind()) {
    case TabKind::Major: return pages.next(id, Filter::Major);
    case TabKind::Minor: {
      const PageId major = pages.next(id, Filter::Major), minor = pages.next(id, Filter::Minor);
      if (!major || !minor) return major ? major : minor;
      return pages.position(major) < pages.position(minor) ? major : minor;
    }
    case TabKind::None: break;
  }
  return pages.next(id);
}

// A page window the notebook lets go of: hidden, and no longer sending it its keys.
void ForgetWindow(HWND hwnd, HWND window) {
  Window* w = Find(window);
  if (!w || w->keysTo != hwnd) return;
  HidePageWindow(hwnd, window);
  if ((w = Find(window))) w->keysTo = 0;
}

MRESULT DeletePages(NotebookState& st, PageId id, USHORT what) {
  PageId from = 0, to = 0;  // [from, to) in page order; to = 0 runs to the end
  switch (what) {
    case BKA_ALL: from = st.pages.first(); break;
    case BKA_SINGLE:
    case BKA_TAB:
      if (!st.pages.contains(id)) return Invalid();
      from = id;
      to = what == BKA_SINGLE ? st.pages.next(id) : EndOfTab(st.pages, id);
      break;
    default: return Failed(PMERR_INVALID_PARAMETERS);
  }
  const HWND hwnd = st.hwnd;
  const PageId before = from ? st.pages.prev(from) : 0;
  std::vector<HWND> windows;
  for (PageId page = from; page && page != to;) {
    const PageId following = st.pages.next(page);
    if (const HWND window = st.pages.find(page)->window) windows.push_back(window);
    st.pages.erase(page);
    page = following;
  }
  // A top page that is gone is no page: the turn that follows reports 0 as the page
  // that was on top.
  if (!st.pages.contains(st.top)) st.top = 0;
  if (!st.pages.contains(st.cursor)) st.cursor = TabOf(st, st.top);
  // Hiding the windows runs their code, which may change the notebook: the state is
  // looked up afresh afterwards.
  for (const HWND window : windows) ForgetWindow(hwnd, window);
  NotebookState* now = StateNow(hwnd);
  if (!now) return Done();
  if (now->top) {
    Relayout(*now);
    return Done();
  }
  // The page after the deleted ones comes to the top, or else the one before them.
  for (const PageId next : {to, before, now->pages.first()}) {
    if (now->pages.contains(next)) {
      TurnTo(*now, next);
      return Done();
    }
  }
  now->cursor = 0;
  now->majorFirst = now->minorFirst = 0;
  Invalidate(hwnd);
  return Done();
}

MRESULT QueryPageId(const NotebookState& st, PageId reference, USHORT order, USHORT style) {
  Filter filter;
  if (!FilterFrom(style, filter)) return Invalid();
  const PageList& pages = st.pages;
  switch (order) {
    case BKA_FIRST: return MRFROMLONG(pages.first(filter));
    case BKA_LAST: return MRFROMLONG(pages.last(filter));
    case BKA_TOP: {
      const Page* top = pages.find(st.top);
      return MRFROMLONG(top && Matches(*top, filter) ? st.top : 0);
    }
    case BKA_NEXT:
    case BKA_PREV: {
      if (!pages.contains(reference)) return Invalid();
      const bool forward = order == BKA_NEXT;
      if (filter == Filter::Minor) return MRFROMLONG(pages.minorNeighbour(reference, forward));
      return MRFROMLONG(forward ? pages.next(reference, filter) : pages.prev(reference, filter));
    }
    default: return Invalid();
  }
}

// From the page (0: the first) up to the next major page, the next minor page, or the
// end; or, with 0, every page.
MRESULT QueryPageCount(const NotebookState& st, PageId reference, USHORT what) {
  const PageList& pages = st.pages;
  if (what == 0) return MRFROMLONG(pages.size());
  if (reference && !pages.contains(reference)) return Invalid();
  const PageId from = reference ? reference : pages.first();
  if (!from) return MRFROMLONG(0);
  PageId to = 0;
  switch (what) {
    case BKA_MAJOR: to = pages.next(from, Filter::Major); break;
    case BKA_MINOR: to = pages.next(from, Filter::Minor); break;
    case BKA_END: break;
    default: return Invalid();
  }
  const uint32_t end = to ? pages.position(to) : pages.size();
  return MRFROMLONG(end - pages.position(from));
}

MRESULT SetPageWindow(NotebookState& st, PageId id, HWND window) {
  Page* page = st.pages.find(id);
  if (!page) return Invalid();
  if (window && !Find(window)) return Failed(PMERR_INVALID_HWND);
  // The notebook cannot show itself, or a window holding it, on one of its pages.
  if (window && IsDescendant(st.hwnd, window)) return Failed(PMERR_INVALID_PARAMETERS);
  const HWND hwnd = st.hwnd;
  const HWND old = page->window;
  page->window = window;
  if (window) Find(window)->keysTo = hwnd;
  // Hiding and showing run the windows' code, which may change the notebook.
  if (old && old != window) ForgetWindow(hwnd, old);
  const NotebookState* now = StateNow(hwnd);
  if (!now || !window) return Done();
  if (id == now->top)
    PlaceTopWindow(*now);
  else
    HidePageWindow(hwnd, window);
  return Done();
}

MRESULT SetText(NotebookState& st, PageId id, PCSZ text, PageText which) {
  Page* page = st.pages.find(id);
  if (!page) return Invalid();
  page->setText(which, text ? text : "");
  // Only where the text shows: a page's status text while it is on top, or its tab.
  const bool status = which == PageText::Status;
  if (status && id != st.top) return Done();
  const Layout& layout = LayoutOf(st);
  const Rect area = status ? layout.status : TabArea(st, layout, id);
  if (!area.empty()) Invalidate(st.hwnd, &area);
  return Done();
}

// The text into the caller's BOOKTEXT; answers its length, or with no buffer the
// length it needs.
MRESULT QueryText(const NotebookState& st, PageId id, PBOOKTEXT bookText, PageText which) {
  const Page* page = st.pages.find(id);
  if (!page || !bookText) return Invalid();
  const std::string_view text = page->text(which);
  if (!bookText->pString || bookText->textLen == 0) return MRFROMLONG(text.size());
  const size_t n = std::min<size_t>(text.size(), bookText->textLen - 1);
  std::memcpy(bookText->pString, text.data(), n);
  bookText->pString[n] = '\0';
  return MRFROMLONG(n);
}

MRESULT SetDimensions(NotebookState& st, USHORT cx, USHORT cy, USHORT which) {
  if (cx == 0 || cy == 0) return Failed(PMERR_INVALID_PARAMETERS);
  const Size size{cx, cy};
  switch (which) {
    case BKA_MAJORTAB: st.majorTab = size; break;
    case BKA_MINORTAB: st.minorTab = size; break;
    case BKA_PAGEBUTTON: st.pageButton = size; break;
    default: return Failed(PMERR_INVALID_PARAMETERS);
  }
  Relayout(st);
  return Done();
}

Rgb RgbFrom(LONG rgb) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

MRESULT SetColours(NotebookState& st, LONG colour, USHORT attribute) {
  switch (attribute) {
    case BKA_BACKGROUNDPAGECOLORINDEX: st.pageColour = palette::FromIndex(colour); break;
    case BKA_BACKGROUNDPAGECOLOR: st.pageColour = RgbFrom(colour); break;
    case BKA_BACKGROUNDMAJORCOLORINDEX: st.majorColour = palette::FromIndex(colour); break;
    case BKA_BACKGROUNDMAJORCOLOR: st.majorColour = RgbFrom(colour); break;
    case BKA_BACKGROUNDMINORCOLORINDEX: st.minorColour = palette::FromIndex(colour); break;
    case BKA_BACKGROUNDMINORCOLOR: st.minorColour = RgbFrom(colour); break;
    default: return Failed(PMERR_INVALID_PARAMETERS);
  }
  Invalidate(st.hwnd);
  return Done();
}

// mp2 TRUE: the notebook's rectangle in, the page rectangle out; FALSE: the other way.
MRESULT CalcPageRect(const NotebookState& st, PRECTL rcl, bool pageFromWindow) {
  if (!rcl) return Failed(PMERR_INVALID_PARAMETERS);
  const Look& look = LookAt(st.quarters);
  const Insets insets = PageInsets(look, st.majorTab, st.minorTab, st.pageButton, look.font.height);
  const Rect in{rcl->xLeft, rcl->yBottom, rcl->xRight - rcl->xLeft, rcl->yTop - rcl->yBottom};
  const Rect out = pageFromWindow ? PageRectFromWindow(in, insets) : WindowRectFromPage(in, insets);
  *rcl = {out.x, out.y, out.right(), out.top()};
  return Done();
}

// Where page `index` (in page order) has its tab, with the bridge to the page.
MRESULT QueryTabRect(const NotebookState& st, MPARAM mp1, MPARAM mp2) {
  const LONG index = LONGFROMMP(mp1);
  const PageId id = index >= 0 ? st.pages.nth(static_cast<uint32_t>(index), Filter::Any) : 0;
  const Rect tab = id ? TabArea(st, LayoutOf(st), id) : Rect{};
  return AnswerPartRect(mp2, tab, !tab.empty());
}

MRESULT OnPageMessage(NotebookState& st, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const PageId id = IdFrom(mp1);
  Page* page = st.pages.find(id);
  switch (msg) {
    case BKM_TURNTOPAGE:
      if (!page) return Invalid();
      TurnTo(st, id, Notify::Always);
      return Done();
    case BKM_QUERYPAGEDATA: return page ? MRFROMP(page->data) : Invalid();
    case BKM_SETPAGEDATA:
      if (!page) return Invalid();
      page->data = mp2;
      return Done();
    case BKM_QUERYPAGEWINDOWHWND:
      if (!page) return Invalid();
      return MRFROMULONG(Find(page->window) ? page->window : 0);
    case BKM_QUERYPAGESTYLE: return page ? MRFROMSHORT(page->style) : Invalid();
    default: return nullptr;
  }
}

MRESULT NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd);
  NotebookState* st = State<NotebookState>(hwnd);
  if (!st) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: OnDestroy(*st); return nullptr;
    case WM_PAINT: Paint(*st); return nullptr;
    case WM_SIZE:
    case WM_MOVE:
    case WM_SHOW: Relayout(*st); return nullptr;
    case WM_PRESPARAMCHANGED: OnScaleChanged(*st); return nullptr;
    case WM_SETFOCUS: {
      // Only the tab cursor shows the focus.
      const Layout layout = LayoutOf(*st);
      const Rect before = TabArea(*st, layout, st->cursor);
      st->cursor = TabOf(*st, st->top);
      const Rect area = Union(before, TabArea(*st, layout, st->cursor));
      if (!area.empty()) Invalidate(hwnd, &area);
      return nullptr;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return OnButtonDown(*st, MouseAt(mp1));
    case WM_BUTTON1UP: return OnButtonUp(*st, MouseAt(mp1));
    case WM_CHAR: return OnChar(*st, mp1, mp2);
    case BKM_INSERTPAGE: return InsertPage(*st, IdFrom(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case BKM_DELETEPAGE: return DeletePages(*st, IdFrom(mp1), SHORT1FROMMP(mp2));
    case BKM_QUERYPAGEID: return QueryPageId(*st, IdFrom(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case BKM_QUERYPAGECOUNT: return QueryPageCount(*st, IdFrom(mp1), SHORT1FROMMP(mp2));
    case BKM_TURNTOPAGE:
    case BKM_QUERYPAGEDATA:
    case BKM_SETPAGEDATA:
    case BKM_QUERYPAGEWINDOWHWND:
    case BKM_QUERYPAGESTYLE: return OnPageMessage(*st, msg, mp1, mp2);
    case BKM_SETPAGEWINDOWHWND: return SetPageWindow(*st, IdFrom(mp1), HWNDFROMMP(mp2));
    case BKM_SETTABTEXT: return SetText(*st, IdFrom(mp1), static_cast<PCSZ>(mp2), PageText::Tab);
    case BKM_SETSTATUSLINETEXT: return SetText(*st, IdFrom(mp1), static_cast<PCSZ>(mp2), PageText::Status);
    case BKM_QUERYTABTEXT: return QueryText(*st, IdFrom(mp1), static_cast<PBOOKTEXT>(mp2), PageText::Tab);
    case BKM_QUERYSTATUSLINETEXT:
      return QueryText(*st, IdFrom(mp1), static_cast<PBOOKTEXT>(mp2), PageText::Status);
    case BKM_SETDIMENSIONS:
      return SetDimensions(*st, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), SHORT1FROMMP(mp2));
    case BKM_SETNOTEBOOKCOLORS: return SetColours(*st, static_cast<LONG>(LONGFROMMP(mp1)), SHORT1FROMMP(mp2));
    case BKM_CALCPAGERECT: return CalcPageRect(*st, static_cast<PRECTL>(mp1), SHORT1FROMMP(mp2) != FALSE);
    case BKM_INVALIDATETABS: Invalidate(hwnd); return Done();
    case WM_QUERYPARTRECT: return QueryTabRect(*st, mp1, mp2);
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// ---------------------------------------------------------------- accessible part
// Its pages are its items, as page tabs in page order, each holding its page window;
// the top page is the selected one.

std::vector<ULONG> PageIds(HWND hwnd) {
  std::vector<ULONG> ids;
  auto next = [hwnd](ULONG from, USHORT how) {
    return static_cast<ULONG>(AnswerOf(hwnd, BKM_QUERYPAGEID, MPFROMLONG(from), MPFROM2SHORT(how, 0)));
  };
  for (ULONG id = next(0, BKA_FIRST); id != 0 && id != static_cast<ULONG>(-1); id = next(id, BKA_NEXT)) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) break;
    ids.push_back(id);
  }
  return ids;
}

ULONG PageIdAt(HWND hwnd, int item) {
  const std::vector<ULONG> ids = PageIds(hwnd);
  return item >= 0 && static_cast<size_t>(item) < ids.size() ? ids[static_cast<size_t>(item)] : 0;
}

std::string PageText(HWND hwnd, int item, ULONG msg) {
  const ULONG id = PageIdAt(hwnd, item);
  if (!id) return {};
  char buf[256] = {};
  BOOKTEXT text{buf, sizeof buf};
  SendMsg(hwnd, msg, MPFROMLONG(id), &text);
  return buf;
}

bool TurnToItem(HWND hwnd, int item) {
  const ULONG id = PageIdAt(hwnd, item);
  return id && SendMsg(hwnd, BKM_TURNTOPAGE, MPFROMLONG(id)) != nullptr;
}

const AccessibleItems kAccessibleItems{
    .count = [](HWND hwnd) { return static_cast<int>(PageIds(hwnd).size()); },
    .name = [](HWND hwnd, int item) { return TextWithoutMnemonic(PageText(hwnd, item, BKM_QUERYTABTEXT)); },
    .description = [](HWND hwnd, int item) { return PageText(hwnd, item, BKM_QUERYSTATUSLINETEXT); },
    .window =
        [](HWND hwnd, int item) {
          const ULONG id = PageIdAt(hwnd, item);
          return id ? static_cast<HWND>(AnswerOf(hwnd, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id))) : HWND{0};
        },
};

const AccessibleSelection kAccessibleSelection{
    .selected =
        [](HWND hwnd) {
          const auto top =
              static_cast<ULONG>(AnswerOf(hwnd, BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_TOP, 0)));
          const std::vector<ULONG> ids = PageIds(hwnd);
          const auto it = std::find(ids.begin(), ids.end(), top);
          return it == ids.end() ? std::vector<int>{} : std::vector<int>{static_cast<int>(it - ids.begin())};
        },
    .select = TurnToItem,
};

const AccessiblePart kAccessible{
    .role = [](HWND, int item) { return item < 0 ? AccessibleRole::PageTabList : AccessibleRole::PageTab; },
    .focusable = true,
    .action = [](HWND, int item) { return item >= 0 ? "switch" : nullptr; },
    .act = TurnToItem,
    .items = &kAccessibleItems,
    .selection = &kAccessibleSelection,
};

}  // namespace

}  // namespace notebook

void RegisterNotebookClass() {
  RegisterPredefinedClass(kNotebookAtom, notebook::NotebookProc, CS_SIZEREDRAW, 0, &notebook::kAccessible);
}

}  // namespace pm
