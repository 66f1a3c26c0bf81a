// The list box: items and selection through its messages, the mouse and the keys,
// and what its owner hears.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/text_rows.h"
#include "gpi/look.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace {

constexpr USHORT kId = 3002;

// A list box in a dialog parent that is also its owner, so the list's notices arrive there and the
// tests read them back with Codes(kId).
class ListBoxTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeDialogParent({0, 0, 600, 400});
    // The size is in dialog units, so the number of rows that fit follows the font; tests that
    // need it work it out instead of fixing a number.
    const pm::Size size = pm::DialogUnitsToPixels(parent, {172, 40});  // the page's list box
    list = pm::CreateWindow(parent, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, {20, 200, size.cx, size.cy},
                            parent, HWND_TOP, kId, nullptr, 0);
    ASSERT_NE(list, 0u);
    Pump();
  }

  // The answer comes back pointer-sized; the cast through intptr_t keeps the sign of codes such as
  // LIT_ERROR and LIT_NONE.
  LONG Send(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
    return static_cast<LONG>(reinterpret_cast<intptr_t>(pm::SendMsg(list, msg, mp1, mp2)));
  }
  LONG Insert(SHORT where, const char* text) {
    return Send(LM_INSERTITEM, MPFROMSHORT(where), MPFROMP(text));
  }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) Insert(LIT_END, ("Item " + std::to_string(i)).c_str());
  }
  // Reads the items back through the messages alone, so a test compares what a program would see.
  // Texts of 64 bytes or more would come back cut.
  std::vector<std::string> Items() {
    std::vector<std::string> out;
    for (LONG i = 0; i < Send(LM_QUERYITEMCOUNT); ++i) {
      char buf[64];
      Send(LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
      out.emplace_back(buf);
    }
    return out;
  }
  LONG Selection() { return Send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); }
  // The centre of item `index` in desktop pixels, with the list scrolled to `top`.
  pm::Point RowCentre(int index, int top = 0) {
    const pm::Rect r = pm::DesktopRect(list);
    const int32_t h = pm::rows::RowHeight(pm::UnscaledLook());
    // Desktop y grows upwards, so rows are counted down from the top edge, past the 2 pixel
    // border. With rows 20 high and top 0, item 1 is centred 2 + 20 + 10 = 32 pixels below that
    // edge.
    return {r.x + 40, r.top() - 2 - (index - top) * h - h / 2};
  }

  HWND parent = 0;
  HWND list = 0;
};

TEST_F(ListBoxTest, InsertsWhereAskedAndAnswersTheIndex) {
  struct Step {
    SHORT where;
    const char* text;
    LONG answer;
  };
  // A sorted insert goes before the first item that sorts after it: "fig" lands between "Apple"
  // and "pear". "kiwi" at the end then breaks the order, which a plain insert may do. With five
  // items in the list, index 6 lies past the end and is refused.
  const Step steps[] = {
      {LIT_END, "pear", 0},
      {LIT_SORTASCENDING, "Apple", 0},  // case does not decide the order
      {LIT_SORTASCENDING, "fig", 1},
      {LIT_END, "kiwi", 3},
      {1, "banana", 1},
      {6, "too far", LIT_ERROR},
      {-7, "bad code", LIT_ERROR},
  };
  for (const Step& s : steps) EXPECT_EQ(Insert(s.where, s.text), s.answer) << s.text;
  EXPECT_EQ(Items(), (std::vector<std::string>{"Apple", "banana", "fig", "pear", "kiwi"}));
  EXPECT_EQ(Send(LM_INSERTITEM, MPFROMSHORT(LIT_END), nullptr), LIT_ERROR);

  Send(LM_DELETEALL);
  for (const char* t : {"b", "c", "a"}) Insert(LIT_SORTDESCENDING, t);
  EXPECT_EQ(Items(), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_TRUE(Codes(kId).empty());  // inserting tells the owner nothing
}

TEST_F(ListBoxTest, SelectionFollowsTheItemsAndTellsTheOwnerOnce) {
  EXPECT_EQ(Selection(), LIT_NONE);
  EXPECT_TRUE(DumpOf(list)["selected"].is_null());
  Fill(5);
  EXPECT_EQ(Send(LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE)), TRUE);
  EXPECT_EQ(Send(LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE)), TRUE);  // no change, no news
  EXPECT_EQ(Selection(), 2);
  EXPECT_EQ(DumpOf(list)["selected"], 2);
  EXPECT_EQ(Send(LM_QUERYSELECTION, MPFROMSHORT(2)), LIT_NONE);  // none after the selected one

  Insert(0, "first");  // the selection moves with its item
  EXPECT_EQ(Selection(), 3);
  // The answer is the number of items left, here 6 - 1 = 5. The refused delete further down names
  // index 4 when only 0 to 3 remain.
  EXPECT_EQ(Send(LM_DELETEITEM, MPFROMSHORT(0)), 5);
  EXPECT_EQ(Selection(), 2);
  EXPECT_EQ(Send(LM_SELECTITEM, MPFROMSHORT(4), MPFROMSHORT(FALSE)), TRUE);  // not selected: stays
  EXPECT_EQ(Selection(), 2);
  EXPECT_EQ(Send(LM_SELECTITEM, MPFROMSHORT(9), MPFROMSHORT(TRUE)), FALSE);
  EXPECT_EQ(Send(LM_DELETEITEM, MPFROMSHORT(2)), 4);  // deleting it leaves none
  EXPECT_EQ(Selection(), LIT_NONE);
  Send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  Send(LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
  EXPECT_EQ(Selection(), LIT_NONE);
  EXPECT_EQ(Send(LM_DELETEITEM, MPFROMSHORT(4)), LIT_ERROR);

  // Holds every notice since the list was made, so one more, say for the repeated select or the
  // refused index 9, fails here.
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{LN_SELECT, LN_SELECT, LN_SELECT}));
  EXPECT_EQ(notes[0].mp2, MPFROMHWND(list));
}

TEST_F(ListBoxTest, ItemTextIsCutToTheBufferOnACharacterBoundary) {
  Insert(LIT_END, "Grüße");  // ü and ß are two bytes each
  struct Case {
    SHORT cchMax;
    const char* text;
  };
  // cchMax counts bytes and includes the terminating zero. 4 leaves room for 3 bytes, which would
  // split the ü, so only "Gr" comes back; 5 leaves 4 and the ü fits.
  const Case cases[] = {{1, ""},    {3, "Gr"},   {4, "Gr"},    {5, "Grü"},
                        {6, "Grü"}, {7, "Grüß"}, {8, "Grüße"}, {50, "Grüße"}};
  for (const Case& c : cases) {
    char buf[64];
    // Filled with 'x' so that a missing terminator shows up instead of being hidden by zeros
    // already there.
    std::fill(std::begin(buf), std::end(buf), 'x');
    EXPECT_EQ(Send(LM_QUERYITEMTEXT, MPFROM2SHORT(0, c.cchMax), MPFROMP(buf)), LONG(std::strlen(c.text)));
    EXPECT_STREQ(buf, c.text) << "cchMax " << c.cchMax;
  }
  char buf[8];
  // Lengths are in bytes as well: five characters, 7 bytes. For an item that is not there the
  // length message answers LIT_ERROR, but the text message answers 0.
  EXPECT_EQ(Send(LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(0)), 7);
  EXPECT_EQ(Send(LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(1)), LIT_ERROR);
  EXPECT_EQ(Send(LM_QUERYITEMTEXT, MPFROM2SHORT(1, 8), MPFROMP(buf)), 0);
  EXPECT_EQ(Send(LM_QUERYITEMTEXT, MPFROM2SHORT(0, 8), nullptr), 0);

  EXPECT_EQ(Send(LM_SETITEMTEXT, MPFROMSHORT(0), MPFROMP("Hi")), TRUE);
  EXPECT_EQ(Items(), (std::vector<std::string>{"Hi"}));
  EXPECT_EQ(Send(LM_SETITEMTEXT, MPFROMSHORT(3), MPFROMP("x")), FALSE);
  EXPECT_EQ(Send(LM_SETITEMHANDLE, MPFROMSHORT(0), MPFROMLONG(77)), TRUE);
  EXPECT_EQ(Send(LM_QUERYITEMHANDLE, MPFROMSHORT(0)), 77);
}

TEST_F(ListBoxTest, SearchStringFindsExactPrefixOrSubstringFromAStart) {
  for (const char* t : {"Alpha", "beta", "alphabet", "Gamma"}) Insert(LIT_END, t);
  struct Case {
    USHORT how;
    SHORT after;
    const char* text;
    LONG found;
  };
  // The search begins after the given item: "alph" after 0 skips "Alpha" and finds 2, and after 2
  // it passes "Gamma" and comes round to 0.
  const Case cases[] = {
      {0, LIT_FIRST, "alpha", 0},          {LSS_CASESENSITIVE, LIT_FIRST, "alpha", LIT_NONE},
      {LSS_PREFIX, LIT_FIRST, "ALPH", 0},  {LSS_PREFIX, 0, "alph", 2},  // starts after item 0
      {LSS_PREFIX, 2, "alph", 0},                                       // and wraps round
      {LSS_SUBSTRING, LIT_FIRST, "mm", 3}, {LSS_SUBSTRING | LSS_CASESENSITIVE, LIT_FIRST, "Bet", LIT_NONE},
      {0, LIT_FIRST, "delta", LIT_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Send(LM_SEARCHSTRING, MPFROM2SHORT(c.how, c.after), MPFROMP(c.text)), c.found)
        << c.text << " how " << c.how << " after " << c.after;
  EXPECT_EQ(Send(LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), nullptr), LIT_ERROR);
}

TEST_F(ListBoxTest, TopIndexStaysWithinTheItems) {
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), LIT_NONE);
  Fill(20);
  // The 4 is the border, 2 pixels at the top and 2 at the bottom; a row that shows only in part
  // does not count.
  const int visible = pm::rows::FullRows(pm::UnscaledLook(), pm::WindowRect(list).cy - 4);
  EXPECT_EQ(Send(LM_SETTOPINDEX, MPFROMSHORT(5)), TRUE);
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 5);
  // Item 19 exists, so the message is taken, but the top stops where the last item fills the last
  // full row. Index 20 is no item and is refused.
  Send(LM_SETTOPINDEX, MPFROMSHORT(19));
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 20 - visible);
  EXPECT_EQ(Send(LM_SETTOPINDEX, MPFROMSHORT(20)), FALSE);
  Send(LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));  // selecting shows the item
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 1);
  Send(LM_DELETEALL);
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), LIT_NONE);
}

TEST_F(ListBoxTest, KeysMoveTheSelection) {
  Fill(12);
  for (const char* t : {"Cherry", "cider"}) Insert(LIT_END, t);
  pm::SetFocus(list);
  const int visible = pm::rows::FullRows(pm::UnscaledLook(), pm::WindowRect(list).cy - 4);
  struct Step {
    USHORT vk;
    uint32_t chr;
    LONG selected;
  };
  // A page is one row less than what shows, so one row stays in sight as a landmark. Items 12 and
  // 13 are "Cherry" and "cider"; the letter search ignores case and goes from 13 round to 12
  // again.
  const Step steps[] = {
      {VK_DOWN, 0, 0},  // nothing selected: the first step selects the cursor item
      {VK_DOWN, 0, 1},
      {VK_UP, 0, 0},
      {VK_UP, 0, 0},
      {VK_PAGEDOWN, 0, visible - 1},
      {VK_END, 0, 13},
      {VK_DOWN, 0, 13},
      {VK_HOME, 0, 0},
      {0, 'c', 12},  // a letter finds the next item starting with it
      {0, 'C', 13},
      {0, 'c', 12},
      {VK_PAGEUP, 0, 12 - (visible - 1)},
  };
  for (const Step& s : steps) {
    Key(s.vk, s.chr);
    EXPECT_EQ(Selection(), s.selected) << "after vk " << s.vk << " chr " << s.chr;
    const LONG top = Send(LM_QUERYTOPINDEX);
    EXPECT_TRUE(s.selected >= top && s.selected < top + visible) << "item " << s.selected << " shows";
  }
  // Drops the notices of the steps above, leaving only what Enter sends.
  notes.clear();
  Key(VK_NEWLINE);
  Key(VK_TAB);  // not the list's: goes on to the owner as a key
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{LN_ENTER}));
}

TEST_F(ListBoxTest, ClicksSelectAndADoubleClickEnters) {
  Fill(3);
  Click(RowCentre(1));
  EXPECT_EQ(pm::Focus(), list);
  EXPECT_EQ(Selection(), 1);
  Click(RowCentre(2));
  Click(RowCentre(2));  // the second click of a double click
  EXPECT_EQ(Selection(), 2);
  Click(RowCentre(3));  // below the last item: nothing changes
  EXPECT_EQ(Selection(), 2);
  // One LN_SELECT for each item newly selected: neither the second click on item 2 nor the one
  // below the items adds another. The clicks on items 1 and 2 do not pair up as a double click.
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{LN_SETFOCUS, LN_SELECT, LN_SELECT, LN_ENTER}));
}

TEST_F(ListBoxTest, DraggingSelectsTheItemUnderThePointer) {
  Fill(3);
  Drag(RowCentre(0), RowCentre(2));
  EXPECT_EQ(Selection(), 2);
  // The drag makes several moves inside each row, but a notice comes only when the item changes:
  // items 0, 1 and 2, three in all.
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{LN_SETFOCUS, LN_SELECT, LN_SELECT, LN_SELECT}));
}

TEST_F(ListBoxTest, TheScrollBarScrollsByLinePageAndThumb) {
  Fill(30);
  const int visible = pm::rows::FullRows(pm::UnscaledLook(), pm::WindowRect(list).cy - 4);
  const pm::Rect r = pm::DesktopRect(list);
  // The middle of the scroll bar: 2 pixels of border, then half of its 16 pixel width.
  const int32_t barX = r.right() - 2 - 8;
  Click({barX, r.y + 4});  // the down arrow
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 1);
  Click({barX, r.top() - 4});  // the up arrow
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 0);
  // Counted up from the bottom edge: the border, the 16 pixel arrow, then 2 pixels into the track.
  // With the list at its top the thumb is at the other end, so this is a page down, not a grab.
  Click({barX, r.y + 2 + 16 + 2});  // the track below the thumb
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), visible - 1);
  Send(LM_SETTOPINDEX, MPFROMSHORT(0));
  // The release lies 50 pixels below the list; the thumb stops at the end of its track, with the
  // last items showing.
  Drag({barX, r.top() - 2 - 16 - 2}, {barX, r.y - 50});  // the thumb, all the way down
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 30 - visible);
  Drag({barX, r.y + 2 + 16 + 2}, {barX, r.top() + 50});  // and back up
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 0);
  EXPECT_EQ(Selection(), LIT_NONE);  // scrolling selects nothing
  const std::vector<USHORT> codes = Codes(kId);
  // Only a least number is asked for, as a thumb drag can scroll in several steps. The assert also
  // guards the begin() + 1 below, which needs a first element.
  ASSERT_GE(codes.size(), 7u);
  EXPECT_EQ(codes.front(), LN_SETFOCUS);
  EXPECT_TRUE(std::all_of(codes.begin() + 1, codes.end(), [](USHORT c) { return c == LN_SCROLL; }));
}

TEST_F(ListBoxTest, HoldingAScrollArrowRepeats) {
  Fill(30);
  const pm::Rect r = pm::DesktopRect(list);
  const pm::Point downArrow{r.right() - 10, r.y + 4};
  ButtonDown(downArrow);
  PumpFor(400 + 60 * 5);
  ButtonUp(downArrow);
  const LONG top = Send(LM_QUERYTOPINDEX);
  // The press alone scrolls one line, so 3 can only come from repeats. It is a lower bound because
  // the count hangs on timing.
  EXPECT_GE(top, 3);
  PumpFor(200);
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), top);  // released: no more
}

TEST_F(ListBoxTest, TheWheelScrollsThreeRowsANotch) {
  Fill(30);
  // Negative notches scroll down: 2 x 3 = 6. The last turn asks for 15 rows up from 3 and stops at
  // 0.
  Wheel(CentreOf(list), -2);
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 6);
  Wheel(CentreOf(list), 1);
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 3);
  Wheel(CentreOf(list), 5);
  EXPECT_EQ(Send(LM_QUERYTOPINDEX), 0);
}

TEST_F(ListBoxTest, LooksLikeAListWithFocusOnTheSelectedItem) {
  for (const char* t : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
    Insert(LIT_END, t);
  pm::SetFocus(list);
  // With nothing selected the first Down takes item 0, so it needs two to reach "Tuesday", the row
  // sampled below.
  Key(VK_DOWN);
  Key(VK_DOWN);
  Shot("listbox");
  const pm::Point row = RowCentre(1);
  // The sample points must miss the letters, or they would read the text's colour instead of the
  // row's.
  EXPECT_EQ(PixelAt({row.x + 60, row.y}), (pm::Rgb{0, 0, 128}));                // selection colour
  EXPECT_EQ(PixelAt({row.x + 150, RowCentre(3).y}), (pm::Rgb{255, 255, 255}));  // a plain row
  const pm::Rect r = pm::DesktopRect(list);
  EXPECT_EQ(PixelAt({r.x, r.y + r.cy / 2}), (pm::Rgb{128, 128, 128}));  // sunken border
}

}  // namespace
