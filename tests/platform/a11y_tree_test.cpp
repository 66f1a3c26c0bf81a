// The accessible tree read from real windows, what the window-tree observer hears, and
// the bridge's setting and object paths (which come from outside, over the bus).
#include <gtest/gtest.h>

#include <cstdlib>

#include "a11y/bridge.h"
#include "a11y/bus_bridge.h"
#include "a11y/keystrokes.h"
#include "a11y/tree.h"
#include "base/utf8.h"
#include "support/pm_fixture.h"
#include "win/accessible.h"
#include "win/wm.h"

namespace {

using pm::a11y::Node;
using pm::a11y::Role;
using pm::a11y::State;

// Builds real control windows under one dialog parent, wraps their handles in Nodes and compares
// what the pm::a11y queries say with the windows' text, styles and places. A Node is a window
// handle alone or a handle with an item index, so cells and list rows are asked about in the same
// way as windows. Changes are made through window messages, focus and typed keys, then read back
// from the tree or from an observer added for the test. The keystroke, setting and path tests at
// the end use plain TEST, as they need no window.
class A11yTreeTest : public test::PmTest {
 protected:
  // The parent is also the owner and each window gets id 0, so tests tell windows apart by handle.
  // WS_VISIBLE is added here because hidden windows are left out of the tree. Rectangles have
  // their origin at the bottom left: y is the lower edge, and a larger y is higher up.
  HWND Make(PCSZ cls, const char* text, ULONG style, pm::Rect r) {
    return WinCreateWindow(parent_, cls, text, WS_VISIBLE | style, r.x, r.y, r.cx, r.cy, parent_, HWND_TOP, 0,
                           nullptr, nullptr);
  }
  // Asks for the states afresh on each call, so the same question can be put before and after a
  // message. It looks at the window as a whole, not at an item in it.
  bool Has(HWND hwnd, State s) {
    const auto states = pm::a11y::StatesOf(Node{hwnd});
    return std::find(states.begin(), states.end(), s) != states.end();
  }
  // The base set-up runs before the parent is made, and Make depends on both: it passes parent_ to
  // each window it creates.
  void SetUp() override {
    PmTest::SetUp();
    parent_ = MakeDialogParent();
  }
  HWND parent_ = 0;
};

// Labels are found by position. The label covers x 10 to 90 and y 300 to 316; the field starts at
// x 100 and covers y 298 to 318, so it lies just to the right on the same row. "Elsewhere" has no
// field on its row and so labels nothing.
TEST_F(A11yTreeTest, FieldsAreNamedByTheLabelBesideThemAndButtonsByTheirText) {
  const HWND label = Make(WC_STATIC, "Enter info:", SS_TEXT, {10, 300, 80, 16});
  const HWND field = Make(WC_ENTRYFIELD, "", ES_MARGIN, {100, 298, 200, 20});
  const HWND mle = Make(WC_MLE, "", MLS_BORDER, {10, 100, 300, 100});  // nothing beside it
  const HWND far = Make(WC_STATIC, "Elsewhere", SS_TEXT, {10, 50, 80, 16});
  // The tilde marks the mnemonic letter and must not reach the accessible name, which is expected
  // to be plain "Undo".
  const HWND undo = Make(WC_BUTTON, "~Undo", BS_PUSHBUTTON, {10, 10, 80, 24});
  const HWND flag = Make(WC_BUTTON, "Flag", BS_AUTOCHECKBOX, {100, 10, 80, 24});

  // The relation is checked from both ends, since LabelOf and LabelledBy must agree on the pair.
  EXPECT_EQ(pm::a11y::LabelOf(Node{field}), Node{label});
  EXPECT_EQ(pm::a11y::LabelledBy(Node{label}), Node{field});
  EXPECT_EQ(pm::a11y::NameOf(Node{field}), "Enter info:");
  EXPECT_FALSE(pm::a11y::LabelOf(Node{mle}));
  EXPECT_FALSE(pm::a11y::LabelledBy(Node{far}));

  const struct {
    HWND hwnd;
    Role role;
    const char* name;
  } cases[] = {{label, Role::Label, "Enter info:"},
               {field, Role::Text, "Enter info:"},
               {mle, Role::Text, ""},
               {undo, Role::PushButton, "Undo"},
               {flag, Role::CheckBox, "Flag"}};
  for (const auto& c : cases) {
    EXPECT_EQ(pm::a11y::RoleOf(Node{c.hwnd}), c.role) << c.name;
    EXPECT_EQ(pm::a11y::NameOf(Node{c.hwnd}), c.name);
  }
  EXPECT_TRUE(Has(field, State::SingleLine) && Has(field, State::Editable));
  EXPECT_TRUE(Has(mle, State::MultiLine));
  EXPECT_FALSE(Has(flag, State::Checked));
  // The message changes the check mark without a click, which shows that the state is read from
  // the control itself.
  WinSendMsg(flag, BM_SETCHECK, MPFROMSHORT(1), nullptr);
  EXPECT_TRUE(Has(flag, State::Checked));
  EXPECT_EQ(pm::a11y::ActionsOf(Node{undo}), std::vector<std::string>{"press"});

  // Hidden windows leave the tree; every child names its parent back.
  WinShowWindow(far, FALSE);
  const auto kids = pm::a11y::ChildrenOf(Node{parent_});
  // Six windows were made and one is now hidden, which leaves five.
  EXPECT_EQ(kids.size(), 5u);
  for (const Node& k : kids) EXPECT_EQ(pm::a11y::ParentOf(k), Node{parent_});
}

TEST_F(A11yTreeTest, TextIsCountedInCharactersAndTypingIsHeard) {
  struct Recorder : pm::WindowObserver {
    // A plain pointer to the test's own vector, because the recorder itself is handed over to
    // AddWindowObserver. The vector must outlive the observer's registration, hence the removal at
    // the end of the test.
    std::vector<std::pair<HWND, pm::Change>>* heard;
    void changed(const pm::Notice& n) override { heard->emplace_back(n.hwnd, n.what); }
  };
  std::vector<std::pair<HWND, pm::Change>> heard;
  auto recorder = std::make_unique<Recorder>();
  recorder->heard = &heard;
  const HWND field = Make(WC_ENTRYFIELD, "", ES_MARGIN, {100, 298, 200, 20});
  // Added only after the field exists, so the field's creation is not among the recorded notices.
  // The returned pointer is what RemoveWindowObserver needs later.
  const pm::WindowObserver* added = pm::AddWindowObserver(std::move(recorder));

  WinSetFocus(HWND_DESKTOP, field);
  // Four bytes but three characters, as the accented letter takes two bytes in UTF-8. A count or
  // caret of 4 would mean that bytes were being counted.
  Type("h\xC3\xA9!");
  EXPECT_EQ(pm::a11y::TextOf(Node{field}), "h\xC3\xA9!");
  EXPECT_EQ(pm::CharCount(pm::a11y::TextOf(Node{field})), 3u);
  EXPECT_EQ(pm::a11y::CaretOf(Node{field}), 3);

  // Counts notices for the field alone; other windows may report changes to the same observer.
  auto count = [&](pm::Change c) {
    return std::count_if(heard.begin(), heard.end(),
                         [&](const auto& h) { return h.first == field && h.second == c; });
  };
  EXPECT_EQ(count(pm::Change::Focus), 1);
  // One text notice for each typed character, not for each byte. The caret check below sets only a
  // lower limit, so extra caret notices do no harm.
  EXPECT_EQ(count(pm::Change::Text), 3);
  EXPECT_GE(count(pm::Change::Caret), 3);
  pm::RemoveWindowObserver(added);
}

// All six windows are children of the dialog, so membership in the group comes from geometry
// alone. The box covers x 10 to 210 and y 100 to 200; "Across" covers x 150 to 250 and y 90 to
// 106, so it sticks out and stays with the dialog.
TEST_F(A11yTreeTest, AGroupBoxHoldsTheControlsWithinIt) {
  const HWND group = Make(WC_STATIC, "Group", SS_GROUPBOX, {10, 100, 200, 100});
  const HWND one = Make(WC_BUTTON, "One", BS_AUTORADIOBUTTON, {20, 160, 100, 16});
  const HWND two = Make(WC_BUTTON, "Two", BS_AUTORADIOBUTTON, {20, 140, 100, 16});
  const HWND flag = Make(WC_BUTTON, "Flag", BS_AUTOCHECKBOX, {20, 120, 100, 16});
  const HWND across = Make(WC_BUTTON, "Across", BS_AUTORADIOBUTTON, {150, 90, 100, 16});  // half out
  const HWND outside = Make(WC_BUTTON, "Outside", BS_AUTORADIOBUTTON, {300, 10, 100, 16});

  EXPECT_EQ(pm::a11y::ChildrenOf(Node{group}), (std::vector<Node>{Node{one}, Node{two}, Node{flag}}));
  for (HWND member : {one, two, flag}) EXPECT_EQ(pm::a11y::ParentOf(Node{member}), Node{group});
  EXPECT_EQ(pm::a11y::ChildrenOf(Node{parent_}),
            (std::vector<Node>{Node{group}, Node{across}, Node{outside}}));
  EXPECT_EQ(pm::a11y::IndexInParent(Node{two}), 1);
  // Only radio buttons form a group: the check box lies in the same box but is neither listed with
  // them nor has members of its own. The two radio buttons left outside share the dialog as parent
  // and so make up a second group.
  EXPECT_EQ(pm::a11y::GroupMembers(Node{one}), (std::vector<Node>{Node{one}, Node{two}}));
  EXPECT_TRUE(pm::a11y::GroupMembers(Node{flag}).empty());
  EXPECT_EQ(pm::a11y::GroupMembers(Node{outside}), (std::vector<Node>{Node{across}, Node{outside}}));

  // A hidden group box holds nothing: its members go back to the dialog.
  WinShowWindow(group, FALSE);
  EXPECT_EQ(pm::a11y::ParentOf(Node{one}), Node{parent_});
}

TEST_F(A11yTreeTest, EachCellAndCharacterHasItsOwnPlace) {
  // Two rows of three columns, giving items 0 to 5 counted along the rows: item 4 is the middle
  // cell of the lower row.
  VSCDATA grid{sizeof(VSCDATA), 2, 3};
  const HWND vs = WinCreateWindow(parent_, WC_VALUESET, "", WS_VISIBLE | VS_COLORINDEX, 10, 10, 90, 40,
                                  parent_, HWND_TOP, 0, &grid, nullptr);
  const pm::Rect all = pm::a11y::DesktopExtents(Node{vs});
  int64_t area = 0;
  for (int i = 0; i < 6; ++i) {
    const pm::Rect cell = pm::a11y::DesktopExtents(Node{vs, i});
    EXPECT_FALSE(cell.empty()) << i;
    EXPECT_EQ(pm::Intersect(cell, all), cell) << i;
    area += int64_t{cell.cx} * cell.cy;
    // Row by row from the top left.
    if (i % 3) {
      EXPECT_EQ(cell.x, pm::a11y::DesktopExtents(Node{vs, i - 1}).right()) << i;
    }
    if (i >= 3) {
      // With y growing upwards, the top of a lower cell meets the y of the cell above it, so item
      // 3 touches item 0 from below.
      EXPECT_EQ(cell.top(), pm::a11y::DesktopExtents(Node{vs, i - 3}).y) << i;
    }
    // Starting from the dialog, the hit test must go through the control down to the cell, not
    // stop at the value set's window.
    EXPECT_EQ(pm::a11y::ChildAtPoint(Node{parent_}, {cell.x + cell.cx / 2, cell.y + cell.cy / 2}),
              (Node{vs, i}));
  }
  EXPECT_EQ(area, int64_t{all.cx} * all.cy);  // the cells tile the control

  const HWND field = Make(WC_ENTRYFIELD, "h\xC3\xA9llo", ES_MARGIN, {10, 300, 200, 20});
  const HWND mle = Make(WC_MLE, "ab\ncd", MLS_BORDER, {10, 100, 300, 100});
  for (HWND text : {field, mle}) {
    const pm::Rect box = pm::a11y::DesktopExtents(Node{text});
    const int chars = static_cast<int>(pm::CharCount(pm::a11y::TextOf(Node{text})));
    for (int i = 0; i < chars; ++i) {
      const pm::Rect cell = pm::a11y::CharExtents(Node{text}, i);
      // In "ab\ncd" offset 2 is the line break. It is still counted as a character, which makes
      // "c" offset 3, but it has no cell that could be hit.
      if (text == mle && i == 2) continue;  // the line's end takes no room
      EXPECT_GT(cell.cx, 0) << i;
      EXPECT_EQ(pm::Intersect(cell, box), cell) << i;
      EXPECT_EQ(pm::a11y::OffsetAtPoint(Node{text}, {cell.x + cell.cx / 2, cell.y + cell.cy / 2}), i) << i;
    }
    // Three pixels in from the top right corner is inside the control but past its short text, so
    // no offset answers.
    EXPECT_EQ(pm::a11y::OffsetAtPoint(Node{text}, {box.right() - 3, box.top() - 3}), -1);
  }
  // Along a line the cells advance; the next line starts below at the left again.
  EXPECT_GT(pm::a11y::CharExtents(Node{field}, 2).x, pm::a11y::CharExtents(Node{field}, 1).x);
  const pm::Rect a = pm::a11y::CharExtents(Node{mle}, 0), c = pm::a11y::CharExtents(Node{mle}, 3);
  EXPECT_EQ(c.x, a.x);
  EXPECT_EQ(c.top(), a.y);
}

// A list box, a combination box's list and a container: their items, each in its own
// row, selected through Selection.
TEST_F(A11yTreeTest, ListsOfEveryKindHaveSelectableItemsInRows) {
  const HWND list = Make(WC_LISTBOX, "", 0, {10, 200, 150, 80});
  const HWND combo = Make(WC_COMBOBOX, "", CBS_SIMPLE, {200, 200, 150, 100});
  const HWND container = Make(WC_CONTAINER, "", CCS_SINGLESEL, {10, 50, 150, 80});
  // The combination box takes the same list messages as the list box. CBS_SIMPLE keeps its list
  // open, so its rows have places on the screen without dropping it down first.
  for (HWND h : {list, combo})
    for (const char* item : {"Red", "Green", "Blue"})
      WinSendMsg(h, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(item));
  // The container allocates the three records as a chain, with no extra bytes in each. The loop
  // below follows preccNextRecord to fill in the labels before the whole chain is inserted with
  // one message, so the count in RECORDINSERT must match the number allocated.
  auto* records =
      static_cast<PRECORDCORE>(WinSendMsg(container, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMLONG(3)));
  PRECORDCORE r = records;
  for (const char* label : {"Red", "Green", "Blue"}) {
    r->pszIcon = const_cast<PSZ>(label);
    r = r->preccNextRecord;
  }
  RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 3};
  WinSendMsg(container, CM_INSERTRECORD, records, &ri);

  for (HWND h : {list, combo, container}) {
    const Node n{h};
    EXPECT_TRUE(pm::a11y::InterfacesOf(n) & pm::a11y::kSelection) << h;
    const std::vector<Node> items = pm::a11y::SelectableItems(n);
    ASSERT_EQ(items.size(), 3u) << h;
    // Rows are measured against the window that holds them. For an item that is its parent, which
    // need not be the node asked: a combination box's rows may belong to the list inside it.
    const pm::Rect box = pm::a11y::DesktopExtents(items.front().isItem() ? pm::a11y::ParentOf(items[0]) : n);
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(pm::a11y::RoleOf(items[i]), Role::ListItem);
      EXPECT_EQ(pm::a11y::NameOf(items[i]), (std::vector<std::string>{"Red", "Green", "Blue"}[i]));
      const pm::Rect row = pm::a11y::DesktopExtents(items[i]);
      EXPECT_EQ(pm::Intersect(row, box), row) << i;
      if (i) {
        EXPECT_EQ(row.top(), pm::a11y::DesktopExtents(items[i - 1]).y) << i;  // one below the other
      }
    }
    EXPECT_TRUE(pm::a11y::SelectedChildren(n).empty());
    EXPECT_TRUE(pm::a11y::SelectChild(n, 1));
    // Indexes start at 0, so 3 is one past the last of three items. It must be refused and leave
    // item 1 selected, as the next check confirms.
    EXPECT_FALSE(pm::a11y::SelectChild(n, 3));
    EXPECT_EQ(pm::a11y::SelectedChildren(n), std::vector<int>{1}) << h;
    const auto states = pm::a11y::StatesOf(items[1]);
    EXPECT_NE(std::find(states.begin(), states.end(), State::Selected), states.end()) << h;
  }
  // The combination box's action takes the user into its field.
  EXPECT_EQ(pm::a11y::ActionsOf(Node{combo}), std::vector<std::string>{"press"});
  EXPECT_TRUE(pm::a11y::DoAction(Node{combo}, 0));
  // The focus lands on a child of the combination box, not on the box itself, so the focused
  // window's parent is compared.
  EXPECT_EQ(WinQueryWindow(WinQueryFocus(HWND_DESKTOP), QW_PARENT), combo);
}

// A class of the program's own shows in the tree as the accessible part it is
// registered with says: nothing of the bridge knows it.
TEST_F(A11yTreeTest, AClassRegisteredWithItsOwnPartShowsWithThatRoleNameAndStates) {
  // Static, so that the lambdas below can use it without a capture and remain convertible to plain
  // function pointers.
  static LONG level = 3;
  static const pm::AccessibleValue kLevel{
      .range = [](HWND) { return pm::AccessibleRange{0, 10, static_cast<double>(level), 1}; },
      .set = [](HWND, LONG value) { level = value; },
  };
  // Registration takes the address of this part and later queries go through it, so it has static
  // storage like the value it points to.
  static const pm::AccessiblePart kDial{
      .role = [](HWND, int) { return Role::Slider; },
      .name = [](HWND hwnd, int) { return "Dial " + pm::WindowText(hwnd); },
      .focusable = true,
      .states = [](HWND, int, pm::AccessibleStates& states) { states.push_back(State::Vertical); },
      .value = &kLevel,
  };
  ASSERT_TRUE(pm::RegisterClass("TestDial", pm::DefWindowProc, 0, 0, &kDial));
  const HWND label = Make(WC_STATIC, "Volume:", SS_TEXT, {10, 300, 80, 16});
  // Placed just right of "Volume:", where an entry field would take that label as its name. The
  // part's own name function must win, and the label must then label nothing.
  const HWND dial = Make("TestDial", "volume", 0, {100, 290, 40, 40});
  const Node n{dial};

  const std::vector<Node> kids = pm::a11y::ChildrenOf(Node{parent_});
  EXPECT_NE(std::find(kids.begin(), kids.end(), n), kids.end());
  EXPECT_EQ(pm::a11y::ParentOf(n), Node{parent_});
  EXPECT_EQ(pm::a11y::NodeOfWindow(dial), n);
  EXPECT_EQ(pm::a11y::RoleName(pm::a11y::RoleOf(n)), "slider");
  EXPECT_EQ(pm::a11y::NameOf(n), "Dial volume");  // its own name, not its neighbour's
  EXPECT_FALSE(pm::a11y::LabelledBy(Node{label}));
  for (State s : {State::Enabled, State::Showing, State::Focusable, State::Vertical}) EXPECT_TRUE(Has(dial, s));
  EXPECT_FALSE(Has(dial, State::Focused));
  WinSetFocus(HWND_DESKTOP, dial);
  EXPECT_TRUE(Has(dial, State::Focused));

  // Compared for equality, not tested bit by bit, so an interface the part did not ask for would
  // fail the test too.
  EXPECT_EQ(pm::a11y::InterfacesOf(n), unsigned{pm::a11y::kComponent | pm::a11y::kValue});
  EXPECT_TRUE(pm::a11y::ActionsOf(n).empty());
  // The part's set function stores whatever it is given, so the limit must be applied outside it:
  // 14 against a range of 0 to 10 reads back as 10.
  pm::a11y::SetValue(n, 14);  // kept within its range
  EXPECT_EQ(pm::a11y::ValueOf(n).current, 10);

  // Registered again without a part, it is a plain panel.
  ASSERT_TRUE(pm::RegisterClass("TestDial", pm::DefWindowProc, 0, 0));
  // The window made before the second registration changes too, so the part is looked up through
  // the class at each query and not fixed when the window is created.
  EXPECT_EQ(pm::a11y::RoleOf(n), Role::Panel);
  EXPECT_EQ(pm::a11y::NameOf(n), "");
  EXPECT_FALSE(Has(dial, State::Focusable));
}

TEST_F(A11yTreeTest, AnObserverThatConsumesAKeyKeepsItFromTheProgram) {
  struct Consumer : pm::WindowObserver {
    std::vector<pm::a11y::Keystroke>* heard;
    void changed(const pm::Notice&) override {}
    bool consumesKey(const pm::InputEvent& key) override {
      // Recorded before the decision, so a consumed key is still heard by the observer although
      // the field never gets it.
      heard->push_back(pm::a11y::KeystrokeOf(key));
      return key.chr == 'z';
    }
  };
  std::vector<pm::a11y::Keystroke> heard;
  auto consumer = std::make_unique<Consumer>();
  consumer->heard = &heard;
  const HWND field = Make(WC_ENTRYFIELD, "", ES_MARGIN, {100, 298, 200, 20});
  WinSetFocus(HWND_DESKTOP, field);
  const pm::WindowObserver* added = pm::AddWindowObserver(std::move(consumer));

  // The field receives "a" and "b" but not "z"; Backspace is not consumed and removes the "b",
  // leaving "a".
  Type("azb");
  Key(VK_BACKSPACE);
  EXPECT_EQ(pm::a11y::TextOf(Node{field}), "a");
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front().text, "a");
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const auto& k) { return k.text == "BackSpace"; }));
  pm::RemoveWindowObserver(added);
}

// Every watcher hears each change, with the item it was to, and one that is removed
// hears no more.
TEST_F(A11yTreeTest, EveryWatcherHearsEachChangeWithItsItem) {
  struct Recorder : pm::WindowObserver {
    std::vector<pm::Notice> heard;
    void changed(const pm::Notice& n) override {
      // Inserting the list items may cause other notices; keeping only selections makes the counts
      // below exact.
      if (n.what == pm::Change::Selection) heard.push_back(n);
    }
  };
  // The pointer serves both to read what was heard and to remove the observer. Ownership has moved
  // into the call, so neither recorder is read after its removal.
  auto* first = static_cast<Recorder*>(pm::AddWindowObserver(std::make_unique<Recorder>()));
  auto* second = static_cast<Recorder*>(pm::AddWindowObserver(std::make_unique<Recorder>()));
  const HWND list = Make(WC_LISTBOX, "", 0, {10, 200, 150, 80});
  for (const char* item : {"Red", "Green", "Blue"})
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(item));
  VSCDATA grid{sizeof(VSCDATA), 2, 3};
  const HWND vs = WinCreateWindow(parent_, WC_VALUESET, "", WS_VISIBLE | VS_COLORINDEX, 10, 10, 90, 40,
                                  parent_, HWND_TOP, 0, &grid, nullptr);

  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE));
  // Rows and columns count from 1 in this message while items count from 0: (2 - 1) * 3 + (1 - 1)
  // = 3.
  WinSendMsg(vs, VM_SELECTITEM, MPFROM2SHORT(2, 1), nullptr);
  for (const Recorder* r : {first, second}) {
    ASSERT_EQ(r->heard.size(), 2u);
    EXPECT_EQ(r->heard[0].hwnd, list);
    EXPECT_EQ(r->heard[0].item, 2);
    EXPECT_EQ(r->heard[1].hwnd, vs);
    EXPECT_EQ(r->heard[1].item, 3);  // row 2, column 1 of three columns
  }
  pm::RemoveWindowObserver(first);
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
  // Two selections from before plus this one; only the second recorder is still listening.
  EXPECT_EQ(second->heard.size(), 3u);
  pm::RemoveWindowObserver(second);
}

TEST(A11yKeystrokes, KeysAreToldAsXKeysymsWithTheirText) {
  // Latin-1 characters have their own code as keysym, as 0xE9 shows; beyond that X adds 0x01000000
  // to the code point, so the euro sign 0x20AC becomes 0x010020AC. Keys without a character are
  // told by their keysym name, and isText is then false.
  const struct {
    pm::InputEvent key;
    int32_t keysym;
    const char* text;
    bool isText;
  } cases[] = {
      {{.kind = pm::InputEvent::Kind::Key, .chr = 'a'}, 'a', "a", true},
      {{.kind = pm::InputEvent::Kind::Key, .chr = 0xE9}, 0xE9, "\xC3\xA9", true},
      {{.kind = pm::InputEvent::Kind::Key, .chr = 0x20AC}, 0x010020AC, "\xE2\x82\xAC", true},
      {{.kind = pm::InputEvent::Kind::Key, .vk = VK_BACKSPACE}, 0xff08, "BackSpace", false},
      {{.kind = pm::InputEvent::Kind::Key, .vk = VK_LEFT}, 0xff51, "Left", false},
      {{.kind = pm::InputEvent::Kind::Key, .vk = VK_SPACE, .chr = ' '}, ' ', " ", true},
      {{.kind = pm::InputEvent::Kind::Key, .vk = VK_F12}, 0xffc9, "F12", false},
      {{.kind = pm::InputEvent::Kind::Key, .vk = VK_BUTTON1}, 0, "", false},  // no key of its own
  };
  for (const auto& c : cases) {
    const pm::a11y::Keystroke k = pm::a11y::KeystrokeOf(c.key);
    EXPECT_EQ(k.keysym, c.keysym) << c.text;
    EXPECT_EQ(k.text, c.text);
    EXPECT_EQ(k.isText, c.isText) << c.text;
  }
  const pm::a11y::Keystroke up = pm::a11y::KeystrokeOf(
      {.kind = pm::InputEvent::Kind::Key, .up = true, .vk = VK_TAB, .scan = 15, .shift = true, .ctrl = true});
  // Type 1 is a release. The keycode is 15 + 8 = 23, and shift (1) with control (4) gives 5.
  EXPECT_EQ(up.type, 1u);
  EXPECT_EQ(up.keycode, 23);  // X keycodes are the scan codes + 8
  EXPECT_EQ(up.modifiers, 1 | 4);
}

TEST(A11ySetting, OnUnderX11AndOffHeadlessUnlessSaidOtherwise) {
  // An empty optional means that the value was refused. Only "0" and "1" override the default; an
  // empty value is refused and not treated as unset.
  const struct {
    const char* value;  // null: unset
    bool headless;
    std::optional<bool> wanted;
  } cases[] = {{nullptr, false, true}, {nullptr, true, false},      {"1", true, true},
               {"0", false, false},    {"yes", true, std::nullopt}, {"", false, std::nullopt}};
  for (const auto& c : cases) {
    if (c.value)
      setenv("PM_A11Y", c.value, 1);
    else
      unsetenv("PM_A11Y");
    std::string problem;
    EXPECT_EQ(pm::a11y::Wanted(c.headless, problem), c.wanted) << (c.value ? c.value : "unset");
    // A problem is reported exactly when there is no answer. The string is new for each row, so an
    // earlier message cannot carry over.
    EXPECT_EQ(problem.empty(), c.wanted.has_value());
  }
  // The environment belongs to the whole process, so the last row's value must not stay behind for
  // later tests.
  unsetenv("PM_A11Y");
}

TEST(A11yPaths, ObjectPathsRoundTripAndMalformedOnesNameNothing) {
  // The application, a whole window (item -1) and an item in a window. No such windows exist here:
  // a path is turned into a Node by its form, without a live window behind it.
  for (const Node& n : {pm::a11y::kApp, Node{0x100005, -1}, Node{7, 3}})
    EXPECT_EQ(pm::a11y::NodeOfPath(pm::a11y::PathOf(n)), n) << pm::a11y::PathOf(n);
  // Among these are a missing item after the underscore, an item spelt -1 although that is the
  // inner mark for a whole window, a number too large for 64 bits, a missing slash and a surplus
  // part. Each must give no node, not a nearby one.
  for (const char* path :
       {"", "/", "/org/a11y/atspi/accessible", "/org/a11y/atspi/accessible/", "/org/a11y/atspi/accessible/x",
        "/org/a11y/atspi/accessible/7_", "/org/a11y/atspi/accessible/7_-1", "/org/a11y/atspi/accessible/1",
        "/org/a11y/atspi/accessible/99999999999999999999", "/org/a11y/atspi/accessibleroot",
        "/org/a11y/atspi/accessible/7/8"})
    EXPECT_FALSE(pm::a11y::NodeOfPath(path)) << path;
}

}  // namespace
