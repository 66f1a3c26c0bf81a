// The session recording: input events in, the script lines that replay them out.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <os2.h>

#include "gpi/scale.h"
#include "harness/recorder.h"
#include "harness/script.h"

namespace pm {
namespace {

// An input event and when it enters the window manager.
struct Timed {
  // Milliseconds on the same clock as the start time given to begin(). Record starts its sessions
  // at 1000, so a first event at 1500 comes out after "wait 500".
  uint32_t ms;
  InputEvent ev;
};

// The button defaults to 1, and Move leaves it at that, so motion events carry a button number
// too.
InputEvent Mouse(InputEvent::Kind kind, int x, int y, int button = 1) {
  InputEvent ev;
  ev.kind = kind;
  ev.pos = {x, y};
  ev.button = button;
  return ev;
}
InputEvent Down(int x, int y, int button = 1) { return Mouse(InputEvent::Kind::ButtonDown, x, y, button); }
InputEvent Up(int x, int y, int button = 1) { return Mouse(InputEvent::Kind::ButtonUp, x, y, button); }
InputEvent Move(int x, int y) { return Mouse(InputEvent::Kind::Motion, x, y); }
// Characters are passed with vk 0 and the character in chr. Named keys give their vk, with chr 0
// or the character they produce, as with VK_SPACE and ' '.
InputEvent Press(uint16_t vk, uint32_t chr, bool shift = false, bool ctrl = false, bool alt = false) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.vk = vk;
  ev.chr = chr;
  ev.shift = shift;
  ev.ctrl = ctrl;
  ev.alt = alt;
  return ev;
}
// Differs from the matching press in the up flag alone, so a recorder that ignored the flag would
// type the character twice.
InputEvent Release(uint16_t vk, uint32_t chr) {
  InputEvent ev = Press(vk, chr);
  ev.up = true;
  return ev;
}
InputEvent Of(InputEvent::Kind kind) {
  InputEvent ev;
  ev.kind = kind;
  return ev;
}

// The path contains the running test's name, so tests of this fixture do not overwrite one
// another's recordings in the shared temporary folder.
class RecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "harness_recorder_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // The commands a session of these events leaves after its header; each recording
  // must also read back as a script.
  std::vector<std::string> Record(const std::vector<Timed>& events) {
    {
      // The inner block destroys the recorder before the file is opened for reading.
      Recorder recorder;
      EXPECT_TRUE(recorder.open(path_));
      recorder.begin({640, 480}, kQuartersPerUnit, 1000);
      for (const Timed& t : events) recorder.input(t.ev, t.ms);
      // A last click or run of text has no later event to end it, so finish() has to settle it
      // before the file is read.
      recorder.finish();
    }
    std::ifstream in(path_);
    std::string text, line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
      lines.push_back(line);
      // getline drops the line ends, so they are put back for the parser, while the bare lines are
      // kept for comparison.
      text += line + '\n';
    }
    const ScriptParse parsed = ParseScript(text);
    // A parse error is reported without stopping, so the caller still compares the lines. The
    // ASSERT macros cannot be used here because the function returns a value.
    if (const auto* error = std::get_if<ScriptError>(&parsed))
      ADD_FAILURE() << FormatScriptError("recording", *error);
    // The empty check must come first, as front() on an empty vector is undefined. At normal scale
    // the header is the desktop size alone.
    if (lines.empty() || lines.front() != "# PM_DESKTOP=640x480") {
      ADD_FAILURE() << "the first line does not give the desktop size: " << text;
      return lines;
    }
    lines.erase(lines.begin());
    return lines;
  }

  std::string path_;
};

using Lines = std::vector<std::string>;

TEST_F(RecorderTest, PressesAndReleasesBecomeClicksDragsAndDoubleClicks) {
  // A wait runs from the last release to the next press: up at 1050 and down at 1700 give "wait
  // 650", while gaps of 10 ms leave no line. Presses 200 ms apart and 2 by 3 pixels off merge into
  // one dblclick at the first press's position; 700 ms or 20 pixels apart they stay two clicks. A
  // button 1 release without a press records nothing.
  const struct {
    const char* what;
    std::vector<Timed> events;
    Lines lines;
  } cases[] = {
      {"a click, after the pause before it",
       {{1500, Move(10, 20)}, {1500, Down(10, 20)}, {1560, Up(10, 20)}},
       {"wait 500", "click 10 20"}},
      {"a drag, however it went",
       {{1000, Down(10, 20)}, {1010, Move(50, 60)}, {1020, Move(90, 95)}, {1030, Up(90, 95)}},
       {"drag 10 20 90 95"}},
      {"a double click: quick, and within a few pixels",
       {{1000, Down(10, 20)}, {1050, Up(10, 20)}, {1200, Down(12, 17)}, {1250, Up(12, 17)}},
       {"dblclick 10 20"}},
      {"two clicks too far apart in time",
       {{1000, Down(10, 20)}, {1050, Up(10, 20)}, {1700, Down(10, 20)}, {1750, Up(10, 20)}},
       {"click 10 20", "wait 650", "click 10 20"}},
      {"two quick clicks too far apart in place",
       {{1000, Down(10, 20)}, {1050, Up(10, 20)}, {1100, Down(30, 20)}, {1150, Up(30, 20)}},
       {"click 10 20", "wait 50", "click 30 20"}},
      {"a third quick click starts afresh",
       {{1000, Down(10, 20)},
        {1010, Up(10, 20)},
        {1020, Down(10, 20)},
        {1030, Up(10, 20)},
        {1040, Down(10, 20)},
        {1050, Up(10, 20)}},
       {"dblclick 10 20", "click 10 20"}},
      {"a quick second press that drags",
       {{1000, Down(10, 20)}, {1010, Up(10, 20)}, {1020, Down(10, 20)}, {1030, Up(80, 20)}},
       {"click 10 20", "drag 10 20 80 20"}},
      {"other buttons, the wheel and the host's focus have no command",
       {{1000, Down(5, 5, 2)},
        {1010, Up(5, 5, 2)},
        {1020, Of(InputEvent::Kind::Wheel)},
        {1030, Of(InputEvent::Kind::FocusLost)},
        {1040, Up(5, 5)}},
       {}},
      {"the host closing the desktop",
       {{1000, Down(10, 20)}, {1010, Up(10, 20)}, {1500, Of(InputEvent::Kind::CloseRequest)}},
       {"click 10 20", "wait 490", "close"}},
  };
  // The cases reuse one path, so open() has to replace the previous recording or its lines would
  // show up here.
  for (const auto& c : cases) {
    EXPECT_EQ(Record(c.events), c.lines) << c.what;
  }
}

TEST_F(RecorderTest, CharactersInARowAreOneTypeLineAndOtherKeysCombos) {
  // Shift makes no combo for a typed character, since chr is already 'I' or '!'. With Ctrl held
  // the letter is written in lower case after its modifiers, so 'C' becomes "Ctrl+Shift+c". The
  // trailing space in "type b " is part of the typed text and must survive.
  const struct {
    const char* what;
    std::vector<Timed> events;
    Lines lines;
  } cases[] = {
      {"plain characters, spaces and shifted ones, released or not",
       {{1100, Press(0, 'h')},
        {1105, Release(0, 'h')},
        {1110, Press(0, 'I', true)},
        {1120, Press(VK_SPACE, ' ')},
        {1130, Press(0, U'é')},
        {1140, Press(VK_SHIFT, 0)},
        {1150, Press(0, '!', true)}},
       {"wait 100", "type hI \xC3\xA9!"}},
      {"a key between runs of text",
       {{1000, Press(0, 'a')}, {1010, Press(VK_NEWLINE, '\r')}, {1020, Press(0, 'b')}, {1020, Press(0, ' ')}},
       {"type a", "key Enter", "type b "}},
      {"modifiers make combos; the keypad's Enter and back-tab read as the script names them",
       {{1000, Press(0, 'p', false, false, true)},
        {1000, Press(0, 'C', true, true)},
        {1000, Press(VK_SPACE, ' ', false, true)},
        {1000, Press(VK_BACKTAB, 0, true)},
        {1000, Press(VK_ENTER, '\r')},
        {1000, Press(VK_F10, 0, true)},
        {1000, Press(VK_PAGEDOWN, 0, false, false, true)}},
       {"key Alt+p", "key Ctrl+Shift+c", "key Ctrl+Space", "key Shift+Tab", "key Enter", "key Shift+F10",
        "key Alt+PageDown"}},
      {"keys the script cannot name are left out",
       {{1000, Press(VK_PRINTSCRN, 0)}, {1000, Press(0, '/', false, true)}, {1000, Press(VK_CAPSLOCK, 0)}},
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Record(c.events), c.lines) << c.what;
  }
}

// Every key the script names is recorded under a name that reads back as the same key.
TEST(KeyComboName, ReadsBackAsTheSameCombo) {
  // The last entry also fixes the order of modifiers: Ctrl, Alt, Shift.
  for (const char* combo : {"Tab",  "Shift+Tab", "Enter",  "Escape",          "Space",    "Up",
                            "Down", "Left",      "Right",  "PageUp",          "PageDown", "Home",
                            "End",  "Backspace", "Delete", "Insert",          "F1",       "F12",
                            "a",    "Shift+z",   "7",      "Ctrl+Alt+Shift+q"}) {
    const ScriptParse parsed = ParseScript(std::string("key ") + combo);
    // Must precede std::get, which throws if the variant holds an error instead.
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed)) << combo;
    const KeyCombo key = std::get<std::vector<ScriptCommand>>(parsed).at(0).key;
    EXPECT_EQ(KeyComboName(key), combo);
  }
}

TEST_F(RecorderTest, TheHeaderNamesAScaleOtherThanOne) {
  // Scale is counted in quarters: 6 / 4 gives 1.5 and 9 / 4 gives 2.25, while 4 is one and is left
  // out of the header. The first pair is spelled out because the element type is deduced from it.
  for (const auto& [quarters, header] : {std::pair{4, std::string("# PM_DESKTOP=800x600")},
                                         {6, "# PM_DESKTOP=800x600 PM_SCALE=1.5"},
                                         {8, "# PM_DESKTOP=800x600 PM_SCALE=2"},
                                         {9, "# PM_DESKTOP=800x600 PM_SCALE=2.25"}}) {
    {
      Recorder recorder;
      ASSERT_TRUE(recorder.open(path_));
      recorder.begin({800, 600}, quarters, 0);
      recorder.finish();
    }
    std::ifstream in(path_);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, header);
  }
}

TEST_F(RecorderTest, AFileThatCannotBeMadeIsRefused) {
  Recorder recorder;
  // The folder does not exist, so the file cannot be created.
  EXPECT_FALSE(recorder.open(testing::TempDir() + "no_such_folder/session.txt"));
  EXPECT_FALSE(recorder.active());
  // After a refused open() the remaining calls must be harmless. No expectation follows; the test
  // passes if they return.
  recorder.begin({1, 1}, kQuartersPerUnit, 0);
  recorder.input(Down(1, 1), 0);
  recorder.finish();
}

}  // namespace
}  // namespace pm
