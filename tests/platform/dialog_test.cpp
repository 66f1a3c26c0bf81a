// The dialog manager: the program's dialogs as their templates describe them, the
// checks on malformed templates, the dialog keyboard interface, dismissal and modal
// dialogs.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialog_template.h"
#include "dos/resource_table.h"
#include "gpi/painter.h"
#include "harness/harness.h"
#include "pages.h"
#include "support/pm_fixture.h"
#include "support/program_dialogs.h"
#include "win/dialog.h"
#include "win/dialog_template.h"
#include "win/input.h"
#include "win/wm.h"

namespace {

using nlohmann::json;

// ---------------------------------------------------------------- dialog procedures

using test::Command;
using test::Control;
using test::Sent;

// Passes everything on to the default processing, WM_COMMAND included.
MRESULT PassingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return pm::DefDlgProc(hwnd, msg, mp1, mp2);
}

// Swallows WM_COMMAND as the program's page dialogs do.
MRESULT SwallowingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND) return nullptr;
  return pm::DefDlgProc(hwnd, msg, mp1, mp2);
}

// A focusable control that uses no keys, as an entry field does for Tab or Alt+letter.
MRESULT TestFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_BUTTON1DOWN: pm::SetFocus(hwnd); return MRFROMLONG(TRUE);
    case WM_PAINT: {
      pm::PaintSession ps(hwnd);
      ps.painter().fill(pm::WindowRect(hwnd), {255, 255, 255});
      return nullptr;
    }
    default: return pm::DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// ---------------------------------------------------------------- templates

constexpr uint16_t kFrame = 1, kButton = 3, kStatic = 5;

rc::DialogItem MakeItem(rc::WindowClass cls, std::string text, uint16_t id, int16_t x, int16_t y, int16_t cx,
                        int16_t cy, uint32_t style) {
  rc::DialogItem item;
  item.windowClass = std::move(cls);
  item.text = std::move(text);
  item.id = id;
  item.x = x, item.y = y, item.cx = cx, item.cy = cy;
  item.style = style;
  return item;
}

constexpr ULONG kVisible = WS_VISIBLE;
constexpr ULONG kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kPush = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// A dialog of buttons and statics laid out like the program's pages:
//   10 "~Name:" text         (group)      11 a field             (tab stop, group)
//   12 "~Choices" group box  (group)      13..15 auto radio buttons "Choice ~1..3" (tab stops)
//   16 "~Flag" auto check box (tab stop, group)
//   17 "~Off" disabled push button (tab stop, group)  18 "~Apply", 19 "~Cancel" (tab stops)
rc::DialogTemplate KeysDialog(uint32_t dialogStyle = WS_CLIPSIBLINGS | WS_SAVEBITS) {
  rc::DialogTemplate t;
  t.root = MakeItem(kFrame, "Keys", 100, 0, 0, 200, 120, dialogStyle);
  t.root.controlData = {0, 0, 0, 0};
  auto& c = t.root.children;
  c.push_back(MakeItem(kStatic, "~Name:", 10, 8, 100, 40, 8, SS_TEXT | DT_MNEMONIC | WS_GROUP | kVisible));
  c.push_back(MakeItem(std::string("TestField"), "", 11, 50, 100, 100, 8, WS_TABSTOP | WS_GROUP | kVisible));
  c.push_back(MakeItem(kStatic, "~Choices", 12, 8, 40, 100, 50, SS_GROUPBOX | WS_GROUP | kVisible));
  c.push_back(MakeItem(kButton, "Choice ~1", 13, 14, 70, 80, 10, kRadio));
  c.push_back(MakeItem(kButton, "Choice ~2", 14, 14, 60, 80, 10, kRadio));
  c.push_back(MakeItem(kButton, "Choice ~3", 15, 14, 50, 80, 10, kRadio));
  c.push_back(
      MakeItem(kButton, "~Flag", 16, 120, 70, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP | kVisible));
  c.push_back(MakeItem(kButton, "~Off", 17, 8, 8, 40, 14, kPush | WS_GROUP | WS_DISABLED));
  c.push_back(MakeItem(kButton, "~Apply", 18, 54, 8, 40, 14, kPush));
  c.push_back(MakeItem(kButton, "~Cancel", 19, 100, 8, 40, 14, kPush));
  return t;
}

std::vector<unsigned char> Bytes(const rc::DialogTemplate& t) {
  auto bytes = rc::WriteTemplate(t);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(std::vector<unsigned char>{});
}

uint16_t U16(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
void SetU16(std::vector<unsigned char>& b, size_t at, uint16_t v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// The offset of a field of item `index` (header 14 bytes, items 30).
size_t ItemField(size_t index, size_t field) { return 14 + 30 * index + field; }

// ---------------------------------------------------------------- the fixture

class DialogTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    WinRegisterClass(hab, "TestField", TestFieldProc, 0, 0);
    parent = MakeParent({20, 30, 700, 500});
    dlgLog.emplace().Keep([](const test::Received& r) {
      const pm::Window* w = pm::Find(r.hwnd);
      return (r.msg == WM_INITDLG || r.msg == WM_COMMAND || r.msg == WM_CONTROL) && w &&
             (w->pfnwp == PassingDlgProc || w->pfnwp == SwallowingDlgProc);
    });
  }
  void TearDown() override {
    dlgLog.reset();
    PmTest::TearDown();
  }

  HWND Load(const rc::DialogTemplate& t, PFNWP proc = PassingDlgProc) {
    const auto bytes = Bytes(t);
    const HWND dlg = pm::LoadDialogFromTemplate(parent, parent, proc, bytes.data(), bytes.size(), nullptr);
    dlgLog->Name(dlg, "dialog");
    return dlg;
  }
  // Loads, shows and focuses the keys dialog on `first`.
  HWND ShowKeys(PFNWP proc = PassingDlgProc, USHORT first = 11) {
    const HWND dlg = Load(KeysDialog(), proc);
    EXPECT_NE(dlg, 0u);
    pm::SetWindowPos(dlg, 0, 0, 0, 0, 0, SWP_SHOW);
    pm::SetFocus(Ctl(dlg, first));
    Pump();
    dlgLog->clear();
    return dlg;
  }
  HWND Ctl(HWND dlg, USHORT id) { return pm::WindowFromId(dlg, id); }
  USHORT FocusId() {
    const pm::Window* w = pm::Find(pm::Focus());
    return w ? w->id : 0;
  }
  int Checked(HWND dlg, USHORT id) {
    return static_cast<int>(LONGFROMMR(pm::SendMsg(Ctl(dlg, id), BM_QUERYCHECK)));
  }
  USHORT LastError() { return ERRORIDERROR(WinGetLastError(hab)); }

  HWND parent = 0;
  // WM_INITDLG, WM_CONTROL and WM_COMMAND that reach the dialog procedures.
  std::optional<test::MessageLog> dlgLog;
};

// ---------------------------------------------------------------- the program's dialogs

// A rectangle in dialog units in pixels, mapped as the window-manager tests pin down.
pm::Rect Pixels(int x, int y, int cx, int cy) {
  POINTL p[2] = {{x, y}, {cx, cy}};
  EXPECT_TRUE(WinMapDlgPoints(HWND_DESKTOP, p, 2, TRUE));
  return {p[0].x, p[0].y, p[1].x, p[1].y};
}

TEST_F(DialogTest, ProgramDialogsCreateTheirControlsHiddenUntilShown) {
  const pm::Rect origin = pm::DesktopRect(parent);
  for (const test::ProgramDialog& row : test::ProgramDialogs()) {
    SCOPED_TRACE(row.id);
    dlgLog->clear();
    const HWND dlg = pm::LoadDialog(parent, parent, PassingDlgProc, row.id, nullptr);
    ASSERT_NE(dlg, 0u) << "error " << std::hex << LastError();
    const json d = DumpOf(dlg);
    EXPECT_EQ(d["class"], "WC_FRAME");
    EXPECT_EQ(d["id"], row.id);
    EXPECT_EQ(d["text"], row.title);
    EXPECT_EQ(d["style"], test::kPageDialogStyle);
    EXPECT_EQ(d["visible"], false);
    EXPECT_EQ(d["owner"], parent);
    EXPECT_EQ((std::vector<int>{d["x"], d["y"], d["cx"], d["cy"]}),
              (std::vector<int>{origin.x, origin.y, 295, 305}));
    ASSERT_EQ(d["children"].size(), row.controls.size());
    for (size_t i = 0; i < row.controls.size(); ++i) {
      const test::DialogControl& c = row.controls[i];
      const json& w = d["children"][i];
      SCOPED_TRACE(c.id);
      EXPECT_EQ(w["id"], c.id);
      EXPECT_EQ(w["class"], c.cls.name);
      // A spin button shows its value as its text.
      EXPECT_EQ(w["text"], c.cls.number == test::kSpinButton.number ? "0" : c.text);
      EXPECT_EQ(w["style"], c.style);
      EXPECT_EQ(w["owner"], dlg);
      EXPECT_EQ(w["visible"], false);
      const pm::Rect want = Pixels(c.x, c.y, c.cx, c.cy).offset(origin.x, origin.y);
      EXPECT_EQ((std::vector<int>{w["x"], w["y"], w["cx"], w["cy"]}),
                (std::vector<int>{want.x, want.y, want.cx, want.cy}));
    }
    // WM_INITDLG came once, after the controls, naming the entry field as the focus.
    EXPECT_TRUE(
        dlgLog->Matches({Sent(dlg, WM_INITDLG).Mp1(MPFROMHWND(pm::WindowFromId(dlg, row.controls[0].id)))}));
    // Hidden, it has not taken the focus; shown, everything in it is visible.
    EXPECT_FALSE(pm::Focus() && pm::IsDescendant(pm::Focus(), dlg));
    pm::SetWindowPos(dlg, 0, 0, 0, 0, 0, SWP_SHOW);
    EXPECT_TRUE(pm::IsVisible(pm::WindowFromId(dlg, row.controls.back().id)));
    pm::DestroyWindow(dlg);
  }
}

TEST_F(DialogTest, ControlDataReachesTheControlsWithItsLength) {
  // What each window's WM_CREATE was given, by its id, read while it ran.
  std::map<USHORT, std::vector<unsigned char>> given;
  pm::SetMessageHook({[&](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM, pm::MessageHook::How) {
    if (msg != WM_CREATE) return;
    const auto* data = static_cast<const unsigned char*>(mp1);
    given[pm::Find(hwnd)->id] = data ? std::vector<unsigned char>(data, data + pm::CreationDataSize(hwnd))
                                     : std::vector<unsigned char>{};
  }});
  const HWND dlg = pm::LoadDialog(parent, parent, PassingDlgProc, 3000, nullptr);
  pm::SetMessageHook({});
  ASSERT_NE(dlg, 0u);
  const std::vector<unsigned char> slider{12, 0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0};
  const std::vector<unsigned char> valueSet{8, 0, 0, 0, 2, 0, 8, 0};
  EXPECT_EQ(given[3004], slider);
  EXPECT_EQ(given[3005], valueSet);
  EXPECT_EQ(given[pm::Find(dlg)->id], (std::vector<unsigned char>{0, 0, 0, 0}));
  EXPECT_TRUE(given.count(3001) && given[3001].empty());
  // Once created, no window keeps it.
  EXPECT_EQ(pm::CreationDataSize(pm::WindowFromId(dlg, 3004)), 0u);
}

TEST_F(DialogTest, LoadFailsWithAnErrorCodeForAMissingTemplateOrParent) {
  const size_t before = pm::Find(parent)->children.size();
  EXPECT_EQ(pm::LoadDialog(parent, parent, PassingDlgProc, 4242, nullptr), 0u);
  EXPECT_EQ(LastError(), PMERR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(WinLoadDlg(parent, parent, PassingDlgProc, 0, 4242, nullptr), 0u);
  EXPECT_EQ(LastError(), PMERR_RESOURCE_NOT_FOUND);
  EXPECT_EQ(pm::LoadDialog(0x7777, parent, PassingDlgProc, 1000, nullptr), 0u);
  EXPECT_EQ(LastError(), PMERR_INVALID_HWND);
  EXPECT_EQ(pm::Find(parent)->children.size(), before);
}

// ---------------------------------------------------------------- malformed templates

TEST_F(DialogTest, MalformedTemplatesFailCleanlyAndCreateNothing) {
  const std::vector<unsigned char> good = Bytes(KeysDialog());
  const auto size = static_cast<uint16_t>(good.size());
  const size_t kOffText = 10, kCchText = 8, kChildren = 2, kOffClassName = 6, kOffCtlData = 28,
               kOffPresParams = 26;
  struct Case {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> spoil;
    const char* reason;  // in the reader's message; empty when the classes are what is wrong
  };
  const Case cases[] = {
      {"shorter than the header", [](auto& b) { b.resize(10); }, "header"},
      {"cbTemplate larger than the data", [&](auto& b) { SetU16(b, 0, size + 1); }, "cbTemplate"},
      {"cbTemplate smaller than the header", [](auto& b) { SetU16(b, 0, 6); }, "cbTemplate"},
      {"truncated in the texts", [&](auto& b) { b.resize(size - 20), SetU16(b, 0, size - 20); }, "text"},
      {"item array past the end", [&](auto& b) { SetU16(b, 6, size - 10); }, "item 0"},
      {"item array over the header", [](auto& b) { SetU16(b, 6, 4); }, "header"},
      {"more children than fit", [](auto& b) { SetU16(b, ItemField(0, kChildren), 2000); }, "item 11"},
      {"text offset past the end", [&](auto& b) { SetU16(b, ItemField(2, kOffText), size + 5); }, "text"},
      {"text without its terminator",
       [](auto& b) { b[U16(b, ItemField(1, kOffText)) + U16(b, ItemField(1, kCchText))] = 'x'; },
       "zero-terminated"},
      {"cchText longer than the text", [](auto& b) { SetU16(b, ItemField(1, kCchText), 9); }, "ends before"},
      {"class name past the end", [&](auto& b) { SetU16(b, ItemField(2, kOffClassName), size - 3); },
       "class name"},
      {"control data past the end", [&](auto& b) { SetU16(b, ItemField(0, kOffCtlData), size); },
       "control data"},
      {"presentation parameters past the end",
       [&](auto& b) { SetU16(b, ItemField(3, kOffPresParams), size - 2); }, "presentation parameters"},
      {"focus item out of range", [](auto& b) { SetU16(b, 10, 11); }, "iItemFocus"},
      {"no class", [](auto& b) { SetU16(b, ItemField(4, kOffClassName), 0); }, "names no class"},
      {"unknown predefined class", [](auto& b) { SetU16(b, ItemField(4, kOffClassName), 0x77); }, ""},
      {"dialog not a frame", [](auto& b) { SetU16(b, ItemField(0, kOffClassName), kButton); }, ""},
  };
  test::MessageLog creates;
  creates.Keep([](const test::Received& r) { return r.msg == WM_CREATE; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = good;
    c.spoil(bytes);
    const auto read = pm::ReadDialogTemplate(bytes);
    if (*c.reason) {
      ASSERT_TRUE(std::holds_alternative<std::string>(read));
      EXPECT_NE(std::get<std::string>(read).find(c.reason), std::string::npos) << std::get<std::string>(read);
    } else {
      EXPECT_TRUE(std::holds_alternative<pm::DialogTemplate>(read));
    }
    EXPECT_EQ(pm::LoadDialogFromTemplate(parent, parent, PassingDlgProc, bytes.data(), bytes.size(), nullptr),
              0u);
    EXPECT_EQ(LastError(), PMERR_INVALID_PARAMETERS);
    EXPECT_TRUE(creates.Matches({}));
    EXPECT_TRUE(dlgLog->Matches({}));
  }
}

TEST_F(DialogTest, EveryTruncationOfARealTemplateFailsOrLoadsWithinItsBytes) {
  const pm::ResourceEntry* res = pm::FindResource(RT_DIALOG, 2200);
  ASSERT_NE(res, nullptr);
  const std::vector<unsigned char> whole(res->data, res->data + res->size);
  const size_t frameData = 4;  // the frame's control data ends the template
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    // An exact-size copy, so that a read past it is caught; cbTemplate says n too.
    std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    if (n >= 2) SetU16(cut, 0, static_cast<uint16_t>(n));
    const HWND dlg =
        pm::LoadDialogFromTemplate(parent, parent, PassingDlgProc, cut.data(), cut.size(), nullptr);
    if (n <= whole.size() - frameData) {
      EXPECT_EQ(dlg, 0u);
    }
    if (dlg) pm::DestroyWindow(dlg);
  }
  EXPECT_EQ(pm::Find(parent)->children.size(), 0u);
}

TEST_F(DialogTest, ItemsNestedTooDeepAreRefused) {
  rc::DialogTemplate t = KeysDialog();
  rc::DialogItem* at = &t.root;
  for (int depth = 0; depth < 40; ++depth) {
    at->children.assign(1, MakeItem(kStatic, "", 1, 0, 0, 10, 10, SS_TEXT | kVisible));
    at = &at->children.front();
  }
  const auto bytes = Bytes(t);
  const auto read = pm::ReadDialogTemplate(bytes);
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_NE(std::get<std::string>(read).find("nested"), std::string::npos);
  EXPECT_EQ(pm::LoadDialogFromTemplate(parent, parent, nullptr, bytes.data(), bytes.size(), nullptr), 0u);
}

TEST_F(DialogTest, NestedItemsBecomeChildrenOfTheirItem) {
  rc::DialogTemplate t = KeysDialog();
  rc::DialogItem box = MakeItem(kStatic, "Box", 50, 10, 10, 100, 60, SS_GROUPBOX | kVisible);
  box.children.push_back(MakeItem(kButton, "Inner", 51, 4, 4, 40, 14, kPush));
  t.root.children.push_back(box);
  const HWND dlg = Load(t);
  ASSERT_NE(dlg, 0u);
  const HWND boxWnd = Ctl(dlg, 50);
  const HWND inner = pm::WindowFromId(boxWnd, 51);
  ASSERT_NE(inner, 0u);
  EXPECT_EQ(pm::Find(inner)->owner, boxWnd);
  EXPECT_EQ(pm::Find(inner)->rect, (pm::Rect{6, 7, 60, 26}));  // (4, 4, 40, 14) in dialog units
}

// ---------------------------------------------------------------- focus at creation

TEST_F(DialogTest, InitialFocusIsTheFirstTabStopOrTheTemplatesFocusItem) {
  const HWND hidden = Load(KeysDialog());
  ASSERT_NE(hidden, 0u);
  EXPECT_TRUE(dlgLog->Matches({Sent(hidden, WM_INITDLG).Mp1(MPFROMHWND(Ctl(hidden, 11)))}));
  EXPECT_EQ(pm::Focus(), 0u);  // hidden: no focus yet
  pm::DestroyWindow(hidden);

  // A visible dialog takes the focus at once, here the item the template names.
  dlgLog->clear();
  std::vector<unsigned char> bytes = Bytes(KeysDialog(WS_VISIBLE));
  SetU16(bytes, 10, 5);  // item 5: radio button 14
  const HWND shown =
      pm::LoadDialogFromTemplate(parent, parent, PassingDlgProc, bytes.data(), bytes.size(), nullptr);
  ASSERT_NE(shown, 0u);
  EXPECT_TRUE(dlgLog->Matches({Sent(shown, WM_INITDLG).Mp1(MPFROMHWND(Ctl(shown, 14)))}));
  EXPECT_EQ(FocusId(), 14);
}

// ---------------------------------------------------------------- keyboard interface

TEST_F(DialogTest, TabVisitsTabStopsInTemplateOrderAndWraps) {
  const HWND dlg = ShowKeys();
  std::vector<USHORT> forward;
  for (int i = 0; i < 7; ++i) {
    Key(VK_TAB);
    forward.push_back(FocusId());
  }
  // Statics and the disabled button are skipped.
  EXPECT_EQ(forward, (std::vector<USHORT>{13, 14, 15, 16, 18, 19, 11}));
  std::vector<USHORT> backward;
  for (int i = 0; i < 3; ++i) {
    Key(VK_TAB, 0, true);
    backward.push_back(FocusId());
  }
  Key(VK_BACKTAB);
  backward.push_back(FocusId());
  EXPECT_EQ(backward, (std::vector<USHORT>{19, 18, 16, 15}));
  EXPECT_TRUE(dlgLog->Matches({}));
  EXPECT_TRUE(pm::IsVisible(dlg));
}

TEST_F(DialogTest, ArrowsMoveFocusAndCheckWithinARadioGroup) {
  const HWND dlg = ShowKeys(PassingDlgProc, 13);
  struct Step {
    USHORT vk;
    USHORT focus;
    int checked13, checked14, checked15;
  };
  // The group runs from the group box (skipped: a static) to the last radio button.
  const Step steps[] = {
      {VK_DOWN, 14, 0, 1, 0}, {VK_RIGHT, 15, 0, 0, 1}, {VK_DOWN, 13, 1, 0, 0},  // wraps within the group
      {VK_UP, 15, 0, 0, 1},   {VK_LEFT, 14, 0, 1, 0},
  };
  for (const Step& s : steps) {
    Key(s.vk);
    EXPECT_EQ(FocusId(), s.focus);
    EXPECT_EQ((std::vector<int>{Checked(dlg, 13), Checked(dlg, 14), Checked(dlg, 15)}),
              (std::vector<int>{s.checked13, s.checked14, s.checked15}));
  }
  const std::vector<test::Row> clicks = {Control(dlg, 14, BN_CLICKED), Control(dlg, 15, BN_CLICKED),
                                         Control(dlg, 13, BN_CLICKED), Control(dlg, 15, BN_CLICKED),
                                         Control(dlg, 14, BN_CLICKED)};
  EXPECT_TRUE(dlgLog->Matches(clicks));
  // Among push buttons the arrows move the focus only, past the disabled one.
  pm::SetFocus(Ctl(dlg, 18));
  Key(VK_DOWN);
  EXPECT_EQ(FocusId(), 19);
  Key(VK_DOWN);
  EXPECT_EQ(FocusId(), 18);
  EXPECT_TRUE(dlgLog->Matches(clicks));
}

TEST_F(DialogTest, MnemonicsActivateTheirControl) {
  const HWND dlg = ShowKeys(SwallowingDlgProc);
  struct Step {
    uint32_t chr;
    bool alt;
    USHORT focus;
    std::vector<test::Row> heard;  // what reached the dialog procedure
  };
  const Step steps[] = {
      // A static's mnemonic moves the focus to the tab stop after it.
      {'n', true, 11, {}},
      // The group box comes before "~Cancel": the search starts after the focus.
      {'c', true, 13, {}},
      {'C', true, 19, {Command(dlg, 19, CMDSRC_PUSHBUTTON)}},
      // On a button the letter alone will do.
      {'f', false, 16, {Control(dlg, 16, BN_CLICKED)}},
      {'2', false, 14, {Control(dlg, 14, BN_CLICKED)}},
      // The disabled button's mnemonic matches nothing.
      {'o', true, 14, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<char>(s.chr));
    dlgLog->clear();
    Key(0, s.chr, false, false, s.alt);
    EXPECT_EQ(FocusId(), s.focus);
    EXPECT_TRUE(dlgLog->Matches(s.heard));
  }
  EXPECT_EQ(Checked(dlg, 16), 1);
  EXPECT_EQ(Checked(dlg, 14), 1);
  // In the field, a letter alone is no mnemonic.
  pm::SetFocus(Ctl(dlg, 11));
  dlgLog->clear();
  Key(0, 'a');
  EXPECT_EQ(FocusId(), 11);
  EXPECT_TRUE(dlgLog->Matches({}));
}

// An entry field the dialog's keys bring the focus to offers its whole text for
// replacing; one that gets the focus back when its frame is reactivated (Alt+Tab, a
// click on the title) keeps its caret and selection, so the next key wipes nothing.
TEST_F(DialogTest, NavigationSelectsAFieldsTextAndReactivationKeepsItsSelection) {
  constexpr uint16_t kEntryField = 6;
  rc::DialogTemplate t;
  t.root = MakeItem(kFrame, "Fields", 100, 0, 0, 200, 60, WS_CLIPSIBLINGS | kVisible);
  t.root.controlData = {0, 0, 0, 0};
  t.root.children.push_back(MakeItem(kStatic, "~Name:", 10, 8, 40, 40, 8, SS_TEXT | DT_MNEMONIC | kVisible));
  t.root.children.push_back(MakeItem(kEntryField, "alpha", 11, 50, 40, 100, 8, WS_TABSTOP | kVisible));
  t.root.children.push_back(MakeItem(kEntryField, "beta", 12, 50, 20, 100, 8, WS_TABSTOP | kVisible));
  ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "Fields", 0, 0, 0, nullptr);
  const HWND other = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "Other", 0, 0, 0, nullptr);
  ASSERT_NE(frame, 0u);
  ASSERT_NE(other, 0u);
  for (HWND f : {frame, other})
    pm::SetWindowPos(f, HWND_TOP, 40, 40, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  const auto bytes = Bytes(t);
  const HWND dlg =
      pm::LoadDialogFromTemplate(frame, frame, PassingDlgProc, bytes.data(), bytes.size(), nullptr);
  ASSERT_NE(dlg, 0u);
  const auto sel = [&](USHORT id) {
    const auto r = static_cast<ULONG>(reinterpret_cast<uintptr_t>(pm::SendMsg(Ctl(dlg, id), EM_QUERYSEL)));
    return std::pair{LOUSHORT(r), HIUSHORT(r)};
  };
  using Sel = std::pair<USHORT, USHORT>;
  pm::Activate(frame);
  pm::SetFocus(Ctl(dlg, 11));
  Pump();

  Key(VK_TAB);
  ASSERT_EQ(FocusId(), 12);
  EXPECT_EQ(sel(12), (Sel{0, 4})) << "Tab selects all";
  Key(VK_HOME);
  Key(VK_RIGHT, 0, true);
  ASSERT_EQ(sel(12), (Sel{0, 1}));

  pm::Activate(other);
  Pump();
  pm::Activate(frame);
  Pump();
  EXPECT_EQ(FocusId(), 12);
  EXPECT_EQ(sel(12), (Sel{0, 1})) << "reactivation keeps the selection";
  Type("B");
  EXPECT_EQ(pm::WindowText(Ctl(dlg, 12)), "Beta");

  Key(VK_END);
  Key(0, 'n', false, false, true);
  ASSERT_EQ(FocusId(), 11);
  EXPECT_EQ(sel(11), (Sel{0, 5})) << "a mnemonic selects all";
  Key(VK_TAB);
  EXPECT_EQ(sel(12), (Sel{0, 4})) << "Tab back selects all again";
}

TEST_F(DialogTest, EscapeAndEnterCommandTheDialog) {
  const HWND dlg = ShowKeys(SwallowingDlgProc);
  Key(VK_ESC);
  Key(VK_NEWLINE);
  Key(VK_ENTER);
  EXPECT_TRUE(
      dlgLog->Matches({Command(dlg, DID_CANCEL, CMDSRC_ACCELERATOR), Command(dlg, DID_OK, CMDSRC_ACCELERATOR),
                       Command(dlg, DID_OK, CMDSRC_ACCELERATOR)}));
  // With a default push button, Enter presses it.
  dlgLog->clear();
  pm::SendMsg(Ctl(dlg, 18), BM_SETDEFAULT, MPFROMSHORT(TRUE));
  Key(VK_NEWLINE);
  EXPECT_TRUE(dlgLog->Matches({Command(dlg, 18, CMDSRC_PUSHBUTTON)}));
  EXPECT_TRUE(pm::IsVisible(dlg));
}

// A dialog procedure that swallows WM_COMMAND keeps its dialog; one that passes it to
// the default processing is dismissed by it.
TEST_F(DialogTest, CommandsDismissUnlessTheProcedureSwallowsThem) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
  };
  const Case cases[] = {
      {"Escape", [this](HWND) { Key(VK_ESC); }},
      {"Enter", [this](HWND) { Key(VK_NEWLINE); }},
      {"push button click", [this](HWND dlg) { Click(CentreOf(Ctl(dlg, 18))); }},
      {"mnemonic", [this](HWND) { Key(0, 'a', false, false, true); }},
      {"WM_CLOSE", [](HWND dlg) { pm::SendMsg(dlg, WM_CLOSE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const PFNWP proc : {SwallowingDlgProc, PassingDlgProc}) {
      const HWND dlg = ShowKeys(proc);
      c.act(dlg);
      EXPECT_FALSE(dlgLog->received().empty());
      EXPECT_EQ(pm::IsVisible(dlg), proc == SwallowingDlgProc);
      EXPECT_TRUE(pm::Find(dlg));  // dismissed means hidden, not destroyed
      pm::DestroyWindow(dlg);
    }
  }
}

TEST_F(DialogTest, UnusedKeysTravelOnToTheOwner) {
  test::MessageLog owner;
  owner.Watch(parent, "owner").Keep([](const test::Received& r) { return r.msg == WM_CHAR; });
  ShowKeys();
  Key(VK_F5);
  Key(VK_TAB);
  // F5 went down and up; Tab was used by the dialog and only its key-up travels.
  EXPECT_TRUE(owner.Matches({Sent(parent, WM_CHAR).Mp2(MPFROM2SHORT(0, VK_F5)),
                             Sent(parent, WM_CHAR).Mp2(MPFROM2SHORT(0, VK_F5)),
                             Sent(parent, WM_CHAR).Mp2(MPFROM2SHORT(0, VK_TAB))}));
}

// ---------------------------------------------------------------- modal dialogs

// A key queued for the dialog's own loop to read, as the user would press it.
void QueueKey(USHORT vk) { pm::InputSynth().key({vk}); }

TEST_F(DialogTest, ProcessDlgShowsFocusesAndEndsWithTheDismissal) {
  const HWND before = parent;
  pm::SetFocus(before);
  const HWND dlg = Load(KeysDialog());
  ASSERT_NE(dlg, 0u);
  // The user tabs once and presses Space on the focused radio button, then Escape.
  QueueKey(VK_TAB);
  QueueKey(VK_SPACE);
  QueueKey(VK_ESC);
  EXPECT_EQ(pm::ProcessDlg(dlg), ULONG{DID_CANCEL});
  EXPECT_EQ(Checked(dlg, 13), 1);
  EXPECT_FALSE(pm::IsVisible(dlg));
  EXPECT_EQ(pm::Focus(), before);  // the focus returns where it was

  // Shown again, a click on a push button ends it with the button's ID.
  pm::InputSynth().click(CentreOf(Ctl(dlg, 19)));
  EXPECT_EQ(pm::ProcessDlg(dlg), 19u);
}

TEST_F(DialogTest, DismissAndProcessNeedADialog) {
  EXPECT_FALSE(pm::DismissDlg(parent, 1));
  EXPECT_EQ(LastError(), PMERR_INVALID_HWND);
  EXPECT_EQ(pm::ProcessDlg(parent), ULONG{DID_ERROR});
  EXPECT_EQ(LastError(), PMERR_INVALID_HWND);
}

TEST_F(DialogTest, DlgBoxRunsAProgramDialogAndDestroysIt) {
  QueueKey(VK_ESC);
  const size_t before = pm::Find(HWND_DESKTOP)->children.size();
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, parent, PassingDlgProc, 0, 1000, nullptr), ULONG{DID_CANCEL});
  EXPECT_EQ(pm::Find(HWND_DESKTOP)->children.size(), before);
}

// ---------------------------------------------------------------- the program's page dialogs

TEST_F(DialogTest, PageDialogsSwallowTheirCommandsAndStay) {
  const struct {
    ULONG id;
    PFNWP proc;
    USHORT undo, help;
  } pages[] = {{1000, wpPage1, 1004, 1005},
               {2100, wpPage2A, 2107, 2108},
               {2200, wpPage2B, 2216, 2217},
               {3000, wpPage3, 3007, 3008}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.id);
    const HWND dlg = WinLoadDlg(parent, parent, page.proc, 0, page.id, nullptr);
    ASSERT_NE(dlg, 0u);
    pm::SetWindowPos(dlg, 0, 0, 0, 0, 0, SWP_SHOW);
    Click(CentreOf(pm::WindowFromId(dlg, page.undo)));
    Click(CentreOf(pm::WindowFromId(dlg, page.help)));
    Key(VK_ESC);
    Key(0, 'u', false, false, true);
    EXPECT_TRUE(pm::IsVisible(dlg));
    EXPECT_EQ(pm::Focus(), pm::WindowFromId(dlg, page.undo));
    pm::DestroyWindow(dlg);
  }
}

TEST_F(DialogTest, PageTwoARadioButtonsFollowTheArrows) {
  const HWND dlg = WinLoadDlg(parent, parent, wpPage2A, 0, 2100, nullptr);
  ASSERT_NE(dlg, 0u);
  pm::SetWindowPos(dlg, 0, 0, 0, 0, 0, SWP_SHOW);
  Click(CentreOf(Ctl(dlg, 2104)));
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(FocusId(), 2106);
  EXPECT_EQ((std::vector<int>{Checked(dlg, 2104), Checked(dlg, 2105), Checked(dlg, 2106)}),
            (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(DumpOf(Ctl(dlg, 2106))["checked"], 1);
}

// For people: the two pages with the most controls, shown on the desktop.
TEST_F(DialogTest, ScreenshotsOfPagesTwoAAndTwoB) {
  pm::DestroyWindow(parent);
  for (const ULONG id : {2100ul, 2200ul}) {
    const HWND dlg = pm::LoadDialog(HWND_DESKTOP, 0, SwallowingDlgProc, id, nullptr);
    ASSERT_NE(dlg, 0u);
    pm::SetWindowPos(dlg, HWND_TOP, 20, 20, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    if (id == 2100) Click(CentreOf(Ctl(dlg, 2105)));
    if (id == 2200) {
      Click(CentreOf(Ctl(dlg, 2210)));
      Click(CentreOf(Ctl(dlg, 2214)));
      pm::SetFocus(Ctl(dlg, 2216));
    }
    Pump();
    Shot("dialog_" + std::to_string(id));
    pm::DestroyWindow(dlg);
  }
}

}  // namespace
