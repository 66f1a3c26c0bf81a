// The MLE: typing lines, caret movement, selection, clipboard, scroll bars and its
// MLM_* messages, with the notices its owner receives.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "gpi/look.h"
#include "gpi/font.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "gpi/style.h"
#include "controls/mle/mle_state.h"
#include "harness/harness.h"
#include "support/canvas.h"
#include "support/pm_fixture.h"
#include "text_control_probe.h"
#include "win/wm.h"

namespace {

using test::Note;

constexpr USHORT kId = 1002;
constexpr ULONG kStyle = MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL | WS_TABSTOP;
constexpr int32_t kBorder = pm::style::kSunkenBorderWidth;
constexpr int32_t kBar = pm::style::kScrollBarWidth;

class MleTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeDialogParent({0, 0, 600, 400});
    mle = Make(kStyle);
    ASSERT_NE(mle, 0u);
    Pump();
  }

  // As the program's first page has it: 178 x 62 dialog units.
  HWND Make(ULONG style, const char* text = "", USHORT id = kId, int32_t y = 200) {
    const pm::Size size = pm::DialogUnitsToPixels(parent, {178, 62});
    return pm::CreateWindow(parent, WC_MLE, text, style | WS_VISIBLE, {20, y, size.cx, size.cy}, parent,
                            HWND_TOP, id, nullptr, 0);
  }
  LONG Send(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
    return static_cast<LONG>(reinterpret_cast<intptr_t>(pm::SendMsg(mle, msg, mp1, mp2)));
  }
  LONG Cursor() { return Send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)); }
  std::pair<LONG, LONG> Sel() {
    return {Send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL)), Send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL))};
  }
  LONG Line() { return Send(MLM_LINEFROMCHAR, MPFROMLONG(-1)); }
  void Enter() { Key(VK_NEWLINE, '\r'); }
  void Focus() {
    pm::SetFocus(mle);
    Pump();
  }

  // The parts in desktop pixels.
  pm::Rect Outer() { return pm::DesktopRect(mle); }
  pm::Rect VBar() {
    const pm::Rect r = Outer().inset(kBorder);
    return {r.right() - kBar, r.y + kBar, kBar, r.cy - kBar};
  }
  pm::Rect HBar() {
    const pm::Rect r = Outer().inset(kBorder);
    return {r.x, r.y, r.cx - kBar, kBar};
  }
  pm::Rect View() {
    const pm::Rect r = Outer().inset(kBorder);
    return {r.x, r.y + kBar, r.cx - kBar, r.cy - kBar};
  }
  int VisibleLines() { return (View().cy - 1) / pm::UnscaledLook().font.height; }
  // A point in line `row` of the view (0 the top one shown), x pixels into it.
  pm::Point InView(int row, int32_t x) {
    const int32_t h = pm::UnscaledLook().font.height;
    return {View().x + x, View().top() - 2 - row * h - h / 2};
  }

  // Whether the bar on the screen is the one drawn for these numbers (drawn at the
  // same place in the MLE, so that its patterns line up).
  bool BarShows(const pm::Rect& bar, bool vertical, int total, int visible, int pos) {
    pm::UpdateAll();
    const pm::Rect desktop = pm::DesktopRect(HWND_DESKTOP);
    pm::Canvas canvas(desktop.cx, desktop.cy);
    {
      const pm::Rect outer = Outer();
      pm::Painter p(canvas.surface(), {outer.x, outer.y}, desktop.cy, canvas.whole());
      pm::style::ScrollBar(p, bar.offset(-outer.x, -outer.y), vertical, total, visible, pos, total > visible);
    }
    const std::vector<uint32_t> screen = test::DesktopPixels(bar);
    for (int y = 0; y < bar.cy; ++y)
      for (int x = 0; x < bar.cx; ++x) {
        const uint32_t got = screen[static_cast<size_t>(y * bar.cx + x)];
        const pm::Rgb rgb{static_cast<uint8_t>(got >> 16), static_cast<uint8_t>(got >> 8),
                          static_cast<uint8_t>(got)};
        if (canvas.at(bar.x + x, bar.y + y) != rgb) return false;
      }
    return true;
  }

  HWND parent = 0;
  HWND mle = 0;
};

// Typing lines: Enter breaks them, each edit tells the owner.
TEST_F(MleTest, TypingAndEnterMakeLines) {
  Click(InView(0, 10));
  Type("one");
  Enter();
  Type("two");
  EXPECT_EQ(pm::WindowText(mle), "one\ntwo");
  EXPECT_EQ(Send(MLM_QUERYLINECOUNT), 2);
  EXPECT_EQ(Cursor(), 7);
  EXPECT_EQ(Line(), 1);
  std::vector<Note> expected{{kId, MLN_SETFOCUS}};
  for (int i = 0; i < 7; ++i) expected.push_back({kId, MLN_CHANGE});
  EXPECT_TRUE(test::Notified(notes, parent, expected));
  EXPECT_EQ(Send(WM_QUERYDLGCODE), DLGC_MLE);
  EXPECT_EQ(Send(MLM_QUERYCHANGED), TRUE);
}

// The caret keys, each from the same text with the caret at the start.
TEST_F(MleTest, CaretKeys) {
  const std::string text = "abcdef\nab\nabcdef\nxyz";
  struct Step {
    USHORT vk;
    bool shift = false;
    bool ctrl = false;
  };
  struct Case {
    const char* name;
    std::vector<Step> keys;
    LONG minSel, maxSel, cursor;
  };
  const Case cases[] = {
      {"Right, Right", {{VK_RIGHT}, {VK_RIGHT}}, 2, 2, 2},
      {"End", {{VK_END}}, 6, 6, 6},
      {"Down keeps the x over a short line", {{VK_END}, {VK_LEFT}, {VK_DOWN}, {VK_DOWN}}, 15, 15, 15},
      {"Up comes back to it", {{VK_END}, {VK_LEFT}, {VK_DOWN}, {VK_DOWN}, {VK_UP}, {VK_UP}}, 5, 5, 5},
      {"Down at the last line stays on it", {{VK_DOWN}, {VK_DOWN}, {VK_DOWN}, {VK_DOWN}}, 17, 17, 17},
      {"Right over a line end", {{VK_END}, {VK_RIGHT}}, 7, 7, 7},
      {"Left over a line end", {{VK_DOWN}, {VK_LEFT}}, 6, 6, 6},
      {"Ctrl+End and Home", {{VK_END, false, true}, {VK_HOME}}, 17, 17, 17},
      {"Ctrl+Home", {{VK_DOWN}, {VK_DOWN}, {VK_HOME, false, true}}, 0, 0, 0},
      {"Shift+Down selects a line", {{VK_DOWN, true}}, 0, 7, 7},
      {"Shift+Ctrl+End selects everything", {{VK_END, true, true}}, 0, 20, 20},
      {"PageDown goes to the last line", {{VK_PAGEDOWN}}, 17, 17, 17},
      {"PageUp back to the first", {{VK_PAGEDOWN}, {VK_PAGEUP}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    pm::SetWindowText(mle, text);
    Focus();
    for (const Step& k : c.keys) Key(k.vk, 0, k.shift, k.ctrl);
    EXPECT_EQ(Sel(), (std::pair{c.minSel, c.maxSel})) << c.name;
    EXPECT_EQ(Cursor(), c.cursor) << c.name;
    pm::SetFocus(0);
  }
}

TEST_F(MleTest, EditingKeysAndTheSelection) {
  pm::SetWindowText(mle, "first line\nsecond");
  Focus();
  Key(VK_END);
  Key(VK_BACKSPACE);
  EXPECT_EQ(pm::WindowText(mle), "first lin\nsecond");
  Key(VK_DELETE);  // joins the lines
  EXPECT_EQ(pm::WindowText(mle), "first linsecond");
  Key(VK_LEFT, 0, true);
  Key(VK_LEFT, 0, true);
  Type("X");
  EXPECT_EQ(pm::WindowText(mle), "first lXsecond");
  Key(VK_HOME);
  Key(VK_INSERT);  // overwrite
  Type("FI");
  EXPECT_EQ(pm::WindowText(mle), "FIrst lXsecond");
  Send(MLM_SETSEL, MPFROMLONG(6), MPFROMLONG(8));
  Enter();  // replaces the selection
  EXPECT_EQ(pm::WindowText(mle), "FIrst \nsecond");
  EXPECT_EQ(Send(MLM_QUERYLINECOUNT), 2);
}

// Tab and Shift+Tab still move on in a dialog, and Alt keys are mnemonics.
TEST_F(MleTest, TabAndAltKeysGoToTheOwner) {
  Focus();
  const test::KeysReaching owner(parent);
  Key(VK_TAB);
  Key(VK_BACKTAB, 0, true);
  Key(VK_ESC);
  Key(0, 'h', false, false, true);
  Key(VK_DOWN);
  Enter();
  EXPECT_EQ(owner.keys(), (std::vector<USHORT>{VK_TAB, VK_BACKTAB, VK_ESC, 'h'}));
  EXPECT_EQ(pm::WindowText(mle), "\n");
}

TEST_F(MleTest, ClipboardKeysAndMessages) {
  pm::SetWindowText(mle, "alpha\nbeta");
  Focus();
  Key(VK_END, 0, true, true);  // everything
  Key(0, 'c', false, true);
  EXPECT_EQ(pm::ClipboardText(), "alpha\nbeta");
  Key(VK_END, 0, false, true);
  Enter();
  Key(0, 'v', false, true);
  EXPECT_EQ(pm::WindowText(mle), "alpha\nbeta\nalpha\nbeta");
  Key(VK_HOME, 0, true);
  Key(VK_DELETE, 0, true);  // Shift+Delete cuts
  EXPECT_EQ(pm::ClipboardText(), "beta");
  EXPECT_EQ(pm::WindowText(mle), "alpha\nbeta\nalpha\n");
  Key(VK_HOME, 0, false, true);
  Key(VK_INSERT, 0, true);  // Shift+Insert
  EXPECT_EQ(pm::WindowText(mle), "betaalpha\nbeta\nalpha\n");
  Key(VK_HOME, 0, true);
  Key(VK_INSERT, 0, false, true);  // Ctrl+Insert
  EXPECT_EQ(pm::ClipboardText(), "beta");
  Key(0, 'x', false, true);
  EXPECT_EQ(pm::WindowText(mle), "alpha\nbeta\nalpha\n");

  // A paste from elsewhere brings its line ends as "\n".
  pm::SetClipboardText("one\r\ntwo");
  EXPECT_EQ(Send(MLM_PASTE), TRUE);
  EXPECT_EQ(pm::WindowText(mle), "one\ntwoalpha\nbeta\nalpha\n");
  Send(MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(3));
  EXPECT_EQ(Send(MLM_COPY), TRUE);
  EXPECT_EQ(pm::ClipboardText(), "one");
  EXPECT_EQ(Send(MLM_CUT), TRUE);
  EXPECT_EQ(Send(MLM_CLEAR), FALSE);  // nothing selected any more
  EXPECT_EQ(pm::WindowText(mle), "\ntwoalpha\nbeta\nalpha\n");
}

// Lines of non-ASCII text: the caret measures whole characters.
TEST_F(MleTest, NonAsciiTextAndTheCaret) {
  Click(InView(0, 10));
  Type("ab");
  Enter();
  const int32_t start = test::CaretX(mle);
  ASSERT_GE(start, 0);
  Type("\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5");  // é € 日
  EXPECT_EQ(pm::WindowText(mle), "ab\n\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5");
  EXPECT_EQ(Cursor(), 6);
  EXPECT_EQ(Send(MLM_QUERYTEXTLENGTH), 6);
  EXPECT_EQ(test::CaretX(mle), start + pm::TextWidth(pm::UnscaledLook(), "\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5"));
  Key(VK_UP);  // to the end of "ab", the nearest to that x
  EXPECT_EQ(Cursor(), 2);
  Key(VK_DOWN);
  EXPECT_EQ(Cursor(), 6);
  Key(VK_LEFT);
  Key(VK_BACKSPACE);
  EXPECT_EQ(pm::WindowText(mle), "ab\n\xC3\xA9\xE6\x97\xA5");
  EXPECT_EQ(test::CaretX(mle), start + pm::TextWidth(pm::UnscaledLook(), "\xC3\xA9"));
}

// Every script's glyphs: characters the UI font lacks come from a fallback font, so
// none is the missing-glyph box; each is measured with the font that draws it, so the
// caret after it stands where its ink ends.
TEST_F(MleTest, EveryScriptDrawsItsOwnGlyphsAndTheCaretFollowsThem) {
  const std::string text =
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9"
      "\xCE\xBA\xCE\xAC \xC3\xA7"
      "a";  // 日本語 Ελληνικά ça
  for (const cairo_glyph_t& g : pm::font::Layout(pm::UnscaledLook(), text, false).glyphs) {
    EXPECT_NE(pm::font::Resolve(pm::UnscaledLook(), g.index).index, 0u) << "a missing-glyph box";
    // The index names the fallback font too, within the 32 bits it has on a 32-bit target.
    EXPECT_LE(g.index, 0xFFFFFFFFul);
  }
  Click(InView(0, 10));
  const pm::Rect outer = Outer();
  const int32_t lineTop = View().top() - 1, lineBottom = lineTop - pm::UnscaledLook().font.height;
  int32_t before = test::CaretX(mle);
  ASSERT_GE(before, 0);
  size_t typed = 0;
  for (size_t pos = 0; pos < text.size(); pos = typed) {
    typed = pos + pm::DecodeUtf8(text, pos).length;
    Type(text.substr(pos, typed - pos));
    const int32_t caret = test::CaretX(mle);
    EXPECT_EQ(caret, before + pm::TextWidth(pm::UnscaledLook(), text.substr(pos, typed - pos))) << "after byte " << typed;
    // The character's ink lies between the caret before it and the caret after it.
    if (text[pos] != ' ') {
      bool ink = false, past = false;
      for (int32_t y = lineBottom; y < lineTop; ++y) {
        for (int32_t x = before + 1; x < caret; ++x) ink |= PixelAt({outer.x + x, y}) != pm::palette::kField;
        for (int32_t x = caret + 2; x < caret + 4; ++x)
          past |= PixelAt({outer.x + x, y}) != pm::palette::kField;
      }
      EXPECT_TRUE(ink) << "after byte " << typed;
      EXPECT_FALSE(past) << "ink beyond the caret after byte " << typed;
    }
    before = caret;
  }
  EXPECT_EQ(pm::WindowText(mle), text);
  Shot("mle_every_script");
}

// Word wrap breaks long text to the view's width; nothing is left to scroll sideways
// and the window text keeps no breaks of its own.
TEST_F(MleTest, WordWrapFitsTheView) {
  const std::string text =
      "Word wrap breaks a paragraph between its words so that every line fits the width of the view.";
  pm::SetWindowText(mle, text);
  Pump();
  const LONG lines = Send(MLM_QUERYLINECOUNT);
  EXPECT_GT(lines, 1);
  EXPECT_EQ(pm::WindowText(mle), text);
  for (LONG i = 0; i < lines; ++i) {
    const LONG from = Send(MLM_CHARFROMLINE, MPFROMLONG(i));
    const LONG length = Send(MLM_QUERYLINELENGTH, MPFROMLONG(from));
    std::string line = text.substr(static_cast<size_t>(from), static_cast<size_t>(length));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_LE(pm::TextWidth(pm::UnscaledLook(), line), View().cx) << line;
    if (i > 0) {
      EXPECT_EQ(text[static_cast<size_t>(from) - 1], ' ') << "broken inside a word";
    }
  }
  EXPECT_TRUE(BarShows(HBar(), false, 1, 1, 0));  // nothing to scroll
  // Without wrap the same text is one line, and the horizontal bar scrolls.
  EXPECT_EQ(Send(MLM_SETWRAP, MPFROMSHORT(FALSE)), TRUE);
  EXPECT_EQ(Send(MLM_QUERYLINECOUNT), 1);
  Focus();
  Key(VK_END);
  EXPECT_FALSE(BarShows(HBar(), false, 1, 1, 0));
  EXPECT_EQ(test::CaretColumns(mle).size(), 1u);  // the caret scrolled into view
}

// A held arrow of the scroll bar repeats, as the spin buttons' do, while the pointer
// stays on it.
TEST_F(MleTest, AHeldScrollArrowRepeats) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  pm::SetWindowText(mle, text);
  Pump();
  const pm::Rect bar = VBar();
  const pm::Point downArrow{bar.x + bar.cx / 2, bar.y + 4};
  auto top = [&] { return pm::State<pm::mle::Mle>(mle)->top; };
  ButtonDown(downArrow);
  PumpFor(2000);
  EXPECT_GT(top(), 10u);
  const size_t held = top();
  Input().move({downArrow.x, downArrow.y + 40});  // off the arrow
  PumpFor(300);
  EXPECT_EQ(top(), held);
  ButtonUp(downArrow);
  PumpFor(200);
  EXPECT_EQ(top(), held) << "released: no more";
}

// Typing more lines than the view shows: the view follows the caret, and the
// vertical bar says so.
TEST_F(MleTest, ScrollBarsTrackTheCaret) {
  Click(InView(0, 10));
  const int visible = VisibleLines();
  ASSERT_GE(visible, 3);
  EXPECT_TRUE(BarShows(VBar(), true, 1, visible, 0));
  for (int i = 0; i < 20; ++i) {
    Type("line " + std::to_string(i));
    if (i < 19) Enter();
  }
  EXPECT_EQ(Send(MLM_QUERYLINECOUNT), 20);
  EXPECT_TRUE(BarShows(VBar(), true, 20, visible, 20 - visible));
  const std::set<int> caret = test::CaretColumns(mle);
  ASSERT_EQ(caret.size(), 1u);
  Key(VK_HOME, 0, false, true);
  EXPECT_TRUE(BarShows(VBar(), true, 20, visible, 0));
  // The arrows scroll a line, the track a page, without moving the caret.
  const pm::Rect bar = VBar();
  Click({bar.x + bar.cx / 2, bar.y + 4});  // the down arrow
  EXPECT_TRUE(BarShows(VBar(), true, 20, visible, 1));
  Click({bar.x + bar.cx / 2, bar.y + kBar + 4});  // the track below the thumb
  EXPECT_TRUE(BarShows(VBar(), true, 20, visible, 1 + visible - 1));
  Click({bar.x + bar.cx / 2, bar.top() - 4});  // the up arrow
  EXPECT_TRUE(BarShows(VBar(), true, 20, visible, visible - 1));
  EXPECT_EQ(Cursor(), 0);
  // The wheel scrolls three lines a notch; clicking the first line shown finds it.
  pm::SendMsg(mle, WM_MOUSEWHEEL, nullptr, MPFROM2SHORT(static_cast<USHORT>(-1), 0));
  Pump();
  EXPECT_TRUE(BarShows(VBar(), true, 20, visible, visible + 2));
  Click(InView(0, 1));
  EXPECT_EQ(Line(), visible + 2);
  // Dragging the thumb to the bottom of the track shows the last lines.
  const pm::style::ScrollBarParts parts = pm::style::ScrollBarLayout(pm::UnscaledLook(), bar, true, 20, visible, visible + 2);
  Drag({parts.thumb.x + 8, parts.thumb.y + 2}, {parts.thumb.x + 8, bar.y - 40});
  EXPECT_TRUE(BarShows(VBar(), true, 20, visible, 20 - visible));
}

TEST_F(MleTest, MouseSelects) {
  pm::SetWindowText(mle, "hello world\nsecond line");
  Focus();
  Click(InView(1, 2 + pm::TextWidth(pm::UnscaledLook(), "sec")));
  EXPECT_EQ(Cursor(), 15);
  Drag(InView(0, 2 + pm::TextWidth(pm::UnscaledLook(), "hello ")), InView(1, 2 + pm::TextWidth(pm::UnscaledLook(), "second")));
  EXPECT_EQ(Sel(), (std::pair<LONG, LONG>{6, 18}));
  EXPECT_EQ(Send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL)), 6);
  EXPECT_EQ(pm::Capture(), 0u);
  char buf[32] = {};
  EXPECT_EQ(Send(MLM_QUERYSELTEXT, MPFROMP(buf)), 12);
  EXPECT_STREQ(buf, "world\nsecond");
  const pm::Point word = InView(0, 2 + pm::TextWidth(pm::UnscaledLook(), "hel"));
  Click(word);
  Click(word);  // a double click selects the word
  EXPECT_EQ(Sel(), (std::pair<LONG, LONG>{0, 5}));
}

// The focus and its notices; the MLE does not select its text on gaining the focus.
TEST_F(MleTest, FocusNotices) {
  const HWND other = Make(kStyle, "other", 1003, 40);
  pm::SetWindowText(mle, "text");
  Pump();
  notes.clear();
  Focus();
  EXPECT_EQ(Sel(), (std::pair<LONG, LONG>{0, 0}));
  Click(CentreOf(other));
  EXPECT_TRUE(test::Notified(
      notes, parent, std::vector<Note>{{kId, MLN_SETFOCUS}, {kId, MLN_KILLFOCUS}, {1003, MLN_SETFOCUS}}));
  EXPECT_TRUE(test::CaretColumns(mle).empty());
  EXPECT_EQ(test::CaretColumns(other).size(), 1u);
}

TEST_F(MleTest, MessagesChangeTheText) {
  EXPECT_EQ(Send(MLM_INSERT, MPFROMP("one\ntwo")), 7);
  EXPECT_EQ(pm::WindowText(mle), "one\ntwo");
  EXPECT_EQ(Send(MLM_QUERYTEXTLENGTH), 7);
  EXPECT_EQ(Send(MLM_DELETE, MPFROMLONG(1), MPFROMLONG(2)), 2);
  EXPECT_EQ(pm::WindowText(mle), "o\ntwo");
  EXPECT_EQ(Send(MLM_DELETE, MPFROMLONG(3), MPFROMLONG(100)), 2);
  EXPECT_EQ(pm::WindowText(mle), "o\nt");
  EXPECT_EQ(Send(MLM_CHARFROMLINE, MPFROMLONG(1)), 2);
  EXPECT_EQ(Send(MLM_CHARFROMLINE, MPFROMLONG(5)), -1);
  EXPECT_EQ(Send(MLM_LINEFROMCHAR, MPFROMLONG(2)), 1);
  EXPECT_EQ(Send(MLM_INSERT, nullptr), 0);

  // The limit stops typing with a notice and a beep; the text is whole characters.
  EXPECT_EQ(Send(MLM_SETTEXTLIMIT, MPFROMLONG(5)), TRUE);
  EXPECT_EQ(Send(MLM_QUERYTEXTLIMIT), 5);
  Focus();
  Key(VK_END, 0, false, true);
  notes.clear();
  Type("\xC3\xA9\xC3\xA9x");
  EXPECT_EQ(pm::WindowText(mle), "o\nt\xC3\xA9\xC3\xA9");
  EXPECT_TRUE(test::Notified(notes, parent,
                             std::vector<Note>{{kId, MLN_CHANGE}, {kId, MLN_CHANGE}, {kId, MLN_OVERFLOW}}));

  // Read-only: the user cannot change it, the program still can.
  EXPECT_EQ(Send(MLM_SETREADONLY, MPFROMSHORT(TRUE)), FALSE);
  EXPECT_EQ(Send(MLM_QUERYREADONLY), TRUE);
  Key(VK_BACKSPACE);
  EXPECT_EQ(pm::WindowText(mle), "o\nt\xC3\xA9\xC3\xA9");
  Send(MLM_SETTEXTLIMIT, MPFROMLONG(-1));
  Send(MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
  EXPECT_EQ(Send(MLM_INSERT, MPFROMP(">")), 1);
  EXPECT_EQ(pm::WindowText(mle), ">o\nt\xC3\xA9\xC3\xA9");
  EXPECT_EQ(Send(MLM_SETCHANGED, MPFROMSHORT(FALSE)), TRUE);
  EXPECT_EQ(Send(MLM_QUERYCHANGED), FALSE);
}

// The undo messages: what an undo would do, doing it (then it would redo), forgetting it.
TEST_F(MleTest, UndoMessages) {
  EXPECT_EQ(Send(MLM_QUERYUNDO), 0);
  EXPECT_EQ(Send(MLM_UNDO), FALSE);
  Focus();
  Type("ab");
  EXPECT_EQ(Send(MLM_QUERYUNDO), static_cast<LONG>(MAKELONG(MLFUNDO_UNDO, WM_CHAR)));
  EXPECT_EQ(Send(MLM_UNDO), TRUE);
  EXPECT_EQ(pm::WindowText(mle), "");
  EXPECT_EQ(Send(MLM_QUERYUNDO), static_cast<LONG>(MAKELONG(MLFUNDO_REDO, WM_CHAR)));
  EXPECT_EQ(Send(MLM_UNDO), TRUE);
  EXPECT_EQ(pm::WindowText(mle), "ab");

  Send(MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(1));
  Send(MLM_INSERT, MPFROMP("xy"));
  EXPECT_EQ(Send(MLM_QUERYUNDO), static_cast<LONG>(MAKELONG(MLFUNDO_UNDO, MLM_INSERT)));
  Send(MLM_RESETUNDO);
  EXPECT_EQ(Send(MLM_QUERYUNDO), 0);
  EXPECT_EQ(Send(MLM_UNDO), FALSE);
  EXPECT_EQ(pm::WindowText(mle), "xyb");
}

// The program's text: line ends become "\n" and the window text says so.
TEST_F(MleTest, WindowTextIsTheEditorsText) {
  const HWND made = Make(kStyle, "made\r\nwith text", 1003, 40);
  EXPECT_EQ(pm::WindowText(made), "made\nwith text");
  notes.clear();
  EXPECT_TRUE(WinSetWindowText(mle, "a\rb\r\nc"));
  EXPECT_EQ(pm::WindowText(mle), "a\nb\nc");
  EXPECT_EQ(Send(MLM_QUERYLINECOUNT), 3);
  EXPECT_TRUE(test::Notified(notes, parent, std::vector<Note>{{kId, MLN_CHANGE}}));
  const nlohmann::json dump = nlohmann::json::parse(pm::DumpWindows());
  const nlohmann::json& children = dump["windows"][0]["children"];
  ASSERT_EQ(children[0]["class"], "WC_MLE");
  EXPECT_EQ(children[0]["text"], "a\nb\nc");
}

// Sizes with no room for a line or the bars still edit, scroll and paint.
TEST_F(MleTest, TinyEditorsStillTakeText) {
  const pm::Size sizes[] = {{0, 0}, {5, 5}, {20, 60}, {60, 20}};
  for (const pm::Size& size : sizes) {
    const HWND tiny = pm::CreateWindow(parent, WC_MLE, "", kStyle | WS_VISIBLE, {20, 40, size.cx, size.cy},
                                       parent, HWND_TOP, 1003, nullptr, 0);
    pm::SetFocus(tiny);
    Type("a b c");
    Enter();
    Type("d");
    Key(VK_PAGEUP);
    Key(VK_END, 0, true);
    pm::SendMsg(tiny, WM_MOUSEWHEEL, nullptr, MPFROM2SHORT(static_cast<USHORT>(-1), 0));
    Click({21, 41});
    Pump();
    EXPECT_EQ(pm::WindowText(tiny), "a b c\nd") << size.cx << "x" << size.cy;
    pm::DestroyWindow(tiny);
  }
}

// Wrapped text keeps within the view, the selection shows as a band as wide as the
// selected word, and a line without wrap runs on to the view's edge.
TEST_F(MleTest, WrappedAndUnwrappedTextShowInTheView) {
  const HWND plain = Make(MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL, "", 1003, 40);
  pm::SetWindowText(mle,
                    "A multi-line editor wraps its text at word boundaries to the width of its view. "
                    "Lines beyond the view scroll with the bar at the right.\n\nSecond paragraph: "
                    "\xC3\xA9\xE2\x82\xAC and more words to fill a few more lines of the view, gjpqy.");
  pm::SetWindowText(plain,
                    "Without word wrap a long line runs on past the right edge of the view\nline 2\nline 3");
  Focus();
  Key(VK_END, 0, false, true);
  Key(VK_LEFT, 0, true, true);
  Pump();
  Shot("mle_wrapped");
  const auto viewOf = [](HWND hwnd) {
    const pm::Rect view = pm::mle::PartsOf(hwnd).view;
    const pm::Rect at = pm::DesktopRect(hwnd);
    return pm::Rect{at.x + view.x, at.y + view.y, view.cx, view.cy};
  };
  const pm::Rect wrapped = viewOf(mle);
  const Ink text = InkOn(wrapped, pm::palette::kField);
  EXPECT_GT(text.box.cy, 4 * pm::UnscaledLook().font.height) << "lines fill the view";
  EXPECT_LT(text.box.right(), wrapped.right() - 1) << "no line runs into the view's edge";
  // (The caret stands on the band's first column.)
  EXPECT_NEAR(InkOf(wrapped, pm::palette::kHighlight).box.cx, pm::TextWidth(pm::UnscaledLook(), "gjpqy."), 1);
  const pm::Rect unwrapped = viewOf(plain);
  EXPECT_GE(InkOn(unwrapped, pm::palette::kField).box.right(), unwrapped.right() - pm::TextWidth(pm::UnscaledLook(), " ") - 1);
}

}  // namespace
