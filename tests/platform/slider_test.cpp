// The slider of the page dialog: 100 increments, the arm dragged, clicked towards and
// moved by keys, and what its owner hears.
#include <vector>

#include "support/pm_fixture.h"
#include "gpi/look.h"
#include "win/wm.h"

namespace {

constexpr USHORT kId = 3004;

// SetUp puts one slider on a dialog-like parent, and the helpers ask that control for its value
// and geometry by message, so the tests aim their clicks from what it reports and not from fixed
// pixels.
class SliderTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeDialogParent({0, 0, 600, 400});
    // The 100 increments are numbered 0 to 99, which is why the tests take 99 as the far end and
    // expect 100 to be refused.
    const SLDCDATA data{sizeof(SLDCDATA), 100, 0, 100, 0};
    // The size is given in dialog units, so its pixels depend on the parent. Tests that need a
    // pixel range ask for it through ArmPixels.
    const pm::Size size = pm::DialogUnitsToPixels(parent, {175, 16});
    slider = pm::CreateWindow(parent, WC_SLIDER, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP | SLS_SNAPTOINCREMENT,
                              {20, 200, size.cx, size.cy}, parent, HWND_TOP, kId, &data, sizeof data);
    ASSERT_NE(slider, 0u);
    Pump();
  }

  LONG Value() {
    return LONGFROMMR(pm::SendMsg(slider, SLM_QUERYSLIDERINFO,
                                  MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr));
  }
  // The arm's left edge in pixels from the home end, and how far it can go.
  std::pair<int, int> ArmPixels() {
    // One reply carries both numbers: the arm's offset in the low half and its range in the high
    // half.
    const MRESULT r = pm::SendMsg(slider, SLM_QUERYSLIDERINFO,
                                  MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), nullptr);
    return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
  }
  pm::Rect Shaft() {
    // The position comes back relative to the slider's own window, so the window's desktop origin
    // is added before it can serve as a click target.
    const MRESULT pos = pm::SendMsg(slider, SLM_QUERYSLIDERINFO, MPFROMSHORT(SMA_SHAFTPOSITION), nullptr);
    const MRESULT size = pm::SendMsg(slider, SLM_QUERYSLIDERINFO, MPFROMSHORT(SMA_SHAFTDIMENSIONS), nullptr);
    const pm::Rect r = pm::DesktopRect(slider);
    return {r.x + SHORT1FROMMR(pos), r.y + SHORT2FROMMR(pos), SHORT1FROMMR(size), SHORT2FROMMR(size)};
  }
  // The middle of the arm, in desktop pixels.
  pm::Point ArmCentre() {
    const pm::Rect shaft = Shaft();
    const MRESULT arm =
        pm::SendMsg(slider, SLM_QUERYSLIDERINFO, MPFROMSHORT(SMA_SLIDERARMDIMENSIONS), nullptr);
    // This is worked out from the arm's present offset on each call. A point kept from before a
    // move would miss the arm, so call it again for each drag.
    return {shaft.x + ArmPixels().first + SHORT1FROMMR(arm) / 2, shaft.y + shaft.cy / 2};
  }

  HWND parent = 0;
  HWND slider = 0;
};

TEST_F(SliderTest, StartsAtTheFirstOfOneHundredIncrements) {
  EXPECT_EQ(Value(), 0);
  EXPECT_EQ(ArmPixels().first, 0);
  EXPECT_GT(ArmPixels().second, 99);  // at least a pixel per increment in the page's size
  EXPECT_EQ(DumpOf(slider)["value"], 0);
}

TEST_F(SliderTest, KeysMoveByOneIncrementAndToTheEnds) {
  pm::SetFocus(slider);
  struct Step {
    USHORT vk;
    LONG value;
    bool change;
  };
  // The rows build on each other: each starts from the value the row before left. From 99,
  // VK_RIGHT changes nothing and so must send no SLN_CHANGE.
  const Step steps[] = {
      {VK_RIGHT, 1, true}, {VK_RIGHT, 2, true}, {VK_LEFT, 1, true}, {VK_END, 99, true}, {VK_RIGHT, 99, false},
      {VK_HOME, 0, true},  {VK_LEFT, 0, false}, {VK_UP, 0, false},  // Up is the dialog's
  };
  for (const Step& s : steps) {
    // Clearing here leaves Codes with only what this one key caused.
    notes.clear();
    Key(s.vk);
    EXPECT_EQ(Value(), s.value) << "vk " << s.vk;
    EXPECT_EQ(Codes(kId), s.change ? std::vector<USHORT>{SLN_CHANGE} : std::vector<USHORT>{})
        << "vk " << s.vk;
  }
  EXPECT_EQ(DumpOf(slider)["value"], 0);
}

// Each wheel notch moves the arm one increment, away from the user to the right.
TEST_F(SliderTest, TheWheelMovesTheArmOneIncrementANotch) {
  const pm::Point at = CentreOf(slider);
  Wheel(at, 1);
  Wheel(at, 1);
  EXPECT_EQ(Value(), 2);
  notes.clear();
  Wheel(at, -1);
  EXPECT_EQ(Value(), 1);
  EXPECT_EQ(Codes(kId), std::vector<USHORT>{SLN_CHANGE});
  // Three notches down from 1 would give -2, so the arm is held at 0.
  Wheel(at, -3);
  EXPECT_EQ(Value(), 0) << "it stops at the end";
}

TEST_F(SliderTest, AClickOnTheShaftMovesOneIncrementTowardsThePointer) {
  const pm::Rect shaft = Shaft();
  // The click is far to the right, yet the arm advances by just one increment, so the two clicks
  // give 2 and not a jump to the pointer.
  Click({shaft.x + shaft.cx - 20, shaft.y + 2});
  Click({shaft.x + shaft.cx - 30, shaft.y + 2});
  EXPECT_EQ(Value(), 2);
  // One pixel in from the home end is still left of the arm. At value 2, with a range of at least
  // 100, the arm's left edge is at least (2 * 100 + 49) / 99 = 2 pixels in.
  Click({shaft.x + 1, shaft.y + 2});
  EXPECT_EQ(Value(), 1);
  EXPECT_EQ(pm::Focus(), slider);
  // The focus changes once, at the first click, and comes ahead of that click's change. Each of
  // the three clicks then adds one SLN_CHANGE.
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{SLN_SETFOCUS, SLN_CHANGE, SLN_CHANGE, SLN_CHANGE}));
}

TEST_F(SliderTest, DraggedToTheMiddleItSnapsToTheNearestIncrement) {
  const pm::Rect shaft = Shaft();
  const pm::Point middle{shaft.x + shaft.cx / 2, ArmCentre().y};
  Drag(ArmCentre(), middle);
  const LONG value = Value();
  EXPECT_NEAR(value, 50, 1);
  EXPECT_EQ(DumpOf(slider)["value"], value);
  const auto [pixel, range] = ArmPixels();
  // Adding 49 before dividing by 99 rounds to the nearest pixel. With a range of 200, increment 50
  // gives (10000 + 49) / 99 = 101.
  EXPECT_EQ(pixel, (value * range + 49) / 99);  // the arm sits on its increment, not at the pointer

  // Drawn there: the arm's outline at its left edge, the dialog colour just before it.
  const int32_t aboveShaft = shaft.top() + 4;
  EXPECT_EQ(PixelAt({shaft.x + pixel, aboveShaft}), (pm::Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt({shaft.x + pixel - 1, aboveShaft}), (pm::Rgb{204, 204, 204}));

  const std::vector<USHORT> codes = Codes(kId);
  // Three codes are the least a drag may give: the focus, one or more tracks while the arm moves,
  // and a single change at the release.
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), SLN_SETFOCUS);
  EXPECT_EQ(codes.back(), SLN_CHANGE);
  for (size_t i = 1; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], SLN_SLIDERTRACK) << i;
}

TEST_F(SliderTest, DraggingPastTheEndsStopsThere) {
  // The target is 100 pixels beyond the window, so the drag has to go on following the pointer
  // after it has left the slider.
  Drag(ArmCentre(), {pm::DesktopRect(slider).right() + 100, ArmCentre().y});
  EXPECT_EQ(Value(), 99);
  EXPECT_EQ(ArmPixels().first, ArmPixels().second);
  Drag(ArmCentre(), {-50, ArmCentre().y});
  EXPECT_EQ(Value(), 0);
}

TEST_F(SliderTest, ThePositionIsSetAsAnIncrementOrInPixels) {
  auto set = [&](USHORT unit, LONG position) {
    return LONGFROMMR(pm::SendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, unit),
                                  MPFROMLONG(position)));
  };
  EXPECT_EQ(set(SMA_INCREMENTVALUE, 30), ULONG{TRUE});
  EXPECT_EQ(Value(), 30);
  const int range = ArmPixels().second;
  // A pixel position is turned into the nearest increment. With a range of 200 this asks for pixel
  // 101, and 101 * 99 / 200 is just under 50.
  EXPECT_EQ(set(SMA_RANGEVALUE, range / 2 + 1), ULONG{TRUE});
  EXPECT_NEAR(Value(), 50, 1);
  EXPECT_EQ(set(SMA_INCREMENTVALUE, 100), ULONG{FALSE});
  EXPECT_EQ(set(SMA_INCREMENTVALUE, -1), ULONG{FALSE});
  // The two refused calls must leave the arm where it was, and they add no SLN_CHANGE to the two
  // from the accepted calls.
  EXPECT_NEAR(Value(), 50, 1);
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{SLN_CHANGE, SLN_CHANGE}));
}

TEST_F(SliderTest, WithoutControlDataTheArmHasOnePosition) {
  const HWND bare = pm::CreateWindow(parent, WC_SLIDER, "", WS_VISIBLE, {20, 100, 200, 30}, parent, HWND_TOP,
                                     9, nullptr, 0);
  // The key goes straight to the window by message, so this slider needs no focus.
  pm::SendMsg(bare, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_RIGHT));
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(bare, SLM_QUERYSLIDERINFO,
                                   MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr)),
            0u);
}

TEST_F(SliderTest, LooksLikeASunkenShaftWithARaisedArm) {
  pm::SetFocus(slider);
  for (int i = 0; i < 30; ++i) Key(VK_RIGHT);
  Shot("slider");
  const pm::Rect shaft = Shaft();
  const pm::Rect r = pm::DesktopRect(slider);
  EXPECT_EQ(PixelAt({shaft.x + 2, shaft.top() - 1}), (pm::Rgb{128, 128, 128}));  // sunken: dark above
  EXPECT_EQ(PixelAt({shaft.x + 2, shaft.y}), (pm::Rgb{255, 255, 255}));          // light below
  const pm::Point arm = ArmCentre();
  // Four pixels over the shaft's top the arm still sticks out, so these samples meet the arm and
  // not the shaft behind it.
  EXPECT_EQ(PixelAt({arm.x - 3, shaft.top() + 4}), (pm::Rgb{204, 204, 204}));  // the arm's face
  EXPECT_EQ(PixelAt({arm.x - 6, shaft.top() + 4}), (pm::Rgb{255, 255, 255}));  // raised: light at the left
  EXPECT_EQ(PixelAt({arm.x + 5, shaft.top() + 4}), (pm::Rgb{128, 128, 128}));  // and dark at the right
  const pm::Rgb black{0, 0, 0};
  // In a dotted line neighbouring pixels alternate, so one of these two must be black, whichever
  // dot the pattern starts with.
  EXPECT_TRUE(PixelAt({r.x, r.y + 1}) == black || PixelAt({r.x, r.y + 2}) == black);  // focus: dotted
}

}  // namespace
