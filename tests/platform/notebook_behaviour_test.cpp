// What the notebook does: the BKN_PAGESELECTED sequences of turns by message, mouse
// and keyboard (turns from inside the handler included), page windows that come and
// go with their pages, tabs that scroll, and how it looks.
#include <algorithm>
#include <functional>
#include <utility>

#include "controls/notebook/notebook_state.h"
#include "notebook_test_fixture.h"

namespace {

using nbtest::NotebookTest;
using nbtest::Selected;
using Seq = std::vector<Selected>;

// Drives a live notebook control through messages, clicks and keys, and checks the resulting
// sequence of page turns, the page on top, the focus and the page windows. Each turn is logged as
// a pair of the page that was on top and the page that comes to it, with 0 where there was none.
// The tests share that log, so a test clears it after its own set-up turns and before the steps it
// judges. The page windows are siblings of the notebook under the same owner, which is why their
// rectangles are compared in the owner's pixels and their order in the owner's child list.
class NotebookBehaviourTest : public NotebookTest {
 protected:
  // Where the page window of the top page belongs, in the owner's pixels.
  pm::Rect PageRectInOwner() {
    // The message works in the notebook's own pixels, so the window rectangle goes in with its
    // origin at 0, 0 and the notebook's position in its owner is added afterwards. TRUE asks for
    // the page rectangle of a window; FALSE would go the other way.
    const pm::Rect b = pm::Find(book)->rect;
    RECTL r{0, 0, b.cx, b.cy};
    Send(BKM_CALCPAGERECT, MPFROMP(&r), MPFROMSHORT(TRUE));
    return {b.x + r.xLeft, b.y + r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom};
  }
  // Makes a page window and ties it to the page in one step. It uses EXPECT because ASSERT cannot
  // stand in a function that returns a value. If `item` is given, it receives a window inside the
  // page that a test can give the focus to.
  HWND Associate(ULONG page, const std::string& title, HWND* item = nullptr) {
    const HWND window = MakePageWindow(title, item);
    EXPECT_TRUE(Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(page), MPFROMHWND(window)));
    return window;
  }
  bool Shown(HWND window) { return pm::IsVisible(window); }
  // A higher index means nearer to the top among the owner's children. A window that is not in the
  // list gets the size of the list.
  size_t ZIndex(HWND window) {
    const auto& kids = pm::Find(owner)->children;
    return static_cast<size_t>(std::find(kids.begin(), kids.end(), window) - kids.begin());
  }
};

TEST_F(NotebookBehaviourTest, TheFirstPageInsertedComesToTheTopAndSaysSo) {
  const ULONG p1 = Insert(BKA_MAJOR);
  EXPECT_EQ(Top(), p1);
  EXPECT_EQ(log.selected, (Seq{{0, p1}}));
  Insert(BKA_MAJOR);
  Insert(BKA_MINOR, BKA_FIRST);
  // Still one entry after three insertions, though the third page went in front of the first.
  EXPECT_EQ(log.selected.size(), 1u) << "later pages do not come to the top";
  EXPECT_EQ(Top(), p1);
}

TEST_F(NotebookBehaviourTest, TurnToPageNotifiesEveryTimeAlsoForThePageOnTop) {
  const auto pp = MakeProgramPages();
  // Inserting the pages has already logged the first one coming to the top.
  log.selected.clear();
  EXPECT_TRUE(Turn(pp.p1));  // as at start-up: the first page is on top already
  EXPECT_TRUE(Turn(pp.p3));
  EXPECT_TRUE(Turn(pp.p3));
  EXPECT_EQ(log.selected, (Seq{{pp.p1, pp.p1}, {pp.p1, pp.p3}, {pp.p3, pp.p3}}));
}

// An owner that turns again when told of certain pages: each turn gets its own
// notification, in order, and the last turn stays, with its page window shown.
TEST_F(NotebookBehaviourTest, TurnsFromInsideTheNotificationStay) {
  const auto pp = MakeProgramPages();
  // Page 2 has no window here, so a turn that passes through it shows none.
  const std::map<ULONG, HWND> windows = {{pp.p1, Associate(pp.p1, "1")},
                                         {pp.p2a, Associate(pp.p2a, "2A")},
                                         {pp.p2b, Associate(pp.p2b, "2B")},
                                         {pp.p3, Associate(pp.p3, "3")}};
  // `redirect` maps a page the owner is told of to the page it turns to from inside the handler.
  // In the second row the turn to Page 2 leads to 2A and that one to Page 3, so one call gives
  // three notifications and Page 3 stays.
  const struct {
    std::map<ULONG, ULONG> redirect;
    ULONG target;
    Seq expected;
    ULONG top;
  } cases[] = {
      {{{pp.p2, pp.p2a}}, pp.p2, {{pp.p1, pp.p2}, {pp.p2, pp.p2a}}, pp.p2a},
      {{{pp.p2, pp.p2a}, {pp.p2a, pp.p3}}, pp.p2, {{pp.p1, pp.p2}, {pp.p2, pp.p2a}, {pp.p2a, pp.p3}}, pp.p3},
      {{{pp.p3, pp.p2}, {pp.p2, pp.p2a}}, pp.p3, {{pp.p1, pp.p3}, {pp.p3, pp.p2}, {pp.p2, pp.p2a}}, pp.p2a},
      {{{pp.p1, pp.p2b}}, pp.p1, {{pp.p1, pp.p1}, {pp.p1, pp.p2b}}, pp.p2b},
  };
  for (const auto& c : cases) {
    // The redirections of the row before must be gone, or the turn back to Page 1 might not end
    // there. Those of this row come after that turn, because the last row redirects Page 1 itself.
    log.redirect.clear();
    Turn(pp.p1);
    log.selected.clear();
    log.redirect = c.redirect;
    EXPECT_TRUE(Turn(c.target));
    EXPECT_EQ(log.selected, c.expected);
    EXPECT_EQ(Top(), c.top);
    // Shown windows must match the final page; one left visible from a turn in between would fail
    // here.
    for (const auto& [page, window] : windows)
      EXPECT_EQ(Shown(window), page == c.top) << "window of " << page;
  }
}

TEST_F(NotebookBehaviourTest, UserTurnsWithTabsAndPageButtons) {
  const auto pp = MakeProgramPages();
  Turn(pp.p1);
  log.selected.clear();
  log.redirect = {{pp.p2, pp.p2a}};  // as the program does with its parent page
  EXPECT_TRUE(PageDump(pp.p2a)["tabrect"].is_null()) << "minor tabs of another section are not shown";

  ClickTab(pp.p3);
  // Page 2 redirects to 2A, so this one click gives two notifications and brings out the minor
  // tabs of its section.
  ClickTab(pp.p2);
  EXPECT_TRUE(PageDump(pp.p2a)["tabrect"].is_array());
  EXPECT_EQ(PageDump(pp.p2a)["top"], true);
  ClickTab(pp.p2b);
  // The page buttons step through the pages in their order, minor pages included: from 2B forward
  // to Page 3, then back to 2B and 2A.
  ClickButton("next");
  ClickButton("prev");
  ClickButton("prev");
  // Seven turns from six actions, as the click on Page 2's tab counts twice.
  EXPECT_EQ(log.selected, (Seq{{pp.p1, pp.p3},
                               {pp.p3, pp.p2},
                               {pp.p2, pp.p2a},
                               {pp.p2a, pp.p2b},
                               {pp.p2b, pp.p3},
                               {pp.p3, pp.p2b},
                               {pp.p2b, pp.p2a}}));
  EXPECT_EQ(pm::Focus(), book) << "a click on a tab gives the notebook the focus";
}

TEST_F(NotebookBehaviourTest, PageButtonsDoNothingWhereThereIsNoPage) {
  const auto pp = MakeProgramPages();
  Turn(pp.p1);
  log.selected.clear();
  // Nothing lies before Page 1, and nothing after Page 3 below, so the one entry expected is the
  // Turn between the two clicks.
  ClickButton("prev");
  Turn(pp.p3);
  ClickButton("next");
  EXPECT_EQ(log.selected, (Seq{{pp.p1, pp.p3}}));
}

TEST_F(NotebookBehaviourTest, AltPageDownAndUpReachTheNotebookFromItsPages) {
  const auto pp = MakeProgramPages();
  HWND item = 0;
  Associate(pp.p1, "1", &item);
  Turn(pp.p1);
  pm::SetFocus(item);
  log.selected.clear();
  Key(VK_PAGEDOWN);  // without Alt, the page's own business
  EXPECT_TRUE(log.selected.empty());
  // The last argument is Alt; the one before it is Ctrl, as the next test uses it.
  Key(VK_PAGEDOWN, 0, false, false, true);
  // The control with the focus sits in Page 1's window, which this turn hides. The next two keys
  // therefore start from the notebook itself, not from a page.
  EXPECT_EQ(pm::Focus(), book) << "the focus leaves the page that was hidden for the notebook";
  Key(VK_PAGEDOWN, 0, false, false, true);
  Key(VK_PAGEUP, 0, false, false, true);
  EXPECT_EQ(log.selected, (Seq{{pp.p1, pp.p2}, {pp.p2, pp.p2a}, {pp.p2a, pp.p2}}));
}

// Ctrl+PageDown / Ctrl+PageUp turn pages as Alt+ does, even from the text controls
// that use PageDown and PageUp themselves.
TEST_F(NotebookBehaviourTest, CtrlPageDownAndUpTurnPagesFromTextControls) {
  const auto pp = MakeProgramPages();
  HWND item = 0;
  const HWND page = Associate(pp.p1, "1", &item);
  const HWND mle =
      pm::CreateWindow(page, WC_MLE, "one\ntwo", WS_VISIBLE, {10, 40, 80, 40}, page, HWND_TOP, 2, nullptr, 0);
  const HWND field =
      pm::CreateWindow(page, WC_ENTRYFIELD, "x", WS_VISIBLE, {10, 10, 80, 20}, page, HWND_TOP, 3, nullptr, 0);
  // The focus is set anew for each control, since turning to Page 2 hides the window both controls
  // are in. The second key is pressed in that state and must still turn back.
  for (HWND control : {mle, field}) {
    Turn(pp.p1);
    log.selected.clear();
    pm::SetFocus(control);
    Key(VK_PAGEDOWN, 0, false, true);
    Key(VK_PAGEUP, 0, false, true);
    EXPECT_EQ(log.selected, (Seq{{pp.p1, pp.p2}, {pp.p2, pp.p1}}));
  }
  // The keys turned pages without changing the text they were pressed in.
  EXPECT_EQ(pm::WindowText(mle), "one\ntwo");
}

TEST_F(NotebookBehaviourTest, KeysWhileTheNotebookHasTheFocus) {
  const auto pp = MakeProgramPages();
  HWND item = 0;
  Associate(pp.p1, "1", &item);
  Turn(pp.p1);
  pm::SetFocus(book);
  log.selected.clear();

  Key(VK_DOWN);  // the cursor moves to Page 2's tab; nothing turns yet
  EXPECT_TRUE(log.selected.empty());
  Key(VK_NEWLINE);
  // End and Home turn at once, unlike the arrows, which only move the cursor until Enter or Space.
  Key(VK_END);
  Key(VK_HOME);
  Type("3");  // the mnemonic of "Page ~3"
  // Two steps up from Page 3 reach Page 1, so the cursor went over the major tabs and passed by 2B
  // and 2A.
  Key(VK_UP);
  Key(VK_UP);
  Key(VK_SPACE, ' ');
  // This turn is logged too: it is the pair from Page 1 to 2A in the sequence below.
  Turn(pp.p2a);
  Key(VK_RIGHT);  // along the minor tabs
  Key(VK_NEWLINE);
  EXPECT_EQ(log.selected, (Seq{{pp.p1, pp.p2},
                               {pp.p2, pp.p3},
                               {pp.p3, pp.p1},
                               {pp.p1, pp.p3},
                               {pp.p3, pp.p1},
                               {pp.p1, pp.p2a},
                               {pp.p2a, pp.p2b}}));

  // Page 1 is the page with a window here, so it has to be on top for Alt+Down to have somewhere
  // to go.
  Turn(pp.p1);
  pm::SetFocus(book);
  Key(VK_DOWN, 0, false, false, true);
  EXPECT_EQ(pm::Focus(), item) << "Alt+Down returns into the page";
  Key(VK_UP, 0, false, false, true);
  EXPECT_EQ(pm::Focus(), book) << "Alt+Up from the page goes to the notebook";
}

// Choosing the page that is on top already turns nothing, so the owner is not told and
// the focus stays where it is.
TEST_F(NotebookBehaviourTest, ChoosingThePageOnTopNotifiesNothing) {
  const auto pp = MakeProgramPages();
  HWND item = 0;
  Associate(pp.p1, "1", &item);
  // Each row names the page to put on top and an action that chooses that same page. This differs
  // from BKM_TURNTOPAGE, which notifies even for the page on top.
  const struct {
    const char* what;
    ULONG top;
    std::function<void()> act;
  } cases[] = {
      {"a click on its tab", pp.p1, [&] { ClickTab(pp.p1); }},
      {"a click on its minor tab", pp.p2b, [&] { ClickTab(pp.p2b); }},
      {"Enter", pp.p3, [&] { Key(VK_NEWLINE); }},
      {"Enter on the keypad", pp.p3, [&] { Key(VK_ENTER); }},
      {"Space", pp.p3, [&] { Key(VK_SPACE, ' '); }},
      {"Home", pp.p1, [&] { Key(VK_HOME); }},
      {"End", pp.p3, [&] { Key(VK_END); }},
      {"its mnemonic", pp.p3, [&] { Type("3"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The turn itself notifies, so the log is cleared after it. The focus is set before the action
    // because the keys must reach the notebook.
    Turn(c.top);
    pm::SetFocus(book);
    log.selected.clear();
    c.act();
    EXPECT_TRUE(log.selected.empty()) << testing::PrintToString(log.selected);
    EXPECT_EQ(Top(), c.top);
    EXPECT_EQ(pm::Focus(), book);
  }
  // A page that does come to the top still says so.
  ClickTab(pp.p1);
  // The last row left Page 3 on top, so the turn starts from there.
  EXPECT_EQ(log.selected, (Seq{{pp.p3, pp.p1}}));
}

TEST_F(NotebookBehaviourTest, PageWindowsComeAndGoWithTheirPages) {
  const auto pp = MakeProgramPages();
  Turn(pp.p1);
  // NULL means a known page without a window; an unknown page would give the invalid result
  // instead.
  EXPECT_EQ(Send(BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(pp.p1)), nullptr);
  const HWND w1 = Associate(pp.p1, "1");
  EXPECT_EQ(HWNDFROMMP(Send(BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(pp.p1))), w1);
  // The tie also makes the page window point its `keysTo` at the notebook. Taking the window away
  // resets it to 0.
  EXPECT_EQ(pm::Find(w1)->keysTo, book);
  EXPECT_TRUE(Shown(w1));
  EXPECT_EQ(pm::Find(w1)->rect, PageRectInOwner());
  EXPECT_GT(ZIndex(w1), ZIndex(book)) << "above the notebook, to be seen";
  EXPECT_EQ(PageDump(pp.p1)["window"], w1);

  const HWND w3 = Associate(pp.p3, "3");
  EXPECT_FALSE(Shown(w3)) << "a page not on top hides its window";
  Turn(pp.p3);
  EXPECT_FALSE(Shown(w1));
  EXPECT_TRUE(Shown(w3));
  EXPECT_EQ(pm::Find(w3)->rect, PageRectInOwner());

  // With SWP_SIZE alone the position arguments are ignored, and with SWP_MOVE below the size
  // arguments are, so each call tests one change by itself.
  pm::SetWindowPos(book, 0, 0, 0, 400, 350, SWP_SIZE);
  EXPECT_EQ(pm::Find(w3)->rect, PageRectInOwner()) << "sized with the notebook";
  pm::SetWindowPos(book, 0, 15, 25, 0, 0, SWP_MOVE);
  EXPECT_EQ(pm::Find(w3)->rect, PageRectInOwner()) << "moved with the notebook";
  // The page window is a sibling of the notebook and not its child, so hiding the notebook does
  // not hide it by itself; the notebook has to do that, and to show it again.
  pm::SetWindowPos(book, 0, 0, 0, 0, 0, SWP_HIDE);
  EXPECT_FALSE(Shown(w3));
  pm::SetWindowPos(book, 0, 0, 0, 0, 0, SWP_SHOW);
  EXPECT_TRUE(Shown(w3));

  Turn(pp.p1);
  // This window was hidden while the notebook was sized and moved, so it must be placed by the
  // present size when its page comes back to the top.
  EXPECT_EQ(pm::Find(w1)->rect, PageRectInOwner());
  ASSERT_TRUE(Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(pp.p1), nullptr));
  EXPECT_FALSE(Shown(w1));
  EXPECT_EQ(pm::Find(w1)->keysTo, 0u);
  EXPECT_EQ(Send(BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(pp.p1)), nullptr);

  // A refused window gives NULL, as the page itself is known.
  EXPECT_EQ(Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(pp.p1), MPFROMHWND(book)), nullptr) << "not itself";
  EXPECT_EQ(Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(pp.p1), MPFROMHWND(owner)), nullptr) << "nor its parent";
  EXPECT_EQ(Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(pp.p1), MPFROMHWND(0x00012345)), nullptr)
      << "nor no window";

  // Page 1 is on top at this moment, so the notebook must drop the window of a page that is not
  // being shown.
  pm::DestroyWindow(w3);
  EXPECT_EQ(Send(BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(pp.p3)), nullptr) << "a destroyed window is gone";
  Turn(pp.p3);

  // Created at the bottom and without WS_VISIBLE: the tie alone has to bring it above the
  // notebook.
  const HWND under = pm::CreateWindow(owner, "NotebookPage", "under", 0, {0, 0, 100, 100}, owner, HWND_BOTTOM,
                                      0, nullptr, 0);
  ASSERT_TRUE(Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(pp.p3), MPFROMHWND(under)));
  EXPECT_GT(ZIndex(under), ZIndex(book)) << "a window below the notebook is raised above it";
}

TEST_F(NotebookBehaviourTest, TabsThatDoNotFitScrollByOne) {
  // Small enough that thirty major tabs cannot fit in the column.
  pm::SetWindowPos(book, 0, 0, 0, 420, 260, SWP_SIZE);
  std::vector<ULONG> pages;
  for (int i = 0; i < 30; ++i) {
    pages.push_back(Insert(BKA_MAJOR));
    const std::string text = "Tab " + std::to_string(i);
    Send(BKM_SETTABTEXT, MPFROMLONG(pages.back()), MPFROMP(text.c_str()));
  }
  // Gives the indices of the pages whose tabs are on screen; the dump holds a rectangle for those
  // and null for the others.
  auto shown = [&] {
    std::vector<size_t> indices;
    for (size_t i = 0; i < pages.size(); ++i)
      if (PageDump(pages[i])["tabrect"].is_array()) indices.push_back(i);
    return indices;
  };
  const std::vector<size_t> before = shown();
  ASSERT_FALSE(before.empty());
  ASSERT_LT(before.size(), pages.size());
  EXPECT_EQ(before.front(), 0u);

  // The place of the arrow depends on the tab sizes and the scrolling, so it is taken from the
  // layout of the live state. That is in the notebook's pixels, hence the desktop offset added for
  // the click.
  const auto* st = pm::State<pm::notebook::NotebookState>(book);
  const pm::Rect forward = pm::notebook::LayoutOf(*st).major.forward;
  const pm::Rect desk = pm::DesktopRect(book);
  Click({desk.x + forward.x + forward.cx / 2, desk.y + forward.y + forward.cy / 2});
  const std::vector<size_t> after = shown();
  // The strip moves by one tab at both ends: if tabs 0 to 6 were shown, it is now 1 to 7.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.front(), 1u);
  EXPECT_EQ(after.back(), before.back() + 1);

  Turn(pages.back());
  EXPECT_TRUE(PageDump(pages.back())["tabrect"].is_array()) << "turning to a page shows its tab";
  Shot("notebook_scrolled");
}

// A turn that scrolls the tabs moves the column's pixels and paints only what changed;
// the notebook must look exactly as if it had been painted whole.
TEST_F(NotebookBehaviourTest, ScrolledTabsLookAsIfPaintedWhole) {
  pm::SetWindowPos(book, 0, 0, 0, 420, 260, SWP_SIZE);
  std::vector<ULONG> pages;
  for (int i = 0; i < 24; ++i) {
    pages.push_back(Insert(BKA_MAJOR | BKA_STATUSTEXTON));
    const std::string tab = "Tab ~" + std::to_string(i), status = "Status " + std::to_string(i);
    Send(BKM_SETTABTEXT, MPFROMLONG(pages.back()), MPFROMP(tab.c_str()));
    Send(BKM_SETSTATUSLINETEXT, MPFROMLONG(pages.back()), MPFROMP(status.c_str()));
  }
  // One page has a window, so the comparison also covers a turn that shows it and one that hides
  // it.
  Associate(pages[5], "Page 5");
  const pm::Rect desk = pm::DesktopRect(book);
  // Pending painting is carried out first, then the notebook's area is read row by row from its
  // lowest y, left to right.
  auto pixels = [&] {
    Pump();
    std::vector<pm::Rgb> all;
    for (int y = desk.y; y < desk.top(); ++y)
      for (int x = desk.x; x < desk.right(); ++x) all.push_back(PixelAt({x, y}));
    return all;
  };
  // Forward one by one, back one by one, a jump further than a column, with and without
  // the notebook's focus cursor.
  std::vector<size_t> turns;
  for (size_t i = 0; i < pages.size(); ++i) turns.push_back(i);
  // The index is unsigned, so the test comes before the decrement: the loop gives 23 down to 0 and
  // ends without wrapping.
  for (size_t i = pages.size(); i-- > 0;) turns.push_back(i);
  turns.push_back(pages.size() - 1);
  for (const size_t i : turns) {
    // Set at page 12, so the turns to pages 0 to 11 on the way forward come before it.
    if (i == 12) pm::SetFocus(book);
    Turn(pages[i]);
    // The picture after the turn must be taken before Invalidate, or both would show the notebook
    // painted whole and could not differ.
    const std::vector<pm::Rgb> turned = pixels();
    pm::Invalidate(book);
    const std::vector<pm::Rgb> whole = pixels();
    const auto differs = std::mismatch(turned.begin(), turned.end(), whole.begin()).first - turned.begin();
    // With no difference the index equals the number of pixels. Otherwise it gives the place: with
    // a width of 420, index 845 is 5 pixels right and 2 rows up from the corner.
    ASSERT_EQ(differs, std::ssize(turned))
        << "after turning to page " << i << ", at desktop pixel (" << desk.x + differs % desk.cx << ", "
        << desk.y + differs / desk.cx << ")";
  }
}

TEST_F(NotebookBehaviourTest, DeletingTheTopPageTurnsToTheNext) {
  const auto pp = MakeProgramPages();
  Turn(pp.p2a);
  log.selected.clear();
  Send(BKM_DELETEPAGE, MPFROMLONG(pp.p2a), MPFROMSHORT(BKA_SINGLE));
  Send(BKM_DELETEPAGE, MPFROMLONG(pp.p3), MPFROMSHORT(BKA_SINGLE));   // not on top: no turn
  Send(BKM_DELETEPAGE, MPFROMLONG(pp.p2b), MPFROMSHORT(BKA_SINGLE));  // the last: back to the one before
  // Pages 1 and 2 are still there and Page 2 is on top, yet deleting all of them at once notifies
  // nothing.
  Send(BKM_DELETEPAGE, nullptr, MPFROMSHORT(BKA_ALL));
  EXPECT_EQ(log.selected, (Seq{{0, pp.p2b}, {0, pp.p2}})) << "the page that was on top is gone";
  EXPECT_EQ(Top(), 0u);
}

TEST_F(NotebookBehaviourTest, LooksLikeAClassicNotebook) {
  const auto pp = MakeProgramPages();
  Associate(pp.p1, "Page 1: sample controls");
  Associate(pp.p2a, "Page 2A");
  Turn(pp.p1);
  Shot("notebook");
  Turn(pp.p2a);
  pm::SetFocus(book);
  Shot("notebook_minor");
  const auto dump = BookDump();
  EXPECT_EQ(dump["pages"].size(), 5u);
}

// The window that loses the focus to a tab click may destroy the notebook: the click
// then turns nothing and touches nothing of it.
HWND g_bookToDestroy = 0;
// Stands in for an owner's control that reacts to losing the focus by tearing the notebook down in
// the middle of the click.
MRESULT DestroysTheBookOnLosingFocus(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The low word of mp2 is 0 when the window loses the focus. The handle is set to 0 before
  // DestroyWindow runs, so a further focus message cannot destroy the notebook twice.
  if (msg == WM_SETFOCUS && !SHORT1FROMMP(mp2) && g_bookToDestroy)
    pm::DestroyWindow(std::exchange(g_bookToDestroy, 0));
  return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(NotebookBehaviourTest, AClickWhoseFocusChangeDestroysTheNotebookEndsThere) {
  const auto pp = MakeProgramPages();
  Turn(pp.p1);
  ASSERT_TRUE(WinRegisterClass(hab, "Destroyer", DestroysTheBookOnLosingFocus, 0, 0));
  const HWND destroyer =
      pm::CreateWindow(owner, "Destroyer", "", WS_VISIBLE, {0, 0, 10, 10}, owner, HWND_TOP, 2, nullptr, 0);
  pm::SetFocus(destroyer);
  log.selected.clear();
  // Set only now, when the destroyer already has the focus, so that the click is what takes it
  // away.
  g_bookToDestroy = book;
  // Page 3 is not on top, so this click would turn to it if the notebook lived on.
  ClickTab(pp.p3);
  EXPECT_EQ(pm::Find(book), nullptr);
  EXPECT_TRUE(log.selected.empty());
}

}  // namespace
