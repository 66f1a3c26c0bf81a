// The error reporter: what the user sees and hears for a report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include <nlohmann/json.hpp>

#include "shell.h"
#include "support/run.h"

namespace {

// Calls the error reporter Msg inside the test process and reads back from the trace file which
// boxes, alarms and beeps it caused. The fixture sets the environment before WinInitialize and
// creates a queue, and Events picks one kind of event from the trace. This flag makes the replaced
// nothrow array new return null; it acts on the whole process, so it is set only around one call,
// and TearDown clears it again.
bool g_failNothrowArrays = false;

}  // namespace

// The error reporter takes its buffer with new (std::nothrow); this lets a test make it
// fail. All array forms are replaced together so that every pair matches.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (g_failNothrowArrays) return nullptr;
  // malloc(0) may return null, which the caller would take for a failure, so an empty array asks
  // for one byte.
  return std::malloc(size ? size : 1);
}
// Ignores the flag, so ordinary arrays can still be allocated while the nothrow form fails.
void* operator new[](std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class MsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::FreshDir("msg");
    trace = dir + "/trace.jsonl";
    setenv("PM_BACKEND", "headless", 1);
    setenv("PM_TRACE", trace.c_str(), 1);
    // Faults or a script inherited from the caller's environment would otherwise reach these
    // tests.
    unsetenv("PM_FAULTS");
    unsetenv("PM_SCRIPT");
    hab = WinInitialize(0);
    ASSERT_NE(hab, 0u);
    ASSERT_NE(WinCreateMsgQueue(hab, 0), 0u);
  }
  void TearDown() override {
    g_failNothrowArrays = false;
    WinTerminate(hab);
    unsetenv("PM_TRACE");
  }
  // Reads the whole file again on each call, so the result covers everything traced so far, in the
  // order it happened.
  std::vector<nlohmann::json> Events(const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      auto e = nlohmann::json::parse(line);
      if (e["event"] == kind) out.push_back(e);
    }
    return out;
  }
  std::string dir, trace;
  HAB hab = 0;
};

TEST_F(MsgTest, FormatsCodesInUpperCaseHex) {
  const struct {
    const char* format;
    unsigned code;
    const char* shown;
  } cases[] = {
      {"SetNBPage BKM_QUERYPAGEDATA Invalid page id", 0, "SetNBPage BKM_QUERYPAGEDATA Invalid page id"},
      {"BKM_INSERTPAGE RC(%X)", 0, "BKM_INSERTPAGE RC(0)"},
      {"BKM_INSERTPAGE RC(%X)", 0x2A, "BKM_INSERTPAGE RC(2A)"},
      {"GetDialogDimensions DosGetResource RC(%u)", 1812, "GetDialogDimensions DosGetResource RC(1812)"},
  };
  // The first format has no conversion, so its code is ignored. 0x2A shows as 2A through %X, while
  // %u keeps 1812 decimal.
  for (const auto& c : cases) Msg(c.format, c.code);
  const auto boxes = Events("msgbox");
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i]["text"], cases[i].shown);
    EXPECT_EQ(boxes[i]["title"], "Notebook Control Sample Program");
    EXPECT_EQ(boxes[i]["style"], MB_OK | MB_MOVEABLE);
  }
  const auto alarms = Events("alarm");
  ASSERT_EQ(alarms.size(), std::size(cases));
  EXPECT_EQ(alarms[0]["style"], WA_WARNING);
}

TEST_F(MsgTest, LongTextIsCutAt1023Characters) {
  const std::string longText(3000, 'x');
  // Contains no percent sign, so it passes through as a format unchanged and only the length limit
  // can shorten it.
  Msg(longText.c_str());
  const auto boxes = Events("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"].get<std::string>(), std::string(1023, 'x'));
}

TEST_F(MsgTest, WithoutMemoryOnlyBeeps) {
  g_failNothrowArrays = true;
  Msg("BKM_INSERTPAGE RC(%X)", 1u);
  // Cleared before the trace is read, so the checks themselves run with working allocation.
  g_failNothrowArrays = false;
  EXPECT_TRUE(Events("msgbox").empty());
  EXPECT_TRUE(Events("alarm").empty());
  const auto beeps = Events("beep");
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0]["hz"], 1000);
  EXPECT_EQ(beeps[0]["ms"], 1000);
}

}  // namespace
