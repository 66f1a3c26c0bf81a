// The accessible tree read from real windows, what the window-tree observer hears, and
// the bridge's setting and object paths (which come from outside, over the bus).
#include <gtest/gtest.h>

#include <cstdlib>

#include "a11y/bridge.h"
#include "a11y/bus_bridge.h"
#include "a11y/tree.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace {

using pm::a11y::Node;
using pm::a11y::Role;
using pm::a11y::State;

// Windows are created for real under a fresh dialog parent in each test, and the pm::a11y
// functions are then asked about them through a Node wrapping the handle.
class A11yTreeTest : public test::PmTest {
 protected:
  // WS_VISIBLE is always added because a hidden window is left out of the accessible tree. The
  // parent is also the owner, and the id is 0.
  HWND Make(PCSZ cls, const char* text, ULONG style, pm::Rect r) {
    return WinCreateWindow(parent_, cls, text, WS_VISIBLE | style, r.x, r.y, r.cx, r.cy, parent_, HWND_TOP, 0,
                           nullptr, nullptr);
  }
  bool Has(HWND hwnd, State s) {
    const auto states = pm::a11y::StatesOf(Node{hwnd});
    return std::find(states.begin(), states.end(), s) != states.end();
  }
  void SetUp() override {
    PmTest::SetUp();
    parent_ = MakeDialogParent();
  }
  HWND parent_ = 0;
};

TEST_F(A11yTreeTest, FieldsAreNamedByTheLabelBesideThemAndButtonsByTheirText) {
  // The label spans x 10 to 90 and y 300 to 316, and the field starts at x 100 and covers y 298 to
  // 318, so the two share a row with a gap of 10.
  const HWND label = Make(WC_STATIC, "Enter info:", SS_TEXT, {10, 300, 80, 16});
  const HWND field = Make(WC_ENTRYFIELD, "", ES_MARGIN, {100, 298, 200, 20});
  const HWND mle = Make(WC_MLE, "", MLS_BORDER, {10, 100, 300, 100});  // nothing beside it
  const HWND far = Make(WC_STATIC, "Elsewhere", SS_TEXT, {10, 50, 80, 16});
  const HWND undo = Make(WC_BUTTON, "~Undo", BS_PUSHBUTTON, {10, 10, 80, 24});
  const HWND flag = Make(WC_BUTTON, "Flag", BS_AUTOCHECKBOX, {100, 10, 80, 24});

  // The relation is checked from both ends, since label and field must point at each other.
  EXPECT_EQ(pm::a11y::LabelOf(Node{field}), Node{label});
  EXPECT_EQ(pm::a11y::LabelledBy(Node{label}), Node{field});
  EXPECT_EQ(pm::a11y::NameOf(Node{field}), "Enter info:");
  EXPECT_FALSE(pm::a11y::LabelOf(Node{mle}));
  EXPECT_FALSE(pm::a11y::LabelledBy(Node{far}));

  // The MLE has neither label nor text, so its name is empty. The tilde marking the mnemonic in
  // "~Undo" is not part of the name.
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
  // The state is read from the button at the time of asking, so setting the check shows up in the
  // next call.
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
  // The observer is given away to SetWindowObserver, so it writes through a pointer into a vector
  // that the test keeps and can still read.
  struct Recorder : pm::WindowObserver {
    std::vector<std::pair<HWND, pm::Change>>* heard;
    void changed(HWND hwnd, pm::Change what) override { heard->emplace_back(hwnd, what); }
  };
  std::vector<std::pair<HWND, pm::Change>> heard;
  auto recorder = std::make_unique<Recorder>();
  recorder->heard = &heard;
  const HWND field = Make(WC_ENTRYFIELD, "", ES_MARGIN, {100, 298, 200, 20});
  pm::SetWindowObserver(std::move(recorder));

  WinSetFocus(HWND_DESKTOP, field);
  // The é takes two bytes in UTF-8, so this is four bytes but three characters.
  Type("h\xC3\xA9!");
  EXPECT_EQ(pm::a11y::TextOf(Node{field}), "h\xC3\xA9!");
  EXPECT_EQ(pm::a11y::CharCount(pm::a11y::TextOf(Node{field})), 3u);
  // The last argument is an exclusive end, not a length: 1 to 2 gives only the é. An end past the
  // text, such as 9, is cut to its length.
  EXPECT_EQ(pm::a11y::CharSlice("h\xC3\xA9!", 1, 2), "\xC3\xA9");
  EXPECT_EQ(pm::a11y::CharSlice("h\xC3\xA9!", 2, 9), "!");
  EXPECT_EQ(pm::a11y::CaretOf(Node{field}), 3);

  auto count = [&](pm::Change c) {
    return std::count_if(heard.begin(), heard.end(),
                         [&](const auto& h) { return h.first == field && h.second == c; });
  };
  // Focus and text changes are counted exactly, one text change per character typed; the caret may
  // be reported more often.
  EXPECT_EQ(count(pm::Change::Focus), 1);
  EXPECT_EQ(count(pm::Change::Text), 3);
  EXPECT_GE(count(pm::Change::Caret), 3);
  // The recorder points into the local vector, so it must be removed before the test returns.
  pm::SetWindowObserver(nullptr);
}

// Unset, the answer is the opposite of headless; "1" and "0" override that. Other values, the
// empty one included, give no answer.
TEST(A11ySetting, OnUnderX11AndOffHeadlessUnlessSaidOtherwise) {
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
    // A problem is reported exactly when there is no answer.
    EXPECT_EQ(problem.empty(), c.wanted.has_value());
  }
  unsetenv("PM_A11Y");
}

TEST(A11yPaths, ObjectPathsRoundTripAndMalformedOnesNameNothing) {
  for (const Node& n : {pm::a11y::kApp, Node{0x100005, -1}, Node{7, 3}})
    EXPECT_EQ(pm::a11y::NodeOfPath(pm::a11y::PathOf(n)), n) << pm::a11y::PathOf(n);
  // The twenty-digit number does not fit in 64 bits. A second part of -1 is valid in a Node, yet
  // written out as "7_-1" it is refused.
  for (const char* path :
       {"", "/", "/org/a11y/atspi/accessible", "/org/a11y/atspi/accessible/", "/org/a11y/atspi/accessible/x",
        "/org/a11y/atspi/accessible/7_", "/org/a11y/atspi/accessible/7_-1", "/org/a11y/atspi/accessible/1",
        "/org/a11y/atspi/accessible/99999999999999999999", "/org/a11y/atspi/accessibleroot",
        "/org/a11y/atspi/accessible/7/8"})
    EXPECT_FALSE(pm::a11y::NodeOfPath(path)) << path;
}

}  // namespace
