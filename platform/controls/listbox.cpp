// WC_LISTBOX: a white list of text items with a sunken border and a vertical scroll
// bar that is always there (greyed while every item shows). Single selection.
//
//   +--------------------------+--+
//   | item 0 (top)             |/\|
//   | item 1 (selected)        |##|  <- thumb
//   | item 2                   |  |
//   |                          |\/|
//   +--------------------------+--+
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "win/input_params.h"
#include "controls/controls.h"
#include "controls/scroll_input.h"
#include "controls/text_rows.h"
#include "base/utf8.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/look_of.h"
#include "gpi/style.h"
#include "base/json.h"
#include "win/accessible.h"
#include "win/part_queries.h"
#include "win/wm.h"

namespace pm {

namespace {

// Keeps a list of text items for one window and turns messages, keys and mouse input into a
// cursor, a selection and a scroll position. ListBoxProc finds the window's ListBox state and
// hands each message to a handler. User and program selections both pass through Select, which
// scrolls through Reveal and ScrollTo and then tells the owner. Inserting and deleting end in
// Settle, which brings the indices back into range. Y grows upwards here, so later rows have
// smaller y values. The accessibility tables at the end work by sending the control its own
// messages.
constexpr ULONG kRepeatTimer = 1;

struct Item {
  std::string text;
  // Stored and returned for the program; painting and searching don't read it, so changing it
  // needs no repaint.
  ULONG handle = 0;
};

// What button 1 is doing since it went down.
enum class Press { None, Items, LineUp, LineDown, PageUp, PageDown, Thumb };

// The indices refer to positions in `items`, so code that inserts or erases must shift them and
// then call Settle.
struct ListBox : ControlState {
  std::vector<Item> items;
  // Either a valid index or LIT_NONE. The index comparisons on insert and delete rely on LIT_NONE
  // being negative.
  int selected = LIT_NONE;
  // Outlives the selection: after a deselect it stays put, and the next arrow key starts from it.
  // It is 0 in an empty list, so check valid() before indexing with it.
  int cursor = 0;  // the item the keyboard works on
  int top = 0;     // first item shown
  // Anything but None means the mouse is captured; OnButtonUp resets it and releases the capture.
  Press press = Press::None;
  int32_t thumbGrab = 0;  // pointer y minus the thumb's top while dragging it

  int count() const { return static_cast<int>(items.size()); }
  bool valid(int index) const { return index >= 0 && index < count(); }

  void dump(JsonWriter& json) const override {
    if (valid(selected))
      json.field("selected", selected);
    else
      json.fieldNull("selected");
  }
};

struct Layout {
  Rect list;  // the white area holding the rows
  Rect bar;   // the vertical scroll bar at the right
};

// The bar takes its width first and the list gets the rest. With 10 pixels inside and a 16-pixel
// bar, the bar shrinks to 10 and the list to 0, so neither width goes negative.
Layout LayoutOf(HWND hwnd) {
  const Look& look = LookOf(hwnd);
  const Rect inside = WindowRect(hwnd).inset(look.sunkenBorder);
  const int32_t barWidth = std::min(look.scrollBar, std::max(0, inside.cx));
  return {{inside.x, inside.y, inside.cx - barWidth, inside.cy},
          {inside.right() - barWidth, inside.y, barWidth, inside.cy}};
}

int VisibleRows(HWND hwnd) { return rows::FullRows(LookOf(hwnd), LayoutOf(hwnd).list.cy); }

// Built from the same count, visible rows and top that Paint gives the scroll bar, so hit testing
// agrees with what is drawn.
style::ScrollBarParts BarParts(HWND hwnd, const ListBox& lb) {
  const Layout l = LayoutOf(hwnd);
  return style::ScrollBarLayout(LookOf(hwnd), l.bar, true, lb.count(), VisibleRows(hwnd), lb.top);
}

// Takes any `top`, even a negative one, because it clamps first; callers just add or subtract.
// LN_SCROLL goes out only when the position really changes, and after lb.top is stored, so an
// owner that queries it then gets the new value.
void ScrollTo(HWND hwnd, ListBox& lb, int top) {
  top = rows::ClampTop(top, lb.count(), VisibleRows(hwnd));
  if (top == lb.top) return;
  lb.top = top;
  Invalidate(hwnd);
  NotifyOwner(hwnd, LN_SCROLL, MPFROMHWND(hwnd));
}

void Reveal(HWND hwnd, ListBox& lb, int index) {
  ScrollTo(hwnd, lb, rows::TopToReveal(lb.top, index, VisibleRows(hwnd)));
}

// Keeps the cursor and the scroll position inside the items after a change.
void Settle(HWND hwnd, ListBox& lb) {
  // The inner max keeps the upper bound at 0 for an empty list; std::clamp must not get an upper
  // bound below the lower one.
  lb.cursor = std::clamp(lb.cursor, 0, std::max(0, lb.count() - 1));
  // Written directly rather than through ScrollTo, so a shift forced by a resize or a deletion
  // sends no LN_SCROLL.
  lb.top = rows::ClampTop(lb.top, lb.count(), VisibleRows(hwnd));
  Invalidate(hwnd);
}

// Selects `index` (LIT_NONE for nothing) and tells the owner when that changes.
void Select(HWND hwnd, ListBox& lb, int index) {
  if (lb.valid(index)) {
    lb.cursor = index;
    Reveal(hwnd, lb, index);
  }
  // Comes before the early return because the cursor may have moved even when the selection stays
  // the same.
  Invalidate(hwnd);
  if (index == lb.selected) return;
  // Stored before the two notifications, so a query made in response reads the new selection.
  lb.selected = index;
  TellObserver(hwnd, Change::Selection, lb.valid(index) ? index : -1);
  NotifyOwner(hwnd, LN_SELECT, MPFROMHWND(hwnd));
}

std::string Folded(std::string_view s) {
  std::string out(s);
  // Works byte by byte. The cast matters: std::tolower is undefined for negative values, which
  // UTF-8 bytes from 0x80 up become where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// LSS_SUBSTRING wins when LSS_PREFIX is set as well; with neither, the whole text must be equal.
bool Matches(std::string_view item, std::string_view wanted, USHORT how) {
  const bool exactCase = how & LSS_CASESENSITIVE;
  const std::string a = exactCase ? std::string(item) : Folded(item);
  const std::string b = exactCase ? std::string(wanted) : Folded(wanted);
  if (how & LSS_SUBSTRING) return a.find(b) != std::string::npos;
  if (how & LSS_PREFIX) return a.starts_with(b);
  return a == b;
}

// The first item after `after` (LIT_FIRST: from the start) that matches, wrapping round.
int Search(const ListBox& lb, int after, std::string_view wanted, USHORT how) {
  const int n = lb.count();
  const int start = lb.valid(after) ? after + 1 : 0;
  for (int i = 0; i < n; ++i) {
    const int at = (start + i) % n;
    if (Matches(lb.items[static_cast<size_t>(at)].text, wanted, how)) return at;
  }
  return LIT_NONE;
}

// ---------------------------------------------------------------- messages

MRESULT OnInsertItem(HWND hwnd, ListBox& lb, SHORT where, PCSZ text) {
  if (!text) return MRFROMLONG(LIT_ERROR);
  int at = where;
  if (where == LIT_END) {
    at = lb.count();
  } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    // Finds the first item that sorts beyond the new one, ignoring case. This assumes the list is
    // already in that order; existing items are not rearranged.
    const bool ascending = where == LIT_SORTASCENDING;
    const std::string key = Folded(text);
    // After equal items, so that items inserted in order keep it.
    const auto it = std::find_if(lb.items.begin(), lb.items.end(), [&](const Item& item) {
      const std::string other = Folded(item.text);
      return ascending ? key < other : key > other;
    });
    at = static_cast<int>(it - lb.items.begin());
  } else if (where < 0 || where > lb.count()) {
    return MRFROMLONG(LIT_ERROR);
  }
  lb.items.insert(lb.items.begin() + at, Item{text, 0});
  // An item inserted at or before the selected one pushes it down: with 2 selected, inserting at 2
  // makes it 3. The same item stays selected, so the owner isn't notified.
  if (lb.selected >= at) ++lb.selected;
  // count() already includes the new item, so the first insertion leaves the cursor at 0.
  if (lb.count() > 1 && lb.cursor >= at) ++lb.cursor;
  Settle(hwnd, lb);
  return MRFROMLONG(at);
}

MRESULT OnDeleteItem(HWND hwnd, ListBox& lb, SHORT index) {
  if (!lb.valid(index)) return MRFROMLONG(LIT_ERROR);
  lb.items.erase(lb.items.begin() + index);
  // Deleting the selected item clears the selection without an LN_SELECT; deleting an earlier one
  // moves the index down with its item.
  if (lb.selected == index)
    lb.selected = LIT_NONE;
  else if (lb.selected > index)
    --lb.selected;
  // When the cursor's own item goes, the index stays and so lands on the item that followed;
  // Settle pulls it back if that was the last one.
  if (lb.cursor > index) --lb.cursor;
  Settle(hwnd, lb);
  return MRFROMLONG(lb.count());
}

MRESULT OnDeleteAll(HWND hwnd, ListBox& lb) {
  lb.items.clear();
  lb.selected = LIT_NONE;
  lb.cursor = lb.top = 0;
  Invalidate(hwnd);
  return MRFROMLONG(TRUE);
}

// Lets a caller enumerate the selection: with item 3 selected, LIT_FIRST yields 3, and asking
// again after 3 yields LIT_NONE, which ends the loop.
MRESULT OnQuerySelection(const ListBox& lb, SHORT after) {
  if (!lb.valid(lb.selected)) return MRFROMLONG(LIT_NONE);
  if (after == LIT_FIRST || after < lb.selected) return MRFROMLONG(lb.selected);
  return MRFROMLONG(LIT_NONE);
}

// LIT_NONE is accepted only for deselecting. Deselecting an item that isn't selected succeeds and
// changes nothing.
MRESULT OnSelectItem(HWND hwnd, ListBox& lb, SHORT index, bool select) {
  if (index == LIT_NONE && !select) {
    Select(hwnd, lb, LIT_NONE);
    return MRFROMLONG(TRUE);
  }
  if (!lb.valid(index)) return MRFROMLONG(FALSE);
  if (select)
    Select(hwnd, lb, index);
  else if (lb.selected == index)
    Select(hwnd, lb, LIT_NONE);
  return MRFROMLONG(TRUE);
}

// Copies at most cchMax - 1 bytes, cut at a character boundary, and a terminating zero.
MRESULT OnQueryItemText(const ListBox& lb, SHORT index, SHORT cchMax, char* buffer) {
  // The size must be checked before the cast below: a cchMax of 0 would turn into a huge size_t.
  if (!lb.valid(index) || !buffer || cchMax <= 0) return MRFROMLONG(0);
  const std::string& text = lb.items[static_cast<size_t>(index)].text;
  const size_t n = CharBoundary(text, static_cast<size_t>(cchMax - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return MRFROMLONG(static_cast<LONG>(n));
}

// Counts bytes without the terminating zero, so a buffer for LM_QUERYITEMTEXT needs one more.
MRESULT OnQueryItemTextLength(const ListBox& lb, SHORT index) {
  if (!lb.valid(index)) return MRFROMLONG(LIT_ERROR);
  return MRFROMLONG(static_cast<LONG>(lb.items[static_cast<size_t>(index)].text.size()));
}

// The item keeps its place, even in a list that was filled in sorted order.
MRESULT OnSetItemText(HWND hwnd, ListBox& lb, SHORT index, PCSZ text) {
  if (!lb.valid(index) || !text) return MRFROMLONG(FALSE);
  lb.items[static_cast<size_t>(index)].text = text;
  Invalidate(hwnd);
  return MRFROMLONG(TRUE);
}

MRESULT OnSetItemHandle(ListBox& lb, SHORT index, ULONG handle) {
  if (!lb.valid(index)) return MRFROMLONG(FALSE);
  lb.items[static_cast<size_t>(index)].handle = handle;
  return MRFROMLONG(TRUE);
}

// Answers 0 both for an invalid index and for an item whose handle was never set.
MRESULT OnQueryItemHandle(const ListBox& lb, SHORT index) {
  return MRFROMULONG(lb.valid(index) ? lb.items[static_cast<size_t>(index)].handle : 0);
}

MRESULT OnSearchString(const ListBox& lb, USHORT how, SHORT after, PCSZ text) {
  if (!text) return MRFROMLONG(LIT_ERROR);
  return MRFROMLONG(Search(lb, after, text, how));
}

// TRUE means the index was valid; ScrollTo may still clamp, so an item near the end need not
// become the top one.
MRESULT OnSetTopIndex(HWND hwnd, ListBox& lb, SHORT index) {
  if (!lb.valid(index)) return MRFROMLONG(FALSE);
  ScrollTo(hwnd, lb, index);
  return MRFROMLONG(TRUE);
}

MRESULT OnQueryTopIndex(const ListBox& lb) { return MRFROMLONG(lb.count() ? lb.top : LIT_NONE); }

// ---------------------------------------------------------------- input

// One step of a scroll-bar press (arrows and track), again on each repeat.
void StepScroll(HWND hwnd, ListBox& lb) {
  // A page is one row less than the visible ones, so a row of context remains: 8 visible rows move
  // by 7. The minimum of 1 keeps paging working in a very low list.
  const int page = std::max(1, VisibleRows(hwnd) - 1);
  switch (lb.press) {
    case Press::LineUp: ScrollTo(hwnd, lb, lb.top - 1); break;
    case Press::LineDown: ScrollTo(hwnd, lb, lb.top + 1); break;
    case Press::PageUp: ScrollTo(hwnd, lb, lb.top - page); break;
    case Press::PageDown: ScrollTo(hwnd, lb, lb.top + page); break;
    default: break;
  }
}

Press BarPressAt(const style::ScrollBarParts& parts, Point p) {
  if (parts.less.contains(p)) return Press::LineUp;
  if (parts.more.contains(p)) return Press::LineDown;
  if (parts.thumb.empty()) return Press::None;
  if (parts.thumb.contains(p)) return Press::Thumb;
  // The thumb was ruled out above, so a point at or over its top edge is on the track above it,
  // because y grows upwards.
  if (parts.track.contains(p)) return p.y >= parts.thumb.top() ? Press::PageUp : Press::PageDown;
  return Press::None;
}

void DragThumb(HWND hwnd, ListBox& lb, Point p) {
  const style::ScrollBarParts parts = BarParts(hwnd, lb);
  const int32_t travel = parts.track.cy - parts.thumb.cy;
  const int range = lb.count() - VisibleRows(hwnd);
  // Leaves when the thumb has no room to move or every item fits; this also guards the division by
  // `travel`.
  if (travel <= 0 || range <= 0) return;
  // Adding the grab distance gives the thumb's new top edge, so the thumb doesn't jump to the
  // pointer. The offset is measured down from the track's top.
  const int32_t offset = std::clamp(parts.track.top() - (p.y + lb.thumbGrab), 0, travel);
  // Half of `travel` is added to round to the nearest item: with travel 100, range 30 and offset
  // 52, (1560 + 50) / 100 gives 16.
  ScrollTo(hwnd, lb, (offset * range + travel / 2) / travel);
}

// While button 1 is held the selection follows the pointer, staying in the shown rows.
void SelectUnder(HWND hwnd, ListBox& lb, Point p) {
  const Rect list = LayoutOf(hwnd).list;
  // x is fixed and y clamped into the list, so a pointer dragged outside still picks an edge row.
  // Below the last item the row is invalid and the selection stays.
  const int row = rows::RowAt(LookOf(hwnd), list, lb.top, {list.x, std::clamp(p.y, list.y, list.top() - 1)});
  if (lb.valid(row)) Select(hwnd, lb, row);
}

MRESULT OnButtonDown(HWND hwnd, ListBox& lb, Point p) {
  SetFocus(hwnd);
  const Layout l = LayoutOf(hwnd);
  if (l.bar.contains(p)) {
    const style::ScrollBarParts parts = BarParts(hwnd, lb);
    lb.press = BarPressAt(parts, p);
    // Returns before the capture is taken, matching OnButtonUp, which releases nothing when press
    // is None.
    if (lb.press == Press::None) return MRFROMLONG(TRUE);
    SetCapture(hwnd);
    if (lb.press == Press::Thumb) {
      lb.thumbGrab = parts.thumb.top() - p.y;
      return MRFROMLONG(TRUE);
    }
    // The first step happens at once; the timer then waits kFirstRepeatMs before repeating, and
    // OnTimer continues at kRepeatMs.
    StepScroll(hwnd, lb);
    StartTimer(hwnd, kRepeatTimer, kFirstRepeatMs);
    return MRFROMLONG(TRUE);
  }
  const int row = rows::RowAt(LookOf(hwnd), l.list, lb.top, p);
  if (!lb.valid(row)) return MRFROMLONG(TRUE);
  lb.press = Press::Items;
  SetCapture(hwnd);
  Select(hwnd, lb, row);
  return MRFROMLONG(TRUE);
}

MRESULT OnMouseMove(HWND hwnd, ListBox& lb, Point p, MPARAM mp1, MPARAM mp2) {
  if (lb.press == Press::Items) SelectUnder(hwnd, lb, p);
  if (lb.press == Press::Thumb) DragThumb(hwnd, lb, p);
  if (lb.press == Press::None) return DefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
  return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(HWND hwnd, ListBox& lb) {
  if (lb.press == Press::None) return MRFROMLONG(TRUE);
  lb.press = Press::None;
  StopTimer(hwnd, kRepeatTimer);
  SetCapture(0);
  return MRFROMLONG(TRUE);
}

MRESULT OnDoubleClick(HWND hwnd, ListBox& lb, Point p) {
  const int row = rows::RowAt(LookOf(hwnd), LayoutOf(hwnd).list, lb.top, p);
  // On the bar or on empty space the second click counts as a plain press, so fast clicking on an
  // arrow keeps scrolling.
  if (!lb.valid(row)) return OnButtonDown(hwnd, lb, p);
  Select(hwnd, lb, row);
  NotifyOwner(hwnd, LN_ENTER, MPFROMHWND(hwnd));
  return MRFROMLONG(TRUE);
}

MRESULT OnTimer(HWND hwnd, ListBox& lb, ULONG id, MPARAM mp1, MPARAM mp2) {
  if (id != kRepeatTimer) return DefWindowProc(hwnd, WM_TIMER, mp1, mp2);
  StepScroll(hwnd, lb);
  StartTimer(hwnd, kRepeatTimer, kRepeatMs);
  return MRFROMLONG(TRUE);
}

// The item a navigation key moves the cursor to, or -1 when the key is not one.
int KeyTarget(HWND hwnd, const ListBox& lb, const KeyStroke& k) {
  const int last = lb.count() - 1;
  const int page = std::max(1, VisibleRows(hwnd) - 1);
  // With nothing selected the first step selects the cursor item itself.
  const int step = lb.valid(lb.selected) ? 1 : 0;
  if (k.is(VK_UP)) return std::max(0, lb.cursor - step);
  if (k.is(VK_DOWN)) return std::min(last, lb.cursor + step);
  if (k.is(VK_PAGEUP)) return std::max(0, lb.cursor - page);
  if (k.is(VK_PAGEDOWN)) return std::min(last, lb.cursor + page);
  if (k.is(VK_HOME)) return 0;
  if (k.is(VK_END)) return last;
  if (k.is(VK_SPACE)) return lb.cursor;
  return -1;
}

// Must list the same keys as KeyTarget: one missing there would yield -1, and OnChar would pass
// that to Select.
bool IsNavigationKey(const KeyStroke& k) {
  for (USHORT vk : {VK_UP, VK_DOWN, VK_PAGEUP, VK_PAGEDOWN, VK_HOME, VK_END, VK_SPACE})
    if (k.is(vk)) return true;
  return false;
}

MRESULT OnChar(HWND hwnd, ListBox& lb, MPARAM mp1, MPARAM mp2) {
  const KeyStroke k = KeyOf(mp1, mp2);
  const bool typedLetter = k.typed() && !k.is(VK_SPACE);
  const bool ours = IsNavigationKey(k) || k.enter() || typedLetter;
  if (!ours) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  // Releases of the list's own keys are consumed too, so DefWindowProc doesn't see half a
  // keystroke.
  if (k.up()) return MRFROMLONG(TRUE);
  if (k.enter()) {
    NotifyOwner(hwnd, LN_ENTER, MPFROMHWND(hwnd));
    return MRFROMLONG(TRUE);
  }
  // Needed before KeyTarget, whose `last` is -1 in an empty list. Enter is handled above and so
  // still notifies the owner.
  if (lb.items.empty()) return MRFROMLONG(TRUE);
  if (typedLetter) {
    // A letter (ASCII; case folding knows no more) goes to the next item starting with it.
    const char letter[2] = {static_cast<char>(k.chr), '\0'};
    // Starting after the cursor makes a repeated letter cycle: in Ant, Bee, Ape with the cursor on
    // Ant, "a" goes to Ape and then back to Ant.
    const int found = k.chr < 0x80 ? Search(lb, lb.cursor, letter, LSS_PREFIX) : LIT_NONE;
    if (found != LIT_NONE) Select(hwnd, lb, found);
    return MRFROMLONG(TRUE);
  }
  Select(hwnd, lb, KeyTarget(hwnd, lb, k));
  return MRFROMLONG(TRUE);
}

MRESULT OnSetFocus(HWND hwnd, bool gaining) {
  // The cursor and the empty list's focus rectangle are drawn only with the focus, so both gaining
  // and losing it need a repaint.
  Invalidate(hwnd);
  NotifyOwner(hwnd, gaining ? LN_SETFOCUS : LN_KILLFOCUS, MPFROMHWND(hwnd));
  return nullptr;
}

void Paint(HWND hwnd, const ListBox& lb) {
  const Look& look = LookOf(hwnd);
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Layout l = LayoutOf(hwnd);
  style::SunkenBorder(p, WindowRect(hwnd));
  p.fill(l.list, palette::kField);
  p.pushClip(l.list);
  for (int i = lb.top; i < lb.count(); ++i) {
    const Rect row = rows::RowRect(p.look(), l.list, lb.top, i);
    // Stops at the first row lying wholly below the list. A partly visible last row is still
    // drawn, and the clip cuts it off.
    if (row.top() <= l.list.y) break;
    rows::PaintRow(p, row, lb.items[static_cast<size_t>(i)].text, i == lb.selected);
  }
  if (Focus() == hwnd && lb.items.empty()) style::FocusRect(p, l.list.inset(look.line));
  if (Focus() == hwnd && lb.valid(lb.cursor))
    rows::PaintCursor(p, rows::RowRect(p.look(), l.list, lb.top, lb.cursor), lb.cursor == lb.selected);
  p.popClip();
  const int visible = VisibleRows(hwnd);
  style::ScrollBar(p, l.bar, true, lb.count(), visible, lb.top, lb.count() > visible && IsEnabled(hwnd));
}

MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    SetState(hwnd, std::make_unique<ListBox>());
    return nullptr;
  }
  ListBox* lb = State<ListBox>(hwnd);
  if (!lb) return DefWindowProc(hwnd, msg, mp1, mp2);
  // The cast to a signed type brings back negative values such as LIT_NONE, which arrive in an
  // unsigned 16-bit half.
  const auto s1 = static_cast<SHORT>(SHORT1FROMMP(mp1));
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *lb); return nullptr;
    case WM_SIZE: Settle(hwnd, *lb); return nullptr;
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, *lb, MouseAt(mp1));
    case WM_BUTTON1UP: return OnButtonUp(hwnd, *lb);
    case WM_BUTTON1DBLCLK: return OnDoubleClick(hwnd, *lb, MouseAt(mp1));
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *lb, MouseAt(mp1), mp1, mp2);
    case WM_MOUSEWHEEL:
      ScrollTo(hwnd, *lb, lb->top - WheelNotches(mp2) * kWheelLines);
      return MRFROMLONG(TRUE);
    case WM_TIMER: return OnTimer(hwnd, *lb, SHORT1FROMMP(mp1), mp1, mp2);
    case WM_CHAR: return OnChar(hwnd, *lb, mp1, mp2);
    case WM_SETFOCUS: return OnSetFocus(hwnd, SHORT1FROMMP(mp2) != 0);
    case LM_INSERTITEM: return OnInsertItem(hwnd, *lb, s1, static_cast<PCSZ>(mp2));
    case LM_DELETEITEM: return OnDeleteItem(hwnd, *lb, s1);
    case LM_DELETEALL: return OnDeleteAll(hwnd, *lb);
    case LM_QUERYITEMCOUNT: return MRFROMLONG(lb->count());
    case LM_QUERYSELECTION: return OnQuerySelection(*lb, s1);
    case LM_SELECTITEM: return OnSelectItem(hwnd, *lb, s1, LONGFROMMP(mp2) != 0);
    case LM_QUERYITEMTEXT:
      return OnQueryItemText(*lb, s1, static_cast<SHORT>(SHORT2FROMMP(mp1)), static_cast<char*>(mp2));
    case LM_QUERYITEMTEXTLENGTH: return OnQueryItemTextLength(*lb, s1);
    case LM_SETITEMTEXT: return OnSetItemText(hwnd, *lb, s1, static_cast<PCSZ>(mp2));
    case LM_SETITEMHANDLE: return OnSetItemHandle(*lb, s1, LONGFROMMP(mp2));
    case LM_QUERYITEMHANDLE: return OnQueryItemHandle(*lb, s1);
    case LM_SEARCHSTRING:
      return OnSearchString(*lb, SHORT1FROMMP(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                            static_cast<PCSZ>(mp2));
    case LM_SETTOPINDEX: return OnSetTopIndex(hwnd, *lb, s1);
    case LM_QUERYTOPINDEX: return OnQueryTopIndex(*lb);
    case WM_QUERYPARTRECT: {  // item mp1's row; rows scrolled out lie above or below the list
      // Reads the full LONG rather than s1, so an index too large for 16 bits is refused instead
      // of wrapping to another item.
      const LONG index = LONGFROMMP(mp1);
      if (index < 0 || index >= lb->count()) return AnswerPartRect(mp2, {}, false);
      const Rect list = LayoutOf(hwnd).list;
      const Rect row = rows::RowRect(LookOf(hwnd), list, lb->top, static_cast<int>(index));
      // A row counts as visible as soon as part of it shows.
      return AnswerPartRect(mp2, row, !Intersect(row, list).empty());
    }
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::string ItemText(HWND hwnd, int index) {
  const LONG length = AnswerOf(hwnd, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index));
  // Covers both an empty item and the negative LIT_ERROR for an invalid index.
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMsg(hwnd, LM_QUERYITEMTEXT, MPFROM2SHORT(index, length + 1), text.data());
  // Drops the extra byte that was reserved for the terminating zero.
  text.resize(std::strlen(text.c_str()));
  return text;
}

const AccessibleItems kAccessibleItems{
    .count = [](HWND hwnd) { return static_cast<int>(AnswerOf(hwnd, LM_QUERYITEMCOUNT)); },
    .name = ItemText,
};

const AccessibleSelection kAccessibleSelection{
    .selected =
        [](HWND hwnd) {
          const LONG selected = AnswerOf(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST));
          return selected >= 0 ? std::vector<int>{static_cast<int>(selected)} : std::vector<int>{};
        },
    .select =
        [](HWND hwnd, int item) {
          // Uses the same message as a program would, so the owner gets LN_SELECT when the
          // selection changes.
          return AnswerOf(hwnd, LM_SELECTITEM, MPFROMSHORT(item), MPFROMLONG(TRUE)) != 0;
        },
};

const AccessiblePart kAccessible{
    .role = ListRole,
    .labelled = true,
    .focusable = true,
    .items = &kAccessibleItems,
    .selection = &kAccessibleSelection,
};

}  // namespace

void RegisterListBoxClass() { RegisterPredefinedClass(kListBoxAtom, ListBoxProc, 0, 0, &kAccessible); }

}  // namespace pm
