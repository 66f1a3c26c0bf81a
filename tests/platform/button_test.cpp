// WC_BUTTON: push buttons, radio buttons and check boxes, driven by the mouse, the
// keyboard and their messages, with what their owner hears in order.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gpi/palette.h"
#include "harness/harness.h"
#include "support/pm_fixture.h"
#include "win/input.h"
#include "win/wm.h"

namespace {

using nlohmann::json;

using test::Command;
using test::Control;
using test::Posted;

// Drives real buttons with queued input and direct messages, then checks the state they report,
// the notifications their owner collected in `notes`, and the pixels they draw. SetUp makes one
// parent, which Make passes as both parent and owner, so the notifications of its buttons arrive
// there. Mouse and KeyDown queue a single event and pump at once, which lets a test look at the
// button between press and release. Heard compares `notes` and then empties it, so where it is
// called decides which events a check covers.
class ButtonTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeParent();
  }

  // Adds WS_VISIBLE itself. The default rectangle is the same on each call, so a test that keeps
  // several buttons at once passes its own rectangles; otherwise they would lie on top of one
  // another and a click would reach just one.
  HWND Make(ULONG style, const char* text, USHORT id, pm::Rect r = {20, 20, 120, 28}) {
    return pm::CreateWindow(parent, WC_BUTTON, text, style | WS_VISIBLE, r, parent, HWND_TOP, id, nullptr, 0);
  }
  // Whether the owner heard exactly `expected` since the last call.
  ::testing::AssertionResult Heard(const std::vector<test::Row>& expected) {
    // The result is taken before the clear, which empties the list being compared. The clear also
    // happens after a mismatch, so one failed check does not spill its leftovers into the next.
    const ::testing::AssertionResult result = test::SequenceIs(notes, expected, {{parent, "owner"}});
    notes.clear();
    return result;
  }
  // 0 is unchecked, 1 checked, and 2 the third state of a three-state box.
  int Checked(HWND b) { return static_cast<int>(LONGFROMMR(pm::SendMsg(b, BM_QUERYCHECK))); }
  bool Hilited(HWND b) { return pm::SendMsg(b, BM_QUERYHILITE) != nullptr; }
  // `at` is in desktop coordinates, as CentreOf and DesktopRect give them, with y growing upwards.
  void Mouse(pm::InputEvent::Kind kind, pm::Point at) {
    pm::InputEvent ev;
    ev.kind = kind;
    ev.pos = at;
    pm::QueueInput(ev);
    Pump();
  }
  // Queues half a keystroke: the press, or the release when `up` is true. The tests of a held key
  // depend on the two halves being apart.
  void KeyDown(USHORT vk, uint32_t chr, bool up = false) {
    pm::InputEvent ev;
    ev.kind = pm::InputEvent::Kind::Key;
    ev.vk = vk;
    ev.chr = chr;
    ev.up = up;
    pm::QueueInput(ev);
    Pump();
  }

  HWND parent = 0;
};

TEST_F(ButtonTest, PushButtonCommandsItsOwnerOnReleaseInside) {
  const HWND b = Make(BS_PUSHBUTTON, "~Undo", 7);
  const pm::Point centre = CentreOf(b);
  const pm::Rect r = pm::DesktopRect(b);

  // Held down it shows pressed and has the focus; nothing is said until the release.
  Mouse(pm::InputEvent::Kind::ButtonDown, centre);
  EXPECT_TRUE(Hilited(b));
  EXPECT_EQ(pm::Focus(), b);
  EXPECT_TRUE(Heard({}));
  // Dragged out it springs back, dragged in it presses again.
  Mouse(pm::InputEvent::Kind::Motion, {r.right() + 10, centre.y});
  EXPECT_FALSE(Hilited(b));
  Mouse(pm::InputEvent::Kind::Motion, centre);
  EXPECT_TRUE(Hilited(b));
  Mouse(pm::InputEvent::Kind::ButtonUp, centre);
  EXPECT_FALSE(Hilited(b));
  // Covers the whole drag since the last check, so springing back and pressing again must have
  // added nothing to the one command.
  EXPECT_TRUE(Heard({Command(parent, 7, CMDSRC_PUSHBUTTON)}));

  // Released outside: no command.
  Mouse(pm::InputEvent::Kind::ButtonDown, centre);
  // Below and to the left of the button, since y grows upwards.
  Mouse(pm::InputEvent::Kind::Motion, {r.x - 5, r.y - 5});
  Mouse(pm::InputEvent::Kind::ButtonUp, {r.x - 5, r.y - 5});
  EXPECT_TRUE(Heard({}));
  // The capture must be given up even when the release falls outside, or later mouse input would
  // keep going to this button.
  EXPECT_EQ(pm::Capture(), 0u);
}

TEST_F(ButtonTest, SpacePressesOnTheWayDownAndCommandsOnTheWayUp) {
  const HWND b = Make(BS_PUSHBUTTON, "~Help", 8);
  pm::SetFocus(b);
  KeyDown(VK_SPACE, ' ');
  EXPECT_TRUE(Hilited(b));
  EXPECT_TRUE(Heard({}));
  KeyDown(VK_SPACE, ' ', true);
  EXPECT_FALSE(Hilited(b));
  EXPECT_TRUE(Heard({Command(parent, 8, CMDSRC_PUSHBUTTON)}));
  // Losing the focus while Space is held lets the button go without a command.
  KeyDown(VK_SPACE, ' ');
  // The focus leaves before the key is released, so the release below no longer goes to the
  // button. The check after it covers both moments: neither losing the focus nor the late release
  // may send a command.
  pm::SetFocus(parent);
  EXPECT_FALSE(Hilited(b));
  KeyDown(VK_SPACE, ' ', true);
  EXPECT_TRUE(Heard({}));
}

TEST_F(ButtonTest, DisabledButtonsIgnoreTheMouse) {
  const HWND b = Make(BS_PUSHBUTTON | WS_DISABLED, "Off", 9);
  const HWND c = Make(BS_AUTOCHECKBOX | WS_DISABLED, "Off", 10, {20, 60, 120, 20});
  Click(CentreOf(b));
  Click(CentreOf(c));
  EXPECT_TRUE(Heard({}));
  EXPECT_EQ(Checked(c), 0);
  EXPECT_NE(pm::Focus(), b);
}

TEST_F(ButtonTest, HelpAndSysCommandButtonsSendTheirOwnMessage) {
  const HWND help = Make(BS_PUSHBUTTON | BS_HELP, "Help", 11);
  const HWND sys = Make(BS_PUSHBUTTON | BS_SYSCOMMAND, "Close", SC_CLOSE, {20, 60, 120, 28});
  test::MessageLog log;
  // The filter leaves just these two messages in the log, so unrelated traffic to the parent
  // cannot upset the comparison.
  log.Watch(parent, "owner").Keep([](const test::Received& r) {
    return r.msg == WM_HELP || r.msg == WM_SYSCOMMAND;
  });
  pm::SendMsg(help, BM_CLICK);
  pm::SendMsg(sys, BM_CLICK);
  // The two messages are posted, not sent, so they reach the parent only once the queue is pumped.
  // Each carries the button's id in its first parameter, 11 and SC_CLOSE here.
  Pump();
  EXPECT_TRUE(log.Matches({Posted(parent, WM_HELP).Mp1(MPFROMSHORT(11)),
                           Posted(parent, WM_SYSCOMMAND).Mp1(MPFROMSHORT(SC_CLOSE))}));
  EXPECT_TRUE(Heard({}));
}

TEST_F(ButtonTest, CheckBoxesToggleByClickSpaceAndMessage) {
  const HWND box = Make(BS_AUTOCHECKBOX, "~Flag", 20);
  const HWND tri = Make(BS_AUTO3STATE, "Three", 21, {20, 60, 120, 20});
  const HWND plain = Make(BS_CHECKBOX, "Plain", 22, {20, 90, 120, 20});
  // `checked` is the state expected after `act`. The steps build on each other, so their order
  // matters: the two-state box goes 0, 1, 0, 1, 0 and the three-state one 0, 1, 2, 0.
  struct Step {
    HWND button;
    std::function<void()> act;
    int checked;
  };
  const Step steps[] = {
      {box, [&] { Click(CentreOf(box)); }, 1},
      {box, [&] { Click(CentreOf(box)); }, 0},
      {box, [&] { pm::SetFocus(box), Key(VK_SPACE, ' '); }, 1},
      {box, [&] { pm::SendMsg(box, BM_CLICK); }, 0},
      {tri, [&] { Click(CentreOf(tri)); }, 1},
      {tri, [&] { Click(CentreOf(tri)); }, 2},
      {tri, [&] { Click(CentreOf(tri)); }, 0},
      {plain, [&] { Click(CentreOf(plain)); }, 0},  // not automatic: it only tells
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(Checked(s.button), s.checked);
    // Each step gives exactly one BN_CLICKED, whether it came from the mouse, the keyboard or
    // BM_CLICK, and even for the plain box, whose state stays 0.
    EXPECT_TRUE(Heard({Control(parent, pm::Find(s.button)->id, BN_CLICKED)}));
  }
  // BM_SETCHECK answers the old state and tells nobody; only three-state boxes keep 2.
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(plain, BM_SETCHECK, MPFROMSHORT(1))), 0u);
  // The answer 1 is the state left by the call before. The 2 does not stick on a two-state box,
  // which still reads 1 afterwards.
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(plain, BM_SETCHECK, MPFROMSHORT(2))), 1u);
  EXPECT_EQ(Checked(plain), 1);
  pm::SendMsg(tri, BM_SETCHECK, MPFROMSHORT(2));
  EXPECT_EQ(Checked(tri), 2);
  EXPECT_TRUE(Heard({}));
}

TEST_F(ButtonTest, AutoRadioButtonsKeepOneCheckedPerGroup) {
  const ULONG radio = BS_AUTORADIOBUTTON | WS_TABSTOP;
  const HWND a = Make(radio | WS_GROUP, "A", 31, {20, 200, 120, 20});
  const HWND b = Make(radio, "B", 32, {20, 170, 120, 20});
  const HWND c = Make(radio, "C", 33, {20, 140, 120, 20});
  const HWND d = Make(radio | WS_GROUP, "D", 34, {20, 110, 120, 20});  // the next group
  const HWND e = Make(radio, "E", 35, {20, 80, 120, 20});
  // Checked by message, which notifies nobody, so the list at the end holds the four clicks alone.
  // It also gives the second group a mark that clicks in the first must leave in place.
  pm::SendMsg(d, BM_SETCHECK, MPFROMSHORT(1));
  auto states = [&] { return std::vector<int>{Checked(a), Checked(b), Checked(c), Checked(d), Checked(e)}; };

  Click(CentreOf(b));
  EXPECT_EQ(states(), (std::vector<int>{0, 1, 0, 1, 0}));
  Click(CentreOf(a));
  EXPECT_EQ(states(), (std::vector<int>{1, 0, 0, 1, 0}));
  Click(CentreOf(a));  // already checked: stays, and still tells
  EXPECT_EQ(states(), (std::vector<int>{1, 0, 0, 1, 0}));
  Click(CentreOf(e));
  EXPECT_EQ(states(), (std::vector<int>{1, 0, 0, 0, 1}));
  EXPECT_TRUE(Heard({Control(parent, 32, BN_CLICKED), Control(parent, 31, BN_CLICKED),
                     Control(parent, 31, BN_CLICKED), Control(parent, 35, BN_CLICKED)}));
  // The index counts from 0 within the group of the button asked, whichever member that is: asking
  // C finds A at 0, asking D finds E at 1. The cast to a signed type is needed for the -1 below,
  // which means none is checked.
  EXPECT_EQ(static_cast<LONG>(LONGFROMMR(pm::SendMsg(c, BM_QUERYCHECKINDEX))), 0);
  EXPECT_EQ(static_cast<LONG>(LONGFROMMR(pm::SendMsg(d, BM_QUERYCHECKINDEX))), 1);
  // Clearing the checked button by message does not check another, so a group can be left with
  // none.
  pm::SendMsg(a, BM_SETCHECK, MPFROMSHORT(0));
  EXPECT_EQ(static_cast<LONG>(LONGFROMMR(pm::SendMsg(b, BM_QUERYCHECKINDEX))), -1);
}

TEST_F(ButtonTest, DialogCodesTellTheKindOfButton) {
  struct Case {
    ULONG style;
    ULONG code;
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_PUSHBUTTON},
      {BS_PUSHBUTTON | BS_DEFAULT, DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON | DLGC_CHECKBOX},
      {BS_3STATE, DLGC_BUTTON | DLGC_CHECKBOX},
  };
  for (const Case& c : cases) {
    const HWND b = Make(c.style, "x", 40);
    EXPECT_EQ(LONGFROMMR(pm::SendMsg(b, WM_QUERYDLGCODE)), c.code) << std::hex << c.style;
    pm::DestroyWindow(b);
  }
  // BM_SETDEFAULT makes and unmakes the default button.
  const HWND b = Make(BS_PUSHBUTTON, "OK", 41);
  // The style bit and the dialog code have to change together, so both are read after the default
  // is set.
  pm::SendMsg(b, BM_SETDEFAULT, MPFROMSHORT(TRUE));
  EXPECT_TRUE(LONGFROMMR(pm::SendMsg(b, WM_QUERYDLGCODE)) & DLGC_DEFAULT);
  EXPECT_TRUE(pm::Find(b)->style & BS_DEFAULT);
  pm::SendMsg(b, BM_SETDEFAULT, MPFROMSHORT(FALSE));
  EXPECT_FALSE(LONGFROMMR(pm::SendMsg(b, WM_QUERYDLGCODE)) & DLGC_DEFAULT);
}

TEST_F(ButtonTest, MnemonicMatchesTheLetterAfterTheTilde) {
  struct Case {
    const char* text;
    USHORT chr;
    bool matches;
  };
  // Only the character right after the tilde counts, in either case; a tilde at the end has none
  // and does not match itself. The last row shows that whole characters are compared, not bytes:
  // the UTF-8 pair C3 A9 matches the single code 0xE9.
  const Case cases[] = {
      {"~Undo", 'u', true},
      {"~Undo", 'U', true},
      {"~Undo", 'n', false},
      {"Undo", 'u', false},
      {"Choice ~2", '2', true},
      {"Trailing~", '~', false},
      {"~\xc3\xa9t\xc3\xa9", 0xE9, true},
  };
  for (const Case& c : cases) {
    const HWND b = Make(BS_PUSHBUTTON, c.text, 50);
    EXPECT_EQ(pm::SendMsg(b, WM_MATCHMNEMONIC, MPFROMSHORT(c.chr)) != nullptr, c.matches)
        << c.text << " " << c.chr;
    pm::DestroyWindow(b);
  }
}

TEST_F(ButtonTest, HiliteAndDumpShowWhatTheUserSees) {
  const HWND push = Make(BS_PUSHBUTTON, "Push", 60);
  const HWND box = Make(BS_AUTOCHECKBOX, "Box", 61, {20, 60, 120, 20});
  EXPECT_EQ(pm::SendMsg(push, BM_SETHILITE, MPFROMSHORT(TRUE)), nullptr);  // answers the old state
  EXPECT_TRUE(Hilited(push));
  EXPECT_NE(pm::SendMsg(push, BM_SETHILITE, MPFROMSHORT(FALSE)), nullptr);
  pm::SendMsg(box, BM_SETCHECK, MPFROMSHORT(1));
  const json dump = json::parse(pm::DumpWindows());
  // The parent is the last window in the dump, and its children come in the order they were made
  // here. The size is asserted first because the lines after it index both.
  const json& kids = dump["windows"].back()["children"];
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_FALSE(kids[0].contains("checked"));
  EXPECT_EQ(kids[1]["checked"], 1);
  EXPECT_EQ(kids[1]["class"], "WC_BUTTON");
}

// Every kind of button in its states, each showing its state as the look has it:
// pressed, the bevel sinks and the text moves by a pixel; the default button has a
// heavier outline; the focused one a dotted rectangle; disabled text is grey; a checked
// radio button or check box has its mark.
TEST_F(ButtonTest, EachStateShowsInThePicture) {
  const HWND normal = Make(BS_PUSHBUTTON, "~Normal", 1, {20, 340, 100, 28});
  const HWND byDefault = Make(BS_PUSHBUTTON | BS_DEFAULT, "~Default", 2, {130, 340, 100, 28});
  const HWND pressed = Make(BS_PUSHBUTTON, "~Pressed", 3, {240, 340, 100, 28});
  const HWND focused = Make(BS_PUSHBUTTON, "~Focused", 4, {350, 340, 100, 28});
  const HWND disabled = Make(BS_PUSHBUTTON | WS_DISABLED, "D~isabled", 5, {460, 340, 100, 28});
  const HWND r1 = Make(BS_AUTORADIOBUTTON | WS_GROUP, "Choice ~1", 6, {20, 290, 140, 20});
  const HWND r2 = Make(BS_AUTORADIOBUTTON, "Choice ~2", 7, {20, 265, 140, 20});
  Make(BS_AUTORADIOBUTTON | WS_DISABLED, "Choice ~3", 8, {20, 240, 140, 20});
  const HWND c1 = Make(BS_AUTOCHECKBOX, "Flag ~1", 9, {200, 290, 140, 20});
  const HWND c2 = Make(BS_AUTOCHECKBOX, "Flag ~2", 10, {200, 265, 140, 20});
  const HWND c3 = Make(BS_AUTO3STATE, "Flag ~3", 11, {200, 240, 140, 20});
  // States are set by message because a mouse press could hold only one button down at a time,
  // while the picture needs all of them at once.
  pm::SendMsg(pressed, BM_SETHILITE, MPFROMSHORT(TRUE));
  pm::SendMsg(r2, BM_SETCHECK, MPFROMSHORT(1));
  pm::SendMsg(c1, BM_SETCHECK, MPFROMSHORT(1));
  pm::SendMsg(c3, BM_SETCHECK, MPFROMSHORT(2));
  pm::SetFocus(focused);
  Pump();
  Shot("buttons");
  const auto dark = [&](const pm::Rect& r) { return InkOf(r, pm::palette::kText).pixels; };
  // Counts text-coloured pixels in a three-pixel band along the edges. The side strips leave out
  // three pixels at each end so that corners are not counted twice: a 100 by 28 button gives 2 *
  // 300 + 2 * 66 = 732 pixels looked at. The counts compare directly because the buttons are the
  // same size.
  const auto outline = [&](HWND hwnd) {
    const pm::Rect r = pm::DesktopRect(hwnd);
    return dark({r.x, r.y, r.cx, 3}) + dark({r.x, r.top() - 3, r.cx, 3}) + dark({r.x, r.y + 3, 3, r.cy - 6}) +
           dark({r.right() - 3, r.y + 3, 3, r.cy - 6});
  };
  // The mark sits left of the text.
  const auto mark = [&](HWND hwnd) {
    // Samples two points inside the mark's box; at a height of 20 they are 6 across and 10 up, and
    // 5 across and 9 up. Colours are compared, not ink, so a third state drawn in another colour
    // still counts as different.
    const pm::Rect r = pm::DesktopRect(hwnd);
    return std::vector<pm::Rgb>{PixelAt({r.x + 6, r.y + r.cy / 2}), PixelAt({r.x + 5, r.y + r.cy / 2 - 1})};
  };
  const auto markInk = [&](HWND hwnd) {
    const pm::Rect r = pm::DesktopRect(hwnd);
    return dark({r.x, r.y, 16, r.cy});
  };
  EXPECT_GT(outline(byDefault), outline(normal));
  // The inset of 4 leaves out the outline band, so what is counted is the label.
  const pm::Rect normalFace = pm::DesktopRect(normal).inset(4), disabledFace = pm::DesktopRect(disabled).inset(4);
  EXPECT_GT(dark(normalFace), 0);
  EXPECT_EQ(dark(disabledFace), 0);
  EXPECT_GT(InkOf(disabledFace, pm::palette::kDisabledText).pixels, 0);
  EXPECT_GT(markInk(r2), markInk(r1));
  EXPECT_GT(markInk(c1), markInk(c2));
  EXPECT_NE(mark(c3), mark(c2)) << "the third state shows";

  const pm::Rect p = pm::DesktopRect(pressed);
  // Label box and bevel colour are taken while the button is still pressed, since the message
  // below raises it and the repaint replaces both.
  const pm::Rect label = InkOf(p.inset(3), pm::palette::kText).box;
  const pm::Rgb bevel = PixelAt({p.x + 1, p.top() - 2});
  pm::SendMsg(pressed, BM_SETHILITE, MPFROMSHORT(FALSE));
  Pump();
  const pm::Rect raised = InkOf(p.inset(3), pm::palette::kText).box;
  EXPECT_EQ(label.x, raised.x + 1) << "the text moves a pixel right";
  EXPECT_EQ(label.y, raised.y - 1) << "and a pixel down";
  EXPECT_NE(PixelAt({p.x + 1, p.top() - 2}), bevel) << "the bevel turns";

  // Both counts are read before the focus moves, and each button is then compared with itself, so
  // differing labels and marks do not matter.
  const int withFocus = dark(pm::DesktopRect(focused)), checkBoxAlone = dark(pm::DesktopRect(c1));
  pm::SetFocus(c1);
  Pump();
  Shot("buttons_checkbox_focus");
  EXPECT_LT(dark(pm::DesktopRect(focused)), withFocus) << "the dotted rectangle goes with the focus";
  EXPECT_GT(dark(pm::DesktopRect(c1)), checkBoxAlone);
}

}  // namespace
