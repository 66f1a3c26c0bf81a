// The notebook's messages and their results: insertion order, page queries with each
// order and style filter, invalid and deleted page IDs, page data, deletion, counts,
// texts, dimensions, colours and the page rectangle.
#include <cairo.h>

#include <array>
#include <cstdint>

#include "notebook_test_fixture.h"

namespace {

using nbtest::kInvalid;
using nbtest::NotebookTest;

// Sends the notebook its messages one by one and checks results and side effects. Three kinds of
// result are kept apart: kInvalid for a page ID that is not known, and for a bad order, filter or
// count flag in a query; NULL for bad parameters of a message that changes something; and 0 for a
// proper query that finds no page. The notebook hands out the IDs itself, so tests that check the
// order of pages store small numbers as page data and read the order back through these.
TEST_F(NotebookTest, InsertionOrders) {
  // Each step inserts page `name` with `order` relative to the page named `ref` (0: none).
  const struct {
    uintptr_t name;
    USHORT order;
    uintptr_t ref;
  } steps[] = {{1, BKA_LAST, 0}, {2, BKA_LAST, 0}, {3, BKA_FIRST, 0}, {4, BKA_NEXT, 1},
               {5, BKA_PREV, 3}, {6, BKA_LAST, 0}, {7, BKA_NEXT, 6},  {8, BKA_PREV, 2}};
  std::map<uintptr_t, ULONG> ids;
  for (const auto& s : steps) {
    // A row may refer only to pages inserted by the rows above it, since the map gives 0 for a
    // name it does not have yet.
    const ULONG id = Insert(BKA_MAJOR, s.order, s.ref ? ids[s.ref] : 0);
    ASSERT_NE(id, 0u);
    // Insertion can fail in two ways, with 0 or with kInvalid, and neither may be taken for an ID.
    ASSERT_NE(MRFROMLONG(id), kInvalid);
    Send(BKM_SETPAGEDATA, MPFROMLONG(id), reinterpret_cast<MPARAM>(s.name));
    ids[s.name] = id;
  }
  // Step by step: 1; 1 2; 3 1 2; 3 1 4 2; 5 3 1 4 2; then 6 and 7 at the end, and 8 just before 2.
  EXPECT_EQ(OrderByData(), (std::vector<uintptr_t>{5, 3, 1, 4, 8, 2, 6, 7}));
  EXPECT_EQ(LONGFROMMR(Send(BKM_QUERYPAGECOUNT)), 8u);
}

TEST_F(NotebookTest, InsertionFailures) {
  const ULONG p = Insert(BKA_MAJOR);
  // No page has this ID, so the reference is at fault. In the next call the reference is good and
  // the order is unknown, which gives NULL and an error code instead.
  EXPECT_EQ(Send(BKM_INSERTPAGE, MPFROMLONG(0x4321), MPFROM2SHORT(BKA_MAJOR, BKA_NEXT)), kInvalid);
  EXPECT_EQ(Send(BKM_INSERTPAGE, MPFROMLONG(p), MPFROM2SHORT(BKA_MAJOR, 0x0400)), nullptr);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_INVALID_PARAMETERS);
  // A page is major or minor, not both.
  EXPECT_EQ(Send(BKM_INSERTPAGE, nullptr, MPFROM2SHORT(BKA_MAJOR | BKA_MINOR, BKA_LAST)), nullptr);
  // None of the refused calls left a page behind.
  EXPECT_EQ(LONGFROMMR(Send(BKM_QUERYPAGECOUNT)), 1u);
}

// The program's shape, and more: Page 1, Page 2 with 2A and 2B, Page 3 with 3A, a page
// without a tab, and 3B.
TEST_F(NotebookTest, QueryPageIdEveryOrderAndFilter) {
  const auto pp = MakeProgramPages();
  const ULONG p3a = Insert(BKA_MINOR);
  const ULONG plain = Insert(0);
  const ULONG p3b = Insert(BKA_MINOR);
  // The rows for BKA_TOP need a minor page on top, to tell a matching filter from one that does
  // not match.
  Turn(pp.p2b);
  // The pages lie in the order 1, 2, 2A, 2B, 3, 3A, plain, 3B. A search for a major page passes
  // over whatever lies between, while one for a minor page passes over pages without a tab but
  // ends at the first major page. So the next minor from Page 1 is 0, because Page 2 is met before
  // 2A.
  const struct {
    USHORT order;
    USHORT filter;
    ULONG ref;
    ULONG expected;
    const char* what;
  } cases[] = {
      {BKA_FIRST, 0, 0, pp.p1, "first"},
      {BKA_FIRST, BKA_MAJOR, 0, pp.p1, "first major"},
      {BKA_FIRST, BKA_MINOR, 0, pp.p2a, "first minor"},
      {BKA_LAST, 0, 0, p3b, "last"},
      {BKA_LAST, BKA_MAJOR, 0, pp.p3, "last major"},
      {BKA_LAST, BKA_MINOR, 0, p3b, "last minor"},
      {BKA_NEXT, 0, pp.p1, pp.p2, "next"},
      {BKA_NEXT, 0, p3b, 0, "next after the last"},
      {BKA_NEXT, BKA_MAJOR, pp.p2, pp.p3, "next major skips the minors"},
      {BKA_NEXT, BKA_MAJOR, pp.p2a, pp.p3, "next major from a minor"},
      {BKA_NEXT, BKA_MAJOR, pp.p3, 0, "no major after the last"},
      {BKA_NEXT, BKA_MINOR, pp.p2, pp.p2a, "the first minor of a section"},
      {BKA_NEXT, BKA_MINOR, pp.p2a, pp.p2b, "next minor"},
      {BKA_NEXT, BKA_MINOR, pp.p2b, 0, "a major page ends the minor run"},
      {BKA_NEXT, BKA_MINOR, pp.p1, 0, "Page 2 comes before any minor"},
      {BKA_NEXT, BKA_MINOR, p3a, p3b, "a page without a tab is passed over"},
      {BKA_PREV, 0, pp.p2a, pp.p2, "previous"},
      {BKA_PREV, 0, pp.p1, 0, "nothing before the first"},
      {BKA_PREV, BKA_MAJOR, pp.p2, pp.p1, "previous major"},
      {BKA_PREV, BKA_MAJOR, pp.p2b, pp.p2, "a minor's major"},
      {BKA_PREV, BKA_MAJOR, pp.p1, 0, "no major before the first"},
      {BKA_PREV, BKA_MINOR, pp.p2b, pp.p2a, "previous minor"},
      {BKA_PREV, BKA_MINOR, pp.p2a, 0, "the section's major ends the run"},
      {BKA_PREV, BKA_MINOR, pp.p3, pp.p2b, "back from Page 3 the first page is 2B"},
      {BKA_PREV, BKA_MINOR, pp.p2, 0, "back from Page 2 the first page is Page 1"},
      {BKA_PREV, BKA_MINOR, plain, p3a, "from a page without a tab"},
      {BKA_TOP, 0, 0, pp.p2b, "top"},
      {BKA_TOP, BKA_MINOR, 0, pp.p2b, "top is a minor page"},
      {BKA_TOP, BKA_MAJOR, 0, 0, "top is not a major page"},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.order, c.filter, c.ref), c.expected) << c.what;

  // An order or filter that does not exist is an error, unlike the rows above that find no page
  // and give 0.
  EXPECT_EQ(Send(BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(0x0400, 0)), kInvalid) << "unknown order";
  EXPECT_EQ(Send(BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR | BKA_MINOR)), kInvalid)
      << "unknown filter";
}

TEST_F(NotebookTest, QueriesOfAnEmptyNotebook) {
  // With no pages, the answer is 0 and not kInvalid, even for the count to the end, which starts
  // from reference 0 here.
  EXPECT_EQ(Query(BKA_FIRST, BKA_MAJOR), 0u);
  EXPECT_EQ(Query(BKA_LAST), 0u);
  EXPECT_EQ(Top(), 0u);
  EXPECT_EQ(LONGFROMMR(Send(BKM_QUERYPAGECOUNT, nullptr, MPFROMSHORT(BKA_END))), 0u);
}

TEST_F(NotebookTest, UnknownAndDeletedPageIdsAreInvalidEverywhere) {
  const ULONG kept = Insert(BKA_MAJOR);
  const ULONG deleted = Insert(BKA_MAJOR);
  ASSERT_TRUE(Send(BKM_DELETEPAGE, MPFROMLONG(deleted), MPFROMSHORT(BKA_SINGLE)));
  // A page inserted now may take the deleted page's place, never its ID.
  const ULONG later = Insert(BKA_MINOR);
  EXPECT_NE(later, deleted);
  // A NULL buffer of size 0 will do, since these calls must be refused for their page ID.
  BOOKTEXT text{nullptr, 0};
  const HWND window = MakePageWindow("w");
  // Each message gets otherwise proper parameters, so that the page ID is the one thing to refuse.
  const struct {
    ULONG msg;
    MPARAM mp2;
  } messages[] = {
      {BKM_TURNTOPAGE, nullptr},
      {BKM_QUERYPAGEID, MPFROM2SHORT(BKA_NEXT, 0)},
      {BKM_QUERYPAGEID, MPFROM2SHORT(BKA_PREV, BKA_MINOR)},
      {BKM_QUERYPAGEDATA, nullptr},
      {BKM_SETPAGEDATA, MPFROMP(&text)},
      {BKM_QUERYPAGEWINDOWHWND, nullptr},
      {BKM_SETPAGEWINDOWHWND, MPFROMHWND(window)},
      {BKM_QUERYPAGESTYLE, nullptr},
      {BKM_SETSTATUSLINETEXT, MPFROMP("x")},
      {BKM_SETTABTEXT, MPFROMP("x")},
      {BKM_QUERYTABTEXT, MPFROMP(&text)},
      {BKM_QUERYSTATUSLINETEXT, MPFROMP(&text)},
      {BKM_DELETEPAGE, MPFROMSHORT(BKA_SINGLE)},
      {BKM_DELETEPAGE, MPFROMSHORT(BKA_TAB)},
      {BKM_INSERTPAGE, MPFROM2SHORT(BKA_MAJOR, BKA_NEXT)},
      {BKM_QUERYPAGECOUNT, MPFROMSHORT(BKA_END)},
  };
  // The deleted ID is tried along with two numbers that belong to no page here, one of them near
  // the top of the range.
  for (const ULONG id : {deleted, 0x00054321u, 0xFFFFFFFEu}) {
    for (const auto& m : messages)
      EXPECT_EQ(Send(m.msg, MPFROMLONG(id), m.mp2), kInvalid)
          << pm::MessageName(m.msg) << " with page " << id;
  }
  // Page 0 means "no reference" to insertions and queries, but it is not a page one can turn to.
  EXPECT_EQ(Send(BKM_TURNTOPAGE, nullptr), kInvalid) << "page 0";
  // Nothing happened to the pages there are.
  EXPECT_EQ(LONGFROMMR(Send(BKM_QUERYPAGECOUNT)), 2u);
  EXPECT_EQ(Top(), kept);
  // The refused BKM_SETPAGEWINDOWHWND must not have tied the window to the notebook either.
  EXPECT_EQ(pm::Find(window)->keysTo, 0u);
}

TEST_F(NotebookTest, PageDataKeepsAFullWidthPointer) {
  const ULONG id = Insert(BKA_MAJOR | BKA_STATUSTEXTON);
  EXPECT_EQ(Send(BKM_QUERYPAGEDATA, MPFROMLONG(id)), nullptr) << "page data starts at 0";
  // Wider than 32 bits on purpose: stored as a ULONG it would come back as 0x345678AB.
  const auto wide = reinterpret_cast<MPARAM>(static_cast<uintptr_t>(0x00007F12345678ABull));
  ASSERT_TRUE(Send(BKM_SETPAGEDATA, MPFROMLONG(id), wide));
  EXPECT_EQ(Send(BKM_QUERYPAGEDATA, MPFROMLONG(id)), wide);
  EXPECT_EQ(SHORT1FROMMR(Send(BKM_QUERYPAGESTYLE, MPFROMLONG(id))), BKA_MAJOR | BKA_STATUSTEXTON);
}

TEST_F(NotebookTest, DeletingPages) {
  // From the program's five pages and Page 3's minor 3A, each row deletes one page with
  // one flag and leaves the rest.
  const struct {
    // The numbers in `left` are the page data given below: 1 to 6 for Pages 1, 2, 2A, 2B, 3 and
    // 3A. BKA_TAB on a major page takes its minor pages along, so from Page 2 it removes 2, 3 and
    // 4; on the minor page 2A it removes that page alone.
    const char* page;
    USHORT what;
    std::vector<uintptr_t> left;
  } cases[] = {
      {"2", BKA_SINGLE, {1, 3, 4, 5, 6}}, {"2", BKA_TAB, {1, 5, 6}},  // Page 2 and its section's minor pages
      {"2A", BKA_TAB, {1, 2, 4, 5, 6}},   {"3", BKA_TAB, {1, 2, 3, 4}},
      {"1", BKA_TAB, {2, 3, 4, 5, 6}},    {"1", BKA_ALL, {}},
  };
  for (const auto& c : cases) {
    // Each row starts from an empty notebook, whatever the row before left in it.
    Send(BKM_DELETEPAGE, nullptr, MPFROMSHORT(BKA_ALL));
    const auto pp = MakeProgramPages();
    const ULONG p3a = Insert(BKA_MINOR);
    const std::map<std::string, ULONG> byName = {{"1", pp.p1}, {"2", pp.p2}, {"2A", pp.p2a}, {"3", pp.p3}};
    const ULONG ids[] = {pp.p1, pp.p2, pp.p2a, pp.p2b, pp.p3, p3a};
    for (uintptr_t i = 0; i < 6; ++i)
      Send(BKM_SETPAGEDATA, MPFROMLONG(ids[i]), reinterpret_cast<MPARAM>(i + 1));
    EXPECT_EQ(Send(BKM_DELETEPAGE, MPFROMLONG(byName.at(c.page)), MPFROMSHORT(c.what)), MRFROMLONG(TRUE));
    EXPECT_EQ(OrderByData(), c.left) << "deleting " << c.page << " with " << c.what;
    EXPECT_EQ(LONGFROMMR(Send(BKM_QUERYPAGECOUNT)), c.left.size());
  }
  EXPECT_EQ(Send(BKM_DELETEPAGE, nullptr, MPFROMSHORT(0x0040)), nullptr) << "unknown flag";
}

TEST_F(NotebookTest, PageCounts) {
  const auto pp = MakeProgramPages();
  const ULONG plain = Insert(0, BKA_NEXT, pp.p2a);  // Page 1, 2, 2A, plain, 2B, 3
  // BKA_MAJOR counts from the page up to the next major page: 2, 2A, plain and 2B make 4.
  // BKA_MINOR stops at the next page with a tab, so from 2A it counts 2A and the plain page.
  // BKA_END counts the starting page as well.
  const struct {
    ULONG from;
    USHORT what;
    ULONG expected;
    const char* why;
  } cases[] = {
      {0, 0, 6, "all pages"},
      {pp.p2, 0, 6, "all pages, whatever the reference"},
      {0, BKA_END, 6, "from the first page to the end"},
      {pp.p2b, BKA_END, 2, "from 2B to the end"},
      {pp.p2, BKA_MAJOR, 4, "Page 2's section"},
      {pp.p3, BKA_MAJOR, 1, "the last section"},
      {pp.p2a, BKA_MINOR, 2, "2A and the plain page before 2B"},
      {plain, BKA_MINOR, 1, "the plain page before 2B"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LONGFROMMR(Send(BKM_QUERYPAGECOUNT, MPFROMLONG(c.from), MPFROMSHORT(c.what))), c.expected)
        << c.why;
  // BKA_TAB is a flag for deletion and not a way of counting.
  EXPECT_EQ(Send(BKM_QUERYPAGECOUNT, nullptr, MPFROMSHORT(BKA_TAB)), kInvalid);
}

TEST_F(NotebookTest, TextsAreKeptAndAnswered) {
  const auto pp = MakeProgramPages();
  // Room for four characters and the terminator. The result is the number of characters copied, 4,
  // and not the length of the whole text.
  char buffer[5];
  BOOKTEXT text{buffer, sizeof buffer};
  EXPECT_EQ(LONGFROMMR(Send(BKM_QUERYTABTEXT, MPFROMLONG(pp.p2a), MPFROMP(&text))), 4u);
  EXPECT_STREQ(buffer, "Page") << "cut to the buffer, always terminated";
  // Without a buffer the answer is the full length, here the 7 characters of "Page 2A", so a
  // caller can learn how much room to make.
  BOOKTEXT sizeOnly{nullptr, 0};
  EXPECT_EQ(LONGFROMMR(Send(BKM_QUERYSTATUSLINETEXT, MPFROMLONG(pp.p2a), MPFROMP(&sizeOnly))), 7u);
  // A NULL text empties the status line, and the length asked for next is 0.
  ASSERT_TRUE(Send(BKM_SETSTATUSLINETEXT, MPFROMLONG(pp.p2a), nullptr));
  EXPECT_EQ(LONGFROMMR(Send(BKM_QUERYSTATUSLINETEXT, MPFROMLONG(pp.p2a), MPFROMP(&sizeOnly))), 0u);
  const auto page = PageDump(pp.p2b);
  // The tab text keeps the tilde that marks its mnemonic.
  EXPECT_EQ(page["tab"], "Page 2~B");
  EXPECT_EQ(page["status"], "Page 2B");
  EXPECT_EQ(page["major"], false);
  EXPECT_EQ(PageDump(pp.p3)["major"], true);
}

TEST_F(NotebookTest, CalcPageRectOneWayThenTheOther) {
  MakeProgramPages();
  // FALSE turns a page rectangle into that of the window around it and TRUE goes back, so the two
  // must cancel out exactly. The last rectangle has a negative left edge and is only 10 by 4.
  for (const RECTL start : {RECTL{0, 0, 296, 305}, RECTL{10, 20, 400, 330}, RECTL{-3, 5, 7, 9}}) {
    RECTL r = start;
    ASSERT_TRUE(Send(BKM_CALCPAGERECT, MPFROMP(&r), MPFROMSHORT(FALSE)));
    EXPECT_LT(r.xLeft, start.xLeft);
    EXPECT_GT(r.xRight, start.xRight);
    ASSERT_TRUE(Send(BKM_CALCPAGERECT, MPFROMP(&r), MPFROMSHORT(TRUE)));
    EXPECT_EQ((std::array{r.xLeft, r.yBottom, r.xRight, r.yTop}),
              (std::array{start.xLeft, start.yBottom, start.xRight, start.yTop}));
  }
  EXPECT_EQ(Send(BKM_CALCPAGERECT, nullptr, MPFROMSHORT(TRUE)), nullptr);
}

// The page rectangle of BKM_CALCPAGERECT is where the page window goes, for every size.
TEST_F(NotebookTest, CalcPageRectIsWhereThePageWindowGoes) {
  const auto pp = MakeProgramPages();
  Turn(pp.p1);
  const HWND window = MakePageWindow("Page 1");
  ASSERT_TRUE(Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(pp.p1), MPFROMHWND(window)));
  // The second size also moves the notebook away from its owner's corner, so a page window placed
  // without the notebook's position would not match.
  for (const pm::Rect size : {pm::Rect{0, 0, 480, 420}, pm::Rect{7, 9, 390, 333}}) {
    pm::SetWindowPos(book, 0, size.x, size.y, size.cx, size.cy, SWP_MOVE | SWP_SIZE);
    RECTL r{0, 0, size.cx, size.cy};
    ASSERT_TRUE(Send(BKM_CALCPAGERECT, MPFROMP(&r), MPFROMSHORT(TRUE)));
    const pm::Rect placed = pm::Find(window)->rect;  // in the owner, the notebook's parent
    EXPECT_EQ(placed,
              (pm::Rect{size.x + r.xLeft, size.y + r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom}));
  }
}

TEST_F(NotebookTest, DimensionsAndColours) {
  MakeProgramPages();
  ASSERT_TRUE(Send(BKM_SETDIMENSIONS, MPFROM2SHORT(30, 25), MPFROMSHORT(BKA_PAGEBUTTON)));
  const auto buttons = BookDump()["buttons"];
  // The dump gives a rectangle as x, y, width and height, so index 2 is the width and index 3 the
  // height.
  EXPECT_EQ(buttons["prev"][2], 30);
  EXPECT_EQ(buttons["next"][3], 25);
  // The two buttons touch: the left one ends where the right one begins.
  EXPECT_EQ(buttons["prev"][0].get<int>() + 30, buttons["next"][0].get<int>());
  // A width of 0 is refused, and so is a kind of part that does not exist in the next call.
  EXPECT_EQ(Send(BKM_SETDIMENSIONS, MPFROM2SHORT(0, 25), MPFROMSHORT(BKA_MAJORTAB)), nullptr);
  EXPECT_EQ(Send(BKM_SETDIMENSIONS, MPFROM2SHORT(20, 25), MPFROMSHORT(7)), nullptr);

  // The page colour fills the page: a pixel of the page left of the status text.
  auto pagePixel = [&] {
    // Changes are painted first, or the pixel could still have the old colour.
    pm::UpdateAll();
    const pm::Rect desk = pm::DesktopRect(book);
    RECTL r{0, 0, desk.cx, desk.cy};
    Send(BKM_CALCPAGERECT, MPFROMP(&r), MPFROMSHORT(TRUE));
    cairo_surface_t* s = pm::TheDisplay().surface();
    // Cairo requires a flush before the pixels of a surface are read directly.
    cairo_surface_flush(s);
    const int x = desk.x + r.xLeft + 2, y = desk.y + r.yTop - 2;  // inside the page, no window on it
    const int height = cairo_image_surface_get_height(s);
    // Desktop y counts up from the bottom and the rows of the surface count down from the top.
    // With a height of 600, y 10 is row 589.
    const auto* row = cairo_image_surface_get_data(s) + (height - 1 - y) * cairo_image_surface_get_stride(s);
    const uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    // Red, green and blue lie in bits 16 to 23, 8 to 15 and 0 to 7; each cast keeps the low byte.
    return pm::Rgb{static_cast<uint8_t>(px >> 16), static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px)};
  };
  EXPECT_EQ(pagePixel(), pm::palette::kFace) << "SYSCLR_FIELDBACKGROUND";
  // The colour is given as 0x00RRGGBB, so this value is full red and green without blue.
  ASSERT_TRUE(Send(BKM_SETNOTEBOOKCOLORS, MPFROMLONG(0x00FFFF00), MPFROMSHORT(BKA_BACKGROUNDPAGECOLOR)));
  EXPECT_EQ(pagePixel(), (pm::Rgb{255, 255, 0}));
  EXPECT_EQ(Send(BKM_SETNOTEBOOKCOLORS, MPFROMLONG(CLR_RED), MPFROMSHORT(0x0077)), nullptr);
}

}  // namespace
