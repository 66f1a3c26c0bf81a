// The simple combination box of the page dialog: an entry field above a list that is
// always shown, working as one control, and what its owner hears.
#include <string>
#include <vector>

#include "controls/text_rows.h"
#include "gpi/look.h"
#include "gpi/painter.h"
#include "harness/harness.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace {

constexpr USHORT kId = 2207;

class ComboBoxTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    parent = MakeDialogParent({0, 0, 600, 400});
    const pm::Size size = pm::DialogUnitsToPixels(parent, {168, 35});
    combo = pm::CreateWindow(parent, WC_COMBOBOX, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP | CBS_SIMPLE,
                             {20, 200, size.cx, size.cy}, parent, HWND_TOP, kId, nullptr, 0);
    ASSERT_NE(combo, 0u);
    field = pm::WindowFromId(combo, CBID_EDIT);
    list = pm::WindowFromId(combo, CBID_LIST);
    ASSERT_NE(field, 0u);
    ASSERT_NE(list, 0u);
    for (const char* t : {"Red", "Green", "Blue"})
      pm::SendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
    Pump();
  }

  LONG Selection() {
    return static_cast<LONG>(
        reinterpret_cast<intptr_t>(pm::SendMsg(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
  }
  pm::Point ItemCentre(int index) {
    const pm::Rect r = pm::DesktopRect(list);
    const int32_t h = pm::rows::RowHeight(pm::UnscaledLook());
    return {r.x + 40, r.top() - 2 - index * h - h / 2};
  }

  HWND parent = 0;
  HWND combo = 0;
  HWND field = 0;
  HWND list = 0;
};

TEST_F(ComboBoxTest, TheFieldSitsAboveTheListAcrossTheWholeControl) {
  const pm::Rect c = pm::DesktopRect(combo), f = pm::DesktopRect(field), l = pm::DesktopRect(list);
  EXPECT_EQ(f.top(), c.top());
  EXPECT_EQ(f.cx, c.cx);
  EXPECT_EQ(l.y, c.y);
  EXPECT_EQ(l.cx, c.cx);
  EXPECT_LT(l.top(), f.y);
  EXPECT_GE(f.cy, pm::UnscaledLook().font.height + 4);  // a line of text inside its border
  EXPECT_TRUE(pm::IsVisible(list));                      // always shown
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(combo, CBM_ISLISTSHOWING)), ULONG{TRUE});
  EXPECT_EQ(LONGFROMMR(pm::SendMsg(combo, LM_QUERYITEMCOUNT)), 3u);  // list messages reach the list
}

TEST_F(ComboBoxTest, ChoosingAnItemPutsItsTextIntoTheField) {
  Click(ItemCentre(1));
  EXPECT_EQ(Selection(), 1);
  EXPECT_EQ(pm::WindowText(field), "Green");
  EXPECT_EQ(pm::WindowText(combo), "Green");
  const nlohmann::json dump = DumpOf(combo);
  EXPECT_EQ(dump["selected"], 1);
  EXPECT_EQ(dump["text"], "Green");
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{CBN_EFCHANGE, CBN_LBSELECT}));
  EXPECT_EQ(notes.back().mp2, MPFROMHWND(combo));
  notes.clear();
  Click(ItemCentre(0));
  Click(ItemCentre(0));  // a double click
  EXPECT_EQ(Codes(kId), (std::vector<USHORT>{CBN_EFCHANGE, CBN_LBSELECT, CBN_ENTER}));
}

TEST_F(ComboBoxTest, TypedTextIsTheComboBoxText) {
  EXPECT_TRUE(DumpOf(combo)["selected"].is_null());
  pm::SetFocus(combo);
  EXPECT_EQ(pm::Focus(), field);
  Type("Cyan");
  EXPECT_EQ(pm::WindowText(combo), "Cyan");
  EXPECT_EQ(DumpOf(combo)["text"], "Cyan");
  EXPECT_EQ(Codes(kId), std::vector<USHORT>(4, CBN_EFCHANGE));
}

TEST_F(ComboBoxTest, UpAndDownInTheFieldMoveTheListSelection) {
  pm::SetFocus(combo);
  Key(VK_DOWN);
  EXPECT_EQ(Selection(), 0);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_UP);
  EXPECT_EQ(Selection(), 1);
  EXPECT_EQ(pm::WindowText(combo), "Green");
  EXPECT_EQ(pm::Focus(), field);  // the focus stays in the field
}

TEST_F(ComboBoxTest, TheProgramSetsTextAndSelectionThroughTheComboBox) {
  pm::SetWindowText(combo, "Magenta");
  EXPECT_EQ(pm::WindowText(field), "Magenta");
  EXPECT_EQ(pm::WindowText(combo), "Magenta");
  pm::SendMsg(combo, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
  EXPECT_EQ(pm::WindowText(combo), "Blue");
  pm::SendMsg(combo, EM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr);  // field messages reach the field
  pm::SetWindowText(combo, "Yellow");
  EXPECT_EQ(pm::WindowText(combo), "Yel");
}

// The field is an entry field like any other: its context menu opens on a right
// click, and a middle click pastes the primary selection.
TEST_F(ComboBoxTest, TheFieldHasTheTextMenuAndTakesTheMiddleClick) {
  pm::SetPrimaryText("pasted");
  Input().clickButton(3, CentreOf(field));
  EXPECT_EQ(pm::WindowText(field), "pasted");
  Input().clickButton(2, CentreOf(field));
  const nlohmann::json menu = nlohmann::json::parse(pm::DumpWindows())["windows"].back();
  EXPECT_EQ(menu["class"], "WC_MENU");
  EXPECT_EQ(menu["items"].size(), 6u);
  Key(VK_ESC);
}

TEST_F(ComboBoxTest, LooksLikeAFieldAboveAList) {
  pm::SetFocus(combo);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Shot("combobox");
  const pm::Rect f = pm::DesktopRect(field);
  EXPECT_EQ(PixelAt({f.x, f.y + f.cy / 2}), (pm::Rgb{128, 128, 128}));  // the field's sunken border
  const pm::Point item = ItemCentre(1);
  EXPECT_EQ(PixelAt({item.x + 120, item.y}), (pm::Rgb{0, 0, 128}));  // the selected item
}

}  // namespace
