// Message sequences of the window manager: what a window receives, in order, for
// each action of a program.
#include <optional>
#include <string>
#include <vector>

#include "gpi/painter.h"
#include "gpi/look.h"
#include "support/pm_fixture.h"
#include "win/frame.h"
#include "win/input.h"
#include "win/message_names.h"
#include "win/system.h"

namespace {

using test::Posted;
using test::Sent;

bool g_refuseCreate = false;

MRESULT LoggedProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE && g_refuseCreate) return MRFROMLONG(TRUE);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class WindowManagerTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    g_refuseCreate = false;
    ASSERT_TRUE(WinRegisterClass(hab, "Logged", LoggedProc, 0, 0));
    log.emplace().Ignore({WM_PAINT, WM_SETWINDOWPARAMS}).Keep([](const test::Received& r) {
      return pm::Find(r.hwnd) && pm::Find(r.hwnd)->pfnwp == LoggedProc;
    });
  }
  void TearDown() override {
    log.reset();
    PmTest::TearDown();
  }
  HWND Make(const std::string& name, HWND parent, LONG cx = 100, LONG cy = 50) {
    // The handle is not known before WM_CREATE, so name the next one in advance.
    const HWND next = NextHandleGuess();
    log->Name(next, name);
    const HWND h = WinCreateWindow(parent, "Logged", "", WS_VISIBLE, 0, 0, cx, cy, parent, HWND_TOP, 7,
                                   nullptr, nullptr);
    EXPECT_TRUE(h == 0 || h == next) << "the handle guess went wrong";
    return h;
  }
  HWND NextHandleGuess() {
    // Create and destroy a probe to learn which handle comes next.
    const HWND probe = pm::CreateWindow(HWND_DESKTOP, "TestParent", "", 0, {}, 0, HWND_TOP, 0, nullptr, 0);
    pm::DestroyWindow(probe);
    return (((probe >> 20) + 1) << 20) | (probe & 0xFFFFF);
  }

  std::optional<test::MessageLog> log;  // what windows of the class Logged receive
};

// Creating a window with a size: WM_CREATE, then WM_SIZE from 0 x 0.
TEST_F(WindowManagerTest, CreationSendsCreateThenSize) {
  const HWND w = Make("w", HWND_DESKTOP);
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(log->Matches(
      {Sent(w, WM_CREATE), Sent(w, WM_SIZE).Mp1(MPFROM2SHORT(0, 0)).Mp2(MPFROM2SHORT(100, 50))}));
}

// A window that refuses WM_CREATE is destroyed at once and the call fails.
TEST_F(WindowManagerTest, RefusedCreateDestroysAndFails) {
  g_refuseCreate = true;
  const HWND next = NextHandleGuess();
  log->Name(next, "w");
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "Logged", "", 0, 0, 0, 100, 50, 0, HWND_TOP, 7, nullptr, nullptr),
            0u);
  EXPECT_TRUE(log->Matches({Sent(next, WM_CREATE), Sent(next, WM_DESTROY)}));
  EXPECT_NE(ERRORIDERROR(WinGetLastError(hab)), 0);
}

// Sizing sends WM_SIZE with the old size in mp1 and the new in mp2.
TEST_F(WindowManagerTest, SizingReportsOldAndNewSize) {
  const HWND w = Make("w", HWND_DESKTOP, 100, 50);
  log->clear();
  ASSERT_TRUE(WinSetWindowPos(w, 0, 0, 0, 300, 200, SWP_SIZE));
  EXPECT_TRUE(log->Matches({Sent(w, WM_SIZE).Mp1(MPFROM2SHORT(100, 50)).Mp2(MPFROM2SHORT(300, 200))}));
  log->clear();
  ASSERT_TRUE(WinSetWindowPos(w, 0, 0, 0, 300, 200, SWP_SIZE));
  EXPECT_TRUE(log->Matches({})) << "the same size again sends nothing";
}

// A sent message is handled at once; a posted one waits for the queue.
// Positions and sizes past the 16 bits the messages carry are clamped, so that the
// window tree's sums (a child's desktop rectangle, hit-testing) cannot overflow; a
// top-level window, which has a surface of its own, is at most twice the desktop each
// way.
TEST_F(WindowManagerTest, ExtremePositionsAndSizesAreClamped) {
  const HWND parent = Make("parent", HWND_DESKTOP);
  const HWND child = Make("child", parent);
  const pm::Rect desktop = pm::DesktopRect(HWND_DESKTOP);
  const struct {
    LONG x, y, cx, cy;
    SWP expected;  // x, y, cx, cy of WinQueryWindowPos for the child
  } cases[] = {
      {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, {.cy = 32767, .cx = 32767, .y = -32768, .x = 32767}},
      {-40000, 40000, -5, 70000, {.cy = 32767, .cx = 0, .y = 32767, .x = -32768}},
      {-32768, 32767, 32767, 1, {.cy = 1, .cx = 32767, .y = 32767, .x = -32768}},
  };
  for (const auto& c : cases) {
    for (HWND w : {parent, child}) {
      ASSERT_TRUE(WinSetWindowPos(w, 0, c.x, c.y, c.cx, c.cy, SWP_MOVE | SWP_SIZE));
      const LONG maxCx = w == parent ? 2 * desktop.cx : 32767, maxCy = w == parent ? 2 * desktop.cy : 32767;
      SWP swp{};
      ASSERT_TRUE(WinQueryWindowPos(w, &swp));
      EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
                (std::vector<LONG>{c.expected.x, c.expected.y, std::min(c.expected.cx, maxCx),
                                   std::min(c.expected.cy, maxCy)}));
    }
    POINTL corner{c.expected.cx, c.expected.cy};  // the child's upper right corner
    ASSERT_TRUE(WinMapWindowPoints(child, HWND_DESKTOP, &corner, 1));
    EXPECT_EQ(corner.x, 2 * c.expected.x + c.expected.cx);
    EXPECT_EQ(corner.y, 2 * c.expected.y + c.expected.cy);
  }
  // Made that large, a top-level is held to the same.
  const HWND big = Make("big", HWND_DESKTOP, 40000, 40000);
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(big, &swp));
  EXPECT_EQ(swp.cx, 2 * desktop.cx);
  EXPECT_EQ(swp.cy, 2 * desktop.cy);
}

TEST_F(WindowManagerTest, SentBeforePosted) {
  const HWND w = Make("w", HWND_DESKTOP);
  log->clear();
  WinPostMsg(w, WM_USER + 1, nullptr, nullptr);
  WinSendMsg(w, WM_USER + 2, nullptr, nullptr);
  EXPECT_TRUE(log->Matches({Sent(w, WM_USER + 2)}));
  Pump();
  EXPECT_TRUE(log->Matches({Sent(w, WM_USER + 2), Posted(w, WM_USER + 1)}));
}

// WM_CLOSE with default processing posts WM_QUIT, which ends WinGetMsg.
TEST_F(WindowManagerTest, CloseLeadsToQuit) {
  const HWND w = Make("w", HWND_DESKTOP);
  WinPostMsg(w, WM_CLOSE, nullptr, nullptr);
  QMSG q;
  int dispatched = 0;
  while (WinGetMsg(hab, &q, 0, 0, 0)) {
    WinDispatchMsg(hab, &q);
    ASSERT_LT(++dispatched, 1000);
  }
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
}

// Destroying a window sends WM_DESTROY to it and then to each descendant.
TEST_F(WindowManagerTest, DestructionReachesEveryDescendant) {
  const HWND a = Make("a", HWND_DESKTOP);
  const HWND b = Make("b", a);
  const HWND c = Make("c", b);
  const HWND d = Make("d", a);
  log->clear();
  ASSERT_TRUE(WinDestroyWindow(a));
  EXPECT_TRUE(
      log->Matches({Sent(a, WM_DESTROY), Sent(b, WM_DESTROY), Sent(c, WM_DESTROY), Sent(d, WM_DESTROY)}));
  EXPECT_FALSE(WinIsWindow(hab, b));
}

// A stale handle fails with an error and never reaches the window that took its slot.
TEST_F(WindowManagerTest, StaleHandleFailsCleanly) {
  const HWND old = Make("old", HWND_DESKTOP);
  ASSERT_TRUE(WinDestroyWindow(old));
  const HWND fresh = Make("fresh", HWND_DESKTOP);
  EXPECT_NE(fresh, old);
  WinGetLastError(hab);
  EXPECT_FALSE(WinSetWindowText(old, "x"));
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_INVALID_HWND);
  EXPECT_EQ(WinGetLastError(hab), 0u) << "reading the error clears it";
  EXPECT_FALSE(WinDestroyWindow(old));
  EXPECT_EQ(WinSendMsg(old, WM_USER, nullptr, nullptr), nullptr);
  EXPECT_TRUE(WinIsWindow(hab, fresh));
}

TEST_F(WindowManagerTest, QueryWindowRelations) {
  const HWND parent = Make("p", HWND_DESKTOP);
  const HWND first = Make("1", parent);
  const HWND second = Make("2", parent);
  const struct {
    HWND hwnd;
    LONG cmd;
    HWND expected;
  } cases[] = {
      {first, QW_PARENT, parent}, {first, QW_OWNER, parent}, {parent, QW_TOP, second},
      {parent, QW_BOTTOM, first}, {second, QW_NEXT, first},  {first, QW_PREV, second},
      {first, QW_NEXT, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WinQueryWindow(c.hwnd, c.cmd), c.expected) << c.cmd;
}

// The focus moves with WM_SETFOCUS to the window losing it, then to the one gaining it.
TEST_F(WindowManagerTest, FocusChangeNotifiesBoth) {
  const HWND top = Make("top", HWND_DESKTOP);
  const HWND a = Make("a", top);
  const HWND b = Make("b", top);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a));
  log->clear();
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, b));
  EXPECT_TRUE(log->Matches({Sent(a, WM_SETFOCUS).Mp1(MPFROMHWND(b)).Mp2(MPFROMSHORT(FALSE)),
                            Sent(b, WM_SETFOCUS).Mp1(MPFROMHWND(a)).Mp2(MPFROMSHORT(TRUE))}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top);
}

// Focus into another top-level window activates it: the old one is told first.
TEST_F(WindowManagerTest, FocusIntoAnotherTopWindowActivatesIt) {
  const HWND a = Make("a", HWND_DESKTOP);
  const HWND b = Make("b", HWND_DESKTOP);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a));
  log->clear();
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, b));
  EXPECT_TRUE(log->Matches({Sent(a, WM_SETFOCUS), Sent(a, WM_ACTIVATE).Mp1(MPFROMSHORT(FALSE)),
                            Sent(b, WM_ACTIVATE).Mp1(MPFROMSHORT(TRUE)), Sent(b, WM_SETFOCUS)}));
}

class FrameTest : public test::PmTest {};

// The frame rectangle of a client rectangle gives that client rectangle back. Borders
// are 4 pixels for a sizing border, 3 for a dialog border, 1 for a thin one; the title
// bar is 21 high.
TEST_F(FrameTest, CalcFrameRectRoundTrips) {
  const RECTL clientRect{10, 20, 310, 220};
  const struct {
    ULONG fcf;
    RECTL frame;
  } cases[] = {
      {FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, {6, 16, 314, 245}},
      {FCF_DLGBORDER | FCF_TITLEBAR, {7, 17, 313, 244}},
      {FCF_BORDER, {9, 19, 311, 221}},
      {0, {10, 20, 310, 220}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fcf);
    ULONG flags = c.fcf;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TestParent", "t", 0, 0, 1, &client);
    ASSERT_NE(frame, 0u);
    RECTL r = clientRect;
    ASSERT_TRUE(WinSendMsg(frame, WM_CALCFRAMERECT, MPFROMP(&r), MPFROMSHORT(FALSE)));
    EXPECT_EQ((std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}),
              (std::vector<LONG>{c.frame.xLeft, c.frame.yBottom, c.frame.xRight, c.frame.yTop}));
    ASSERT_TRUE(WinSendMsg(frame, WM_CALCFRAMERECT, MPFROMP(&r), MPFROMSHORT(TRUE)));
    EXPECT_EQ((std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}),
              (std::vector<LONG>{10, 20, 310, 220}));
    // Sizing the frame puts the client exactly where the calculation said.
    const RECTL& fr = c.frame;
    WinSetWindowPos(frame, 0, fr.xLeft, fr.yBottom, fr.xRight - fr.xLeft, fr.yTop - fr.yBottom,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW);
    EXPECT_EQ(pm::DesktopRect(client), (pm::Rect{10, 20, 300, 200}));
    WinDestroyWindow(frame);
  }
}

// A frame made hidden stays hidden until shown; its frame controls are real children.
TEST_F(FrameTest, StandardFrameHasRealControls) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;
  HWND client = 0;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TestParent", "Title", 0, 0, 1, &client);
  ASSERT_NE(frame, 0u);
  EXPECT_FALSE(WinIsWindowVisible(frame));
  for (ULONG id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX, FID_CLIENT})
    EXPECT_NE(WinWindowFromID(frame, id), 0u) << id;
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  WinSetWindowPos(frame, 0, 10, 10, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  EXPECT_TRUE(WinIsWindowVisible(client));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

// Minimising, maximising and restoring tell the frame first, with the flag and where the
// frame goes, whether the program, the frame's own menu or the host asked for it.
TEST_F(FrameTest, MinMaxTellsTheFrameFirst) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
  HWND client = 0;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TestParent", "t", 0, 0, 1, &client);
  ASSERT_NE(frame, 0u);
  WinSetWindowPos(frame, 0, 10, 10, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  struct Heard {
    ULONG fl;
    pm::Rect to;
    pm::Rect was;  // where the frame stood when it heard
  };
  std::vector<Heard> heard;
  test::MessageLog log;
  log.Watch(frame, "frame").Keep([&](const test::Received& r) {
    if (r.msg != WM_MINMAXFRAME) return false;
    const auto* swp = static_cast<const SWP*>(r.mp1);
    heard.push_back({swp->fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE),
                     {swp->x, swp->y, swp->cx, swp->cy},
                     pm::Find(r.hwnd)->rect});
    return true;
  });
  const auto host = [&](pm::InputEvent::Kind kind) {
    pm::InputEvent ev;
    ev.kind = kind;
    ev.window = frame;
    pm::QueueInput(ev);
    Pump();
  };

  WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
  host(pm::InputEvent::Kind::Minimized);
  host(pm::InputEvent::Kind::Minimized);  // already an icon: nothing to tell
  host(pm::InputEvent::Kind::Restored);

  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].fl, ULONG{SWP_MAXIMIZE});
  EXPECT_EQ(heard[0].to, (pm::Rect{-4, -4, 1032, 776})) << "the desktop, the sizing border outside it";
  EXPECT_EQ(heard[0].was, (pm::Rect{10, 10, 400, 300})) << "told before it moved";
  EXPECT_EQ(heard[1].fl, ULONG{SWP_RESTORE});
  EXPECT_EQ(heard[1].to, (pm::Rect{10, 10, 400, 300}));
  EXPECT_EQ(heard[2].fl, ULONG{SWP_MINIMIZE});
  EXPECT_EQ(heard[3].fl, ULONG{SWP_RESTORE});
  EXPECT_EQ(heard[3].to, (pm::Rect{10, 10, 400, 300}));
  EXPECT_EQ(pm::Find(frame)->rect, (pm::Rect{10, 10, 400, 300}));
  WinDestroyWindow(frame);
}

// A client that refuses WM_CREATE makes the whole frame creation fail and leaves nothing.
TEST_F(FrameTest, RefusingClientFailsFrameCreation) {
  g_refuseCreate = true;
  ASSERT_TRUE(WinRegisterClass(hab, "Refusing", LoggedProc, 0, 0));
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU;
  HWND client = 123;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Refusing", "t", 0, 0, 1, &client);
  g_refuseCreate = false;
  EXPECT_EQ(frame, 0u);
  EXPECT_EQ(client, 0u);
  EXPECT_TRUE(pm::Find(HWND_DESKTOP)->children.empty());
}

// Dialog units follow the default font: x units are a quarter of the average
// character width, y units an eighth of the character height, rounded down.
TEST_F(FrameTest, DialogUnitsFollowTheFontCell) {
  const pm::FontMetrics fm = pm::UnscaledLook().font;
  ASSERT_EQ(fm.aveCharWidth, 6) << "not the default font";
  ASSERT_EQ(fm.height, 15) << "not the default font";
  POINTL pts[3] = {{4, 8}, {197, 163}, {-4, -8}};
  ASSERT_TRUE(WinMapDlgPoints(HWND_DESKTOP, pts, 3, TRUE));
  EXPECT_EQ((std::vector<LONG>{pts[0].x, pts[0].y, pts[1].x, pts[1].y, pts[2].x, pts[2].y}),
            (std::vector<LONG>{6, 15, 295, 305, -6, -15}));
}

}  // namespace

namespace {

class ClassLookupTest : public test::PmTest {};

// "#n" names a predefined class by number; other names, "#" or not, are registered ones.
TEST_F(ClassLookupTest, NumberedAndNamedClasses) {
  const HWND parent = MakeParent();
  const HWND entry =
      WinCreateWindow(parent, "#6", "", 0, 0, 0, 10, 10, parent, HWND_TOP, 1, nullptr, nullptr);
  EXPECT_TRUE(pm::IsClass(entry, pm::kEntryFieldAtom));
  ASSERT_TRUE(WinRegisterClass(hab, "#private", pm::DefWindowProc, 0, 0));
  EXPECT_NE(WinCreateWindow(parent, "#private", "", 0, 0, 0, 10, 10, parent, HWND_TOP, 2, nullptr, nullptr),
            0u);
  EXPECT_EQ(WinCreateWindow(parent, "#99999", "", 0, 0, 0, 10, 10, parent, HWND_TOP, 3, nullptr, nullptr),
            0u);
}

}  // namespace

namespace {

class ActivationTest : public test::PmTest {};

// When the active frame goes away (a closed Window List or dialog), the frame below
// it becomes active again, so the keyboard keeps working.
TEST_F(ActivationTest, DestroyingTheActiveFrameActivatesTheNextOne) {
  ULONG flags = FCF_TITLEBAR | FCF_TASKLIST;
  HWND client = 0;
  const HWND below =
      WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestParent", "below", 0, 0, 1, &client);
  const HWND above =
      WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TestParent", "above", 0, 0, 1, &client);
  ASSERT_TRUE(WinSetWindowPos(below, 0, 0, 0, 200, 100, SWP_SIZE | SWP_ACTIVATE));
  ASSERT_TRUE(WinSetWindowPos(above, 0, 0, 0, 200, 100, SWP_SIZE | SWP_ACTIVATE));
  ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), above);
  ASSERT_TRUE(WinDestroyWindow(above));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), below);
  EXPECT_TRUE(pm::IsDescendant(WinQueryFocus(HWND_DESKTOP), below));
}

}  // namespace
