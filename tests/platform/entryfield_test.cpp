// The entry field: typing, keys, mouse, clipboard, limit and scrolling, through its
// messages and through input, with the notices its owner receives.
#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gpi/painter.h"
#include "gpi/look.h"
#include "gpi/palette.h"
#include "support/pm_fixture.h"
#include "text_control_probe.h"
#include "win/system.h"
#include "win/wm.h"

namespace {

using test::Note;

constexpr USHORT kId = 1001;
constexpr USHORT kOtherId = 2101;
constexpr ULONG kStyle = ES_AUTOSCROLL | ES_MARGIN | WS_TABSTOP;

struct Press {
  USHORT vk;
  uint32_t chr = 0;
  bool shift = false;
  bool ctrl = false;
};

class EntryFieldTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeDialogParent({0, 0, 600, 400});
    field = Make(kId, 300);
    ASSERT_NE(field, 0u);
    Pump();
  }

  // A field as the program's pages have them: 123 x 8 dialog units.
  HWND Make(USHORT id, int32_t y, ULONG style = kStyle, const char* text = "") {
    const pm::Size size = pm::DialogUnitsToPixels(parent, {123, 8});
    return pm::CreateWindow(parent, WC_ENTRYFIELD, text, style | WS_VISIBLE, {20, y, size.cx, size.cy}, parent,
                            HWND_TOP, id, nullptr, 0);
  }
  LONG Send(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
    return static_cast<LONG>(reinterpret_cast<intptr_t>(pm::SendMsg(hwnd, msg, mp1, mp2)));
  }
  std::pair<int, int> Sel(HWND hwnd) {
    const LONG r = Send(hwnd, EM_QUERYSEL);
    return {LOUSHORT(r), HIUSHORT(r)};
  }
  void Press(const ::Press& k) { Key(k.vk, k.chr, k.shift, k.ctrl); }
  // A desktop point at column x of the field, half-way up.
  pm::Point At(HWND hwnd, int32_t x) {
    const pm::Rect r = pm::DesktopRect(hwnd);
    return {r.x + x, r.y + r.cy / 2};
  }
  // Focus as the dialog gives it (Tab): everything selected.
  void GiveFocus(HWND hwnd) {
    pm::SetFocus(hwnd);
    Pump();
  }
  // The caret's column with the caret at the start of the unscrolled text.
  int32_t TextStart(HWND hwnd) {
    Key(VK_HOME);
    return test::CaretX(hwnd);
  }

  HWND parent = 0;
  HWND field = 0;
};

// Clicking into the field and typing: the focus notice, then one change per character.
TEST_F(EntryFieldTest, TypingInsertsAtTheCaretAndTellsTheOwner) {
  Click(CentreOf(field));
  Type("abc");
  EXPECT_EQ(pm::WindowText(field), "abc");
  EXPECT_EQ(Sel(field), (std::pair{3, 3}));
  EXPECT_TRUE(test::Notified(
      notes, parent,
      std::vector<Note>{{kId, EN_SETFOCUS}, {kId, EN_CHANGE}, {kId, EN_CHANGE}, {kId, EN_CHANGE}}));
  EXPECT_EQ(Send(field, EM_QUERYCHANGED), TRUE);
  EXPECT_EQ(Send(field, EM_QUERYCHANGED), FALSE);
  EXPECT_EQ(Send(field, WM_QUERYDLGCODE), DLGC_ENTRYFIELD);
}

// The editing keys, each sequence from "hello world" with the focus given by the
// dialog (all of it selected, the caret at the end).
TEST_F(EntryFieldTest, EditingKeys) {
  const ::Press home{VK_HOME}, end{VK_END}, left{VK_LEFT}, right{VK_RIGHT};
  const ::Press shiftLeft{VK_LEFT, 0, true}, shiftRight{VK_RIGHT, 0, true};
  struct Case {
    const char* name;
    std::vector<::Press> keys;
    std::string text;
    std::pair<int, int> sel;
  };
  const Case cases[] = {
      {"End, Backspace", {end, {VK_BACKSPACE}}, "hello worl", {10, 10}},
      {"Home, Delete", {home, {VK_DELETE}}, "ello world", {0, 0}},
      {"Left collapses the selection to its start", {left}, "hello world", {0, 0}},
      {"Right collapses it to its end", {right}, "hello world", {11, 11}},
      {"Left, Left, Right", {end, left, left, right}, "hello world", {10, 10}},
      {"Shift+Left selects backwards", {end, shiftLeft, shiftLeft, shiftLeft}, "hello world", {8, 11}},
      {"typing replaces the selection",
       {home, shiftRight, shiftRight, shiftRight, shiftRight, shiftRight, {0, 'X'}},
       "X world",
       {1, 1}},
      {"Ctrl+Left goes by words", {end, {VK_LEFT, 0, false, true}}, "hello world", {6, 6}},
      {"Ctrl+Right too", {home, {VK_RIGHT, 0, false, true}}, "hello world", {6, 6}},
      {"Shift+Home from inside", {end, left, {VK_HOME, 0, true}}, "hello world", {0, 10}},
      {"Shift+End from inside", {home, right, {VK_END, 0, true}}, "hello world", {1, 11}},
      {"Backspace takes the selection", {{VK_BACKSPACE}}, "", {0, 0}},
      {"Delete at the end does nothing", {end, {VK_DELETE}}, "hello world", {11, 11}},
      {"Backspace at the start does nothing", {home, {VK_BACKSPACE}}, "hello world", {0, 0}},
      {"Space types a space", {home, {VK_SPACE, ' '}}, " hello world", {1, 1}},
  };
  for (const Case& c : cases) {
    pm::SetWindowText(field, "hello world");
    GiveFocus(field);
    for (const ::Press& k : c.keys) Press(k);
    EXPECT_EQ(pm::WindowText(field), c.text) << c.name;
    EXPECT_EQ(Sel(field), c.sel) << c.name;
    pm::SetFocus(0);
  }
}

// Keys the dialog uses go on to the owner and leave the text alone.
TEST_F(EntryFieldTest, DialogKeysGoToTheOwner) {
  pm::SetWindowText(field, "text");
  GiveFocus(field);
  const test::KeysReaching owner(parent);
  Key(VK_TAB);
  Key(VK_BACKTAB, 0, true);
  Key(VK_NEWLINE, '\r');
  Key(VK_ENTER);
  Key(VK_ESC);
  Key(VK_UP);
  Key(VK_DOWN);
  Key(0, 'u', false, false, true);
  EXPECT_EQ(owner.keys(),
            (std::vector<USHORT>{VK_TAB, VK_BACKTAB, VK_NEWLINE, VK_ENTER, VK_ESC, VK_UP, VK_DOWN, 'u'}));
  EXPECT_EQ(pm::WindowText(field), "text");
  EXPECT_EQ(Sel(field), (std::pair{0, 4}));
}

TEST_F(EntryFieldTest, InsertTogglesOverwrite) {
  pm::SetWindowText(field, "abc");
  GiveFocus(field);
  Key(VK_HOME);
  Key(VK_INSERT);
  Type("XY");
  EXPECT_EQ(pm::WindowText(field), "XYc");
  Type("ZW");  // past the end it appends
  EXPECT_EQ(pm::WindowText(field), "XYZW");
  EXPECT_EQ(Send(field, EM_SETINSERTMODE, MPFROMSHORT(TRUE)), FALSE);
  Key(VK_HOME);
  Type("i");
  EXPECT_EQ(pm::WindowText(field), "iXYZW");
  EXPECT_EQ(Send(field, EM_SETINSERTMODE, MPFROMSHORT(FALSE)), TRUE);
  Type("o");
  EXPECT_EQ(pm::WindowText(field), "ioYZW");
}

// 32 characters by default; one more beeps and tells the owner, and changes nothing.
TEST_F(EntryFieldTest, TextLimitStopsTypingWithABeep) {
  const test::AlarmTrace trace;
  Click(CentreOf(field));
  Type(std::string(32, 'a'));
  notes.clear();
  Type("b");
  EXPECT_EQ(pm::WindowText(field), std::string(32, 'a'));
  EXPECT_TRUE(test::Notified(notes, parent, std::vector<Note>{{kId, EN_OVERFLOW}}));
  EXPECT_EQ(trace.alarms(), 1);

  EXPECT_EQ(Send(field, EM_SETTEXTLIMIT, MPFROMSHORT(33)), TRUE);
  Type("bc");
  EXPECT_EQ(pm::WindowText(field), std::string(32, 'a') + "b");
  EXPECT_EQ(trace.alarms(), 2);

  // A narrower limit cuts the text; the limit counts characters, not bytes.
  notes.clear();
  Send(field, EM_SETTEXTLIMIT, MPFROMSHORT(3));
  EXPECT_EQ(pm::WindowText(field), "aaa");
  EXPECT_TRUE(test::Notified(notes, parent, std::vector<Note>{{kId, EN_CHANGE}}));
  pm::SetWindowText(field, "");
  Type("\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5x");  // é € 日 x
  EXPECT_EQ(pm::WindowText(field), "\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5");
  pm::SetWindowText(field, "0123456789");
  EXPECT_EQ(pm::WindowText(field), "012");
}

TEST_F(EntryFieldTest, ClipboardRoundTripBetweenTwoFields) {
  const HWND other = Make(kOtherId, 250);
  Pump();
  Click(CentreOf(field));
  Type("copy me");
  Key(VK_HOME, 0, true);
  Key(0, 'c', false, true);  // Ctrl+C
  EXPECT_EQ(pm::ClipboardText(), "copy me");
  Click(CentreOf(other));
  Key(0, 'v', false, true);  // Ctrl+V
  EXPECT_EQ(pm::WindowText(other), "copy me");
  Key(VK_LEFT, 0, true);
  Key(VK_LEFT, 0, true);
  Key(VK_DELETE, 0, true);  // Shift+Delete cuts
  EXPECT_EQ(pm::WindowText(other), "copy ");
  EXPECT_EQ(pm::ClipboardText(), "me");
  Click(CentreOf(field));
  Key(VK_END);
  Key(VK_INSERT, 0, true);  // Shift+Insert pastes
  EXPECT_EQ(pm::WindowText(field), "copy meme");
  Key(VK_HOME, 0, true);
  Key(VK_INSERT, 0, false, true);  // Ctrl+Insert copies
  EXPECT_EQ(pm::ClipboardText(), "copy meme");
  Key(0, 'x', false, true);  // Ctrl+X
  EXPECT_EQ(pm::WindowText(field), "");
  EXPECT_EQ(pm::ClipboardText(), "copy meme");

  // The same through messages; a paste takes the clipboard's first line only.
  Send(other, EM_SETSEL, MPFROM2SHORT(0, 4));
  EXPECT_EQ(Send(other, EM_COPY), TRUE);
  EXPECT_EQ(pm::ClipboardText(), "copy");
  EXPECT_EQ(Send(other, EM_CLEAR), TRUE);
  EXPECT_EQ(pm::WindowText(other), " ");
  pm::SetClipboardText("one\r\ntwo");
  EXPECT_EQ(Send(other, EM_PASTE), TRUE);
  EXPECT_EQ(pm::WindowText(other), "one ");
  Send(other, EM_SETSEL, MPFROM2SHORT(0, 3));
  EXPECT_EQ(Send(other, EM_CUT), TRUE);
  EXPECT_EQ(pm::WindowText(other), " ");
  EXPECT_EQ(Send(other, EM_CUT), FALSE);  // nothing selected
}

// Characters beyond ASCII are stored as UTF-8 and the caret steps over them whole,
// landing where the text measures.
TEST_F(EntryFieldTest, NonAsciiTextAndTheCaretAfterIt) {
  Click(CentreOf(field));
  const int32_t start = test::CaretX(field);
  ASSERT_GE(start, 0);
  Type("\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5");  // é € 日
  EXPECT_EQ(pm::WindowText(field), "\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5");
  EXPECT_EQ(Sel(field), (std::pair{3, 3}));
  EXPECT_EQ(test::CaretX(field), start + pm::TextWidth(pm::UnscaledLook(), "\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5"));
  Key(VK_LEFT);
  EXPECT_EQ(Sel(field), (std::pair{2, 2}));
  EXPECT_EQ(test::CaretX(field), start + pm::TextWidth(pm::UnscaledLook(), "\xC3\xA9\xE2\x82\xAC"));
  Key(VK_BACKSPACE);
  EXPECT_EQ(pm::WindowText(field), "\xC3\xA9\xE6\x97\xA5");
  EXPECT_EQ(test::CaretX(field), start + pm::TextWidth(pm::UnscaledLook(), "\xC3\xA9"));
}

// Text wider than the field scrolls to keep the caret in view.
TEST_F(EntryFieldTest, AutoScrollKeepsTheCaretVisible) {
  Click(CentreOf(field));
  const int32_t start = test::CaretX(field);
  Send(field, EM_SETTEXTLIMIT, MPFROMSHORT(200));
  const std::string text = "The quick brown fox jumps over the lazy dog, again and again";
  Type(text);
  const LONG first = Send(field, EM_QUERYFIRSTCHAR);
  EXPECT_GT(first, 0);
  const int32_t caret = test::CaretX(field);
  EXPECT_EQ(caret, start + pm::TextWidth(pm::UnscaledLook(), text) - pm::TextWidth(pm::UnscaledLook(), text.substr(0, static_cast<size_t>(first))));
  EXPECT_LT(caret, pm::WindowRect(field).cx);
  Key(VK_HOME);
  EXPECT_EQ(Send(field, EM_QUERYFIRSTCHAR), 0);
  EXPECT_EQ(test::CaretX(field), start);
  EXPECT_EQ(Send(field, EM_SETFIRSTCHAR, MPFROMSHORT(5)), TRUE);
  EXPECT_EQ(Send(field, EM_QUERYFIRSTCHAR), 5);
  // Deleting the end of a scrolled text brings the rest back into view.
  Key(VK_END);
  for (int i = 0; i < 40; ++i) Key(VK_BACKSPACE);
  EXPECT_EQ(Send(field, EM_QUERYFIRSTCHAR), 0);
}

TEST_F(EntryFieldTest, MousePlacesTheCaretAndDragSelects) {
  pm::SetWindowText(field, "hello world");
  GiveFocus(field);
  const int32_t start = TextStart(field);
  Click(At(field, start + pm::TextWidth(pm::UnscaledLook(), "hel") + 1));
  EXPECT_EQ(Sel(field), (std::pair{3, 3}));
  Drag(At(field, start + pm::TextWidth(pm::UnscaledLook(), "hello ")), At(field, start + pm::TextWidth(pm::UnscaledLook(), "hello wor")));
  EXPECT_EQ(Sel(field), (std::pair{6, 9}));
  EXPECT_EQ(pm::Capture(), 0u);
  Key(VK_LEFT, 0, true);  // the caret is at the end the drag went to
  EXPECT_EQ(Sel(field), (std::pair{6, 8}));
  // Dragging out of the field to the left selects to the start.
  Drag(At(field, start + pm::TextWidth(pm::UnscaledLook(), "hello w")), {0, At(field, 0).y});
  EXPECT_EQ(Sel(field), (std::pair{0, 7}));
  // A double click selects a word.
  const pm::Point word = At(field, start + pm::TextWidth(pm::UnscaledLook(), "hello wo"));
  Click(word);
  Click(word);
  EXPECT_EQ(Sel(field), (std::pair{6, 11}));
}

// Focus given by the dialog selects the whole text; a click puts the caret where it
// falls. Moving between two fields: the one losing the focus hears first.
TEST_F(EntryFieldTest, FocusSelectsAllAndNotifiesInOrder) {
  const HWND other = Make(kOtherId, 250, kStyle, "second");
  pm::SetWindowText(field, "first");
  Pump();
  notes.clear();
  GiveFocus(other);
  EXPECT_EQ(Sel(other), (std::pair{0, 6}));
  Click(At(field, pm::WindowRect(field).cx - 4));
  EXPECT_EQ(Sel(field), (std::pair{5, 5}));
  Type("!");
  Click(CentreOf(other));
  EXPECT_TRUE(test::Notified(notes, parent,
                             std::vector<Note>{{kOtherId, EN_SETFOCUS},
                                               {kOtherId, EN_KILLFOCUS},
                                               {kId, EN_SETFOCUS},
                                               {kId, EN_CHANGE},
                                               {kId, EN_KILLFOCUS},
                                               {kOtherId, EN_SETFOCUS}}));
  EXPECT_EQ(pm::WindowText(field), "first!");
  // Out of focus the caret stops blinking.
  EXPECT_TRUE(test::CaretColumns(field).empty());
}

// Left alone, the caret blinks for a while and then stays on with no timer running, so
// an idle window does no work; the next key sets it blinking again.
TEST_F(EntryFieldTest, CaretLeftAloneStopsBlinkingAndStaysOn) {
  auto blinking = [&] {
    const auto& timers = pm::Sys().timers;
    return std::any_of(timers.begin(), timers.end(),
                       [&](const pm::Timer& t) { return t.hwnd == field && t.id == pm::edit::kCaretTimer; });
  };
  GiveFocus(field);
  Type("idle");
  const int column = test::CaretX(field);
  ASSERT_GE(column, 0);
  ASSERT_TRUE(blinking());
  PumpFor(static_cast<int>(pm::edit::kCaretBlinkForMs + 2 * pm::edit::kCaretBlinkMs));
  EXPECT_FALSE(blinking());
  EXPECT_EQ(PixelAt(At(field, column)), pm::palette::kText) << "the caret stays on";
  Type("!");
  EXPECT_TRUE(blinking());
}

TEST_F(EntryFieldTest, ReadOnlyKeepsTheTextButStillSelectsAndCopies) {
  pm::SetWindowText(field, "fixed");
  EXPECT_EQ(Send(field, EM_SETREADONLY, MPFROMSHORT(TRUE)), FALSE);
  EXPECT_EQ(Send(field, EM_QUERYREADONLY), TRUE);
  GiveFocus(field);
  notes.clear();
  Type("x");
  Key(VK_BACKSPACE);
  Key(0, 'v', false, true);
  EXPECT_EQ(pm::WindowText(field), "fixed");
  EXPECT_TRUE(test::Notified(notes, parent, {}));
  Key(0, 'c', false, true);
  EXPECT_EQ(pm::ClipboardText(), "fixed");
  const HWND styled = Make(kOtherId, 250, kStyle | ES_READONLY, "styled");
  EXPECT_EQ(Send(styled, EM_QUERYREADONLY), TRUE);
}

// The program's text: SetWindowText and the creation text, cut to the limit; the
// window text is the field's text.
TEST_F(EntryFieldTest, WindowTextIsTheFieldsText) {
  const HWND made = Make(kOtherId, 250, kStyle, "made with text");
  EXPECT_EQ(pm::WindowText(made), "made with text");
  notes.clear();
  EXPECT_TRUE(WinSetWindowText(field, "set by the program"));
  EXPECT_TRUE(test::Notified(notes, parent, std::vector<Note>{{kId, EN_CHANGE}}));
  char buf[64] = {};
  WinQueryWindowText(field, sizeof buf, buf);
  EXPECT_STREQ(buf, "set by the program");
  EXPECT_TRUE(WinSetWindowText(field, "0123456789012345678901234567890123456789"));
  EXPECT_EQ(pm::WindowText(field), "01234567890123456789012345678901");
  EXPECT_NE(pm::DumpWindows().find("\"text\":\"01234567890123456789012345678901\""), std::string::npos);
  Send(field, EM_SETSEL, MPFROM2SHORT(30, 3));
  EXPECT_EQ(Sel(field), (std::pair{3, 30}));
  Send(field, EM_SETSEL, MPFROM2SHORT(0, 999));
  EXPECT_EQ(Sel(field), (std::pair{0, 32}));
}

// Sizes with no room for the text still edit and paint.
TEST_F(EntryFieldTest, TinyFieldsStillTakeText) {
  const pm::Rect sizes[] = {{20, 100, 0, 0}, {20, 100, 3, 3}, {20, 100, 10, 40}};
  for (const pm::Rect& r : sizes) {
    const HWND tiny = pm::CreateWindow(parent, WC_ENTRYFIELD, "", kStyle | WS_VISIBLE | ES_RIGHT, r, parent,
                                       HWND_TOP, kOtherId, nullptr, 0);
    GiveFocus(tiny);
    Type("abc");
    Key(VK_LEFT, 0, true);
    Pump();
    EXPECT_EQ(pm::WindowText(tiny), "abc") << r.cx << "x" << r.cy;
    EXPECT_EQ(Sel(tiny), (std::pair{2, 3}));
    pm::DestroyWindow(tiny);
  }
}

// The selection shows as a band over the selected text alone, its text in the highlight
// colours and the rest in the text colour; typed text shows with the caret right after it.
TEST_F(EntryFieldTest, SelectionAndCaretShowWhereTheTextIs) {
  const HWND other = Make(kOtherId, 250, kStyle, "");
  pm::SetWindowText(field, "Selected text here");
  GiveFocus(field);
  Send(field, EM_SETSEL, MPFROM2SHORT(0, 8));
  Pump();
  Shot("entryfield_selection");
  const pm::Rect r = pm::DesktopRect(field);
  const Ink band = InkOf(r, pm::palette::kHighlight);
  EXPECT_EQ(band.box.cx, pm::TextWidth(pm::UnscaledLook(), "Selected"));
  EXPECT_GT(InkOf(band.box, pm::palette::kHighlightText).pixels, 0);
  const pm::Rect rest{band.box.right() + 1, r.y, r.right() - band.box.right() - 1, r.cy};
  EXPECT_EQ(InkOf(rest, pm::palette::kHighlight).pixels, 0);
  EXPECT_GT(InkOf(rest, pm::palette::kText).pixels, 0);

  const std::string typed = "Typing \xC3\xA9\xE2\x82\xAC\xE6\x97\xA5 gjpqy";
  Click(CentreOf(other));
  Type(typed);
  Pump();
  Shot("entryfield_caret");
  const int32_t end = test::CaretX(other);
  EXPECT_EQ(end - TextStart(other), pm::TextWidth(pm::UnscaledLook(), typed));
  // The text's ink ends at the caret.
  const pm::Rect o = pm::DesktopRect(other).inset(3);
  const Ink text = InkOn({o.x, o.y, end - 3, o.cy}, pm::palette::kField);
  EXPECT_GE(text.box.right(), o.x + end - 6);
}

}  // namespace
