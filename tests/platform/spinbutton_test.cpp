// The spin buttons of the page dialog: numbers by default, limits and arrays set by
// the program, the arrows (held ones repeat), the keys and typed values, and what the
// owner hears.
#include <algorithm>
#include <string>
#include <vector>

#include "support/pm_fixture.h"
#include "gpi/look.h"
#include "win/input.h"
#include "win/wm.h"

namespace {

constexpr USHORT kId = 2202;

// Each test gets a fresh spin button with no limits or array set. Send and Value talk to it by
// message, while the arrow points and Field let tests act on its parts as a user would.
class SpinButtonTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeDialogParent({0, 0, 600, 400});
    const pm::Size size = pm::DialogUnitsToPixels(parent, {32, 12});
    spin = pm::CreateWindow(parent, WC_SPINBUTTON, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP | SPBS_MASTER,
                            {20, 200, size.cx, size.cy}, parent, HWND_TOP, kId, nullptr, 0);
    ASSERT_NE(spin, 0u);
    Pump();
  }

  ULONG Send(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
    return LONGFROMMR(pm::SendMsg(spin, msg, mp1, mp2));
  }
  // SPBM_QUERYVALUE's LONG form; `valid` receives its answer.
  LONG Value(USHORT option = SPBQ_DONOTUPDATE, bool* valid = nullptr) {
    // An unlikely start value shows up in a failure if the control never writes its answer.
    LONG value = -12345;
    // A length of 0 in the low half asks for the number. A nonzero length makes the same message
    // write text into a buffer, as QueryValueAlsoGivesTheText does.
    const ULONG answer = Send(SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, option));
    if (valid) *valid = answer == TRUE;
    return value;
  }
  // The entry field is a child window of its own, and the focus lands on it even when it is given
  // to the spin button.
  HWND Field() { return pm::QueryWindow(spin, QW_TOP); }
  // Desktop y grows upwards, so the up arrow is near top() and the down arrow near r.y, both at
  // the right edge.
  pm::Point UpArrow() {
    const pm::Rect r = pm::DesktopRect(spin);
    return {r.right() - 4, r.top() - 4};
  }
  pm::Point DownArrow() {
    const pm::Rect r = pm::DesktopRect(spin);
    return {r.right() - 4, r.y + 3};
  }

  HWND parent = 0;
  HWND spin = 0;
};

TEST_F(SpinButtonTest, WithNothingSetItSpinsOverNumbersFromZero) {
  EXPECT_EQ(Value(), 0);
  EXPECT_EQ(pm::WindowText(spin), "0");
  EXPECT_EQ(DumpOf(spin)["value"], 0);
  Send(SPBM_SPINDOWN, MPFROMLONG(1));
  EXPECT_EQ(Value(), -1);  // no lower limit but LONG's own
  Send(SPBM_SPINUP, MPFROMLONG(5));
  EXPECT_EQ(Value(), 4);
  EXPECT_EQ(pm::WindowText(spin), "4");
  Send(SPBM_SETCURRENTVALUE, MPFROMLONG(2147483647));
  Send(SPBM_SPINUP, MPFROMLONG(1));
  // The lowest LONG is written as a subtraction because 2147483648 does not fit in an int, so
  // negating that literal would not give an int.
  EXPECT_EQ(Value(), -2147483647 - 1);  // wraps round at the end of LONG
}

TEST_F(SpinButtonTest, LimitsBoundTheValueAndSpinningWrapsRound) {
  EXPECT_EQ(Send(SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(0)), ULONG{TRUE});
  // The upper limit comes first. A pair whose upper limit is below its lower one is refused and
  // the old limits stay, as the query below confirms.
  EXPECT_EQ(Send(SPBM_SETLIMITS, MPFROMLONG(0), MPFROMLONG(10)), ULONG{FALSE});
  LONG upper = 0, lower = 0;
  Send(SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
  EXPECT_EQ(upper, 10);
  EXPECT_EQ(lower, 0);
  struct Step {
    ULONG msg;
    LONG arg;
    ULONG answer;
    LONG value;
  };
  // Limits 0 to 10 make a ring of 11 values, and each row starts from the one before. From 10 one
  // step up gives 0, three down pass 10 and 9 to reach 8, and 25 up give 33, which is 0 modulo 11.
  // A value outside the limits is refused and not clamped.
  const Step steps[] = {
      {SPBM_SETCURRENTVALUE, 11, FALSE, 0},
      {SPBM_SETCURRENTVALUE, 10, TRUE, 10},
      {SPBM_SPINUP, 1, TRUE, 0},
      {SPBM_SPINDOWN, 3, TRUE, 8},
      {SPBM_SPINUP, 25, TRUE, 0},
      {SPBM_SETCURRENTVALUE, -1, FALSE, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Send(s.msg, MPFROMLONG(s.arg)), s.answer) << pm::MessageName(s.msg) << " " << s.arg;
    EXPECT_EQ(Value(), s.value) << pm::MessageName(s.msg) << " " << s.arg;
  }
  Send(SPBM_SETCURRENTVALUE, MPFROMLONG(7));
  // Unlike setting a value out of range, narrowing the limits does clamp: 7 becomes 5, in the text
  // as well as in the value.
  Send(SPBM_SETLIMITS, MPFROMLONG(5), MPFROMLONG(1));  // the value moves inside the new limits
  EXPECT_EQ(Value(), 5);
  EXPECT_EQ(pm::WindowText(spin), "5");
}

TEST_F(SpinButtonTest, QueryValueAlsoGivesTheText) {
  Send(SPBM_SETCURRENTVALUE, MPFROMLONG(-42));
  char buf[8] = "xxxxxxx";
  EXPECT_EQ(Send(SPBM_QUERYVALUE, MPFROMP(buf), MPFROM2SHORT(sizeof buf, SPBQ_DONOTUPDATE)), ULONG{TRUE});
  EXPECT_STREQ(buf, "-42");
  // The length counts the terminating zero, so 3 bytes hold two characters and "-42" is cut to
  // "-4". The answer is still TRUE.
  EXPECT_EQ(Send(SPBM_QUERYVALUE, MPFROMP(buf), MPFROM2SHORT(3, SPBQ_DONOTUPDATE)), ULONG{TRUE});
  EXPECT_STREQ(buf, "-4");
  // With no buffer the message writes nothing and only answers whether the text is a valid value.
  EXPECT_EQ(Send(SPBM_QUERYVALUE, nullptr, MPFROM2SHORT(0, SPBQ_DONOTUPDATE)), ULONG{TRUE});
}

TEST_F(SpinButtonTest, AnArraySpinsOverItsTexts) {
  PCSZ days[] = {"Mon", "Tue", "Wed"};
  EXPECT_EQ(Send(SPBM_SETARRAY, MPFROMP(days), MPFROMSHORT(3)), ULONG{TRUE});
  EXPECT_EQ(pm::WindowText(spin), "Mon");
  Send(SPBM_SPINUP, MPFROMLONG(1));
  EXPECT_EQ(pm::WindowText(spin), "Tue");
  // Two steps down from index 1 pass 0 and wrap to 2, the last text.
  Send(SPBM_SPINDOWN, MPFROMLONG(2));
  EXPECT_EQ(pm::WindowText(spin), "Wed");
  EXPECT_EQ(Value(), 2);  // the index
  PCSZ holes[] = {"a", nullptr};
  // One null entry is enough to refuse the whole array, and the texts set earlier stay in use.
  EXPECT_EQ(Send(SPBM_SETARRAY, MPFROMP(holes), MPFROMSHORT(2)), ULONG{FALSE});
  EXPECT_EQ(Send(SPBM_SETARRAY, nullptr, MPFROMSHORT(2)), ULONG{FALSE});
  EXPECT_EQ(pm::WindowText(spin), "Wed");
}

TEST_F(SpinButtonTest, ArrowClicksSpinAndTellTheOwner) {
  Click(UpArrow());
  EXPECT_EQ(Value(), 1);
  EXPECT_EQ(pm::Focus(), Field());  // the field takes the focus
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{SPBN_SETFOCUS, SPBN_UPARROW, SPBN_CHANGE, SPBN_ENDSPIN}));
  notes.clear();
  Click(DownArrow());
  Click(DownArrow());  // quick enough to be a double click: still two presses
  // The value was 1, so only two full steps down can reach -1. A second press swallowed as a
  // double click would leave 0.
  EXPECT_EQ(Value(), -1);
  EXPECT_EQ(pm::WindowText(spin), "-1");
  EXPECT_EQ(DumpOf(spin)["value"], -1);
  // No SPBN_SETFOCUS this time, since the field has had the focus since the first click.
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{SPBN_DOWNARROW, SPBN_CHANGE, SPBN_ENDSPIN, SPBN_DOWNARROW,
                                             SPBN_CHANGE, SPBN_ENDSPIN}));
}

TEST_F(SpinButtonTest, UpAndDownKeysSpin) {
  pm::SetFocus(spin);
  EXPECT_EQ(pm::Focus(), Field());
  for (USHORT vk : {VK_UP, VK_UP, VK_UP, VK_DOWN}) Key(vk);
  EXPECT_EQ(Value(), 2);
  notes.clear();
  Key(VK_UP);
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{SPBN_UPARROW, SPBN_CHANGE, SPBN_ENDSPIN}));
}

TEST_F(SpinButtonTest, HoldingAnArrowRepeatsUntilReleased) {
  ButtonDown(UpArrow());
  EXPECT_EQ(Value(), 1);
  PumpFor(300);
  EXPECT_EQ(Value(), 1);  // the first repeat waits a little
  PumpFor(700);
  ButtonUp(UpArrow());
  const LONG held = Value();
  // The expected value is about 11. The wide bounds of 5 to 13 allow for timers that fire late or
  // early.
  EXPECT_GE(held, 5);  // about 1 + 600 / 60 in a second
  EXPECT_LE(held, 13);
  // Further waiting after the release shows that the repeat has really stopped.
  PumpFor(200);
  EXPECT_EQ(Value(), held);
  const std::vector<USHORT> codes = Codes(kId);
  // Spinning began at 0, so the number of SPBN_UPARROW notes must equal the value: one for the
  // press and one for each repeat. SPBN_ENDSPIN comes last, after the release.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SPBN_UPARROW), held);
  EXPECT_EQ(codes.back(), SPBN_ENDSPIN);
}

// A wheel notch is one arrow press, over the arrows or over the field, and the spin
// ends with it.
TEST_F(SpinButtonTest, TheWheelSpinsByOneANotch) {
  Wheel(UpArrow(), 1);
  EXPECT_EQ(Value(), 1);
  notes.clear();
  Wheel(CentreOf(Field()), -1);
  EXPECT_EQ(Value(), 0);
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{SPBN_DOWNARROW, SPBN_CHANGE, SPBN_ENDSPIN}));
}

TEST_F(SpinButtonTest, HeldArrowPausesWhileThePointerIsOffIt) {
  ButtonDown(DownArrow());
  pm::InputEvent away;
  away.kind = pm::InputEvent::Kind::Motion;
  away.pos = {300, 300};
  // The pointer leaves while the button is still down. 600 ms outlasts the wait before the first
  // repeat, so a value of -1 means that only the press itself counted.
  pm::QueueInput(away);
  PumpFor(600);
  ButtonUp({300, 300});
  EXPECT_EQ(Value(), -1);
}

TEST_F(SpinButtonTest, TypedTextBecomesTheValueWhenItIsOne) {
  Send(SPBM_SETLIMITS, MPFROMLONG(100), MPFROMLONG(0));
  pm::SetFocus(spin);  // the field selects its text on taking the focus
  Type("42");
  EXPECT_EQ(pm::WindowText(spin), "42");
  bool valid = false;
  // The text is a valid number, hence TRUE, but with SPBQ_DONOTUPDATE the stored value stays 0.
  // The next query, with SPBQ_UPDATEIFVALID, is what takes it in.
  EXPECT_EQ(Value(SPBQ_DONOTUPDATE, &valid), 0);
  EXPECT_TRUE(valid);
  EXPECT_EQ(Value(SPBQ_UPDATEIFVALID, &valid), 42);

  Key(VK_BACKSPACE);
  Key(VK_BACKSPACE);
  Type("x");
  // An invalid text never reaches the stored value, so both queries below give 42. The options
  // differ in what happens to the text: only SPBQ_ALWAYSUPDATE replaces it.
  EXPECT_EQ(Value(SPBQ_UPDATEIFVALID, &valid), 42);
  EXPECT_FALSE(valid);
  EXPECT_EQ(pm::WindowText(spin), "x");  // left as typed
  EXPECT_EQ(Value(SPBQ_ALWAYSUPDATE, &valid), 42);
  EXPECT_FALSE(valid);
  EXPECT_EQ(pm::WindowText(spin), "42");  // put back

  pm::SetFocus(spin);
  Key(VK_HOME);
  Type("1");  // "142": out of the limits, so leaving the field puts the value back
  pm::SetFocus(parent);
  EXPECT_EQ(pm::WindowText(spin), "42");
  pm::SetFocus(spin);
  Key(VK_END);
  Key(VK_BACKSPACE);  // "4": leaving takes it
  pm::SetFocus(parent);
  EXPECT_EQ(Value(), 4);
  EXPECT_EQ(pm::Focus(), parent);
  const std::vector<USHORT> codes = Codes(kId);
  EXPECT_EQ(codes.back(), SPBN_KILLFOCUS);
}

TEST_F(SpinButtonTest, SpinningStartsFromATypedValue) {
  pm::SetFocus(spin);
  Type("17");
  // The typed 17 is taken in before the step. Had the step started from the stored 0, the result
  // would be 1.
  Key(VK_UP);
  EXPECT_EQ(Value(), 18);
}

TEST_F(SpinButtonTest, LooksLikeAFieldWithTwoArrows) {
  std::vector<HWND> others;
  for (int i = 0; i < 4; ++i)
    others.push_back(
        pm::CreateWindow(parent, WC_SPINBUTTON, "", WS_VISIBLE | SPBS_MASTER,
                         {20 + 60 * (i + 1), 200, pm::WindowRect(spin).cx, pm::WindowRect(spin).cy}, parent,
                         HWND_TOP, kId + 1 + i, nullptr, 0));
  pm::SendMsg(others[1], SPBM_SETCURRENTVALUE, MPFROMLONG(12345));
  pm::SetFocus(spin);
  Key(VK_UP);
  // Only the down arrow is held, so the up arrow sampled below must still look raised.
  ButtonDown(DownArrow());  // pressed while the shot is taken
  Shot("spinbutton");
  const pm::Rect r = pm::DesktopRect(spin);
  EXPECT_EQ(PixelAt({r.x, r.y + r.cy / 2}), (pm::Rgb{128, 128, 128}));   // the field's sunken border
  EXPECT_EQ(PixelAt({r.right() - 1, r.top() - 1}), (pm::Rgb{0, 0, 0}));  // the up arrow's raised outline
  ButtonUp(DownArrow());
}

}  // namespace
