/*
 * Checks how controls are laid out and drawn, without creating windows. The scroll bar tests
 * compare computed rectangles, including extreme proportions and positions out of range. The
 * drawing tests paint on a canvas in memory through a Painter and then read single pixels back,
 * with y counted from the bottom. In each of them the Painter lives in an inner block that ends
 * before the canvas is read or saved. The last test draws a large sample picture for the eye and
 * checks only that it could be written.
 */
#include "gpi/style.h"
#include "gpi/look.h"

#include <gtest/gtest.h>

#include <vector>

#include "gpi/palette.h"
#include "os2.h"
#include "support/canvas.h"

namespace pm {
namespace {

using style::Direction;
using style::ScrollBarLayout;
using style::ScrollBarParts;

// The thumb takes the visible share of the track, 84 * 25 / 100 = 21 pixels. At position 0 it
// touches the track's upper end at 120, so its y is 99.
TEST(ScrollBarLayout, VerticalBarHasUpArrowAtTopAndThumbFollowsPosition) {
  const Rect bar{10, 20, 16, 116};  // 16-pixel arrows leave an 84-pixel track
  const ScrollBarParts top = ScrollBarLayout(UnscaledLook(), bar, true, 100, 25, 0);
  EXPECT_EQ(top.less, (Rect{10, 120, 16, 16}));
  EXPECT_EQ(top.more, (Rect{10, 20, 16, 16}));
  EXPECT_EQ(top.track, (Rect{10, 36, 16, 84}));
  EXPECT_EQ(top.thumb, (Rect{10, 99, 16, 21}));  // a quarter of the track, at its top

  // With 25 of 100 visible the last position is 75. The thumb has then gone its full 84 - 21 = 63
  // pixels down, from 99 to 36. Positions beyond either end are clamped, so 500 and -5 give the
  // end thumbs.
  const ScrollBarParts bottom = ScrollBarLayout(UnscaledLook(), bar, true, 100, 25, 75);
  EXPECT_EQ(bottom.thumb, (Rect{10, 36, 16, 21}));
  EXPECT_EQ(ScrollBarLayout(UnscaledLook(), bar, true, 100, 25, 500).thumb, bottom.thumb);
  EXPECT_EQ(ScrollBarLayout(UnscaledLook(), bar, true, 100, 25, -5).thumb, top.thumb);
}

TEST(ScrollBarLayout, HorizontalBarRunsLeftToRight) {
  // The arrows leave 68 pixels of track and half of the total is visible, so the thumb is 34 wide.
  // Position 5 is the last one, which puts it at 16 + 34 = 50, against the right arrow.
  const ScrollBarParts parts = ScrollBarLayout(UnscaledLook(), {0, 0, 100, 16}, false, 10, 5, 5);
  EXPECT_EQ(parts.less, (Rect{0, 0, 16, 16}));
  EXPECT_EQ(parts.more, (Rect{84, 0, 16, 16}));
  EXPECT_EQ(parts.track, (Rect{16, 0, 68, 16}));
  EXPECT_EQ(parts.thumb, (Rect{50, 0, 34, 16}));
}

TEST(ScrollBarLayout, ThumbVanishesOrStaysUsableAtTheLimits) {
  struct Case {
    Rect bar;
    int total, visible, pos;
    Rect thumb;
  };
  // In the third row the track is 68 pixels, from 16 to 84, and the exact share would round to
  // nothing, so the 8-pixel minimum puts the thumb at 84 - 8 = 76. In the last row the track is
  // 1999999968 long and half of it is 999999984. Multiplying such a track by the visible count
  // gives about 2 * 10^18, far beyond 32 bits.
  const Case cases[] = {
      {{0, 0, 16, 100}, 10, 10, 0, {}},                  // everything visible
      {{0, 0, 16, 100}, 0, 0, 0, {}},                    // nothing to scroll
      {{0, 0, 16, 100}, 1000000, 1, 0, {0, 76, 16, 8}},  // tiny proportion: minimum thumb
      {{0, 0, 16, 20}, 100, 10, 0, {}},                  // arrows share the bar, no track
      {{0, 0, 16, 2000000000}, 2000000000, 1000000000, 1000000000, {0, 16, 16, 999999984}},
  };
  for (const Case& c : cases) {
    const ScrollBarParts parts = ScrollBarLayout(UnscaledLook(), c.bar, true, c.total, c.visible, c.pos);
    EXPECT_EQ(parts.thumb, c.thumb) << c.total << " " << c.visible << " " << c.pos;
    // Arrows and track must fill the bar exactly, even in the 20-pixel bar that is too short for
    // two full arrows.
    EXPECT_EQ(parts.less.cy + parts.more.cy + parts.track.cy, c.bar.cy);
  }
}

TEST(Style, PushButtonBevelSinksWhenPressed) {
  Canvas canvas(80, 30);
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    // The two buttons stand side by side, differing only in the pressed flag: the raised one
    // covers x 0 to 39 and the pressed one 40 to 79. Hence x 1 and x 41 below are the same place
    // on each button.
    style::PushButton(p, {0, 0, 40, 30}, "OK", false, false, false, true);
    style::PushButton(p, {40, 0, 40, 30}, "OK", true, false, false, true);
  }
  EXPECT_EQ(canvas.at(0, 15), palette::kOutline);
  EXPECT_EQ(canvas.at(1, 15), palette::kLight);  // raised: light at the left
  EXPECT_EQ(canvas.at(41, 15), palette::kDark);  // pressed: dark at the left
  EXPECT_EQ(canvas.at(38, 15), palette::kDark);  // raised: dark at the right
  EXPECT_EQ(canvas.at(0, 0), palette::kFace);    // the outline spares the corners
}

TEST(Style, CheckBoxShowsItsMarkOnlyWhenChecked) {
  auto inkInBox = [](int state) {
    Canvas canvas(100, 20);
    {
      Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
      // The label is empty so that no text can add to the count.
      style::CheckBox(p, {0, 0, 100, 20}, "", state, false, true);
    }
    int ink = 0;
    // The scan covers 7 by 8 pixels inside the box and leaves out its border, which is why an
    // unchecked box counts 0.
    for (int y = 6; y < 14; ++y)
      for (int x = 3; x < 10; ++x) ink += canvas.at(x, y) == palette::kOutline;
    return ink;
  };
  EXPECT_EQ(inkInBox(0), 0);
  EXPECT_EQ(inkInBox(1), 21);  // seven columns of three pixels
}

TEST(Style, GroupBoxLinesLeaveAGapOnlyForTheTitle) {
  for (std::string_view title : {"", "Title"}) {
    Canvas canvas(60, 40, palette::kFace);
    {
      Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
      style::GroupBox(p, {0, 0, 60, 40}, title);
    }
    // The top line runs through the middle of the title's height and not along the top edge. Row
    // 39 is the canvas's highest, so a font height of 16 would put the dark line at 31 and the
    // light one at 30.
    const int line = 39 - UnscaledLook().font.height / 2;
    const bool gap = !title.empty();
    EXPECT_EQ(canvas.at(0, line), palette::kDark) << title;
    // Column 12 lies where the title goes: the line must be missing there with a title and present
    // without one. Comparing with !gap checks both.
    EXPECT_EQ(canvas.at(12, line) == palette::kDark, !gap) << title;
    EXPECT_EQ(canvas.at(12, line - 1) == palette::kLight, !gap) << title;
    EXPECT_EQ(canvas.at(58, line), palette::kDark) << title;
    EXPECT_EQ(canvas.at(59, line - 1), palette::kLight) << title;
    EXPECT_EQ(canvas.at(59, 0), palette::kLight) << title;
  }
}

std::vector<uint32_t> BookIcon() {
  constexpr int kSize = 32;
  // Zero is a fully transparent pixel, so whatever lies outside the book lets the background
  // through.
  std::vector<uint32_t> argb(kSize * kSize, 0);
  for (int y = 6; y < 27; ++y) {
    for (int x = 2; x < 30; ++x) {
      const bool edge = y == 6 || y == 26 || x == 2 || x == 29 || x == 15 || x == 16;
      // Text lines appear on every third row. The x % 13 test yields columns 3 to 10 on the left
      // page and 16 to 23 on the right. Column 16 belongs to the spine, and edge is tested first,
      // so the right page's lines start at 17.
      const bool line = y % 3 == 0 && x % 13 > 2 && x % 13 < 11;
      argb[y * kSize + x] = edge ? 0xFF000080 : line ? 0xFF808080 : 0xFFFFFFFF;
    }
  }
  return argb;
}

// Every style function on one sheet, for people to look at: build/style_sheet.png.
TEST(Style, SampleSheet) {
  using namespace palette;
  Canvas canvas(640, 400, kDesktop);
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    // Most positions derive from the font height, so the sheet keeps its proportions if the font
    // changes.
    const FontMetrics fm = UnscaledLook().font;
    const std::vector<uint32_t> icon = BookIcon();

    // An active frame with a dialog inside.
    const Rect frame{20, 20, 400, 360};
    style::FrameBorder(p, frame, style::kSizeBorder, true);
    const Rect inside = frame.inset(style::kSizeBorder);
    const int32_t titleHeight = fm.height + 6;
    const Rect title{inside.x, inside.top() - titleHeight, inside.cx, titleHeight};
    const Rect sysMenu{title.x, title.y, titleHeight, titleHeight};
    const Rect maxButton{title.right() - titleHeight, title.y, titleHeight, titleHeight};
    // The buttons are placed from the right edge inwards, and the title bar then takes whatever is
    // left between the system menu and the minimize button.
    const Rect minButton = maxButton.offset(-titleHeight, 0);
    style::SysMenuButton(p, sysMenu, icon, 32, false);
    style::TitleBar(p, {sysMenu.right(), title.y, minButton.x - sysMenu.right(), title.cy},
                    "Notebook Control Sample Program", true);
    style::FrameButtonFace(p, minButton, style::FrameButton::Minimize, false);
    style::FrameButtonFace(p, maxButton, style::FrameButton::Maximize, false);
    // The client area is what remains under the title bar, so its height is the distance from the
    // frame's inner bottom up to the title's lower edge.
    const Rect client{inside.x, inside.y, inside.cx, title.y - inside.y};
    p.fill(client, kFace);

    const int32_t row = client.top() - 40;
    style::PushButton(p, {client.x + 10, row, 70, 28}, "~OK", false, true, true, true);
    style::PushButton(p, {client.x + 90, row, 70, 28}, "~Cancel", false, false, false, true);
    style::PushButton(p, {client.x + 170, row, 70, 28}, "Pressed", true, false, false, true);
    style::PushButton(p, {client.x + 250, row, 70, 28}, "~Help", false, false, false, false);

    const Rect group{client.x + 10, client.top() - 170, 180, 120};
    style::GroupBox(p, group, "~Options");
    // The state is a number: 0 unchecked, 1 checked, 2 indeterminate. The last flag is false for a
    // disabled box.
    style::CheckBox(p, {group.x + 10, group.top() - 40, 160, 18}, "~Checked", 1, true, true);
    style::CheckBox(p, {group.x + 10, group.top() - 60, 160, 18}, "Unchecked", 0, false, true);
    style::CheckBox(p, {group.x + 10, group.top() - 80, 160, 18}, "Indeterminate", 2, false, true);
    style::CheckBox(p, {group.x + 10, group.top() - 100, 160, 18}, "Disabled", 1, false, false);

    const Rect radios{client.x + 200, client.top() - 170, 180, 120};
    style::GroupBox(p, radios, "Radio buttons");
    style::RadioButton(p, {radios.x + 10, radios.top() - 40, 160, 18}, "~First", true, true, true);
    style::RadioButton(p, {radios.x + 10, radios.top() - 60, 160, 18}, "Second", false, false, true);
    style::RadioButton(p, {radios.x + 10, radios.top() - 80, 160, 18}, "Disabled", true, false, false);

    const Rect field{client.x + 10, client.top() - 205, 180, fm.height + 8};
    style::SunkenBorder(p, field);
    // The fill has to come before the text, or it would cover it.
    p.fill(field.inset(style::kSunkenBorderWidth), kField);
    p.textIn(field.inset(4, 0), "Entry field text", kText, DT_LEFT | DT_VCENTER);

    const Rect list{client.x + 200, client.y + 10, 180, 125};
    style::SunkenBorder(p, list);
    const Rect listInside = list.inset(style::kSunkenBorderWidth);
    p.fill(listInside, kField);
    // The vertical bar starts one bar width above the bottom, and the horizontal one stops the
    // same distance short of the right edge. That leaves a square corner belonging to neither,
    // filled with the face colour below.
    const Rect vbar{listInside.right() - style::kScrollBarWidth, listInside.y + style::kScrollBarWidth,
                    style::kScrollBarWidth, listInside.cy - style::kScrollBarWidth};
    style::ScrollBar(p, vbar, true, 100, 30, 20, true);
    style::ScrollBar(
        p, {listInside.x, listInside.y, listInside.cx - style::kScrollBarWidth, style::kScrollBarWidth},
        false, 10, 4, 0, true);
    p.fill({vbar.x, listInside.y, style::kScrollBarWidth, style::kScrollBarWidth}, kFace);
    // The highlight goes down first and its text on top. The second item sits exactly one font
    // height lower.
    p.fill({listInside.x, vbar.top() - fm.height - 2, vbar.x - listInside.x, fm.height}, kHighlight);
    p.textIn({listInside.x + 2, vbar.top() - fm.height - 2, 100, fm.height}, "Selected item", kHighlightText,
             DT_LEFT | DT_VCENTER);
    p.textIn({listInside.x + 2, vbar.top() - 2 * fm.height - 2, 100, fm.height}, "Another item", kText,
             DT_LEFT | DT_VCENTER);

    const Rect arrows{client.x + 10, client.y + 100, 21, 21};
    style::ArrowButton(p, arrows, Direction::Left, false, true);
    // Steps of 22 leave a one-pixel gap between buttons 21 wide.
    style::ArrowButton(p, arrows.offset(22, 0), Direction::Right, false, false);
    style::ArrowButton(p, arrows.offset(44, 0), Direction::Up, true, true);
    style::ArrowButton(p, arrows.offset(66, 0), Direction::Down, false, true);
    // All 10 of 10 are visible here, so this bar is drawn without a thumb.
    style::ScrollBar(p, {client.x + 10, client.y + 10, 16, 80}, true, 10, 10, 0, false);

    p.textIn({client.x + 40, client.y + 10, 140, 80},
             "Static text wraps between words in its rectangle, with a ~mnemonic.", kText,
             DT_LEFT | DT_TOP | DT_WORDBREAK | DT_MNEMONIC);

    // An inactive frame's title bar and a notebook's tabs on the desktop.
    const Rect inactive{440, 340, 180, titleHeight};
    style::SysMenuButton(p, {inactive.x, inactive.y, titleHeight, titleHeight}, {}, 0, false);
    // Two title heights are taken off the width: one for the system menu on the left, one for the
    // restore button on the right.
    style::TitleBar(p, {inactive.x + titleHeight, inactive.y, inactive.cx - 2 * titleHeight, titleHeight},
                    "Inactive", false);
    style::FrameButtonFace(p, {inactive.right() - titleHeight, inactive.y, titleHeight, titleHeight},
                           style::FrameButton::Restore, false);
    style::FrameButtonFace(
        p, {inactive.right() - titleHeight, inactive.y - titleHeight - 2, titleHeight, titleHeight},
        style::FrameButton::Close, true);

    const Rect page{440, 120, 110, 170};
    p.fill(page, kPage);
    p.frame(page, kOutline);
    const int32_t tabHeight = fm.height + 12;
    // The selected tab starts one pixel inside the page and covers the page's outline there, so
    // the two look joined. It must therefore be drawn after the page's frame. Being 70 wide
    // against 69, it still ends level with the other tabs.
    style::Tab(p, {page.right() - 1, page.top() - tabHeight, 70, tabHeight}, Direction::Right, true, true,
               kPage, "Page ~1", true);
    style::Tab(p, {page.right(), page.top() - 2 * tabHeight, 69, tabHeight}, Direction::Right, true, false,
               kFace, "Page ~2", false);
    style::Tab(p, {page.right(), page.top() - 3 * tabHeight, 69, tabHeight}, Direction::Right, true, false,
               kFace, "Page ~3", false);
    // The same overlap on the lower edge: this tab reaches one pixel up into the page, while the
    // unselected one next to it only touches it.
    style::Tab(p, {page.x, page.y - tabHeight + 1, 60, tabHeight}, Direction::Down, true, true, kPage,
               "Page 2~A", false);
    style::Tab(p, {page.x + 60, page.y - tabHeight, 60, tabHeight}, Direction::Down, false, false, kFace,
               "Page 2~B", false);
    style::ArrowButton(p, {page.right() - 44, page.y + 2, 21, 21}, Direction::Left, false, false);
    style::ArrowButton(p, {page.right() - 23, page.y + 2, 21, 21}, Direction::Right, false, true);
    style::Bevel(p, {440, 20, 80, 40}, true, 2);
    style::Bevel(p, {530, 20, 80, 40}, false, 2);
    // The focus rectangle is set 5 pixels inside the second bevel on each side.
    style::FocusRect(p, {535, 25, 70, 30});
  }
  // BINARY_DIR is joined to the file name by literal concatenation, so the build has to define it
  // as a quoted string.
  ASSERT_TRUE(canvas.writePng(BINARY_DIR "/style_sheet.png"));
}

}  // namespace
}  // namespace pm
