// WC_CONTAINER: a white view with a sunken border holding records, shown as the icon
// view's labels (each record's pszIcon) one per row from the top. At most one record
// is selected. The container owns the records it allocates and never follows a
// record pointer it did not hand out, so a stray pointer fails the message instead of
// touching memory.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "win/input_params.h"
#include "controls/controls.h"
#include "controls/scroll_input.h"
#include "controls/text_rows.h"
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

// Answers a message that failed where a null result already means "no such record"; Records() ends
// its walk on either value.
const MRESULT kFailed = MRFROMLONG(-1);

// Everything one container window keeps. Each record in `order` is also a key of `owned`:
// insertion takes records only from `owned`, and CM_FREERECORD refuses one that is still in
// `order`. That is what lets the code below read through `order` entries without looking them up
// again.
struct Container : ControlState {
  // The key is the address of the buffer the entry holds, so erasing an entry frees the record's
  // memory.
  std::map<PRECORDCORE, std::unique_ptr<unsigned char[]>> owned;  // every record allocated
  std::vector<PRECORDCORE> order;                                 // the inserted ones, in item order
  // Each later write passes through rows::ClampTop, and a change in the number of records or in
  // the window's height can call for a new clamp.
  int top = 0;                                                    // first row shown

  // Compares the address only and reads nothing through it, so it must come before a caller's
  // pointer is dereferenced.
  bool ours(PRECORDCORE r) const { return owned.contains(r); }
  // A linear search by address. Null, a foreign pointer and a record that is allocated but not
  // inserted all give -1.
  int indexOf(PRECORDCORE r) const {
    const auto it = std::find(order.begin(), order.end(), r);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
  }
  bool inserted(PRECORDCORE r) const { return indexOf(r) >= 0; }
  int count() const { return static_cast<int>(order.size()); }
  // The first inserted record with all of `attrs`, or -1.
  int find(ULONG attrs) const {
    // A record must carry every bit asked for, so an `attrs` of 0 matches the first record.
    for (int i = 0; i < count(); ++i)
      if ((order[static_cast<size_t>(i)]->flRecordAttr & attrs) == attrs) return i;
    return -1;
  }

  void dump(JsonWriter& json) const override {
    const int selected = find(CRA_SELECTED);
    if (selected >= 0)
      json.field("selected", selected);
    else
      json.fieldNull("selected");
  }
};

// Painting, hit testing and the row count all start from this rectangle, which keeps a click on
// the row that was drawn there.
Rect ViewOf(HWND hwnd) { return WindowRect(hwnd).inset(LookOf(hwnd).sunkenBorder); }
int VisibleRows(HWND hwnd) { return rows::FullRows(LookOf(hwnd), ViewOf(hwnd).cy); }

// Changes only `top` and does not repaint. Its callers go on to Emphasize, which invalidates the
// window.
void Reveal(HWND hwnd, Container& c, int index) {
  c.top = rows::ClampTop(rows::TopToReveal(c.top, index, VisibleRows(hwnd)), c.count(), VisibleRows(hwnd));
}

void NotifyEmphasis(HWND hwnd, PRECORDCORE record, ULONG changed) {
  // The note lives on this stack frame, so the address the owner receives is good only until this
  // function returns.
  NOTIFYRECORDEMPHASIS note{hwnd, record, changed};
  NotifyOwner(hwnd, CN_EMPHASIS, MPFROMP(&note));
}

// Turns `attrs` on or off for one record, telling the owner of every record whose
// emphasis changes. Selection and the cursor each belong to one record at a time.
void Emphasize(HWND hwnd, Container& c, PRECORDCORE record, ULONG attrs, bool on) {
  if (on) {
    // Only these two bits are taken from other records, and only when turning on. Selecting B
    // while A has both the selection and the cursor takes just CRA_SELECTED from A; A keeps the
    // cursor.
    const ULONG exclusive = attrs & (CRA_SELECTED | CRA_CURSORED);
    for (PRECORDCORE other : std::vector<PRECORDCORE>(c.order))
      if (other != record && (other->flRecordAttr & exclusive)) {
        const ULONG lost = other->flRecordAttr & exclusive;
        other->flRecordAttr &= ~lost;
        NotifyEmphasis(hwnd, other, lost);
      }
  }
  // Keeps only the bits that will really flip. If the record is selected and both CRA_SELECTED and
  // CRA_CURSORED are turned on, `changed` is CRA_CURSORED alone; turning off a bit that is not set
  // gives 0. The exclusive-or below relies on this, since it would otherwise clear bits that were
  // already on.
  const ULONG changed = on ? attrs & ~record->flRecordAttr : attrs & record->flRecordAttr;
  // Comes before the early return because Reveal may have scrolled the rows even when no attribute
  // changes.
  Invalidate(hwnd);
  if (!changed) return;
  record->flRecordAttr ^= changed;
  // The index reported is this record's, whether it gains or loses the selection. Records that
  // lost it in the loop above are reported to the owner only.
  if (changed & CRA_SELECTED) TellObserver(hwnd, Change::Selection, c.indexOf(record));
  NotifyEmphasis(hwnd, record, changed);
}

// Selects the record at `index` and puts the cursor on it, as a click or a key does.
void Choose(HWND hwnd, Container& c, int index) {
  // Callers lean on this check instead of testing their own targets. A press below the last row
  // arrives as -1, and VK_DOWN on the last of three records arrives as 3; both leave selection,
  // cursor and scroll position alone.
  if (index < 0 || index >= c.count()) return;
  Reveal(hwnd, c, index);
  Emphasize(hwnd, c, c.order[static_cast<size_t>(index)], CRA_SELECTED | CRA_CURSORED, true);
}

// An empty container's first record carries the cursor.
void PlaceCursor(Container& c) {
  // Sets the bit directly, so the owner gets no CN_EMPHASIS for it. If some record already has the
  // cursor, nothing changes.
  if (!c.order.empty() && c.find(CRA_CURSORED) < 0) c.order.front()->flRecordAttr |= CRA_CURSORED;
}

// ---------------------------------------------------------------- records

MRESULT OnAllocRecord(Container& c, ULONG extraBytes, ULONG records) {
  constexpr ULONG kMaxExtra = 1u << 20, kMaxRecords = 0xFFFF;
  // Checked before anything is allocated, so a refused request leaves no records behind.
  if (records == 0 || records > kMaxRecords || extraBytes > kMaxExtra) return nullptr;
  PRECORDCORE first = nullptr, previous = nullptr;
  for (ULONG i = 0; i < records; ++i) {
    // The zero fill matters: the last record's preccNextRecord stays null and ends the chain, and
    // pszIcon stays null until the program sets it, which Paint and the accessible name both allow
    // for.
    auto bytes = std::make_unique<unsigned char[]>(sizeof(RECORDCORE) + extraBytes);  // zero-filled
    auto* record = reinterpret_cast<PRECORDCORE>(bytes.get());
    record->cb = sizeof(RECORDCORE);
    // Moving the unique_ptr hands over the buffer without relocating it, so `record` stays valid
    // as the key and as a link in the chain.
    c.owned.emplace(record, std::move(bytes));
    if (previous)
      previous->preccNextRecord = record;
    else
      first = record;
    previous = record;
  }
  return MRFROMP(first);
}

// The chain of `n` records from `first`, or empty when one of them is not free to insert.
std::vector<PRECORDCORE> ChainOf(const Container& c, PRECORDCORE first, ULONG n) {
  std::vector<PRECORDCORE> chain;
  // The loop's step reads preccNextRecord only after the body has found `r` among the owned
  // records. If three are asked for but the chain holds two, the third `r` is null, is not owned,
  // and the whole request fails. The search of `chain` catches a chain that loops back on itself.
  for (PRECORDCORE r = first; chain.size() < n; r = r->preccNextRecord) {
    if (!c.ours(r) || c.inserted(r) || std::find(chain.begin(), chain.end(), r) != chain.end()) return {};
    chain.push_back(r);
  }
  return chain;
}

MRESULT OnInsertRecord(HWND hwnd, Container& c, PRECORDCORE first, const RECORDINSERT* ri) {
  // Every check in this function comes before the first change, so a refused insert leaves the
  // container as it was. Null reports the refusal.
  if (!ri || ri->cb != sizeof(RECORDINSERT) || ri->cRecordsInsert == 0 || ri->pRecordParent) return nullptr;
  const std::vector<PRECORDCORE> chain = ChainOf(c, first, ri->cRecordsInsert);
  if (chain.empty()) return nullptr;
  // The field holds either a CMA_ constant or a record pointer, so it is compared as a number
  // before it is looked up as a record.
  const auto order = reinterpret_cast<uintptr_t>(ri->pRecordOrder);
  size_t at = 0;
  if (order == CMA_END) {
    at = c.order.size();
  } else if (order != CMA_FIRST) {
    // The new records go right after the named one. With A, B, C inserted and B named, `after` is
    // 1 and `at` is 2, giving A, B, new, C.
    const int after = c.indexOf(ri->pRecordOrder);
    if (after < 0) return nullptr;
    at = static_cast<size_t>(after) + 1;
  }
  // Inserted records start without emphasis; the container gives it.
  for (PRECORDCORE r : chain) r->flRecordAttr &= ~(CRA_SELECTED | CRA_CURSORED);
  c.order.insert(c.order.begin() + static_cast<std::ptrdiff_t>(at), chain.begin(), chain.end());
  PlaceCursor(c);
  Invalidate(hwnd);
  // The answer is the total now inserted, not the number just added: two records put into a
  // container of four answer 6.
  return MRFROMLONG(c.count());
}

MRESULT OnRemoveRecord(HWND hwnd, Container& c, PRECORDCORE* records, USHORT n, USHORT flags) {
  // No count: every record goes.
  if (n != 0 && !records) return kFailed;
  // A copy is needed when everything goes, because the loop below shrinks `order` while walking
  // this list.
  const std::vector<PRECORDCORE> removing = n == 0 ? c.order : std::vector<PRECORDCORE>(records, records + n);
  // All pointers are checked before any record is taken out, so one bad entry fails the message
  // with nothing removed.
  if (!std::all_of(removing.begin(), removing.end(),
                   [&](PRECORDCORE r) { return c.ours(r) && c.inserted(r); }))
    return kFailed;
  // Must be read before the removal, while the index still exists. If the cursor is on row 4 of
  // five and that record goes, the clamp to 0..3 puts it on row 3. The clamp needs at least one
  // record left, hence the test for an empty `order`.
  const int cursor = c.find(CRA_CURSORED);
  for (PRECORDCORE r : removing) {
    std::erase(c.order, r);
    r->flRecordAttr &= ~CRA_CURSORED;
    if (flags & CMA_FREE) c.owned.erase(r);
  }
  // The cursor stays at its row when its record goes.
  if (c.find(CRA_CURSORED) < 0 && !c.order.empty())
    c.order[static_cast<size_t>(std::clamp(cursor, 0, c.count() - 1))]->flRecordAttr |= CRA_CURSORED;
  // Fewer records may leave `top` too far down for the rows that remain.
  c.top = rows::ClampTop(c.top, c.count(), VisibleRows(hwnd));
  Invalidate(hwnd);
  return MRFROMLONG(c.count());
}

MRESULT OnFreeRecord(Container& c, PRECORDCORE* records, USHORT n) {
  if (!records || n == 0) return MRFROMLONG(FALSE);
  const std::vector<PRECORDCORE> listed(records, records + n);
  // Inserted records are refused here; they have to go through CM_REMOVERECORD. One refusal frees
  // nothing.
  if (!std::all_of(listed.begin(), listed.end(), [&](PRECORDCORE r) { return c.ours(r) && !c.inserted(r); }))
    return MRFROMLONG(FALSE);
  // Erasing by key compares addresses only, so a record listed twice is freed once and the second
  // erase finds nothing.
  for (PRECORDCORE r : listed) c.owned.erase(r);
  return MRFROMLONG(TRUE);
}

MRESULT OnQueryRecord(const Container& c, PRECORDCORE from, USHORT cmd) {
  // front() and back() are undefined on an empty vector, so this test must come first.
  if (c.order.empty() && (cmd == CMA_FIRST || cmd == CMA_LAST)) return nullptr;
  switch (cmd) {
    case CMA_FIRST: return MRFROMP(c.order.front());
    case CMA_LAST: return MRFROMP(c.order.back());
    case CMA_NEXT:
    case CMA_PREV: {
      // `from` must be an inserted record. Stepping past either end answers null, while an unknown
      // `from` answers kFailed: with three records, CMA_NEXT from index 2 gives 3 and so null.
      const int at = c.ours(from) ? c.indexOf(from) : -1;
      if (at < 0) return kFailed;
      const int next = at + (cmd == CMA_NEXT ? 1 : -1);
      return next >= 0 && next < c.count() ? MRFROMP(c.order[static_cast<size_t>(next)]) : nullptr;
    }
    default: return kFailed;
  }
}

// The next inserted record after `from` (CMA_FIRST: from the start) with all of `attrs`.
MRESULT OnQueryEmphasis(const Container& c, PRECORDCORE from, ULONG attrs) {
  int start = 0;
  // `from` is a CMA_ constant or a record. Starting one past the record lets a caller pass each
  // answer back in to walk all the matches.
  if (reinterpret_cast<uintptr_t>(from) != CMA_FIRST) {
    const int at = c.ours(from) ? c.indexOf(from) : -1;
    if (at < 0) return kFailed;
    start = at + 1;
  }
  for (int i = start; i < c.count(); ++i)
    if ((c.order[static_cast<size_t>(i)]->flRecordAttr & attrs) == attrs)
      return MRFROMP(c.order[static_cast<size_t>(i)]);
  return nullptr;
}

MRESULT OnSetEmphasis(HWND hwnd, Container& c, PRECORDCORE record, bool on, ULONG attrs) {
  if (!c.ours(record) || !c.inserted(record) || attrs == 0) return MRFROMLONG(FALSE);
  // Only moving the cursor scrolls the row into view; a change of selection alone leaves the
  // scroll position as it is.
  if (on && (attrs & CRA_CURSORED)) Reveal(hwnd, c, c.indexOf(record));
  Emphasize(hwnd, c, record, attrs, on);
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------- input

int RowUnder(HWND hwnd, const Container& c, Point p) {
  const int row = rows::RowAt(LookOf(hwnd), ViewOf(hwnd), c.top, p);
  // The space below the last record also maps to row numbers, which are turned into -1 here so
  // that callers can treat it as no row.
  return row < c.count() ? row : -1;
}

// Reports the record under the cursor, not the selected one; they can differ, as
// CM_SETRECORDEMPHASIS can move either alone. The record is null when none has the cursor.
void Enter(HWND hwnd, const Container& c, bool fromKey) {
  const int cursor = c.find(CRA_CURSORED);
  NOTIFYRECORDENTER note{hwnd, fromKey ? ULONG{TRUE} : ULONG{FALSE},
                         cursor >= 0 ? c.order[static_cast<size_t>(cursor)] : nullptr};
  NotifyOwner(hwnd, CN_ENTER, MPFROMP(&note));
}

MRESULT OnButtonDown(HWND hwnd, Container& c, Point p) {
  // Focus is taken even when the press hits no record.
  SetFocus(hwnd);
  Choose(hwnd, c, RowUnder(hwnd, c, p));
  return MRFROMLONG(TRUE);
}

MRESULT OnDoubleClick(HWND hwnd, Container& c, Point p) {
  const int row = RowUnder(hwnd, c, p);
  if (row < 0) return MRFROMLONG(TRUE);
  // Has to run before Enter, which looks up the cursor to find the record to report.
  Choose(hwnd, c, row);
  Enter(hwnd, c, false);
  return MRFROMLONG(TRUE);
}

MRESULT OnWheel(HWND hwnd, Container& c, MPARAM mp2) {
  // Positive notches lower `top`, showing earlier records. Cursor and selection stay put, so the
  // cursor may scroll out of view until Choose reveals it again.
  const int top = rows::ClampTop(c.top - WheelNotches(mp2) * kWheelLines, c.count(), VisibleRows(hwnd));
  if (top != c.top) {
    c.top = top;
    Invalidate(hwnd);
  }
  return MRFROMLONG(TRUE);
}

MRESULT OnChar(HWND hwnd, Container& c, MPARAM mp1, MPARAM mp2) {
  const KeyStroke k = KeyOf(mp1, mp2);
  // With no cursor, find gives -1 and movement counts from row 0.
  const int cursor = std::max(0, c.find(CRA_CURSORED));
  // One row less than the view, so a row of context carries over. With 10 rows visible a page is
  // 9: from row 4 of 12 records, VK_PAGEDOWN aims for 13 and is held to 11. The minimum of 1 keeps
  // the keys working in a very low window.
  const int page = std::max(1, VisibleRows(hwnd) - 1);
  int target = -1;
  if (k.is(VK_UP))
    target = cursor - 1;
  else if (k.is(VK_DOWN))
    target = cursor + 1;
  else if (k.is(VK_PAGEUP))
    target = std::max(0, cursor - page);
  else if (k.is(VK_PAGEDOWN))
    target = std::min(c.count() - 1, cursor + page);
  else if (k.is(VK_HOME))
    target = 0;
  else if (k.is(VK_END))
    target = c.count() - 1;
  else if (k.is(VK_SPACE))
    target = cursor;
  else if (!k.enter())
    return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  // Tested after the key is recognised, so releases of keys the container does not use still reach
  // DefWindowProc, while releases of its own keys are consumed without acting a second time.
  if (k.up()) return MRFROMLONG(TRUE);
  if (k.enter()) {
    if (!c.order.empty()) Enter(hwnd, c, true);
    return MRFROMLONG(TRUE);
  }
  Choose(hwnd, c, target);
  return MRFROMLONG(TRUE);
}

MRESULT OnSetFocus(HWND hwnd, bool gaining) {
  // Paint draws the cursor only while this window has the focus, so both gaining and losing it
  // need a repaint.
  Invalidate(hwnd);
  NotifyOwner(hwnd, gaining ? CN_SETFOCUS : CN_KILLFOCUS, MPFROMHWND(hwnd));
  return nullptr;
}

void Paint(HWND hwnd, const Container& c) {
  const Look& look = LookOf(hwnd);
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Rect view = ViewOf(hwnd);
  style::SunkenBorder(p, WindowRect(hwnd));
  p.fill(view, palette::kField);
  // Keeps a partly visible row from drawing over the border; popClip at the end must match it.
  p.pushClip(view);
  for (int i = c.top; i < c.count(); ++i) {
    const Rect row = rows::RowRect(p.look(), view, c.top, i);
    // Coordinates grow upwards, so view.y is the bottom edge. The loop stops at the first row
    // lying wholly below it, and a row cut by the edge is still painted.
    if (row.top() <= view.y) break;
    const RECORDCORE& r = *c.order[static_cast<size_t>(i)];
    rows::PaintRow(p, row, r.pszIcon ? r.pszIcon : "", (r.flRecordAttr & CRA_SELECTED) != 0);
  }
  // With no cursor record, as in an empty container, the focus frame goes round the whole view
  // instead.
  if (Focus() == hwnd) {
    const int cursor = c.find(CRA_CURSORED);
    if (cursor < 0)
      style::FocusRect(p, view.inset(look.line));
    else
      rows::PaintCursor(p, rows::RowRect(p.look(), view, c.top, cursor),
                        (c.order[static_cast<size_t>(cursor)]->flRecordAttr & CRA_SELECTED) != 0);
  }
  p.popClip();
}

// Record `index`'s row; rows scrolled out lie above or below the view.
MRESULT QueryRowRect(HWND hwnd, const Container& c, MPARAM mp1, MPARAM mp2) {
  const LONG index = LONGFROMMP(mp1);
  if (index < 0 || index >= c.count()) return AnswerPartRect(mp2, {}, false);
  const Rect view = ViewOf(hwnd);
  const Rect row = rows::RowRect(LookOf(hwnd), view, c.top, static_cast<int>(index));
  // The rectangle is passed on unclipped; the last argument says whether any part of the row is in
  // view.
  return AnswerPartRect(mp2, row, !Intersect(row, view).empty());
}

MRESULT ContainerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    SetState(hwnd, std::make_unique<Container>());
    return nullptr;
  }
  Container* c = State<Container>(hwnd);
  // The handlers below need the state made in WM_CREATE; without it, messages get the default
  // treatment.
  if (!c) return DefWindowProc(hwnd, msg, mp1, mp2);
  // Just a cast, made for every message. It means something only for the record messages, whose
  // handlers look the pointer up before using it.
  const auto record = static_cast<PRECORDCORE>(mp1);
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *c); return nullptr;
    // A taller window can show more rows, so the old `top` may now be too far down.
    case WM_SIZE: c->top = rows::ClampTop(c->top, c->count(), VisibleRows(hwnd)); return nullptr;
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, *c, MouseAt(mp1));
    case WM_BUTTON1DBLCLK: return OnDoubleClick(hwnd, *c, MouseAt(mp1));
    case WM_BUTTON1UP: return MRFROMLONG(TRUE);
    case WM_CHAR: return OnChar(hwnd, *c, mp1, mp2);
    case WM_MOUSEWHEEL: return OnWheel(hwnd, *c, mp2);
    case WM_SETFOCUS: return OnSetFocus(hwnd, SHORT1FROMMP(mp2) != 0);
    case CM_ALLOCRECORD: return OnAllocRecord(*c, LONGFROMMP(mp1), LONGFROMMP(mp2));
    case CM_FREERECORD: return OnFreeRecord(*c, static_cast<PRECORDCORE*>(mp1), SHORT1FROMMP(mp2));
    case CM_INSERTRECORD: return OnInsertRecord(hwnd, *c, record, static_cast<const RECORDINSERT*>(mp2));
    case CM_REMOVERECORD:
      return OnRemoveRecord(hwnd, *c, static_cast<PRECORDCORE*>(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case CM_QUERYRECORD: return OnQueryRecord(*c, record, SHORT1FROMMP(mp2));
    // The attributes arrive in one 16-bit half of mp2, so bits above that cannot be asked for.
    case CM_QUERYRECORDEMPHASIS: return OnQueryEmphasis(*c, record, SHORT1FROMMP(mp2));
    case CM_SETRECORDEMPHASIS:
      return OnSetEmphasis(hwnd, *c, record, SHORT1FROMMP(mp2) != 0, SHORT2FROMMP(mp2));
    case WM_QUERYPARTRECT: return QueryRowRect(hwnd, *c, mp1, mp2);
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The records in their order, as the program walks them.
std::vector<PRECORDCORE> Records(HWND hwnd) {
  // Goes through CM_QUERYRECORD instead of reading the state. Null ends the walk after the last
  // record or in an empty container. Each step searches `order` from the start, so 1000 records
  // cost about 500,000 comparisons; callers that need the list twice should keep it.
  std::vector<PRECORDCORE> records;
  auto query = [hwnd](PRECORDCORE from, USHORT how) {
    return static_cast<PRECORDCORE>(SendMsg(hwnd, CM_QUERYRECORD, from, MPFROM2SHORT(how, CMA_ITEMORDER)));
  };
  for (PRECORDCORE r = query(nullptr, CMA_FIRST); r && r != reinterpret_cast<PRECORDCORE>(-1);
       r = query(r, CMA_NEXT))
    records.push_back(r);
  return records;
}

const AccessibleItems kAccessibleItems{
    .count = [](HWND hwnd) { return static_cast<int>(Records(hwnd).size()); },
    .name =
        [](HWND hwnd, int item) {
          const std::vector<PRECORDCORE> records = Records(hwnd);
          // A negative item becomes a huge unsigned value, so the single comparison below covers
          // both ends of the range.
          const auto at = static_cast<size_t>(item);
          return std::string(at < records.size() && records[at]->pszIcon ? records[at]->pszIcon : "");
        },
};

const AccessibleSelection kAccessibleSelection{
    .selected =
        [](HWND hwnd) {
          // Returns item indexes in record order, the same numbering that `count` and `name` use.
          std::vector<int> selected;
          const std::vector<PRECORDCORE> records = Records(hwnd);
          for (size_t i = 0; i < records.size(); ++i)
            if (records[i]->flRecordAttr & CRA_SELECTED) selected.push_back(static_cast<int>(i));
          return selected;
        },
    .select =
        [](HWND hwnd, int item) {
          return SendMsg(hwnd, CM_SETRECORDEMPHASIS, Records(hwnd)[static_cast<size_t>(item)],
                         MPFROM2SHORT(TRUE, CRA_SELECTED)) != nullptr;
        },
};

const AccessiblePart kAccessible{
    .role = ListRole,
    .focusable = true,
    .items = &kAccessibleItems,
    .selection = &kAccessibleSelection,
};

}  // namespace

// The accessible description is passed by address; it has static storage, so that address stays
// good for the life of the program.
void RegisterContainerClass() { RegisterPredefinedClass(kContainerAtom, ContainerProc, 0, 0, &kAccessible); }

}  // namespace pm
