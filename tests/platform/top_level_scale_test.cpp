// Each top-level window is drawn and laid out at a scale of its own; one whose scale
// the host changes takes the new one, with its windows, its frame controls, its font
// and its dialog units.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gpi/look.h"
#include "gpi/palette.h"
#include "platform/notebook_test_fixture.h"
#include "support/pm_fixture.h"
#include "win/input.h"
#include "win/look_of.h"
#include "win/wm.h"

namespace {

using pm::InputEvent;
using pm::LookAt;
using pm::LookOf;
using pm::Rect;

// The host tells the window (0: every one) its scale.
void QueueRescaled(HWND window, double scale) {
  InputEvent e;
  e.kind = InputEvent::Kind::Rescaled;
  e.window = window;
  e.scale = scale;
  pm::QueueInput(e);
}

class TopLevelScaleTest : public test::PmTest {
 protected:
  HWND MakeFrame(Rect r) {
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TestParent", "t", 0, 0, 1, &client);
    EXPECT_NE(frame, 0u);
    WinSetWindowPos(frame, 0, r.x, r.y, r.cx, r.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    Pump();
    return frame;
  }
  void Rescale(HWND window, double scale) {
    QueueRescaled(window, scale);
    Pump();
  }
  static Rect RectOf(HWND hwnd) { return pm::Find(hwnd)->rect; }
  static int TitleBarCy(HWND frame) { return RectOf(pm::WindowFromId(frame, FID_TITLEBAR)).cy; }
};

TEST_F(TopLevelScaleTest, ATopLevelTheHostRescalesTakesTheScaleWithItsWindows) {
  const HWND a = MakeFrame({40, 200, 300, 200}), b = MakeFrame({360, 200, 200, 150});
  const HWND clientA = pm::WindowFromId(a, FID_CLIENT), clientB = pm::WindowFromId(b, FID_CLIENT);
  const HWND field = WinCreateWindow(clientA, WC_ENTRYFIELD, "text", WS_VISIBLE, 10, 12, 100, 21, clientA,
                                     HWND_TOP, 7, nullptr, nullptr);
  ASSERT_NE(field, 0u);
  Pump();
  ASSERT_EQ(TitleBarCy(a), LookAt(4).titleBarCy);

  Rescale(a, 2.0);
  EXPECT_EQ(LookOf(field).quarters, 8);
  EXPECT_EQ(LookOf(clientB).quarters, 4) << "the other top-level keeps its scale";
  // Twice the size about the top left corner, which stays on the desktop.
  EXPECT_EQ(RectOf(a), (Rect{40, 400 - 400, 600, 400}));
  EXPECT_EQ(RectOf(b), (Rect{360, 200, 200, 150}));
  // The frame controls are laid out anew in the font at 2, and the rest in proportion.
  EXPECT_EQ(TitleBarCy(a), LookAt(8).titleBarCy);
  EXPECT_EQ(TitleBarCy(b), LookAt(4).titleBarCy);
  EXPECT_EQ(RectOf(field), (Rect{20, 24, 200, 42}));
  const pm::FontMetrics& font = LookAt(8).font;
  EXPECT_EQ(pm::DialogUnitsToPixels(clientA, {4, 8}), (pm::Size{font.aveCharWidth, font.height}));
  EXPECT_EQ(pm::DialogUnitsToPixels(clientB, {4, 8}), (pm::Size{LookAt(4).font.aveCharWidth, LookAt(4).font.height}));
  // The title is drawn in the font at 2: its ink twice as tall as the other frame's.
  const auto titleInk = [&](HWND frame) {
    const Rect title = pm::DesktopRect(pm::WindowFromId(frame, FID_TITLEBAR));
    return InkOn(title, PixelAt({title.x, title.y})).box;
  };
  ASSERT_GT(titleInk(b).cy, 4);
  EXPECT_NEAR(titleInk(a).cy, 2 * titleInk(b).cy, 1);
  EXPECT_NEAR(titleInk(a).cx, 2 * titleInk(b).cx, 1);

  // The session's scale reaches every top-level, from the scale each has.
  Rescale(0, 1.5);
  EXPECT_EQ(LookOf(field).quarters, 6);
  EXPECT_EQ(LookOf(clientB).quarters, 6);
  EXPECT_EQ(RectOf(a).cx, 450);
  EXPECT_EQ(RectOf(b).cx, 300);
  EXPECT_EQ(RectOf(field), (Rect{15, 18, 150, 32}));
}

class PinnedScaleTest : public TopLevelScaleTest {
 protected:
  void SetUp() override {
    setenv("PM_SCALE", "1", 1);
    TopLevelScaleTest::SetUp();
  }
  void TearDown() override {
    TopLevelScaleTest::TearDown();
    unsetenv("PM_SCALE");
  }
};

TEST_F(PinnedScaleTest, PmScaleHoldsWhateverTheHostSays) {
  const HWND a = MakeFrame({40, 200, 300, 200});
  Rescale(a, 2.0);
  Rescale(0, 2.0);
  EXPECT_EQ(LookOf(a).quarters, 4);
  EXPECT_EQ(RectOf(a), (Rect{40, 200, 300, 200}));
}

// A notebook whose top-level the host rescales, from scale to scale: each tab and page
// button is painted on the rectangle the layout gives it, and a click at its centre
// reaches it.
class RescaledNotebookTest : public nbtest::NotebookTest {};

TEST_F(RescaledNotebookTest, EachTabAndPageButtonIsHitWhereItIsPainted) {
  pm::SetWindowPos(owner, 0, 20, 30, 400, 300, SWP_MOVE | SWP_SIZE);
  pm::SetWindowPos(book, 0, 0, 0, 400, 300, SWP_MOVE | SWP_SIZE);
  const ProgramPages pages = MakeProgramPages();
  const struct {
    ULONG id;
    bool major;
    ULONG brings;  // the page a click on the tab brings to the top
  } tabs[] = {{pages.p1, true, pages.p1}, {pages.p3, true, pages.p3}, {pages.p2, true, pages.p2},
              {pages.p2b, false, pages.p2b}, {pages.p2a, false, pages.p2a}};
  const auto black = [&](int x, int y) { return PixelAt({x, y}) == pm::palette::kOutline; };
  for (const double scale : {1.25, 1.5, 2.0, 1.0}) {
    SCOPED_TRACE("at " + std::to_string(scale));
    QueueRescaled(owner, scale);
    Pump();
    ASSERT_EQ(LookOf(book).quarters, static_cast<int>(scale * 4));
    ASSERT_EQ(pm::WindowRect(owner).cx, static_cast<int>(400 * scale));
    for (const auto& tab : tabs) {
      SCOPED_TRACE("page " + std::to_string(tab.id));
      const nlohmann::json r = PageDump(tab.id)["tabrect"];
      ASSERT_TRUE(r.is_array());
      const int x = r[0], y = r[1], cx = r[2], cy = r[3];
      EXPECT_TRUE(black(x + cx - 1, y + cy / 2)) << "the right edge";
      if (tab.major) {
        EXPECT_TRUE(black(x + cx / 2, y + cy - 1)) << "the top edge";
      } else {
        EXPECT_TRUE(black(x, y + cy / 2)) << "the left edge";
        EXPECT_TRUE(black(x + cx / 2, y)) << "the bottom edge";
      }
      ClickTab(tab.id);
      EXPECT_EQ(Top(), tab.brings);
    }
    // On Page 2A: the buttons turn back to Page 2 and on to 2A again.
    const nlohmann::json buttons = BookDump()["buttons"];
    for (const auto& [which, to] : {std::pair{"prev", pages.p2}, std::pair{"next", pages.p2a}}) {
      const nlohmann::json b = buttons[which];
      EXPECT_TRUE(black(b[0].get<int>() + b[2].get<int>() - 1, b[1].get<int>() + b[3].get<int>() / 2)) << which;
      ClickButton(which);
      EXPECT_EQ(Top(), to) << which;
    }
  }
}

}  // namespace
