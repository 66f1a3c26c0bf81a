// The notebook's layout with plain numbers: page rectangle both ways, the parts
// around the page, tab strips that fit and that scroll, and hit-testing.
#include <vector>

#include <gtest/gtest.h>

#include "controls/notebook/notebook_geometry.h"
#include "gpi/look.h"

namespace pm {
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.cx << ", " << r.cy << "}";
}
}  // namespace pm

namespace {

using namespace pm;
using namespace pm::notebook;

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.top() <= outer.top();
}

LayoutInput Input(int32_t cx, int32_t cy) {
  LayoutInput in;
  in.window = {cx, cy};
  in.lineHeight = 15;
  return in;
}

TEST(NotebookGeometry, InsetsAddUpTheParts) {
  // Left: margin 4, binding 14, outline 1, binding inset 14. Right: margin, the major
  // tabs' 64, the back pages' band 15, outline, padding 3. Below: margin, the minor
  // tabs' 26, the band, outline, and the status line with 2 above and below.
  const Insets i = PageInsets(UnscaledLook(), {64, 28}, {60, 26}, {21, 21}, 15);
  EXPECT_EQ(i.left, 33);
  EXPECT_EQ(i.right, 87);
  EXPECT_EQ(i.top, 8);
  // The status line is as high as the page buttons when they are higher than the text.
  EXPECT_EQ(i.bottom, 71);
  EXPECT_EQ(PageInsets(UnscaledLook(), {64, 28}, {60, 26}, {21, 10}, 15).bottom, 65);
}

TEST(NotebookGeometry, PageRectangleBothWaysGivesItBack) {
  // Insets 33 left, 74 right, 8 above, 72 below.
  const Insets insets = PageInsets(UnscaledLook(), {51, 27}, {57, 27}, {21, 21}, 15);
  const struct {
    Rect page, window;
  } cases[] = {
      {{0, 0, 296, 305}, {-33, -72, 403, 385}},
      {{10, 20, 1, 1}, {-23, -52, 108, 81}},
      {{-5, 7, 400, 90}, {-38, -65, 507, 170}},
      {{0, 0, 0, 0}, {-33, -72, 107, 80}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowRectFromPage(c.page, insets), c.window);
    EXPECT_EQ(PageRectFromWindow(c.window, insets), c.page);
  }
}

TEST(NotebookGeometry, WindowTooSmallForAPageGivesAnEmptyPage) {
  const Insets insets = PageInsets(UnscaledLook(), kDefaultMajorTab, kDefaultMinorTab, kDefaultPageButton, 15);
  const Rect page = PageRectFromWindow({0, 0, 50, 40}, insets);
  EXPECT_TRUE(page.empty());
  EXPECT_EQ(page.x, insets.left);
  EXPECT_EQ(page.y, insets.bottom);
  const Layout l = ComputeLayout(Input(0, 0));  // the notebook's size before its first WM_SIZE
  EXPECT_TRUE(l.pageWindow.empty());
  EXPECT_TRUE(l.major.tabs.empty());
}

TEST(NotebookGeometry, LayoutPutsThePageWindowExactlyOnThePageRectangle) {
  for (const Size window : {Size{400, 300}, Size{377, 411}, Size{1024, 700}}) {
    LayoutInput in = Input(window.cx, window.cy);
    in.majorTab = {51, 27};
    in.minorTab = {57, 27};
    const Layout l = ComputeLayout(in);
    const Insets insets = PageInsets(UnscaledLook(), in.majorTab, in.minorTab, in.pageButton, in.lineHeight);
    EXPECT_EQ(l.pageWindow, PageRectFromWindow({0, 0, window.cx, window.cy}, insets));
    EXPECT_TRUE(Inside(l.pageWindow, l.page.inset(kOutline)));
    EXPECT_TRUE(Inside(l.page, {0, 0, window.cx, window.cy}));
    // The status line and the page buttons share the strip below the page window.
    EXPECT_EQ(l.nextButton.right(), l.pageWindow.right());
    EXPECT_EQ(l.prevButton.right(), l.nextButton.x);
    EXPECT_EQ(l.prevButton.y, l.nextButton.y);
    EXPECT_LE(l.nextButton.top(), l.pageWindow.y);
    EXPECT_GE(l.nextButton.y, l.page.y + kOutline);
    EXPECT_EQ(l.status.x, l.pageWindow.x);
    EXPECT_LT(l.status.right(), l.prevButton.x);
    EXPECT_LE(l.status.top(), l.pageWindow.y);
    // The binding lies left of the page window, over the page's left edge.
    EXPECT_LE(l.binding.right(), l.pageWindow.x);
    EXPECT_LT(l.binding.x, l.page.x);
  }
}

TEST(NotebookGeometry, BackPagesStepDownRightAndStopAtFive) {
  // Each page behind lies 3 pixels right of and below the one before it.
  const Rect page{18, 47, 299, 249};
  const std::vector<Rect> behind{
      {21, 44, 299, 249}, {24, 41, 299, 249}, {27, 38, 299, 249}, {30, 35, 299, 249}, {33, 32, 299, 249}};
  const struct {
    int32_t behind;
    size_t steps;
  } cases[] = {{0, 0}, {1, 1}, {4, 4}, {5, 5}, {99999, 5}};
  for (const auto& c : cases) {
    LayoutInput in = Input(400, 300);
    in.pagesBehind = c.behind;
    const Layout l = ComputeLayout(in);
    EXPECT_EQ(l.page, page) << c.behind;
    EXPECT_EQ(l.backPages,
              std::vector<Rect>(behind.begin(), behind.begin() + static_cast<ptrdiff_t>(c.steps)))
        << c.behind;
  }
}

TEST(NotebookGeometry, MajorTabsRunDownTheRightOutsideTheBackPages) {
  LayoutInput in = Input(400, 300);
  in.majorTab = {50, 27};
  in.majorCount = 3;
  const Layout l = ComputeLayout(in);
  EXPECT_FALSE(l.major.scrolls());
  // The page ends at x 331 and y 296: the tabs start 4 below its top, 2 apart, right
  // of the band kept for the back pages, and end at the margin.
  EXPECT_EQ(l.page, (Rect{18, 47, 313, 249}));
  EXPECT_EQ(l.major.tabs, (std::vector<Rect>{{346, 265, 50, 27}, {346, 236, 50, 27}, {346, 207, 50, 27}}));
}

TEST(NotebookGeometry, MinorTabsRunAlongTheBottomBelowTheBackPages) {
  LayoutInput in = Input(400, 300);
  in.minorTab = {57, 27};
  in.minorCount = 2;
  const Layout l = ComputeLayout(in);
  // The page starts at x 18 and y 46: the tabs start 4 right of it, 2 apart, below
  // the band kept for the back pages, and end at the margin.
  EXPECT_EQ(l.page, (Rect{18, 46, 299, 250}));
  EXPECT_EQ(l.minor.tabs, (std::vector<Rect>{{22, 4, 57, 27}, {81, 4, 57, 27}}));
}

TEST(NotebookGeometry, TabsThatDoNotFitScrollBehindArrows) {
  LayoutInput in = Input(400, 300);
  in.majorCount = 50;
  in.majorFirst = 3;
  Layout l = ComputeLayout(in);
  ASSERT_TRUE(l.major.scrolls());
  const int32_t shown = l.major.shown();
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 50);
  EXPECT_EQ(l.major.first, 3);
  EXPECT_EQ(l.major.count, 50);
  // The arrows sit at the end of the column, below the last tab shown, and inside it.
  EXPECT_LE(l.major.back.top(), l.major.tabs.back().y);
  EXPECT_EQ(l.major.forward.x, l.major.back.right());
  EXPECT_GE(l.major.back.x, l.major.tabs[0].x);
  EXPECT_LE(l.major.forward.right(), l.major.tabs[0].right());
  EXPECT_GE(l.major.back.y, l.page.y);

  // Scrolled too far, the strip shows the last tabs.
  in.majorFirst = 1000;
  EXPECT_EQ(ComputeLayout(in).major.first, 50 - shown);
  in.majorFirst = -4;
  EXPECT_EQ(ComputeLayout(in).major.first, 0);

  in.minorCount = 40;
  l = ComputeLayout(in);
  ASSERT_TRUE(l.minor.scrolls());
  EXPECT_LE(l.minor.tabs.back().right(), l.minor.back.x);
  EXPECT_EQ(l.minor.forward.right(), l.page.right());
}

TEST(NotebookGeometry, HitTestFindsTabsButtonsAndArrows) {
  LayoutInput in = Input(400, 300);
  in.majorCount = 50;
  in.majorFirst = 7;
  in.minorCount = 2;
  const Layout l = ComputeLayout(in);
  auto centre = [](const Rect& r) { return Point{r.x + r.cx / 2, r.y + r.cy / 2}; };
  using Part = Hit::Part;
  EXPECT_EQ(HitTest(l, centre(l.prevButton)), (Hit{Part::PrevButton, 0}));
  EXPECT_EQ(HitTest(l, centre(l.nextButton)), (Hit{Part::NextButton, 0}));
  EXPECT_EQ(HitTest(l, centre(l.major.back)), (Hit{Part::MajorBack, 0}));
  EXPECT_EQ(HitTest(l, centre(l.major.forward)), (Hit{Part::MajorForward, 0}));
  EXPECT_EQ(HitTest(l, centre(l.major.tabs[0])), (Hit{Part::MajorTab, 7}));
  EXPECT_EQ(HitTest(l, centre(l.major.tabs[2])), (Hit{Part::MajorTab, 9}));
  EXPECT_EQ(HitTest(l, centre(l.minor.tabs[1])), (Hit{Part::MinorTab, 1}));
  EXPECT_EQ(HitTest(l, centre(l.pageWindow)), Hit{});
  // Exclusive edges: the first pixel right of a tab is not the tab.
  EXPECT_EQ(HitTest(l, {l.minor.tabs[0].right(), l.minor.tabs[0].y}), Hit{});
}

TEST(NotebookGeometry, CoilsAreEvenlySpacedOverTheBinding) {
  const Rect binding{4, 60, 30, 300};
  const std::vector<int32_t> c = CoilCentres(UnscaledLook(), binding);
  ASSERT_EQ(c.size(), static_cast<size_t>(300 / kCoilSpacing));
  for (size_t i = 1; i < c.size(); ++i) {
    const int32_t gap = c[i - 1] - c[i];
    EXPECT_GE(gap, kCoilSpacing);
    EXPECT_LE(gap, kCoilSpacing + 1);
  }
  EXPECT_NEAR(c.front() - binding.y, binding.top() - c.back(), 1);  // as much room above as below
  EXPECT_TRUE(CoilCentres(UnscaledLook(), {0, 0, 30, kCoilSpacing - 1}).empty());
}

TEST(NotebookGeometry, ScrollToShowMovesOnlyWhenNeeded) {
  const struct {
    int32_t first, shown, index, expected;
  } cases[] = {{0, 5, 3, 0}, {0, 5, 5, 1}, {4, 5, 2, 2}, {4, 5, 8, 4}, {4, 5, 9, 5}, {0, 0, 3, 3}};
  for (const auto& c : cases) EXPECT_EQ(ScrollToShow(c.first, c.shown, c.index), c.expected) << c.index;
}

}  // namespace
