/*
 * Turns a notebook's dimensions, page counts and scroll positions into rectangles, and a point
 * back into the part beneath it. ComputeLayout fixes the page window from the insets, then the
 * sheet, binding and status strip, and last the tab strips, which are placed against the sheet.
 * Heights grow upwards, so y is a rectangle's lower edge. Nothing is kept between calls, and
 * HitTest reads a finished Layout whose first tab indices are already clamped.
 */
#include "controls/notebook/notebook_geometry.h"

#include <algorithm>

namespace pm::notebook {

namespace {

Rect Sized(int32_t x, int32_t y, int32_t cx, int32_t cy) { return {x, y, std::max(0, cx), std::max(0, cy)}; }

// PageInsets and ComputeLayout both take the height from here, so the strip's upper edge meets the
// page window's lower edge.
int32_t StatusStripHeight(const Look& look, Size pageButton, int32_t lineHeight) {
  return std::max(lineHeight, pageButton.cy) + 2 * look.px(kStatusPad);
}

// How many of `count` tabs of `length` (along the strip) fit in `room`, and from where.
struct Fit {
  int32_t first = 0;
  int32_t shown = 0;
  bool scrolls = false;
};

// With 10 tabs of 28, a gap of 2 and a 14 pixel arrow, 298 pixels are needed; a room of 200 leaves
// 184 for tabs, so 6 are shown and a first of 7 is pulled back to 4.
Fit FitTabs(const Look& look, int32_t count, int32_t first, int32_t room, int32_t length) {
  if (count <= 0 || room <= 0) return {};
  length = std::max(1, length);
  const int64_t all = int64_t{count} * length + int64_t{count - 1} * look.px(kTabGap);
  if (all <= room) return {0, count, false};
  const int32_t roomForTabs = room - look.px(kScrollArrow) - look.px(kTabGap);
  // Adding one gap to the room pays for the gap the last tab does not need. When not even one tab
  // fits the clamp gives 0, and the strip still scrolls.
  const int32_t shown = std::clamp((roomForTabs + look.px(kTabGap)) / (length + look.px(kTabGap)), 0, count);
  return {std::clamp(first, 0, count - shown), shown, true};
}

TabStrip MajorStrip(const LayoutInput& in, const Rect& page) {
  const Look& look = LookAt(in.quarters);
  TabStrip strip;
  const int32_t x = page.right() + BackBand(look);
  const int32_t top = page.top() - look.px(kTabStart);
  const Size tab = in.majorTab;
  const Fit fit = FitTabs(look, in.majorCount, in.majorFirst, top - page.y, tab.cy);
  strip.count = std::max(0, in.majorCount);
  strip.first = fit.first;
  for (int32_t i = 0; i < fit.shown; ++i)
    strip.tabs.push_back({x, top - (i + 1) * tab.cy - i * look.px(kTabGap), tab.cx, tab.cy});
  if (fit.scrolls) {
    strip.back = {x + std::max(0, (tab.cx - 2 * look.px(kScrollArrow)) / 2), page.y, look.px(kScrollArrow),
                  look.px(kScrollArrow)};
    strip.forward = strip.back.offset(look.px(kScrollArrow), 0);
  }
  return strip;
}

TabStrip MinorStrip(const LayoutInput& in, const Rect& page) {
  const Look& look = LookAt(in.quarters);
  TabStrip strip;
  const int32_t left = page.x + look.px(kTabStart);
  const int32_t y = page.y - BackBand(look) - in.minorTab.cy;
  const Size tab = in.minorTab;
  const Fit fit = FitTabs(look, in.minorCount, in.minorFirst, page.right() - left, tab.cx);
  strip.count = std::max(0, in.minorCount);
  strip.first = fit.first;
  for (int32_t i = 0; i < fit.shown; ++i)
    strip.tabs.push_back({left + i * (tab.cx + look.px(kTabGap)), y, tab.cx, tab.cy});
  if (fit.scrolls) {
    strip.back = {page.right() - 2 * look.px(kScrollArrow), y + (tab.cy - look.px(kScrollArrow)) / 2,
                  look.px(kScrollArrow), look.px(kScrollArrow)};
    strip.forward = strip.back.offset(look.px(kScrollArrow), 0);
  }
  return strip;
}

}  // namespace

// With the default sizes, one pixel per unit and a line height of 15, the insets are 33, 73, 87
// and 8, so a 400 by 300 window has a 280 by 219 page window.
Insets PageInsets(const Look& look, Size majorTab, Size minorTab, Size pageButton, int32_t lineHeight) {
  return {look.px(kMargin) + look.px(kBindingWidth) + look.px(kOutline) + look.px(kBindingInset),
          look.px(kMargin) + minorTab.cy + BackBand(look) + look.px(kOutline) +
              StatusStripHeight(look, pageButton, lineHeight),
          look.px(kMargin) + majorTab.cx + BackBand(look) + look.px(kOutline) + look.px(kPagePad),
          look.px(kMargin) + look.px(kOutline) + look.px(kPagePad)};
}

Rect PageRectFromWindow(const Rect& window, const Insets& insets) {
  return Sized(window.x + insets.left, window.y + insets.bottom, window.cx - insets.left - insets.right,
               window.cy - insets.bottom - insets.top);
}

// Undoes PageRectFromWindow only while nothing was cut to zero there: a window 100 wide with side
// insets 33 and 87 gives width 0, which comes back as 120.
Rect WindowRectFromPage(const Rect& page, const Insets& insets) {
  return {page.x - insets.left, page.y - insets.bottom, page.cx + insets.left + insets.right,
          page.cy + insets.bottom + insets.top};
}

Layout ComputeLayout(const LayoutInput& in) {
  const Look& look = LookAt(in.quarters);
  Layout l;
  const Insets insets = PageInsets(look, in.majorTab, in.minorTab, in.pageButton, in.lineHeight);
  l.pageWindow = PageRectFromWindow({0, 0, in.window.cx, in.window.cy}, insets);

  const int32_t stripHeight = StatusStripHeight(look, in.pageButton, in.lineHeight);
  const int32_t pageX = look.px(kMargin) + look.px(kBindingWidth);
  const int32_t pageY = look.px(kMargin) + in.minorTab.cy + BackBand(look);
  // The sheet repeats the terms of PageInsets that lie outside it, so a change to either sum has
  // to be made in both.
  l.page = Sized(pageX, pageY, in.window.cx - look.px(kMargin) - in.majorTab.cx - BackBand(look) - pageX,
                 in.window.cy - look.px(kMargin) - pageY);

  const int32_t behind = std::clamp(in.pagesBehind, 0, kMaxBackPages);
  for (int32_t i = 1; i <= behind; ++i)
    l.backPages.push_back(l.page.offset(i * look.px(kBackPageStep), -i * look.px(kBackPageStep)));

  l.binding = Sized(look.px(kMargin), l.page.y, l.pageWindow.x - look.px(kMargin), l.page.cy);

  const Rect strip = Sized(l.pageWindow.x, l.page.y + look.px(kOutline), l.pageWindow.cx, stripHeight);
  const Size button = in.pageButton;
  l.nextButton =
      Sized(l.pageWindow.right() - button.cx, strip.y + (strip.cy - button.cy) / 2, button.cx, button.cy);
  l.prevButton = l.nextButton.offset(-button.cx, 0);
  l.status = Sized(strip.x, strip.y, l.prevButton.x - look.px(kStatusPad) - strip.x, strip.cy);

  l.major = MajorStrip(in, l.page);
  l.minor = MinorStrip(in, l.page);
  return l;
}

// Reaches one pixel into the page to cover its outline there: a page ending at 300 and a tab at
// 315 give x 299 and width 16.
Rect MajorBridge(const Rect& tab, const Rect& page) {
  return {page.right() - 1, tab.y, tab.x - page.right() + 1, tab.cy};
}

Rect MinorBridge(const Rect& tab, const Rect& page) {
  return {tab.x, tab.top(), tab.cx, page.y - tab.top() + 1};
}

// Each centre is the middle of one of n equal shares: a height of 100 at spacing 14 gives n = 7
// and centres 7, 21, 35 and so on below the top. When n is 0 the loop that divides by it does not
// run.
std::vector<int32_t> CoilCentres(const Look& look, const Rect& binding) {
  const int32_t n = binding.cy / look.px(kCoilSpacing);
  std::vector<int32_t> centres;
  for (int32_t i = 0; i < n; ++i) centres.push_back(binding.top() - (2 * i + 1) * binding.cy / (2 * n));
  return centres;
}

// Moves as little as it can: from first 4 with 6 shown, index 12 gives 7, so that tab becomes the
// last one shown.
int32_t ScrollToShow(int32_t first, int32_t shown, int32_t index) {
  if (index < first || shown <= 0) return index;
  if (index >= first + shown) return index - shown + 1;
  return first;
}

// The first match wins, so buttons and arrows take precedence over tabs.
Hit HitTest(const Layout& layout, Point p) {
  using Part = Hit::Part;
  if (layout.prevButton.contains(p)) return {Part::PrevButton, 0};
  if (layout.nextButton.contains(p)) return {Part::NextButton, 0};
  if (layout.major.back.contains(p)) return {Part::MajorBack, 0};
  if (layout.major.forward.contains(p)) return {Part::MajorForward, 0};
  if (layout.minor.back.contains(p)) return {Part::MinorBack, 0};
  if (layout.minor.forward.contains(p)) return {Part::MinorForward, 0};
  for (size_t i = 0; i < layout.major.tabs.size(); ++i)
    if (layout.major.tabs[i].contains(p))
      return {Part::MajorTab, layout.major.first + static_cast<int32_t>(i)};
  for (size_t i = 0; i < layout.minor.tabs.size(); ++i)
    if (layout.minor.tabs[i].contains(p))
      return {Part::MinorTab, layout.minor.first + static_cast<int32_t>(i)};
  return {};
}

}  // namespace pm::notebook
