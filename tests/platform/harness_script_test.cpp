/*
 * Checks how a script text turns into a list of commands or into one error that names its line.
 * Small builders make the expected commands, and two wrappers reduce a parse to either its
 * commands or its formatted error, so that the tests can compare whole values. Each expected
 * command includes its line number, counted from 1. The last test takes the same result from a
 * file through LoadScript, where reading can fail before any line is parsed.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <os2.h>

#include "harness/script.h"

namespace pm {
namespace {

using Kind = ScriptCommand::Kind;

// Fields not set here or by the caller keep their defaults, which is what a command without those
// arguments is expected to hold.
ScriptCommand Command(Kind kind, int line) {
  ScriptCommand command;
  command.kind = kind;
  command.line = line;
  return command;
}

ScriptCommand Pointer(Kind kind, int line, int x1, int y1, int x2 = 0, int y2 = 0) {
  ScriptCommand command = Command(kind, line);
  command.x1 = x1;
  command.y1 = y1;
  command.x2 = x2;
  command.y2 = y2;
  return command;
}

ScriptCommand WithText(Kind kind, int line, std::string text) {
  ScriptCommand command = Command(kind, line);
  command.text = std::move(text);
  return command;
}

// An unexpected error is recorded as a failure and answered with an empty list, and the calling
// test goes on. A caller that indexes the result must therefore check its size first.
std::vector<ScriptCommand> Parsed(std::string_view text) {
  auto result = ParseScript(text);
  if (auto* error = std::get_if<ScriptError>(&result)) {
    ADD_FAILURE() << FormatScriptError("test.txt", *error);
    return {};
  }
  return std::get<std::vector<ScriptCommand>>(std::move(result));
}

// A text that parses gives "(parsed)", which no formatted error equals, so a line accepted by
// mistake shows up as a plain mismatch. The size limit test also uses it to expect success.
std::string ErrorLine(std::string_view text) {
  const auto result = ParseScript(text);
  if (!std::holds_alternative<ScriptError>(result)) return "(parsed)";
  return FormatScriptError("demo.txt", std::get<ScriptError>(result));
}

std::string ScriptPath(const char* name) { return testing::TempDir() + "harness_script_" + name; }

TEST(Script, ParsesEveryCommand) {
  ScriptCommand wait = Command(Kind::Wait, 10);
  wait.ms = 250;
  ScriptCommand key = Command(Kind::Key, 5);
  // The order is virtual key, character, Shift, Ctrl, Alt.
  key.key = {VK_TAB, 0, true, false, false};
  const std::vector<ScriptCommand> expected = {
      Pointer(Kind::Click, 1, 100, 200),
      Pointer(Kind::DblClick, 2, -5, 0),
      Pointer(Kind::Drag, 3, 1, 2, 3, 4),
      WithText(Kind::Type, 4, "Hello,  w\xC3\xB6rld  "),
      key,
      WithText(Kind::Shot, 6, "out/page1.png"),
      WithText(Kind::Dump, 7, "tree.json"),
      Command(Kind::Close, 8),
      WithText(Kind::Type, 9, " "),  // "type" and two spaces types one space
      wait,
  };
  // Only the one space after "type" is a separator; inner and trailing spaces belong to the text.
  // The last line has no line end and still counts as a command.
  std::vector<ScriptCommand> actual = Parsed(
      "click 100 200\n"
      "dblclick -5 0\n"
      "drag 1 2 3 4\n"
      "type Hello,  w\xC3\xB6rld  \n"
      "key Shift+Tab\n"
      "shot out/page1.png\n"
      "dump tree.json\n"
      "close\n"
      "type  \n"
      "wait 250");
  EXPECT_EQ(actual.size(), expected.size());
  // Stopping at the shorter list keeps the indexing in bounds when the sizes differ, and still
  // shows which commands are wrong.
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    EXPECT_EQ(actual[i], expected[i]) << "command " << i;
  }
}

TEST(Script, SkipsBlankAndCommentLinesAndKeepsLineNumbers) {
  const std::vector<ScriptCommand> commands = Parsed(
      "\xEF\xBB\xBF# a comment\r\n"
      "\r\n"
      "   \t\r\n"
      "  # indented comment\r\n"
      "  click 1 2  \r\n"
      "\tclose\r\n"
      "type a b\r\n");
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0], Pointer(Kind::Click, 5, 1, 2));
  EXPECT_EQ(commands[1], Command(Kind::Close, 6));
  EXPECT_EQ(commands[2], WithText(Kind::Type, 7, "a b"));
  EXPECT_TRUE(Parsed("").empty());
  EXPECT_TRUE(Parsed("\n\n# only comments\n").empty());
}

// Key names and modifiers ignore case, and modifiers come in any order. The case of a letter comes
// from Shift alone: "A" gives 'a' and "Shift+a" gives 'A'. A digit stays as it is, so "Shift+7" is
// '7' with the Shift flag. Space has both a virtual key and a character.
TEST(Script, ParsesKeyCombinations) {
  struct Case {
    std::string_view combo;
    KeyCombo expected;
  };
  const Case cases[] = {
      {"Tab", {VK_TAB, 0, false, false, false}},
      {"Enter", {VK_NEWLINE, 0, false, false, false}},
      {"Escape", {VK_ESC, 0, false, false, false}},
      {"Space", {VK_SPACE, ' ', false, false, false}},
      {"PageUp", {VK_PAGEUP, 0, false, false, false}},
      {"pagedown", {VK_PAGEDOWN, 0, false, false, false}},
      {"Backspace", {VK_BACKSPACE, 0, false, false, false}},
      {"Delete", {VK_DELETE, 0, false, false, false}},
      {"Insert", {VK_INSERT, 0, false, false, false}},
      {"Home", {VK_HOME, 0, false, false, false}},
      {"END", {VK_END, 0, false, false, false}},
      {"Up", {VK_UP, 0, false, false, false}},
      {"Left", {VK_LEFT, 0, false, false, false}},
      {"F1", {VK_F1, 0, false, false, false}},
      {"f12", {VK_F12, 0, false, false, false}},
      {"a", {0, 'a', false, false, false}},
      {"A", {0, 'a', false, false, false}},
      {"Shift+a", {0, 'A', true, false, false}},
      {"7", {0, '7', false, false, false}},
      {"Shift+7", {0, '7', true, false, false}},
      {"Alt+F4", {VK_F4, 0, false, false, true}},
      {"ctrl+ALT+shift+Down", {VK_DOWN, 0, true, true, true}},
      {"Alt+Ctrl+x", {0, 'x', false, true, true}},
  };
  for (const Case& c : cases) {
    const std::vector<ScriptCommand> commands = Parsed("key " + std::string(c.combo));
    ASSERT_EQ(commands.size(), 1u) << c.combo;
    EXPECT_EQ(commands[0].key, c.expected) << c.combo;
  }
}

// Unlike key names, command names are case-sensitive. A number can fail in three ways: 10px is no
// integer, 99999999999 does not fit the integer type, and 32768 fits but lies just above the
// largest coordinate. A control byte in an unknown name is shown as an escape, while valid UTF-8
// is shown unchanged.
TEST(Script, RejectsMalformedLinesNamingTheLine) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"click 1 2\nclick 1\n", "PM_SCRIPT 'demo.txt':2: click needs two coordinates"},
      {"click 1 2 3", "PM_SCRIPT 'demo.txt':1: click needs two coordinates"},
      {"click", "PM_SCRIPT 'demo.txt':1: click needs two coordinates"},
      {"click 1 two", "PM_SCRIPT 'demo.txt':1: click: 'two' is not an integer"},
      {"click 1.5 2", "PM_SCRIPT 'demo.txt':1: click: '1.5' is not an integer"},
      {"click 10px 2", "PM_SCRIPT 'demo.txt':1: click: '10px' is not an integer"},
      {"click +1 2", "PM_SCRIPT 'demo.txt':1: click: '+1' is not an integer"},
      {"dblclick 1 99999999999", "PM_SCRIPT 'demo.txt':1: dblclick: '99999999999' is out of range"},
      {"drag 1 2 3", "PM_SCRIPT 'demo.txt':1: drag needs four coordinates"},
      {"click 32768 0", "PM_SCRIPT 'demo.txt':1: click: '32768' is outside -32768..32767"},
      {"drag 0 0 5 -32769", "PM_SCRIPT 'demo.txt':1: drag: '-32769' is outside -32768..32767"},
      {"drag 1 2 3 4 5", "PM_SCRIPT 'demo.txt':1: drag needs four coordinates"},
      {"\n\n# c\nfrobnicate 1", "PM_SCRIPT 'demo.txt':4: unknown command 'frobnicate'"},
      {"Click 1 2", "PM_SCRIPT 'demo.txt':1: unknown command 'Click'"},
      {"click1 2", "PM_SCRIPT 'demo.txt':1: unknown command 'click1'"},
      {"click\x01 1 2", "PM_SCRIPT 'demo.txt':1: unknown command 'click\\x01'"},
      {"key", "PM_SCRIPT 'demo.txt':1: key needs one key, e.g. Shift+Tab"},
      {"key Shift Tab", "PM_SCRIPT 'demo.txt':1: key needs one key, e.g. Shift+Tab"},
      {"key Return", "PM_SCRIPT 'demo.txt':1: key: unknown key 'Return'"},
      {"key F13", "PM_SCRIPT 'demo.txt':1: key: unknown key 'F13'"},
      {"key \xC3\xA9", "PM_SCRIPT 'demo.txt':1: key: unknown key '\xC3\xA9'"},
      {"key Ctrl+", "PM_SCRIPT 'demo.txt':1: key: 'Ctrl+' names no key"},
      {"key Meta+a", "PM_SCRIPT 'demo.txt':1: key: unknown modifier 'Meta' in 'Meta+a'"},
      {"key +a", "PM_SCRIPT 'demo.txt':1: key: unknown modifier '' in '+a'"},
      {"key Shift+shift+a", "PM_SCRIPT 'demo.txt':1: key: 'shift' given twice in 'Shift+shift+a'"},
      {"type", "PM_SCRIPT 'demo.txt':1: type needs text after one space"},
      {"type \r\n", "PM_SCRIPT 'demo.txt':1: type needs text after one space"},
      {"type caf\xC3", "PM_SCRIPT 'demo.txt':1: type: the text is not valid UTF-8"},
      {"type a\tb",
       "PM_SCRIPT 'demo.txt':1: type: the text holds a control character (use key for those keys)"},
      {"shot", "PM_SCRIPT 'demo.txt':1: shot needs one file name"},
      {"dump a.json b.json", "PM_SCRIPT 'demo.txt':1: dump needs one file name"},
      {"close now", "PM_SCRIPT 'demo.txt':1: close takes no arguments"},
      {"wait", "PM_SCRIPT 'demo.txt':1: wait needs one duration in milliseconds"},
      {"wait -1", "PM_SCRIPT 'demo.txt':1: wait: '-1' is negative"},
      {"wait 1s", "PM_SCRIPT 'demo.txt':1: wait: '1s' is not an integer"},
      {"wait 10 20", "PM_SCRIPT 'demo.txt':1: wait needs one duration in milliseconds"},
  };
  for (const Case& c : cases) {
    // PrintToString escapes line ends and control characters, so a failure shows exactly which
    // input was parsed.
    EXPECT_EQ(ErrorLine(c.text), c.expected) << testing::PrintToString(std::string(c.text));
  }
  // The limit of 1 MiB (1048576 bytes) covers the whole line with its command. Here "type " adds 5
  // bytes to a full MiB and is refused.
  EXPECT_EQ(ErrorLine("click 1 1\ntype " + std::string(1 << 20, 'a')),
            "PM_SCRIPT 'demo.txt':2: the line is longer than 1 MiB");
  // 5 + 1048571 is exactly 1048576 bytes, which is still allowed.
  EXPECT_EQ(ErrorLine("type " + std::string((1 << 20) - 5, 'a')), "(parsed)");
  // Both ends of the coordinate range are legal values.
  EXPECT_EQ(Parsed("drag -32768 32767 32767 -32768"),
            (std::vector<ScriptCommand>{Pointer(Kind::Drag, 1, -32768, 32767, 32767, -32768)}));
}

TEST(Script, LoadsAFileAndReportsOneThatCannotBeRead) {
  const std::string path = ScriptPath("load.txt");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadScript reads it.
  std::ofstream(path) << "click 3 4\nwait 0\n";
  const auto loaded = LoadScript(path);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(loaded));
  EXPECT_EQ(std::get<std::vector<ScriptCommand>>(loaded).size(), 2u);

  const std::string missing = ScriptPath("missing.txt");
  const auto notThere = LoadScript(missing);
  ASSERT_TRUE(std::holds_alternative<ScriptError>(notThere));
  // The failure concerns the file as a whole, so the message has no line number after the name.
  EXPECT_EQ(FormatScriptError(missing, std::get<ScriptError>(notThere)),
            "PM_SCRIPT '" + missing + "': cannot read the script: No such file or directory");

  const auto directory = LoadScript(testing::TempDir());
  ASSERT_TRUE(std::holds_alternative<ScriptError>(directory));
  EXPECT_EQ(std::get<ScriptError>(directory).line, 0);
}

}  // namespace
}  // namespace pm
