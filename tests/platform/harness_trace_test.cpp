/*
 * Checks the event trace, a file with one JSON object per line that is appended to as events
 * happen. A call hands out an ID, and the matching ret repeats it, so that nested calls can be
 * paired again; other events carry no ID. The fixture gives each test its own file, and the tests
 * read it back while the trace is still open.
 */
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "harness/trace.h"

namespace pm {
namespace {

class TraceTest : public testing::Test {
 protected:
  // The test's name in the path keeps tests from sharing a file. Removing it first matters because
  // opening appends: lines left by an aborted run would mix with the new ones.
  void SetUp() override {
    path_ = testing::TempDir() + "harness_trace_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl";
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // Opens the file afresh each time, so it sees only what the trace has already handed to the
  // system, not what still sits in a buffer.
  std::vector<std::string> Lines() const {
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string path_;
};

TEST_F(TraceTest, WritesEachEventAsOneLineAsItHappens) {
  Trace trace;
  ASSERT_TRUE(trace.open(path_));
  EXPECT_TRUE(trace.active());
  const uint64_t queue = trace.call("WinCreateMsgQueue");
  // Visible before the trace is closed: a crash later keeps it.
  EXPECT_EQ(Lines(), std::vector<std::string>{R"({"event":"call","id":1,"api":"WinCreateMsgQueue"})"});
  trace.ret(queue, "WinCreateMsgQueue", 1);

  // A call made while another runs gets its own ID and returns first.
  const uint64_t outer = trace.call("WinSendMsg", [](JsonWriter& json) {
    json.field("msg", "BKM_INSERTPAGE");
    json.field("hwnd", 12u);
  });
  const uint64_t inner = trace.call("WinSendMsg");
  trace.ret(inner, "WinSendMsg", -1);
  trace.msgbox("Error \"1\"", "Line one\nline two", 16384);
  trace.alarm(0);
  trace.beep(1000, 1000);
  trace.ret(outer, "WinSendMsg", 3);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{
                R"({"event":"call","id":1,"api":"WinCreateMsgQueue"})",
                R"({"event":"ret","id":1,"api":"WinCreateMsgQueue","result":1})",
                R"({"event":"call","id":2,"api":"WinSendMsg","msg":"BKM_INSERTPAGE","hwnd":12})",
                R"({"event":"call","id":3,"api":"WinSendMsg"})",
                R"({"event":"ret","id":3,"api":"WinSendMsg","result":-1})",
                R"({"event":"msgbox","title":"Error \"1\"","text":"Line one\u000Aline two","style":16384})",
                R"({"event":"alarm","style":0})",
                R"({"event":"beep","hz":1000,"ms":1000})",
                R"({"event":"ret","id":2,"api":"WinSendMsg","result":3})",
            }));
}

TEST_F(TraceTest, AppendsToAnExistingFile) {
  std::ofstream(path_) << "{\"event\":\"earlier\"}\n";
  {
    Trace trace;
    ASSERT_TRUE(trace.open(path_));
    trace.alarm(2);
  }
  Trace again;
  ASSERT_TRUE(again.open(path_));
  again.beep(440, 50);
  EXPECT_EQ(Lines(), (std::vector<std::string>{R"({"event":"earlier"})", R"({"event":"alarm","style":2})",
                                               R"({"event":"beep","hz":440,"ms":50})"}));
}

TEST_F(TraceTest, AnInactiveTraceWritesNothing) {
  Trace trace;
  EXPECT_FALSE(trace.open(testing::TempDir() + "no_such_folder/trace.jsonl"));
  EXPECT_FALSE(trace.active());
  // Without a file no ID is handed out: the answer is 0, while real IDs start at 1.
  EXPECT_EQ(trace.call("WinInitialize"), 0u);
  trace.ret(1, "WinInitialize", 1);
  trace.beep(1, 1);

  Trace moved;
  ASSERT_TRUE(moved.open(path_));
  // The file passes to the target. The source becomes inactive, so its alarm(1) below must leave
  // no line.
  Trace target = std::move(moved);
  EXPECT_FALSE(moved.active());
  target.alarm(0);
  moved.alarm(1);
  EXPECT_EQ(Lines(), std::vector<std::string>{R"({"event":"alarm","style":0})"});
}

}  // namespace
}  // namespace pm
