// WC_STATIC: text placed by the DT_ bits of its style on the dialog background, group
// boxes, mnemonics, and never the focus.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "gpi/painter.h"
#include "gpi/look.h"
#include "gpi/palette.h"
#include "support/canvas.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace {

// Tests create statics through Make and judge them by their pixels: At reads one pixel of the
// display's surface, and Ink reduces a window to the box around what was drawn on the face colour.
class StaticTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeParent();
  }

  HWND Make(ULONG style, const char* text, pm::Rect r = {50, 50, 240, 80}) {
    return pm::CreateWindow(parent, WC_STATIC, text, style | WS_VISIBLE, r, parent, HWND_TOP, 5, nullptr, 0);
  }

  pm::Rgb At(int x, int y) {
    cairo_surface_t* s = pm::TheDisplay().surface();
    // Cairo requires a flush before the surface's memory is read directly, or pending drawing
    // could be missed.
    cairo_surface_flush(s);
    const int height = cairo_image_surface_get_height(s);
    // Image rows run from the top down while desktop y runs up, so the row is mirrored: on a
    // surface 600 high, y 0 is row 599. The stride is in bytes, so the cast to 32-bit pixels comes
    // after the row is found.
    const unsigned char* row =
        cairo_image_surface_get_data(s) + (height - 1 - y) * cairo_image_surface_get_stride(s);
    const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)};
  }

  // The bounds (desktop pixels) of whatever is not the face colour inside the window.
  pm::Rect Ink(HWND hwnd) {
    // Pending paints must run first, or a window just made would have no ink yet.
    Pump();
    const pm::Rect r = pm::DesktopRect(hwnd);
    // The bounds start inside out, so the first inked pixel sets all four. Without ink the size
    // comes out negative: a window 240 wide at x 50 gives 49 - 290 + 1 = -240.
    int left = r.right(), right = r.x - 1, bottom = r.top(), top = r.y - 1;
    for (int y = r.y; y < r.top(); ++y)
      for (int x = r.x; x < r.right(); ++x)
        if (At(x, y) != pm::palette::kFace) {
          left = std::min(left, x), right = std::max(right, x);
          bottom = std::min(bottom, y), top = std::max(top, y);
        }
    return {left, bottom, right - left + 1, top - bottom + 1};
  }

  HWND parent = 0;
};

TEST_F(StaticTest, TextIsPlacedByTheAlignmentBitsOfItsStyle) {
  struct Case {
    ULONG dt;
    const char* name;
    int horizontal;  // -1 left, 0 centre, 1 right
    int vertical;    // 1 top, 0 centre, -1 bottom
  };
  const Case cases[] = {
      {DT_LEFT | DT_TOP, "left top", -1, 1},           {DT_CENTER | DT_TOP, "centre top", 0, 1},
      {DT_RIGHT | DT_TOP, "right top", 1, 1},          {DT_LEFT | DT_VCENTER, "left middle", -1, 0},
      {DT_CENTER | DT_VCENTER, "centre middle", 0, 0}, {DT_RIGHT | DT_BOTTOM, "right bottom", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND s = Make(SS_TEXT | c.dt, "Hello? Hello?");
    const pm::Rect r = pm::DesktopRect(s);
    const pm::Rect ink = Ink(s);
    ASSERT_FALSE(ink.empty());
    // Glyphs seldom fill their cells to the edge, so the ink may be up to 6 pixels away from the
    // exact alignment.
    const int slackX = 6, slackY = 6;
    const int centreX = ink.x + ink.cx / 2 - (r.x + r.cx / 2),
              centreY = ink.y + ink.cy / 2 - (r.y + r.cy / 2);
    if (c.horizontal < 0) {
      EXPECT_LE(ink.x - r.x, slackX);
    }
    if (c.horizontal == 0) {
      EXPECT_LE(std::abs(centreX), slackX);
    }
    if (c.horizontal > 0) {
      EXPECT_LE(r.right() - ink.right(), slackX);
    }
    // With y growing upwards, top-aligned text is measured from top() and bottom-aligned text from
    // r.y.
    if (c.vertical > 0) {
      EXPECT_LE(r.top() - ink.top(), slackY);
    }
    if (c.vertical == 0) {
      EXPECT_LE(std::abs(centreY), slackY);
    }
    if (c.vertical < 0) {
      EXPECT_LE(ink.y - r.y, slackY);
    }
    // The rest is the dialog background.
    EXPECT_EQ(At(r.x, r.y), pm::palette::kFace);
    EXPECT_EQ(At(r.right() - 1, r.top() - 1), pm::palette::kFace);
    // The next case uses the same rectangle, so this window has to go before its ink is measured.
    pm::DestroyWindow(s);
  }
}

TEST_F(StaticTest, WordBreakWrapsAndDisabledTextIsGrey) {
  const int line = pm::UnscaledLook().font.height;
  const pm::Rect narrow{50, 50, 90, 80};
  const HWND one = Make(SS_TEXT | DT_LEFT | DT_TOP, "What did U say?: what did U say?", narrow);
  // Without DT_WORDBREAK the text stays on one line in a window only 90 pixels wide. Ink scans
  // inside the window, so anything beyond its edge does not count.
  EXPECT_LE(Ink(one).cy, line);
  pm::DestroyWindow(one);
  const HWND wrapped =
      Make(SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, "What did U say?: what did U say?", narrow);
  EXPECT_GT(Ink(wrapped).cy, line);
  pm::DestroyWindow(wrapped);

  const HWND off = Make(SS_TEXT | WS_DISABLED, "Enter info:");
  const pm::Rect ink = Ink(off);
  bool grey = false, black = false;
  for (int y = ink.y; y < ink.top(); ++y)
    for (int x = ink.x; x < ink.right(); ++x) {
      // Smoothed glyph edges blend with the background, so the test looks for exact colours: one
      // pixel of the disabled colour is enough, and one in the normal text colour fails it.
      grey |= At(x, y) == pm::palette::kDisabledText;
      black |= At(x, y) == pm::palette::kText;
    }
  EXPECT_TRUE(grey);
  EXPECT_FALSE(black);
}

TEST_F(StaticTest, GroupBoxDrawsAnEtchedFrameWithItsTitle) {
  const HWND box = Make(SS_GROUPBOX, "Group", {50, 50, 200, 100});
  const pm::Rect r = pm::DesktopRect(box);
  const pm::Rect ink = Ink(box);
  // The frame reaches the sides and the bottom; the title sits in the top line.
  EXPECT_EQ(ink.x, r.x);
  EXPECT_EQ(ink.y, r.y);
  EXPECT_GE(ink.right(), r.right() - 1);
  // The bottom line is two pixels thick, dark above light, which gives the etched look. It is
  // sampled there because the title interrupts the line at the top.
  EXPECT_EQ(At(r.x + r.cx / 2, r.y + 1), pm::palette::kDark);
  EXPECT_EQ(At(r.x + r.cx / 2, r.y), pm::palette::kLight);
  EXPECT_EQ(At(r.x + r.cx / 2, r.y + r.cy / 2), pm::palette::kFace);  // hollow
  EXPECT_GT(ink.top(), r.top() - pm::UnscaledLook().font.height);
}

TEST_F(StaticTest, StaticsAreNoTabStopsAndNeverTakeTheFocus) {
  const HWND text = Make(SS_TEXT, "Enter info:");
  const HWND box = Make(SS_GROUPBOX, "Group", {50, 200, 200, 60});
  pm::SetFocus(parent);
  Click(CentreOf(text));
  Click(CentreOf(box));
  // The focus was put on the parent beforehand, so it would have moved if either click had been
  // taken as a request for it.
  EXPECT_EQ(pm::Focus(), parent);
  // Comparing for equality also rules out any further dialog code bits.
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(text, WM_QUERYDLGCODE)), ULONG{DLGC_STATIC});
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(box, WM_QUERYDLGCODE)), ULONG{DLGC_STATIC});
}

TEST_F(StaticTest, MnemonicsNeedDtMnemonicOnTextButNotOnGroupBoxes) {
  struct Case {
    ULONG style;
    const char* text;
    USHORT chr;
    bool matches;
  };
  // The letter after the tilde matches in either case. Plain text without DT_MNEMONIC matches
  // nothing, while a group box needs no such bit, only the tilde.
  const Case cases[] = {
      {SS_TEXT | DT_MNEMONIC, "~Name:", 'n', true},  {SS_TEXT | DT_MNEMONIC, "~Name:", 'N', true},
      {SS_TEXT | DT_MNEMONIC, "~Name:", 'a', false}, {SS_TEXT, "~Name:", 'n', false},
      {SS_GROUPBOX, "~Choices", 'c', true},          {SS_GROUPBOX, "Choices", 'c', false},
  };
  for (const Case& c : cases) {
    const HWND s = Make(c.style, c.text);
    // The answer is a truth value carried in an MRESULT, which is a pointer type, so non-null
    // means a match.
    EXPECT_EQ(pm::SendMsg(s, WM_MATCHMNEMONIC, MPFROMSHORT(c.chr)) != nullptr, c.matches)
        << c.text << " " << std::hex << c.style;
    pm::DestroyWindow(s);
  }
}

}  // namespace
