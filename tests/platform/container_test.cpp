// The container of the page dialog: records it allocates, inserts, finds, emphasises
// and removes, single selection by the mouse and the keys, and what its owner hears.
#include <optional>
#include <string>
#include <vector>

#include "controls/text_rows.h"
#include "gpi/look.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace {

// Drives one container window through its messages and through synthesised mouse and key input,
// then checks the answers, the notifications and some painted pixels. The fixture's helpers speak
// to the window in cnr: records must come from Alloc, get their label, and then go to Insert,
// which AddRecords does in one call. A derived fixture adds a log that copies emphasis
// notifications into emphasisSeen, for the tests that compare their order.
constexpr USHORT kId = 2102;

class ContainerTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeDialogParent({0, 0, 600, 400});
    const pm::Size size = pm::DialogUnitsToPixels(parent, {170, 40});
    cnr = pm::CreateWindow(parent, WC_CONTAINER, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP | CCS_SINGLESEL,
                           {20, 200, size.cx, size.cy}, parent, HWND_TOP, kId, nullptr, 0);
    // A fatal failure in SetUp keeps the test body from running, so no test sends to a zero
    // handle.
    ASSERT_NE(cnr, 0u);
    Pump();
  }

  MRESULT Send(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
    return pm::SendMsg(cnr, msg, mp1, mp2);
  }
  // The cast passes through intptr_t because a pointer cannot be cast straight to a narrower
  // integer; an error answer of -1 still reads as -1.
  LONG SendLong(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
    return static_cast<LONG>(reinterpret_cast<intptr_t>(Send(msg, mp1, mp2)));
  }
  // The message takes the extra bytes first and the count second, the reverse of the helper's
  // parameters. The answer is the head of a chain linked by preccNextRecord, or null for a count
  // of zero.
  PRECORDCORE Alloc(ULONG n, ULONG extra = 0) {
    return static_cast<PRECORDCORE>(Send(CM_ALLOCRECORD, MPFROMLONG(extra), MPFROMLONG(n)));
  }
  // The order is either a record already in the container, to insert after, or CMA_FIRST or
  // CMA_END cast to a pointer. The answer is the number of records then held, or 0 when the
  // insertion is refused.
  LONG Insert(PRECORDCORE first, ULONG n, PRECORDCORE order = reinterpret_cast<PRECORDCORE>(CMA_END)) {
    RECORDINSERT ri{sizeof ri, order, nullptr, TRUE, CMA_TOP, n};
    return SendLong(CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri));
  }
  // Allocates and inserts one record per label, at the end; answers them in order.
  std::vector<PRECORDCORE> AddRecords(const std::vector<const char*>& labels) {
    // The list must not be empty, since front() is called on the result. Records point at the
    // caller's text, so that text must outlive their use.
    std::vector<PRECORDCORE> out;
    PRECORDCORE r = Alloc(static_cast<ULONG>(labels.size()));
    for (const char* label : labels) {
      r->pszIcon = const_cast<PSZ>(label);
      out.push_back(r);
      r = r->preccNextRecord;
    }
    Insert(out.front(), static_cast<ULONG>(out.size()));
    return out;
  }
  // Starts at CMA_FIRST and asks for the record after each one until null, which is also the first
  // answer of an empty container. Each record needs a label, as a string cannot be built from
  // null.
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (auto r =
             static_cast<PRECORDCORE>(Send(CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
         r; r = static_cast<PRECORDCORE>(
                Send(CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))
      out.emplace_back(r->pszIcon);
    return out;
  }
  // CMA_FIRST in place of a record starts the search at the top; a real record would start it
  // after itself.
  PRECORDCORE Selected() {
    return static_cast<PRECORDCORE>(Send(CM_QUERYRECORDEMPHASIS,
                                         MPFROMP(reinterpret_cast<PRECORDCORE>(CMA_FIRST)),
                                         MPFROMSHORT(CRA_SELECTED)));
  }
  // The y axis points up, so later rows have smaller y. With the top at 300 and rows 16 high,
  // index 1 gives 300 - 2 - 16 - 8 = 274. The index counts rows as shown, so after scrolling row 0
  // is no longer record 0.
  pm::Point RowCentre(int index) {
    const pm::Rect r = pm::DesktopRect(cnr);
    const int32_t h = pm::rows::RowHeight(pm::UnscaledLook());
    return {r.x + 30, r.top() - 2 - index * h - h / 2};
  }
  // What each CN_EMPHASIS said: the record and the emphasis that changed.
  struct Emphasis {
    PRECORDCORE record;
    // A mask: one notification can carry several bits, as when a click both selects a record and
    // gives it the cursor.
    ULONG changed;
    bool operator==(const Emphasis&) const = default;
  };
  HWND parent = 0;
  HWND cnr = 0;
  std::vector<Emphasis> emphasisSeen;  // what each CN_EMPHASIS carried, in order
};

// The notification's data lives only during the send: read it as it arrives.
class RecordingContainerTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    // The filter does the copying: it runs while the message is being delivered, when mp2 can
    // still be read.
    emphasisLog.emplace().Keep([this](const test::Received& r) {
      if (r.msg != WM_CONTROL || SHORT2FROMMP(r.mp1) != CN_EMPHASIS || SHORT1FROMMP(r.mp1) != kId)
        return false;
      const auto* n = static_cast<const NOTIFYRECORDEMPHASIS*>(r.mp2);
      emphasisSeen.push_back({n->pRecord, n->fEmphasisMask});
      return true;
    });
  }
  void TearDown() override {
    // The filter writes into this fixture, so the log goes before the base takes the windows down.
    emphasisLog.reset();
    ContainerTest::TearDown();
  }
  std::optional<test::MessageLog> emphasisLog;
};

TEST_F(ContainerTest, StartsEmptyWithNothingSelected) {
  EXPECT_EQ(Send(CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)), nullptr);
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_TRUE(DumpOf(cnr)["selected"].is_null());
}

TEST_F(ContainerTest, AllocatedRecordsAreZeroedAndChained) {
  PRECORDCORE first = Alloc(3, 16);
  ASSERT_NE(first, nullptr);
  int n = 0;
  for (PRECORDCORE r = first; r; r = r->preccNextRecord, ++n) {
    EXPECT_EQ(r->cb, sizeof(RECORDCORE));
    EXPECT_EQ(r->flRecordAttr, 0u);
    EXPECT_EQ(r->pszIcon, nullptr);
    // The extra bytes asked for begin right after the RECORDCORE.
    const auto* extra = reinterpret_cast<const unsigned char*>(r + 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(extra[i], 0) << i;
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Alloc(0), nullptr);
  PRECORDCORE list[] = {first};
  EXPECT_EQ(SendLong(CM_FREERECORD, MPFROMP(list), MPFROMSHORT(1)), TRUE);
}

TEST_F(ContainerTest, InsertsInOrderAndAnswersTheCount) {
  std::vector<PRECORDCORE> r = AddRecords({"one", "three"});
  PRECORDCORE two = Alloc(1);
  two->pszIcon = const_cast<PSZ>("two");
  EXPECT_EQ(Insert(two, 1, r[0]), 3);  // after "one"
  PRECORDCORE zero = Alloc(1);
  zero->pszIcon = const_cast<PSZ>("zero");
  EXPECT_EQ(Insert(zero, 1, reinterpret_cast<PRECORDCORE>(CMA_FIRST)), 4);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"zero", "one", "two", "three"}));
  EXPECT_EQ(Send(CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_LAST, CMA_ITEMORDER)), MPFROMP(r[1]));
  EXPECT_EQ(Send(CM_QUERYRECORD, MPFROMP(two), MPFROM2SHORT(CMA_PREV, CMA_ITEMORDER)), MPFROMP(r[0]));
  // Insertion by message tells the owner nothing.
  EXPECT_TRUE(Codes(kId).empty());
}

TEST_F(ContainerTest, RefusesRecordsItDidNotHandOutOrAlreadyHolds) {
  std::vector<PRECORDCORE> r = AddRecords({"a"});
  RECORDCORE foreign{};
  // The size is right, so only the record's origin can be the reason for refusal.
  foreign.cb = sizeof foreign;
  EXPECT_EQ(Insert(&foreign, 1), 0);
  EXPECT_EQ(Insert(r[0], 1), 0);  // already in
  PRECORDCORE fresh = Alloc(1);
  EXPECT_EQ(Insert(fresh, 2), 0);            // the chain ends after one
  EXPECT_EQ(Insert(fresh, 1, &foreign), 0);  // order: not one of ours
  RECORDINSERT bad{sizeof bad - 1, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 1};
  EXPECT_EQ(SendLong(CM_INSERTRECORD, MPFROMP(fresh), MPFROMP(&bad)), 0);
  EXPECT_EQ(SendLong(CM_INSERTRECORD, MPFROMP(fresh), nullptr), 0);
  EXPECT_EQ(SendLong(CM_QUERYRECORD, MPFROMP(&foreign), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)), -1);
  EXPECT_EQ(SendLong(CM_SETRECORDEMPHASIS, MPFROMP(&foreign), MPFROM2SHORT(TRUE, CRA_SELECTED)), FALSE);
  EXPECT_EQ(SendLong(CM_SETRECORDEMPHASIS, MPFROMP(fresh), MPFROM2SHORT(TRUE, CRA_SELECTED)), FALSE);
  PRECORDCORE inserted[] = {r[0]};
  EXPECT_EQ(SendLong(CM_FREERECORD, MPFROMP(inserted), MPFROMSHORT(1)), FALSE);  // still in
  PRECORDCORE strangers[] = {&foreign};
  EXPECT_EQ(SendLong(CM_FREERECORD, MPFROMP(strangers), MPFROMSHORT(1)), FALSE);
  // An error is -1 here because 0 is a valid answer, meaning no records remain.
  EXPECT_EQ(SendLong(CM_REMOVERECORD, MPFROMP(strangers), MPFROM2SHORT(1, CMA_FREE)), -1);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"a"}));
}

TEST_F(RecordingContainerTest, SingleSelectionKeepsOneRecordSelected) {
  std::vector<PRECORDCORE> r = AddRecords({"a", "b", "c"});
  EXPECT_EQ(SendLong(CM_SETRECORDEMPHASIS, MPFROMP(r[1]), MPFROM2SHORT(TRUE, CRA_SELECTED)), TRUE);
  EXPECT_EQ(SendLong(CM_SETRECORDEMPHASIS, MPFROMP(r[2]), MPFROM2SHORT(TRUE, CRA_SELECTED)), TRUE);
  EXPECT_EQ(Selected(), r[2]);
  // The search begins after r[2], so the selected record itself is not found.
  EXPECT_EQ(Send(CM_QUERYRECORDEMPHASIS, MPFROMP(r[2]), MPFROMSHORT(CRA_SELECTED)), nullptr);
  EXPECT_EQ(DumpOf(cnr)["selected"], 2);
  EXPECT_EQ(SendLong(CM_SETRECORDEMPHASIS, MPFROMP(r[2]), MPFROM2SHORT(FALSE, CRA_SELECTED)), TRUE);
  EXPECT_EQ(Selected(), nullptr);
  // Selecting r[1] gives one notification; selecting r[2] gives two, the old record's loss before
  // the new one's gain; deselecting gives the fourth.
  EXPECT_EQ(emphasisSeen,
            (std::vector<Emphasis>{
                {r[1], CRA_SELECTED}, {r[1], CRA_SELECTED}, {r[2], CRA_SELECTED}, {r[2], CRA_SELECTED}}));
  EXPECT_EQ(Codes(kId), std::vector<USHORT>(4, CN_EMPHASIS));
}

TEST_F(RecordingContainerTest, ClicksAndKeysSelectAndMoveTheCursor) {
  std::vector<PRECORDCORE> r = AddRecords({"Alpha", "Beta", "Gamma"});
  Click(RowCentre(1));
  EXPECT_EQ(pm::Focus(), cnr);
  EXPECT_EQ(Selected(), r[1]);
  // The first record held the cursor: it loses it to the clicked one.
  EXPECT_EQ(emphasisSeen, (std::vector<Emphasis>{{r[0], CRA_CURSORED}, {r[1], CRA_SELECTED | CRA_CURSORED}}));
  struct Step {
    USHORT vk;
    int selected;
  };
  // Down at the last record and Up at the first stay put instead of wrapping.
  const Step steps[] = {{VK_DOWN, 2}, {VK_DOWN, 2}, {VK_HOME, 0}, {VK_UP, 0}, {VK_END, 2}};
  for (const Step& s : steps) {
    Key(s.vk);
    EXPECT_EQ(Selected(), r[static_cast<size_t>(s.selected)]) << "vk " << s.vk;
    EXPECT_EQ(Send(CM_QUERYRECORDEMPHASIS, MPFROMP(reinterpret_cast<PRECORDCORE>(CMA_FIRST)),
                   MPFROMSHORT(CRA_CURSORED)),
              MPFROMP(r[static_cast<size_t>(s.selected)]));
  }
  Click(RowCentre(3));  // below the records: the selection stays
  EXPECT_EQ(Selected(), r[2]);
  notes.clear();
  Key(VK_NEWLINE);
  Click(RowCentre(0));
  Click(RowCentre(0));  // a double click
  // Enter gives the first CN_ENTER. The first click moves the selection from r[2] to r[0], one
  // notification each; the second changes no emphasis and only adds CN_ENTER.
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{CN_ENTER, CN_EMPHASIS, CN_EMPHASIS, CN_ENTER}));
}

// The wheel scrolls three rows a notch: a click on the first row shown finds the fourth record.
TEST_F(ContainerTest, TheWheelScrollsThreeRowsANotch) {
  std::vector<std::string> labels;
  for (int i = 0; i < 30; ++i) labels.push_back("Record " + std::to_string(i));
  std::vector<const char*> texts;
  // Pointers are taken only once labels is complete, because growing the vector could move the
  // strings.
  for (const std::string& l : labels) texts.push_back(l.c_str());
  const std::vector<PRECORDCORE> r = AddRecords(texts);
  Wheel(CentreOf(cnr), -1);
  Click(RowCentre(0));
  EXPECT_EQ(Selected(), r[3]);
  // Four notches would be twelve rows, but only three lie above, so scrolling stops at the first
  // record.
  Wheel(CentreOf(cnr), 4);
  Click(RowCentre(0));
  EXPECT_EQ(Selected(), r[0]);
}

TEST_F(ContainerTest, RemovedRecordsLeaveAndCanBeFreed) {
  std::vector<PRECORDCORE> r = AddRecords({"a", "b", "c"});
  Send(CM_SETRECORDEMPHASIS, MPFROMP(r[1]), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
  PRECORDCORE gone[] = {r[1]};
  // Without CMA_FREE the record leaves the list but stays allocated, which is why freeing it
  // afterwards succeeds once.
  EXPECT_EQ(SendLong(CM_REMOVERECORD, MPFROMP(gone), MPFROM2SHORT(1, CMA_INVALIDATE)), 2);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(DumpOf(cnr)["selected"].is_null());
  EXPECT_EQ(SendLong(CM_FREERECORD, MPFROMP(gone), MPFROMSHORT(1)), TRUE);
  EXPECT_EQ(SendLong(CM_FREERECORD, MPFROMP(gone), MPFROMSHORT(1)), FALSE);     // freed already
  EXPECT_EQ(SendLong(CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE)), 0);  // all of them
  EXPECT_EQ(Labels(), std::vector<std::string>{});
}

TEST_F(ContainerTest, LooksLikeAWhiteListOfLabels) {
  std::vector<PRECORDCORE> r = AddRecords({"Folder", "Documents", "Pictures"});
  pm::SetFocus(cnr);
  // The cursor starts on the first record, so Down selects row 1, whose highlight is sampled
  // below.
  Key(VK_DOWN);
  Shot("container");
  const pm::Point row = RowCentre(1);
  EXPECT_EQ(PixelAt({row.x + 150, row.y}), (pm::Rgb{0, 0, 128}));
  EXPECT_EQ(PixelAt({row.x + 150, RowCentre(2).y}), (pm::Rgb{255, 255, 255}));
  const pm::Rect rect = pm::DesktopRect(cnr);
  EXPECT_EQ(PixelAt({rect.x, rect.y + rect.cy / 2}), (pm::Rgb{128, 128, 128}));
}

TEST_F(ContainerTest, FocusedWhileEmptyItShowsTheFocusRoundTheView) {
  pm::SetFocus(cnr);
  Pump();
  Shot("container_empty");
  const pm::Rect view = pm::DesktopRect(cnr).inset(3);
  const pm::Rgb black{0, 0, 0};
  // Either of two neighbouring pixels may be black, which allows for a dotted line in either
  // phase.
  EXPECT_TRUE(PixelAt({view.x, view.y + 10}) == black || PixelAt({view.x, view.y + 11}) == black);
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{CN_SETFOCUS}));
}

}  // namespace
