// What a user does with the page dialogs' controls, on the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dump.h"
#include "support/run.h"

namespace {

using nlohmann::json;

namespace dump = test::dump;

// Runs the program with scripted clicks, keys and typing, then checks the window dumps it writes.
// Start gives one shared dump of the untouched program, from which the tests take the positions of
// tabs and of page 1's controls, and At and Centre turn these into click lines. A page's controls
// appear in a dump only once the page has been shown, so tests on other pages make a first run
// just to find them. Text and choices do not pass from one run to the next; only positions do,
// because the start-up layout stays the same.
struct Tree {
  json dump;
  explicit Tree(json d) : dump(std::move(d)) {}
  // An id that is not in the dump gives JSON null instead of stopping the test, so a comparison on
  // one of its fields then fails.
  json byId(int id) const {
    const json* w = dump::Find(dump, [&](const json& x) { return x.value("id", -1) == id; });
    return w ? *w : json(nullptr);
  }
  json tab(const std::string& status) const { return dump::TabRect(dump::Get(dump, "WC_NOTEBOOK"), status); }
  // Gives -1 when no window has the focus handle, or when the one that has it carries no id.
  int focusId() const {
    const json* w = dump::ByHwnd(dump, dump.value("focus", 0u));
    return w ? w->value("id", -1) : -1;
  }
};

std::string At(const json& w, int dx, int dy) {
  return dump::At("click", {w["x"].get<int>() + dx, w["y"].get<int>() + dy});
}
std::string Centre(const json& r) { return dump::At("click", dump::Centre(r)); }

const Tree& Start() {
  static const Tree start = [] {
    const auto r = test::Run({.script = {"dump start.json"}});
    return Tree(r.json("start.json"));
  }();
  return start;
}

// Nothing the user enters is lost when the page is turned away and back.
TEST(Controls, TypedTextSurvivesTurningThePage) {
  const Tree& s = Start();
  // The first text needs no click because the focus starts on field 1001. The click into 1002
  // moves it, and Enter there becomes the line break expected below.
  const auto r = test::Run(
      {.script = {"type Entry text", At(s.byId(1002), 20, 20), "type First line", "key Enter",
                  "type Second line", Centre(s.tab("Page 3")), Centre(s.tab("Page 1")), "dump back.json"}});
  const Tree back(r.json("back.json"));
  EXPECT_EQ(back.byId(1001)["text"], "Entry text");
  EXPECT_EQ(back.byId(1002)["text"], "First line\nSecond line");
  EXPECT_EQ(back.focusId(), 1001) << "the page's entry field has the focus again";
}

TEST(Controls, TabVisitsThePageInTemplateOrderAndWraps) {
  std::vector<std::string> script;
  for (int i = 0; i < 5; ++i) {
    script.push_back("key Tab");
    script.push_back("dump tab" + std::to_string(i) + ".json");
  }
  // The fifth Tab has wrapped to 1001, so one step back must wrap the other way, to 1005.
  script.push_back("key Shift+Tab");
  script.push_back("dump back.json");
  const auto r = test::Run({.script = script});
  const std::vector<int> expected = {1002, 1003, 1004, 1005, 1001};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Tree(r.json("tab" + std::to_string(i) + ".json")).focusId(), expected[i]) << i;
  EXPECT_EQ(Tree(r.json("back.json")).focusId(), 1005);
}

TEST(Controls, ChosenRadioButtonStaysChosen) {
  const Tree& s = Start();
  const auto first = test::Run({.script = {Centre(s.tab("Page 2")), "dump a.json"}});
  const Tree a(first.json("a.json"));
  // The choice is made on the second button, and the page is then left and shown again before the
  // dump.
  const auto r = test::Run({.script = {Centre(s.tab("Page 2")), At(a.byId(2105), 5, 8),
                                       Centre(s.tab("Page 3")), Centre(s.tab("Page 2")), "dump b.json"}});
  const Tree b(r.json("b.json"));
  EXPECT_EQ(b.byId(2104)["checked"], 0);
  EXPECT_EQ(b.byId(2105)["checked"], 1);
  EXPECT_EQ(b.byId(2106)["checked"], 0);
}

TEST(Controls, SliderDraggedToItsMiddleSnapsNearFifty) {
  const Tree& s = Start();
  const auto first = test::Run({.script = {Centre(s.tab("Page 3")), "dump a.json"}});
  const Tree a(first.json("a.json"));
  const json slider = a.byId(3004);
  // Reading a coordinate from a null const JSON value would throw, so a missing slider ends the
  // test here.
  ASSERT_TRUE(slider.is_object());
  EXPECT_EQ(slider["value"], 0);
  // From the arm at the left end to the middle of the control.
  const int y = slider["y"].get<int>() + slider["cy"].get<int>() / 2;
  const int x0 = slider["x"].get<int>() + 6;
  const int xm = slider["x"].get<int>() + slider["cx"].get<int>() / 2;
  const auto r = test::Run({.script = {Centre(s.tab("Page 3")),
                                       "drag " + std::to_string(x0) + " " + std::to_string(y) + " " +
                                           std::to_string(xm) + " " + std::to_string(y),
                                       "dump b.json"}});
  const int value = Tree(r.json("b.json")).byId(3004)["value"];
  // The arm moves in whole pixels, so any value from 48 to 52 passes.
  EXPECT_NEAR(value, 50, 2);
}

TEST(Controls, NonAsciiTextArrivesAsTyped) {
  const auto r = test::Run({.script = {"type héllo €uro 日本", "dump a.json"}});
  EXPECT_EQ(Tree(r.json("a.json")).byId(1001)["text"], "héllo €uro 日本");
}

// Characters beyond 16 bits (an emoji, a rare ideograph) travel as surrogate pairs in
// WM_CHAR; the entry field and the MLE store each as one character, and one Backspace
// takes each away whole.
TEST(Controls, CharactersBeyondSixteenBitsAreTypedAndDeletedWhole) {
  const Tree& s = Start();
  // Field 1001 already has the focus and is empty, so Home changes nothing there; 1002 has to be
  // clicked first.
  for (const auto& [id, focus] :
       {std::pair{1001, std::string("key Home")}, std::pair{1002, At(s.byId(1002), 20, 20)}}) {
    SCOPED_TRACE(id);
    // Four characters are typed, in six 16-bit units. Two Backspaces remove y and the ideograph,
    // the third the emoji; removing single units would leave half a pair in one.json.
    const auto r =
        test::Run({.script = {focus, "type x\U0001F600\U0002000By", "dump typed.json", "key Backspace",
                              "key Backspace", "dump one.json", "key Backspace", "dump two.json"}});
    EXPECT_EQ(Tree(r.json("typed.json")).byId(id)["text"], "x\U0001F600\U0002000By");
    EXPECT_EQ(Tree(r.json("one.json")).byId(id)["text"], "x\U0001F600");
    EXPECT_EQ(Tree(r.json("two.json")).byId(id)["text"], "x");
  }
}

}  // namespace
