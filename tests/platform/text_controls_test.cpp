// What the entry field and the MLE share beyond their own keys: undo, select all,
// the triple click, and text limits that tell the owner and sound the alarm. Each
// test runs on both controls.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gpi/painter.h"
#include "gpi/look.h"
#include "support/pm_fixture.h"
#include "text_control_probe.h"
#include "win/system.h"
#include "win/wm.h"

namespace {

using test::Note;

constexpr USHORT kId = 1001;

struct Kind {
  const char* name;
  PCSZ cls;
  ULONG limitMsg;   // EM_SETTEXTLIMIT or MLM_SETTEXTLIMIT
  USHORT overflow;  // EN_OVERFLOW or MLN_OVERFLOW
  USHORT change;    // EN_CHANGE or MLN_CHANGE
  ULONG readOnlyMsg;
};

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

const Kind kEntryField{"EntryField", WC_ENTRYFIELD, EM_SETTEXTLIMIT, EN_OVERFLOW, EN_CHANGE, EM_SETREADONLY};
const Kind kMle{"Mle", WC_MLE, MLM_SETTEXTLIMIT, MLN_OVERFLOW, MLN_CHANGE, MLM_SETREADONLY};

// An owner that makes room when told of an overflow: it raises the limit and answers TRUE.
MRESULT RoomMakingOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CONTROL && (SHORT2FROMMP(mp1) == EN_OVERFLOW || SHORT2FROMMP(mp1) == MLN_OVERFLOW)) {
    const ULONG setLimit = SHORT2FROMMP(mp1) == EN_OVERFLOW ? EM_SETTEXTLIMIT : MLM_SETTEXTLIMIT;
    pm::SendMsg(pm::WindowFromId(hwnd, SHORT1FROMMP(mp1)), setLimit, MPFROMSHORT(100));
    return MRFROMLONG(TRUE);
  }
  return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

// A point on the first line of a control's text, x pixels into it.
pm::Point OnText(HWND hwnd, int32_t x) {
  const pm::Rect r = pm::DesktopRect(hwnd);
  return {r.x + 2 + x, r.top() - 6 - pm::UnscaledLook().font.height / 2};
}

class TextControlsTest : public test::PmTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeDialogParent({0, 0, 600, 400});
    control = Make(parent);
    ASSERT_NE(control, 0u);
    pm::SetFocus(control);
    Pump();
  }
  HWND Make(HWND owner) {
    return pm::CreateWindow(owner, GetParam().cls, "", WS_VISIBLE, {20, 200, 300, 60}, owner, HWND_TOP, kId,
                            nullptr, 0);
  }
  // The text as set by the program, with the caret at its end.
  void Start(const std::string& text) {
    pm::SetWindowText(control, text);
    Key(VK_END, 0, false, true);
  }
  void Ctrl(char letter) { Key(0, static_cast<uint32_t>(letter), false, true); }
  // Characters from, to of the selection.
  std::pair<LONG, LONG> Sel() {
    if (GetParam().cls == WC_ENTRYFIELD) {
      const auto r = static_cast<LONG>(reinterpret_cast<intptr_t>(pm::SendMsg(control, EM_QUERYSEL)));
      return {LOUSHORT(r), HIUSHORT(r)};
    }
    auto query = [&](USHORT which) {
      return static_cast<LONG>(
          reinterpret_cast<intptr_t>(pm::SendMsg(control, MLM_QUERYSEL, MPFROMSHORT(which))));
    };
    return {query(MLFQS_MINSEL), query(MLFQS_MAXSEL)};
  }
  std::string Text() { return pm::WindowText(control); }
  void RightClick(pm::Point at) { Input().clickButton(2, at); }
  void MiddleClick(pm::Point at) { Input().clickButton(3, at); }
  // The open popup menu's items as "1" (enabled) and "0" (greyed), or "" with no menu.
  std::string MenuItems() {
    const nlohmann::json dump = nlohmann::json::parse(pm::DumpWindows());
    for (const auto& w : dump["windows"]) {
      if (w["class"] != "WC_MENU" || !w.contains("items")) continue;
      std::string out;
      for (const auto& item : w["items"]) out += item["enabled"].get<bool>() ? '1' : '0';
      return out;
    }
    return "";
  }

  HWND parent = 0;
  HWND control = 0;
};

struct UndoCase {
  const char* action;
  std::function<void()> run;
  std::string after;  // from "abcd" with the caret at the end
};

// Each edit, undone by Ctrl+Z, redone by a second undo (Alt+Backspace).
TEST_P(TextControlsTest, EachEditUndoesAsOneStepAndTheNextUndoRedoes) {
  const std::vector<UndoCase> cases = {
      {"typing run", [this] { Type("xyz"); }, "abcdxyz"},
      {"backspaces", [this] { Key(VK_BACKSPACE), Key(VK_BACKSPACE); }, "ab"},
      {"deletes",
       [this] {
         Key(VK_HOME, 0, false, true);
         Key(VK_DELETE), Key(VK_DELETE), Key(VK_DELETE);
       },
       "d"},
      {"paste",
       [this] {
         pm::SetClipboardText("PQ");
         Key(VK_LEFT, 0, true), Key(VK_LEFT, 0, true);
         Ctrl('v');
       },
       "abPQ"},
      {"cut",
       [this] {
         Key(VK_HOME, 0, false, true);
         Key(VK_RIGHT, 0, true);
         Ctrl('x');
       },
       "bcd"},
  };
  for (const UndoCase& c : cases) {
    SCOPED_TRACE(c.action);
    Start("abcd");
    c.run();
    EXPECT_EQ(Text(), c.after);
    Ctrl('z');
    EXPECT_EQ(Text(), "abcd");
    Key(VK_BACKSPACE, 0, false, false, true);
    EXPECT_EQ(Text(), c.after);
  }
}

TEST_P(TextControlsTest, TypingAfterTheCaretMovedIsAStepOfItsOwn) {
  Start("ab");
  Type("c");
  Key(VK_LEFT);
  Type("d");
  EXPECT_EQ(Text(), "abdc");
  Ctrl('z');
  EXPECT_EQ(Text(), "abc");
}

TEST_P(TextControlsTest, NothingToUndoAfterTheProgramSetTheText) {
  Start("ab");
  Type("c");
  pm::SetWindowText(control, "new");
  Ctrl('z');
  EXPECT_EQ(Text(), "new");
}

TEST_P(TextControlsTest, CtrlASelectsAllAndATripleClickSelectsTheLine) {
  Start("one two\nthree");  // an entry field keeps it on one line
  Ctrl('a');
  const auto all = static_cast<LONG>(Text().size());
  EXPECT_EQ(Sel(), (std::pair<LONG, LONG>{0, all}));

  Key(VK_END, 0, false, true);
  const pm::Rect r = pm::DesktopRect(control);
  // On the first line, at "two": a double click takes the word, a third click more.
  const pm::Point at{r.x + pm::TextWidth(pm::UnscaledLook(), "one t") + 3, r.top() - 6 - pm::UnscaledLook().font.height / 2};
  Click(at);
  Click(at);
  EXPECT_EQ(Sel(), (std::pair<LONG, LONG>{4, 7}));
  Click(at);
  const bool mle = GetParam().cls == WC_MLE;
  EXPECT_EQ(Sel(), (std::pair<LONG, LONG>{0, mle ? 7 : all}));
}

struct MenuCase {
  const char* state;
  std::string clipboardBefore;
  std::function<void()> prepare;  // from "abcd", the caret at the end, nothing to undo
  std::string enabled;            // Undo, Cut, Copy, Paste, Delete, Select All
  char mnemonic;                  // the item chosen
  std::string text, clipboard;    // after the choice
};

// Each item of the context menu (opened by Shift+F10), greyed where it cannot apply,
// and what choosing it does.
TEST_P(TextControlsTest, ContextMenuItemsAreGreyedWhenTheyCannotApplyAndDoWhatTheySay) {
  auto selectCd = [this] { Key(VK_LEFT, 0, true), Key(VK_LEFT, 0, true); };
  const std::vector<MenuCase> cases = {
      {"nothing selected, empty clipboard", "", [] {}, "000001", 'a', "abcd", ""},
      {"selection, cut", "PQ", selectCd, "011111", 't', "ab", "cd"},
      {"selection, copy", "PQ", selectCd, "011111", 'c', "abcd", "cd"},
      {"selection, delete", "PQ", selectCd, "011111", 'd', "ab", "PQ"},
      {"paste", "PQ", [] {}, "000101", 'p', "abcdPQ", "PQ"},
      {"after typing", "", [this] { Type("x"); }, "100001", 'u', "abcd", ""},
      {"read-only with a selection", "PQ",
       [this, selectCd] {
         pm::SendMsg(control, GetParam().readOnlyMsg, MPFROMSHORT(TRUE));
         selectCd();
       },
       "001001", 'c', "abcd", "cd"},
      {"empty", "PQ", [this] { pm::SetWindowText(control, ""); }, "000100", 'p', "PQ", "PQ"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.state);
    pm::SendMsg(control, GetParam().readOnlyMsg, MPFROMSHORT(FALSE));
    Start("abcd");
    pm::SetClipboardText(c.clipboardBefore);
    c.prepare();
    Key(VK_F10, 0, true);
    EXPECT_EQ(MenuItems(), c.enabled);
    Type(std::string(1, c.mnemonic));
    EXPECT_EQ(MenuItems(), "") << "the choice closes the menu";
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(pm::ClipboardText(), c.clipboard);
  }
}

// A right click opens the menu at the pointer; Escape closes it and the keys go back
// to the control, which keeps its selection.
TEST_P(TextControlsTest, RightClickOpensTheMenuWhereThePointerIs) {
  Start("abcd");
  Key(VK_LEFT, 0, true);
  pm::SetClipboardText("");
  const pm::Point at = CentreOf(control);
  RightClick(at);
  EXPECT_EQ(MenuItems(), "011011");
  const nlohmann::json menu = nlohmann::json::parse(pm::DumpWindows())["windows"].back();
  EXPECT_EQ(menu["x"], at.x);
  EXPECT_EQ(menu["y"].get<int>() + menu["cy"].get<int>(), at.y);
  Shot(std::string("text_context_menu_") + GetParam().name);
  PumpFor(2 * pm::edit::kCaretBlinkMs);  // the caret hides while the menu has the keys
  Key(VK_ESC);
  EXPECT_EQ(MenuItems(), "");
  EXPECT_EQ(Sel(), (std::pair<LONG, LONG>{3, 4}));
  EXPECT_TRUE(std::any_of(pm::Sys().timers.begin(), pm::Sys().timers.end(), [&](const pm::Timer& t) {
    return t.hwnd == control && t.id == pm::edit::kCaretTimer;
  })) << "the caret blinks again when the keys come back";
  Type("z");
  EXPECT_EQ(Text(), "abcz");
}

// What the user selects becomes the primary selection: by drag, double click, Ctrl+A
// or Shift with the caret keys; what the program selects, or the focus, does not.
TEST_P(TextControlsTest, TheUsersSelectionBecomesThePrimarySelection) {
  Start("one two three");
  pm::SetPrimaryText("before");
  const ULONG setSel = GetParam().cls == WC_MLE ? MLM_SETSEL : EM_SETSEL;
  pm::SendMsg(control, setSel, MPFROMSHORT(0), MPFROMSHORT(3));
  pm::SetFocus(0);
  pm::SetFocus(control);
  EXPECT_EQ(pm::PrimaryText(), "before");

  Drag(OnText(control, 0), OnText(control, pm::TextWidth(pm::UnscaledLook(), "one")));
  EXPECT_EQ(pm::PrimaryText(), "one");
  Click(OnText(control, pm::TextWidth(pm::UnscaledLook(), "one tw")));
  Click(OnText(control, pm::TextWidth(pm::UnscaledLook(), "one tw")));
  EXPECT_EQ(pm::PrimaryText(), "two");
  Key(VK_END, 0, false, true);
  Key(VK_LEFT, 0, true);
  Key(VK_LEFT, 0, true);
  EXPECT_EQ(pm::PrimaryText(), "ee");
  Ctrl('a');
  EXPECT_EQ(pm::PrimaryText(), "one two three");
}

// A middle click pastes the primary selection at the pointer, into another control
// too, and leaves the control it came from alone; a read-only control only gives.
TEST_P(TextControlsTest, AMiddleClickPastesThePrimarySelectionAtThePointer) {
  const HWND other = pm::CreateWindow(parent, GetParam().cls, "abc", WS_VISIBLE, {20, 100, 300, 60}, parent,
                                      HWND_TOP, kId + 1, nullptr, 0);
  Start("one two");
  Drag(OnText(control, pm::TextWidth(pm::UnscaledLook(), "one ")), OnText(control, pm::TextWidth(pm::UnscaledLook(), "one two")));
  MiddleClick(OnText(other, pm::TextWidth(pm::UnscaledLook(), "a")));
  EXPECT_EQ(pm::WindowText(other), "atwobc");
  EXPECT_EQ(Text(), "one two");
  EXPECT_EQ(pm::Focus(), other);
  Ctrl('z');
  EXPECT_EQ(pm::WindowText(other), "abc") << "the paste is one step to undo";

  pm::SendMsg(other, GetParam().readOnlyMsg, MPFROMSHORT(TRUE));
  MiddleClick(OnText(other, 0));
  EXPECT_EQ(pm::WindowText(other), "abc");
  Drag(OnText(other, 0), OnText(other, pm::TextWidth(pm::UnscaledLook(), "ab")));
  EXPECT_EQ(pm::PrimaryText(), "ab");
}

// Typing at the limit: the owner hears of it, and one warning alarm sounds.
TEST_P(TextControlsTest, TypingPastTheLimitTellsTheOwnerAndSoundsOneAlarm) {
  pm::SendMsg(control, GetParam().limitMsg, MPFROMSHORT(3));
  Start("abc");
  const test::AlarmTrace trace;
  notes.clear();
  Type("d");
  EXPECT_EQ(Text(), "abc");
  EXPECT_TRUE(test::Notified(notes, parent, {{kId, GetParam().overflow}}));
  EXPECT_EQ(trace.alarms(), 1);
}

// A paste that only partly fits puts in what fits; the alarm says the rest did not.
TEST_P(TextControlsTest, APasteThatPartlyFitsInsertsWhatFitsAndSoundsTheAlarm) {
  pm::SendMsg(control, GetParam().limitMsg, MPFROMSHORT(5));
  Start("abc");
  pm::SetClipboardText("XYZ");
  const test::AlarmTrace trace;
  notes.clear();
  Ctrl('v');
  EXPECT_EQ(Text(), "abcXY");
  EXPECT_TRUE(test::Notified(notes, parent, {{kId, GetParam().overflow}, {kId, GetParam().change}}));
  EXPECT_EQ(trace.alarms(), 1);
  Ctrl('z');
  EXPECT_EQ(Text(), "abc");
}

// An owner that answers the overflow by raising the limit gets the whole paste, and
// no alarm sounds.
TEST_P(TextControlsTest, AnOwnerThatMakesRoomGetsAllOfThePasteWithoutAnAlarm) {
  WinRegisterClass(hab, "RoomMaker", RoomMakingOwner, 0, 0);
  const HWND owner = pm::CreateWindow(HWND_DESKTOP, "RoomMaker", "", WS_VISIBLE, {0, 0, 400, 100}, 0,
                                      HWND_TOP, 2, nullptr, 0);
  control = Make(owner);
  pm::SetFocus(control);
  pm::SendMsg(control, GetParam().limitMsg, MPFROMSHORT(5));
  Start("abc");
  pm::SetClipboardText("XYZW");
  const test::AlarmTrace trace;
  Ctrl('v');
  EXPECT_EQ(Text(), "abcXYZW");
  EXPECT_EQ(trace.alarms(), 0);
}

using PrimarySelectionTest = test::PmTest;

// A drag in the MLE, then a middle click into an entry field: the text is copied, the
// MLE keeps its own.
TEST_F(PrimarySelectionTest, FromTheMleIntoAnEntryFieldMovesNothingAway) {
  const HWND parent = MakeDialogParent({0, 0, 600, 400});
  const HWND mle = pm::CreateWindow(parent, WC_MLE, "first\nsecond", WS_VISIBLE, {20, 200, 300, 60}, parent,
                                    HWND_TOP, 1, nullptr, 0);
  const HWND field = pm::CreateWindow(parent, WC_ENTRYFIELD, "", WS_VISIBLE, {20, 100, 300, 20}, parent,
                                      HWND_TOP, 2, nullptr, 0);
  Pump();
  Drag(OnText(mle, 0), OnText(mle, pm::TextWidth(pm::UnscaledLook(), "first")));
  Input().clickButton(3, CentreOf(field));
  EXPECT_EQ(pm::WindowText(field), "first");
  EXPECT_EQ(pm::WindowText(mle), "first\nsecond");
}

INSTANTIATE_TEST_SUITE_P(Both, TextControlsTest, ::testing::Values(kEntryField, kMle),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
