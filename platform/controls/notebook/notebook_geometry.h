// Where the parts of a notebook lie: pure functions of its size and state, shared by
// painting, hit-testing and BKM_CALCPAGERECT. One arrangement is laid out: back pages
// at the bottom right, major tabs in a column on the right, minor tabs in a row along
// the bottom, the binding on the left.
//
//   +----------------------------------------------------------+ the window (face grey)
//   |                          kMargin                         |
//   |  .-+-------------------------------------+               |
//   | (o |  +-------------------------------+  +--.----------. | front major tab: joined
//   |  '-|  |                               |     |  Page 1  | | to the page, in its colour
//   |  .-|  |         page window           |  +--'----------' |
//   | (o |  |  (the page rectangle of       |  |==.----------. | tabs behind come out from
//   |  '-|  |   BKM_CALCPAGERECT)           |  |==|  Page 2  | | under the back pages, from
//   |  .-|  |                               |  |==`----------' | the top down
//   | (o |  +-------------------------------+  |==   [^][v]    | scroll arrows at the end of
//   |  '-|     status line          [<][>]     |==             | the column when tabs do not fit
//   |    +-------------------------------------+==             |
//   |     +======================================+             | back pages: kBackPageStep
//   |      +======================================+            | apart, at most kMaxBackPages
//   |        .------. .------.                  [<][>]         |
//   |        |  2A  | |  2B  |  minor tabs of the section on top|
//   |        `------' `------'                                 |
//   +----------------------------------------------------------+
//   binding: coils looping over the page's left edge, through holes kHoleInset inside it
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "gpi/look.h"

namespace pm::notebook {

inline constexpr int32_t kMargin = 4;         // round everything, inside the window
inline constexpr int32_t kBindingWidth = 14;  // left of the page, where the coils loop out
inline constexpr int32_t kHoleInset = 7;      // hole centres, inside the page's left edge
inline constexpr int32_t kBindingInset = 14;  // page edge to page window, left of the holes
inline constexpr int32_t kCoilSpacing = 14;   // between coil centres, at least
inline constexpr int32_t kPagePad = 3;        // page outline to page window, top and right
inline constexpr int32_t kOutline = 1;        // the page's outline
inline constexpr int32_t kBackPageStep = 3;   // offset of each page behind
inline constexpr int32_t kMaxBackPages = 5;
inline constexpr int32_t kTabStart = 4;      // first tab's distance from the page corner
inline constexpr int32_t kTabGap = 2;        // between neighbouring tabs
inline constexpr int32_t kScrollArrow = 14;  // the square tab scroll arrows
inline constexpr int32_t kStatusPad = 2;     // round the status line and page buttons

// The room kept for the pages behind, at the look's scale.
inline int32_t BackBand(const Look& look) { return look.px(kBackPageStep) * kMaxBackPages; }

inline constexpr Size kDefaultMajorTab{64, 28};
inline constexpr Size kDefaultMinorTab{64, 28};
inline constexpr Size kDefaultPageButton{21, 21};

// What the layout depends on.
struct LayoutInput {
  Size window;
  Size majorTab = kDefaultMajorTab;
  Size minorTab = kDefaultMinorTab;
  Size pageButton = kDefaultPageButton;
  int32_t lineHeight = 15;  // height of a line of status text
  int quarters = kQuartersPerUnit;  // the scale of the notebook's top-level
  int32_t pagesBehind = 0;  // pages after the top one
  int32_t majorCount = 0;   // all major tabs
  int32_t majorFirst = 0;   // the first shown, as scrolled
  int32_t minorCount = 0;   // the minor tabs of the section on top
  int32_t minorFirst = 0;
  friend bool operator==(const LayoutInput&, const LayoutInput&) = default;
};

// A column or row of tabs. `tabs[i]` is the tab of index first + i.
struct TabStrip {
  int32_t count = 0;  // all the tabs of the strip, shown or not
  int32_t first = 0;  // after clamping to what can be shown
  std::vector<Rect> tabs;
  Rect back;  // scroll arrows (towards the first tab / the last); empty when all fit
  Rect forward;
  bool scrolls() const { return !back.empty(); }
  int32_t shown() const { return static_cast<int32_t>(tabs.size()); }
};

struct Layout {
  Rect page;                    // the top sheet, outline included
  Rect pageWindow;              // inside the page above the status line: the page rectangle
  std::vector<Rect> backPages;  // the sheets behind, nearest first
  Rect binding;                 // left of the page window: the coils and their holes
  Rect status;                  // the status text, left of the page buttons
  Rect prevButton;
  Rect nextButton;
  TabStrip major;
  TabStrip minor;
};

// The distance from each edge of the window to the page rectangle; it depends only on
// the dimensions, never on the pages, so the page rectangle is the same for every page.
struct Insets {
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  int32_t top = 0;
};
Insets PageInsets(const Look& look, Size majorTab, Size minorTab, Size pageButton, int32_t lineHeight);

// BKM_CALCPAGERECT's two directions, on rectangles with exclusive right and top edges.
// A window too small for any page gives an empty page rectangle at the inner corner.
Rect PageRectFromWindow(const Rect& window, const Insets& insets);
Rect WindowRectFromPage(const Rect& page, const Insets& insets);

Layout ComputeLayout(const LayoutInput& in);

// A major tab reaches left to the page's right edge; a minor tab up to its bottom edge.
// The part next to the page lies under the back pages for tabs behind; the front tab is
// drawn over them, joined to the page in the page colour.
Rect MajorBridge(const Rect& tab, const Rect& page);
Rect MinorBridge(const Rect& tab, const Rect& page);

// The vertical centres of the binding's coils, evenly spaced over its height.
std::vector<int32_t> CoilCentres(const Look& look, const Rect& binding);

// The first tab to show so that tab `index` is among `shown` tabs starting there.
int32_t ScrollToShow(int32_t first, int32_t shown, int32_t index);

// What lies under a point (window pixels).
struct Hit {
  enum class Part {
    Nothing,
    MajorTab,
    MinorTab,
    PrevButton,
    NextButton,
    MajorBack,
    MajorForward,
    MinorBack,
    MinorForward
  };
  Part part = Part::Nothing;
  int32_t index = 0;  // for tabs: the tab's index among its kind (first shown + i)
  friend bool operator==(const Hit&, const Hit&) = default;
};
Hit HitTest(const Layout& layout, Point p);

}  // namespace pm::notebook
