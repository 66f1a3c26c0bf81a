// The program's start-up and shut-down, run as the real executable under the harness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

// Names come out in trace order with repeats kept, so comparing the whole list also catches a call
// nobody expected. An event without an api gives an empty name instead of throwing.
std::vector<std::string> Apis(const test::RunResult& r) {
  std::vector<std::string> out;
  for (const auto& e : r.events("call")) out.push_back(e.value("api", ""));
  return out;
}

// True once the call is in the trace, whether or not it succeeded: a call failed by a fault still
// counts.
bool Called(const test::RunResult& r, const std::string& api) { return !r.calls(api).empty(); }

TEST(Startup, WindowingSystemFailing) {
  // A fault given by name alone carries no error code, and the expected message shows none.
  const auto r = test::Run({.faults = "WinInitialize"});
  EXPECT_EQ(r.stderrText, "WinInitialize failed!");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.events("msgbox").empty());
  EXPECT_FALSE(Called(r, "WinCreateMsgQueue"));
  EXPECT_FALSE(Called(r, "WinCreateStdWindow"));
  // The system never came up, yet the program's alarm is traced and sounds.
  EXPECT_EQ(Apis(r), (std::vector<std::string>{"WinInitialize", "WinAlarm"}));
  ASSERT_EQ(r.calls("WinAlarm").size(), 1u);
  EXPECT_EQ(r.calls("WinAlarm")[0]["result"], 1);
  ASSERT_EQ(r.events("alarm").size(), 1u);
  EXPECT_EQ(r.events("alarm")[0]["style"], 2);
}

TEST(Startup, MessageQueueFailing) {
  // The value after = is the error code. The program prints it in hex without the prefix, so 0x2A
  // reads RC(2A).
  const auto r = test::Run({.faults = "WinCreateMsgQueue=0x2A"});
  EXPECT_EQ(r.stderrText, "WinCreateMsgQueue RC(2A)");
  EXPECT_EQ(r.exitCode, 1);
  // The system was already up when the queue failed, so it must still be shut down, unlike after a
  // failed WinInitialize.
  EXPECT_TRUE(Called(r, "WinTerminate"));
  EXPECT_FALSE(Called(r, "WinRegisterClass"));
  EXPECT_TRUE(r.events("msgbox").empty());
  ASSERT_FALSE(r.events("alarm").empty());
  EXPECT_EQ(r.events("alarm")[0]["style"], 2);
}

TEST(Startup, ClassRegistrationFailing) {
  const auto r = test::Run({.faults = "WinRegisterClass=0x1234"});
  // With a queue in place the error goes to a message box, and stderr must stay empty.
  const auto boxes = r.events("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"], "WinRegisterClass RC(1234)");
  EXPECT_EQ(boxes[0]["title"], "Notebook Control Sample Program");
  EXPECT_EQ(boxes[0]["style"], 0x4000);
  EXPECT_FALSE(Called(r, "WinCreateStdWindow"));
  EXPECT_TRUE(Called(r, "WinDestroyMsgQueue"));
  EXPECT_TRUE(Called(r, "WinTerminate"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.stderrText.empty()) << r.stderrText;
}

TEST(Startup, NormalSessionTearsDownInOrder) {
  const auto r = test::Run({.script = {"dump start.json", "close"}});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_TRUE(r.events("msgbox").empty());
  const auto apis = Apis(r);
  std::vector<std::string> teardown;
  for (const std::string& a : apis)
    if (a == "WinDestroyWindow" || a == "WinDestroyMsgQueue" || a == "WinTerminate") teardown.push_back(a);
  // Guards the end() - 3 below, which would point before the start of a shorter list.
  ASSERT_GE(teardown.size(), 3u);
  // Only the last three are compared, so windows destroyed earlier do not matter.
  EXPECT_EQ(std::vector<std::string>(teardown.end() - 3, teardown.end()),
            (std::vector<std::string>{"WinDestroyWindow", "WinDestroyMsgQueue", "WinTerminate"}));
  // Checked on the unfiltered list, because teardown would hide some other call made after
  // WinTerminate.
  EXPECT_EQ(apis.back(), "WinTerminate");
  const auto dump = r.json("start.json");
  ASSERT_TRUE(dump.is_object());
  const auto& frame = dump["windows"][0];
  EXPECT_EQ(frame["class"], "WC_FRAME");
  EXPECT_EQ(frame["text"], "Notebook Control Sample Program");
  EXPECT_TRUE(frame["visible"].get<bool>());
  EXPECT_EQ(dump["active"], frame["hwnd"]);
}

TEST(Startup, MalformedHarnessSettingsStopWithOneLine) {
  const struct {
    std::vector<std::string> env;
    std::string says;
  } cases[] = {
      {{"PM_FAULTS=WinGetPS@x"}, "PM_FAULTS"},
      {{"PM_DESKTOP=0x768"}, "PM_DESKTOP"},
      {{"PM_SCALE=2x"}, "PM_SCALE"},
      {{"PM_BACKEND=vga"}, "PM_BACKEND"},
      {{"PM_RECORD=no_such_folder/session.txt"}, "PM_RECORD"},
  };
  for (const auto& c : cases) {
    test::RunOptions o;
    o.env = c.env;
    const auto r = test::Run(o);
    EXPECT_NE(r.exitCode, 0) << c.says;
    // rfind from position 0 matches only at the start, so the message must begin with the
    // setting's name.
    EXPECT_EQ(r.stderrText.rfind(c.says, 0), 0u) << r.stderrText;
    EXPECT_NE(r.stderrText.find('\n'), std::string::npos);
  }
  const auto bad = test::Run({.script = {"click 1"}});
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.stderrText.find("script.txt':1:"), std::string::npos) << bad.stderrText;
}

}  // namespace
