// The value set of the page dialog: 2 rows of 8 colour-index cells, their default
// colours, and selection by the program, the mouse and the keys.
#include <utility>
#include <vector>

#include "gpi/palette.h"
#include "gpi/look.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace {

constexpr USHORT kId = 3005;

// Creates a fresh value set for each test, under a dialog parent that is also its owner, so that
// the notifications it sends can be read from notes.
class ValueSetTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeDialogParent({0, 0, 600, 400});
    const VSCDATA data{sizeof(VSCDATA), 2, 8};
    // The size is given in dialog units, so its pixels follow the parent's font.
    const pm::Size size = pm::DialogUnitsToPixels(parent, {165, 18});
    set = pm::CreateWindow(parent, WC_VALUESET, "",
                           WS_VISIBLE | WS_TABSTOP | WS_GROUP | VS_COLORINDEX | VS_BORDER,
                           {20, 200, size.cx, size.cy}, parent, HWND_TOP, kId, &data, sizeof data);
    ASSERT_NE(set, 0u);
    // Lets the new window paint before a test reads its pixels.
    Pump();
  }

  std::pair<int, int> Selected() {
    const MRESULT r = pm::SendMsg(set, VM_QUERYSELECTEDITEM);
    return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
  }
  // The centre of a cell in desktop pixels (rows from the top, 1-based).
  pm::Point CellCentre(int row, int col) {
    // Leaves out two pixels of border on each side, then steps in half cells: with 8 columns,
    // column 1 is centred at 1/16 of the width and column 8 at 15/16. With 2 rows, the centres lie
    // 1/4 and 3/4 of the height below the top, subtracted because y grows upwards. The divisors
    // hold for a 2 by 8 grid only.
    const pm::Rect r = pm::DesktopRect(set);
    const pm::Rect grid = r.inset(2);
    return {grid.x + (2 * col - 1) * grid.cx / 16, grid.top() - (2 * row - 1) * grid.cy / 4};
  }
  // The (row, col) each VN_SELECT carried, in order.
  std::vector<std::pair<int, int>> SelectNotes() {
    std::vector<std::pair<int, int>> out;
    for (const test::Received& n : notes)
      if (n.msg == WM_CONTROL && SHORT2FROMMP(n.mp1) == VN_SELECT)
        out.emplace_back(SHORT1FROMMP(n.mp2), SHORT2FROMMP(n.mp2));
    return out;
  }

  HWND parent = 0;
  HWND set = 0;
};

using Cells = std::vector<std::pair<int, int>>;

TEST_F(ValueSetTest, CellsShowTheStandardColoursRowByRow) {
  for (int row = 1; row <= 2; ++row)
    for (int col = 1; col <= 8; ++col) {
      // Row 2, column 3 gives 8 + 2 = 10.
      const int index = (row - 1) * 8 + (col - 1);
      EXPECT_EQ(LONGFROMMR(pm::SendMsg(set, VM_QUERYITEM, MPFROM2SHORT(row, col))), ULONG(index));
      EXPECT_EQ(PixelAt(CellCentre(row, col)), pm::palette::StandardColour(index)) << row << "," << col;
    }
}

TEST_F(ValueSetTest, AnItemSetByTheProgramNamesItsCellsColour) {
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(set, VM_SETITEM, MPFROM2SHORT(2, 3), MPFROMLONG(CLR_RED))), ULONG{TRUE});
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(set, VM_SETITEM, MPFROM2SHORT(1, 1), MPFROMLONG(SYSCLR_ACTIVETITLE))),
            ULONG{TRUE});
  // The new colours appear on the screen only once the repaint has run.
  Pump();
  EXPECT_EQ(PixelAt(CellCentre(2, 3)), (pm::Rgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(CellCentre(1, 1)), (pm::Rgb{0, 0, 128}));
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(set, VM_QUERYITEM, MPFROM2SHORT(2, 3))), ULONG(CLR_RED));
  // One step outside the grid on each side, as rows run from 1 to 2 and columns from 1 to 8. The
  // query answers 0 there, which is also the colour index cell (1, 1) starts with, so 0 alone does
  // not mark a bad cell.
  for (auto [row, col] : Cells{{0, 1}, {3, 1}, {1, 0}, {1, 9}}) {
    EXPECT_EQ(LONGFROMMR(pm::SendMsg(set, VM_SETITEM, MPFROM2SHORT(row, col), MPFROMLONG(CLR_RED))),
              ULONG{FALSE});
    EXPECT_EQ(LONGFROMMR(pm::SendMsg(set, VM_QUERYITEM, MPFROM2SHORT(row, col))), 0u);
  }
}

TEST_F(ValueSetTest, RowOneColumnOneIsSelectedAtFirst) {
  EXPECT_EQ(Selected(), std::make_pair(1, 1));
  EXPECT_EQ(DumpOf(set)["selected"], nlohmann::json::array({1, 1}));
}

TEST_F(ValueSetTest, TheProgramSelectsACellAndTheOwnerHearsOfIt) {
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(set, VM_SELECTITEM, MPFROM2SHORT(2, 8))), ULONG{TRUE});
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(set, VM_SELECTITEM, MPFROM2SHORT(2, 8))), ULONG{TRUE});  // no change
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(set, VM_SELECTITEM, MPFROM2SHORT(3, 1))), ULONG{FALSE});
  EXPECT_EQ(Selected(), std::make_pair(2, 8));
  EXPECT_EQ(DumpOf(set)["selected"], nlohmann::json::array({2, 8}));
  // Three requests, one notification: selecting the same cell again succeeds silently, and the
  // refused row 3 leaves the selection alone.
  EXPECT_EQ(SelectNotes(), (Cells{{2, 8}}));
}

TEST_F(ValueSetTest, ClicksSelectAndADoubleClickEnters) {
  Click(CellCentre(2, 5));
  EXPECT_EQ(pm::Focus(), set);
  EXPECT_EQ(Selected(), std::make_pair(2, 5));
  Click(CellCentre(1, 7));
  Click(CellCentre(1, 7));
  // The first click takes the focus before it selects. The second click on (1, 7) completes a
  // double click, and as that cell is already selected it sends VN_ENTER without another
  // VN_SELECT.
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{VN_SETFOCUS, VN_SELECT, VN_SELECT, VN_ENTER}));
  EXPECT_EQ(SelectNotes(), (Cells{{2, 5}, {1, 7}}));
  EXPECT_EQ(notes.back().mp2, MPFROM2SHORT(1, 7));
}

TEST_F(ValueSetTest, ArrowKeysMoveTheSelectionWithinTheGrid) {
  pm::SetFocus(set);
  struct Step {
    USHORT vk;
    std::pair<int, int> selected;
  };
  // Each step starts from the cell the one before it left. Arrows stop at the edges and do not
  // wrap: LEFT and UP stay on (1, 1), and RIGHT stays on (2, 8).
  const Step steps[] = {
      {VK_LEFT, {1, 1}}, {VK_UP, {1, 1}},    {VK_RIGHT, {1, 2}}, {VK_DOWN, {2, 2}}, {VK_DOWN, {2, 2}},
      {VK_END, {2, 8}},  {VK_RIGHT, {2, 8}}, {VK_UP, {1, 8}},    {VK_HOME, {1, 1}},
  };
  for (const Step& s : steps) {
    Key(s.vk);
    EXPECT_EQ(Selected(), s.selected) << "vk " << s.vk;
  }
  // Nine keys give five notifications, since the four that meet an edge change nothing.
  EXPECT_EQ(SelectNotes(), (Cells{{1, 2}, {2, 2}, {2, 8}, {1, 8}, {1, 1}}));
  // Drops the focus and selection notifications so far, so that only the next two keys count.
  notes.clear();
  Key(VK_NEWLINE);
  Key(VK_TAB);  // not the value set's
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{VN_ENTER}));
}

TEST_F(ValueSetTest, AGridWithoutCellsOrBeyondUseIsRefused) {
  // The last grid would have 3,600,000,000 cells, more than a signed 32-bit count can hold, though
  // each dimension fits its field.
  for (VSCDATA data : {VSCDATA{sizeof(VSCDATA), 0, 8}, VSCDATA{sizeof(VSCDATA), 2, 0},
                       VSCDATA{sizeof(VSCDATA), 60000, 60000}})
    EXPECT_EQ(pm::CreateWindow(parent, WC_VALUESET, "", WS_VISIBLE | VS_COLORINDEX, {0, 0, 100, 20}, parent,
                               HWND_TOP, 9, &data, sizeof data),
              0u)
        << data.usRowCount << " x " << data.usColumnCount;
  const HWND plain = pm::CreateWindow(parent, WC_VALUESET, "", WS_VISIBLE | VS_COLORINDEX, {0, 0, 100, 20},
                                      parent, HWND_TOP, 9, nullptr, 0);
  EXPECT_EQ(DumpOf(plain)["selected"], nlohmann::json::array({1, 1}));  // one cell without control data
}

TEST_F(ValueSetTest, LooksLikeAGridOfColoursWithADottedCursor) {
  pm::SetFocus(set);
  // Two steps from (1, 1) put the cursor on (1, 3), whose colour index is 2; its centre must still
  // show that colour under the cursor.
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Shot("valueset");
  const pm::Rect r = pm::DesktopRect(set);
  EXPECT_EQ(PixelAt({r.x, r.y + r.cy / 2}), (pm::Rgb{128, 128, 128}));  // the thin border
  EXPECT_EQ(PixelAt(CellCentre(1, 3)), pm::palette::StandardColour(2));
}

}  // namespace
