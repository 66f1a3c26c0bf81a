// WC_VALUESET with colour items: a grid of cells, each filled with the colour its item
// names (a colour index with VS_COLORINDEX, 0xRRGGBB with VS_RGB). Rows and columns
// count from 1, row 1 at the top. Items the program has not set show the standard
// colour table in order, row by row.
//
//   +-------------------------------------+  VS_BORDER: a thin outline
//   | :[##]: [##]  [##]  [##]  ...        |  row 1; the dotted cursor on the selected
//   |  [##]  [##]  [##]  [##]  ...        |  row 2   cell, a solid ring inside it
//   +-------------------------------------+          while the control has the focus
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "win/input_params.h"
#include "controls/controls.h"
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

constexpr int32_t kBorderSpace = 2;  // the border and a pixel inside it
constexpr int32_t kSwatchInset = 2;  // from a cell's edge: cursor ring, focus ring
constexpr int kStandardColours = 16;
constexpr USHORT kMaxSide = 256;  // rows or columns; more is not a value set anyone can use

struct Cell {
  int row = 0;  // 1-based; 0 for none
  int col = 0;
  bool valid() const { return row > 0 && col > 0; }
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The state of one control. `items` is sized to rows * cols at creation and the grid does not
// change afterwards. Both sides are at least 1, so they can serve as divisors.
struct ValueSet : ControlState {
  int rows = 1;
  int cols = 1;
  std::vector<ULONG> items;  // row by row
  Cell selected{1, 1};
  bool tracking = false;  // button 1 is down and the selection follows the pointer

  bool contains(Cell c) const { return c.row >= 1 && c.row <= rows && c.col >= 1 && c.col <= cols; }
  // Row 2, column 3 of a grid with 4 columns is item 1 * 4 + 2 = 6. The range is not checked here,
  // so a cell that comes from a message must pass contains() first.
  ULONG& item(Cell c) { return items[static_cast<size_t>((c.row - 1) * cols + (c.col - 1))]; }
  ULONG item(Cell c) const { return items[static_cast<size_t>((c.row - 1) * cols + (c.col - 1))]; }

  void dump(JsonWriter& json) const override {
    if (!selected.valid()) {
      json.fieldNull("selected");
      return;
    }
    json.key("selected");
    json.beginArray();
    json.value(selected.row);
    json.value(selected.col);
    json.endArray();
  }
};

// The reverse of the VS_RGB branch of ColourOf, so the standard colours can be stored in the form
// a program would set.
ULONG PackRgb(Rgb c) { return (ULONG{c.r} << 16) | (ULONG{c.g} << 8) | c.b; }

// With VS_RGB each cast keeps the low byte of the shifted value: 0x112233 gives red 0x11, green
// 0x22 and blue 0x33, and the top byte is ignored.
Rgb ColourOf(HWND hwnd, ULONG item) {
  if (Find(hwnd)->style & VS_RGB)
    return {static_cast<uint8_t>(item >> 16), static_cast<uint8_t>(item >> 8), static_cast<uint8_t>(item)};
  return palette::FromIndex(static_cast<LONG>(item));
}

// Painting, hit-testing and the part query all start from this rectangle, so the border's inset
// has to be changed here and nowhere else.
Rect GridOf(HWND hwnd) {
  const Look& look = LookOf(hwnd);
  const Rect r = WindowRect(hwnd);
  return (Find(hwnd)->style & VS_BORDER) ? r.inset(look.px(kBorderSpace)) : r;
}

// Cells tile the grid exactly: edges at whole-pixel fractions of its size.
Rect CellRect(const Rect& grid, const ValueSet& vs, Cell c) {
  // Multiplying before dividing spreads the remainder over the cells: a grid 100 pixels wide with
  // 3 columns has edges at 0, 33, 66 and 100. A cell's right edge uses the same formula as its
  // neighbour's left edge, which leaves no gap or overlap.
  const int32_t left = grid.x + (c.col - 1) * grid.cx / vs.cols;
  const int32_t right = grid.x + c.col * grid.cx / vs.cols;
  // y grows upwards, so rows are subtracted from the top edge and `bottom` becomes the rectangle's
  // y.
  const int32_t top = grid.top() - (c.row - 1) * grid.cy / vs.rows;
  const int32_t bottom = grid.top() - c.row * grid.cy / vs.rows;
  return {left, bottom, right - left, top - bottom};
}

Cell CellAt(const Rect& grid, const ValueSet& vs, Point p) {
  // A point outside the grid gives row 0 and column 0, which contains() refuses, so callers can
  // pass the result straight to Select.
  if (!grid.contains(p)) return {};
  return {static_cast<int>((grid.top() - 1 - p.y) * vs.rows / grid.cy) + 1,
          static_cast<int>((p.x - grid.x) * vs.cols / grid.cx) + 1};
}

// The row is in the low half and the column in the high half. Nothing is checked here; the
// handlers test the cell against the grid.
Cell CellOf(MPARAM mp) { return {SHORT1FROMMP(mp), SHORT2FROMMP(mp)}; }

// The mouse, the keyboard and VM_SELECTITEM all change the selection through here. Choosing the
// selected cell again does nothing, so a drag within one cell notifies the owner once.
void Select(HWND hwnd, ValueSet& vs, Cell c) {
  if (!vs.contains(c) || c == vs.selected) return;
  // Stored before anyone is told, so an owner that queries the selection during VN_SELECT gets the
  // new cell. The observer is given an index from 0, the owner a row and column from 1.
  vs.selected = c;
  Invalidate(hwnd);
  TellObserver(hwnd, Change::Selection, (c.row - 1) * vs.cols + (c.col - 1));
  NotifyOwner(hwnd, VN_SELECT, MPFROM2SHORT(c.row, c.col));
}

void Enter(HWND hwnd, const ValueSet& vs) {
  if (vs.selected.valid()) NotifyOwner(hwnd, VN_ENTER, MPFROM2SHORT(vs.selected.row, vs.selected.col));
}

// ---------------------------------------------------------------- messages

MRESULT OnCreate(HWND hwnd, const void* ctlData) {
  auto vs = std::make_unique<ValueSet>();
  const Window* w = Find(hwnd);
  // Without creation data, or with a block too short for VSCDATA, the grid stays at one cell.
  if (ctlData && CreationDataSize(hwnd) >= sizeof(VSCDATA)) {
    VSCDATA data;
    std::memcpy(&data, ctlData, sizeof data);
    const auto fits = [](USHORT n) { return n >= 1 && n <= kMaxSide; };
    // TRUE from WM_CREATE stops the window from being created. No state has been attached yet, so
    // the unique_ptr frees it on return.
    if (!fits(data.usRowCount) || !fits(data.usColumnCount)) return MRFROMLONG(TRUE);  // refuse the grid
    vs->rows = data.usRowCount;
    vs->cols = data.usColumnCount;
  }
  const bool rgb = w->style & VS_RGB;
  vs->items.resize(static_cast<size_t>(vs->rows) * static_cast<size_t>(vs->cols));
  for (size_t i = 0; i < vs->items.size(); ++i) {
    // The table starts again after 16 cells, so item 16 gets the same colour as item 0.
    const int standard = static_cast<int>(i % kStandardColours);
    vs->items[i] = rgb ? PackRgb(palette::StandardColour(standard)) : static_cast<ULONG>(standard);
  }
  SetState(hwnd, std::move(vs));
  return nullptr;
}

MRESULT OnSetItem(HWND hwnd, ValueSet& vs, Cell c, ULONG item) {
  if (!vs.contains(c)) return MRFROMLONG(FALSE);
  vs.item(c) = item;
  Invalidate(hwnd);
  return MRFROMLONG(TRUE);
}

MRESULT OnQueryItem(const ValueSet& vs, Cell c) { return MRFROMULONG(vs.contains(c) ? vs.item(c) : 0); }

// Answers TRUE for a cell that is already selected too, though no notification goes out then.
MRESULT OnSelectItem(HWND hwnd, ValueSet& vs, Cell c) {
  if (!vs.contains(c)) return MRFROMLONG(FALSE);
  Select(hwnd, vs, c);
  return MRFROMLONG(TRUE);
}

MRESULT OnQuerySelected(const ValueSet& vs) {
  return vs.selected.valid() ? MRFROM2SHORT(vs.selected.row, vs.selected.col) : MRFROMLONG(0);
}

// ---------------------------------------------------------------- input

MRESULT OnButtonDown(HWND hwnd, ValueSet& vs, Point p) {
  SetFocus(hwnd);
  // Tracking starts even when the press falls on the border, where no cell is selected, so a drag
  // from there into the grid still selects. The capture brings moves and the release here when the
  // pointer leaves the window.
  vs.tracking = true;
  SetCapture(hwnd);
  Select(hwnd, vs, CellAt(GridOf(hwnd), vs, p));
  return MRFROMLONG(TRUE);
}

MRESULT OnMouseMove(HWND hwnd, ValueSet& vs, Point p, MPARAM mp1, MPARAM mp2) {
  if (!vs.tracking) return DefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
  // While the pointer is outside the grid, the last cell it crossed stays selected.
  Select(hwnd, vs, CellAt(GridOf(hwnd), vs, p));
  return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(ValueSet& vs) {
  // The capture is given up only if a press here took it, so a stray release leaves another
  // window's capture alone.
  if (vs.tracking) {
    vs.tracking = false;
    SetCapture(0);
  }
  return MRFROMLONG(TRUE);
}

MRESULT OnDoubleClick(HWND hwnd, ValueSet& vs, Point p) {
  const Cell c = CellAt(GridOf(hwnd), vs, p);
  // Returning here keeps a double click on the border from sending VN_ENTER for the cell selected
  // earlier.
  if (!vs.contains(c)) return MRFROMLONG(TRUE);
  Select(hwnd, vs, c);
  Enter(hwnd, vs);
  return MRFROMLONG(TRUE);
}

// Works out the target cell first and acts afterwards. Arrows stop at the edges without wrapping:
// Left in column 1 leaves the target where it was, and Select then ignores it.
MRESULT OnChar(HWND hwnd, ValueSet& vs, MPARAM mp1, MPARAM mp2) {
  const KeyStroke k = KeyOf(mp1, mp2);
  const Cell at = vs.selected.valid() ? vs.selected : Cell{1, 1};
  Cell to = at;
  if (k.is(VK_LEFT))
    to.col = std::max(1, at.col - 1);
  else if (k.is(VK_RIGHT))
    to.col = std::min(vs.cols, at.col + 1);
  else if (k.is(VK_UP))
    to.row = std::max(1, at.row - 1);
  else if (k.is(VK_DOWN))
    to.row = std::min(vs.rows, at.row + 1);
  else if (k.is(VK_HOME))
    to.col = 1;
  else if (k.is(VK_END))
    to.col = vs.cols;
  else if (!k.enter())
    return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  // Tested after the key is recognised, so the release of a key handled here is swallowed as well,
  // while other keys go to the default processing both ways.
  if (k.up()) return MRFROMLONG(TRUE);
  if (k.enter())
    Enter(hwnd, vs);
  else
    Select(hwnd, vs, to);
  return MRFROMLONG(TRUE);
}

MRESULT OnSetFocus(HWND hwnd, bool gaining) {
  // The solid ring is painted only with the focus, so gaining or losing it needs a repaint.
  Invalidate(hwnd);
  NotifyOwner(hwnd, gaining ? VN_SETFOCUS : VN_KILLFOCUS, MPFROMHWND(hwnd));
  return nullptr;
}

void Paint(HWND hwnd, const ValueSet& vs) {
  const Look& look = LookOf(hwnd);
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Rect r = WindowRect(hwnd);
  const Rect grid = GridOf(hwnd);
  p.fill(r, palette::kFace);
  if (Find(hwnd)->style & VS_BORDER) style::Outline(p, r, palette::kDark);
  for (int row = 1; row <= vs.rows; ++row)
    for (int col = 1; col <= vs.cols; ++col) {
      // The inset leaves a strip of face colour round each swatch, where the cursor and the focus
      // ring are drawn.
      const Rect swatch = CellRect(grid, vs, {row, col}).inset(look.px(kSwatchInset));
      p.fill(swatch, ColourOf(hwnd, vs.item({row, col})));
      style::Outline(p, swatch, palette::kDark);
    }
  if (!vs.selected.valid()) return;
  // Drawn after all the swatches, so that no later cell paints over the cursor.
  const Rect cell = CellRect(grid, vs, vs.selected);
  style::FocusRect(p, cell);
  if (Focus() == hwnd) style::Outline(p, cell, palette::kOutline, 1);
}

// Cell `index`, counted row by row from the top left.
MRESULT QueryCellRect(HWND hwnd, const ValueSet& vs, MPARAM mp1, MPARAM mp2) {
  const LONG index = LONGFROMMP(mp1);
  // Checked before the division below. In a grid with 4 columns, index 6 is row 2, column 3.
  if (index < 0 || vs.cols <= 0 || index >= vs.rows * vs.cols) return AnswerPartRect(mp2, {}, false);
  const Cell c{static_cast<int>(index / vs.cols) + 1, static_cast<int>(index % vs.cols) + 1};
  return AnswerPartRect(mp2, CellRect(GridOf(hwnd), vs, c), true);
}

MRESULT ValueSetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Creation comes first because no state exists until OnCreate attaches it. Messages that find no
  // state go to the default processing.
  if (msg == WM_CREATE) return OnCreate(hwnd, mp1);
  ValueSet* vs = State<ValueSet>(hwnd);
  if (!vs) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *vs); return nullptr;
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, *vs, MouseAt(mp1));
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *vs, MouseAt(mp1), mp1, mp2);
    case WM_BUTTON1UP: return OnButtonUp(*vs);
    case WM_BUTTON1DBLCLK: return OnDoubleClick(hwnd, *vs, MouseAt(mp1));
    case WM_CHAR: return OnChar(hwnd, *vs, mp1, mp2);
    case WM_SETFOCUS: return OnSetFocus(hwnd, SHORT1FROMMP(mp2) != 0);
    case VM_SETITEM: return OnSetItem(hwnd, *vs, CellOf(mp1), LONGFROMMP(mp2));
    case VM_QUERYITEM: return OnQueryItem(*vs, CellOf(mp1));
    case VM_SELECTITEM: return OnSelectItem(hwnd, *vs, CellOf(mp1));
    case VM_QUERYSELECTEDITEM: return OnQuerySelected(*vs);
    case WM_QUERYPARTRECT: return QueryCellRect(hwnd, *vs, mp1, mp2);
    case WM_QUERYPARTGRID: return MRFROM2SHORT(vs->rows, vs->cols);
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Its cells are items row by row, each named by its place.
struct Grid {
  int rows = 0, cols = 0;
};

// Asks the window by message, as the accessible functions get only a handle. At least one column
// is reported, so the callers can divide by it even when the answer is 0; the item count is then 0
// too.
Grid CellsOf(HWND hwnd) {
  const MRESULT r = SendMsg(hwnd, WM_QUERYPARTGRID);
  return {SHORT1FROMMR(r), std::max<int>(1, SHORT2FROMMR(r))};
}

const AccessibleItems kAccessibleItems{
    .count =
        [](HWND hwnd) {
          const Grid g = CellsOf(hwnd);
          return g.rows * g.cols;
        },
    .name =
        [](HWND hwnd, int item) {
          const int cols = CellsOf(hwnd).cols;
          return "Row " + std::to_string(item / cols + 1) + ", column " + std::to_string(item % cols + 1);
        },
};

const AccessibleSelection kAccessibleSelection{
    .selected =
        [](HWND hwnd) {
          const MRESULT r = SendMsg(hwnd, VM_QUERYSELECTEDITEM);
          const int row = SHORT1FROMMR(r), col = SHORT2FROMMR(r);
          // An answer of 0 means no selection and gives an empty list. Otherwise the row and
          // column, counted from 1, become an item index from 0.
          if (row < 1 || col < 1) return std::vector<int>{};
          return std::vector<int>{(row - 1) * CellsOf(hwnd).cols + (col - 1)};
        },
    .select =
        [](HWND hwnd, int item) {
          const int cols = CellsOf(hwnd).cols;
          // VM_SELECTITEM answers FALSE for an item outside the grid, which arrives here as a null
          // result.
          return SendMsg(hwnd, VM_SELECTITEM, MPFROM2SHORT(item / cols + 1, item % cols + 1)) != nullptr;
        },
};

const AccessiblePart kAccessible{
    .role = ListRole,
    .focusable = true,
    .items = &kAccessibleItems,
    .selection = &kAccessibleSelection,
};

}  // namespace

void RegisterValueSetClass() { RegisterPredefinedClass(kValueSetAtom, ValueSetProc, 0, 0, &kAccessible); }

}  // namespace pm
