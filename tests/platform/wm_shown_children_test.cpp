// The window manager walks only the visible children of a window when it paints and
// hit-tests. Whatever order siblings are made, raised, lowered, shown and hidden in,
// the window under a point must be the top-most visible one in z-order, and painting
// must reach every visible window and no hidden one.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "display/display.h"
#include "support/pm_fixture.h"
#include "win/input.h"
#include "win/wm.h"

namespace {

constexpr pm::Rect kArea{100, 100, 200, 150};
constexpr pm::Point kInside{150, 150};  // desktop pixels, inside every sibling

std::set<HWND> painted;

MRESULT RecordPaint(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    painted.insert(hwnd);
    pm::PaintSession ps(hwnd);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ShownChildrenTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    WinRegisterClass(hab, "Sibling", RecordPaint, 0, 0);
    parent = MakeParent({0, 0, 600, 400});
  }

  HWND Make(HWND behind, bool visible) {
    return WinCreateWindow(parent, "Sibling", "", visible ? WS_VISIBLE : 0, kArea.x, kArea.y, kArea.cx,
                           kArea.cy, parent, behind, 0, nullptr, nullptr);
  }

  // What the z-order says: the last visible child, bottom to top.
  HWND TopVisible() const {
    HWND top = parent;
    for (HWND h = WinQueryWindow(parent, QW_BOTTOM); h; h = WinQueryWindow(h, QW_PREV))
      if (WinIsWindowVisible(h)) top = h;
    return top;
  }

  HWND parent = 0;
};

TEST_F(ShownChildrenTest, HitTestingAndPaintingFollowZOrderThroughEveryChange) {
  // Each made just below the one before, then some at the bottom: the keys between
  // neighbours run out and the siblings are renumbered on the way.
  std::vector<HWND> kids{Make(HWND_TOP, false)};
  for (int i = 0; i < 40; ++i) kids.push_back(Make(kids.back(), i % 3 == 0));
  for (int i = 0; i < 5; ++i) kids.push_back(Make(HWND_BOTTOM, i % 2 == 0));
  ASSERT_TRUE(std::all_of(kids.begin(), kids.end(), [](HWND h) { return h != 0; }));

  const auto check = [&](const char* after) {
    EXPECT_EQ(pm::WindowFromPoint(kInside), TopVisible()) << after;
  };
  check("creation");
  uint32_t seed = 7;
  for (int step = 0; step < 200; ++step) {
    seed = seed * 1103515245u + 12345u;
    const HWND h = kids[(seed >> 8) % kids.size()];
    switch ((seed >> 4) % 4) {
      case 0: WinShowWindow(h, TRUE); break;
      case 1: WinShowWindow(h, FALSE); break;
      case 2: WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); break;
      default: WinSetWindowPos(h, kids[(seed >> 16) % kids.size()], 0, 0, 0, 0, SWP_ZORDER); break;
    }
    check("a change of visibility or z-order");
  }
  // The style word set directly counts too.
  const HWND last = kids.front();
  WinSetWindowULong(last, QWL_STYLE, WinQueryWindowULong(last, QWL_STYLE) | WS_VISIBLE);
  WinSetWindowPos(last, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  check("QWL_STYLE");

  // Every visible sibling is painted; no hidden one is.
  painted.clear();
  WinInvalidateRect(parent, nullptr, TRUE);
  Pump();
  for (HWND h : kids) EXPECT_EQ(painted.count(h) == 1, WinIsWindowVisible(h) == TRUE) << h;
}

// A host that restacks the top-level windows reorders the desktop's children to match:
// those it names, in its order, in the places they held; the rest stay where they were.
// The active frame stays as it was, and the visible ones keep painting order.
TEST_F(ShownChildrenTest, TheHostsStackingReordersTheDesktopsChildrenWithoutActivating) {
  const auto frame = [&](const char* title) {
    ULONG fcf = FCF_TITLEBAR;
    HWND client = 0;
    const HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "Sibling", title, 0, 0, 0, &client);
    WinSetWindowPos(f, HWND_TOP, kArea.x, kArea.y, kArea.cx, kArea.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
    return f;
  };
  const HWND a = frame("a"), b = frame("b"), c = frame("c"), d = frame("d");
  WinShowWindow(b, FALSE);
  WinSetActiveWindow(HWND_DESKTOP, d);
  Pump();
  const pm::Window& desktop = *pm::Find(HWND_DESKTOP);
  ASSERT_EQ(desktop.children, (std::vector<HWND>{parent, a, b, c, d}));
  ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), d);

  pm::InputEvent restacked;
  restacked.kind = pm::InputEvent::Kind::Restacked;
  restacked.stacking = {d, a, 0xDEAD, c, d};  // a handle not on the desktop, and one twice
  pm::QueueInput(restacked);
  Pump();
  EXPECT_EQ(desktop.children, (std::vector<HWND>{parent, d, b, a, c}));
  EXPECT_EQ(desktop.shown, (std::vector<HWND>{parent, d, a, c}));
  EXPECT_EQ(pm::TopFrameOf(pm::WindowFromPoint(kInside)), c) << "the top one is under the pointer";
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), d) << "restacking activates nothing";

  WinShowWindow(b, TRUE);
  EXPECT_EQ(desktop.shown, (std::vector<HWND>{parent, d, b, a, c})) << "shown again in its new place";
}

}  // namespace
