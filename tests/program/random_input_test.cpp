// Random input against the real executable, headless: thousands of clicks, drags, keys
// and typed text from tools/randinput, for a few seeds, two of them with pointer
// positions far off the desktop. The program must not crash or hang, must end with
// status 0, and every dump taken while it was idle must show the notebook's invariants. RANDINPUT_EVENTS sets the events per seed (default 20 000;
// the tool's own default of 100 000 is the long run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/dump.h"
#include "support/run.h"

namespace {

using nlohmann::json;

constexpr int kDefaultEvents = 20000;
constexpr int kDumpEvery = 500;
constexpr int kSecondsPer20000Events = 110;
const std::string kRandInput = std::string(BINARY_DIR) + "/tools/randinput/randinput";

int EventsPerSeed() {
  const char* text = std::getenv("RANDINPUT_EVENTS");
  const int events = text ? std::atoi(text) : kDefaultEvents;
  return events > 0 ? events : kDefaultEvents;
}

// What must hold whenever the program is idle; one line per broken rule.
std::vector<std::string> BrokenInvariants(const json& dump) {
  std::vector<std::string> broken;
  const json* client = nullptr;
  for (const json& frame : test::dump::TopWindows(dump))
    for (const json& child : frame["children"])
      if (!client && child.value("class", "") == "NoteBookSample") client = &child;
  if (!client) return {"no frame holds the client window"};
  const json* notebook = nullptr;
  for (const json& child : (*client)["children"])
    if (!notebook && child.value("class", "") == "WC_NOTEBOOK") notebook = &child;
  if (!notebook) return {"the client holds no notebook"};

  std::set<int> clientChildren;
  std::multiset<int> dialogIds;
  for (const json& child : (*client)["children"]) {
    clientChildren.insert(child["hwnd"].get<int>());
    if (child["class"] == "WC_FRAME") dialogIds.insert(child["id"].get<int>());
  }
  for (int id : dialogIds)
    if (dialogIds.count(id) > 1) broken.push_back("dialog " + std::to_string(id) + " exists more than once");

  std::set<int> pageWindows;
  for (const json& page : (*notebook)["pages"]) {
    const std::string status = page.value("status", "");
    if (page["top"].get<bool>() && status == "Page 2") broken.push_back("the heading page Page 2 is on top");
    const int window = page.value("window", 0);
    if (window == 0) continue;
    if (!clientChildren.count(window))
      broken.push_back(status + "'s window " + std::to_string(window) + " is not a child of the client");
    if (!pageWindows.insert(window).second)
      broken.push_back("window " + std::to_string(window) + " belongs to more than one page");
  }
  return broken;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Seed {
  int seed;
  int extremePercent;  // pointer positions at the far ends of the script's coordinate range
};

void PrintTo(const Seed& s, std::ostream* out) {
  *out << "seed " << s.seed << ", " << s.extremePercent << "% far off";
}

class RandomInput : public ::testing::TestWithParam<Seed> {};

TEST_P(RandomInput, NoCrashNoHangAndTheNotebookStaysConsistent) {
  ASSERT_TRUE(std::filesystem::exists(kRandInput)) << kRandInput << " is not built";

  // Most pointer events go to the program's frame, wherever it starts.
  test::RunOptions first;
  first.script = {"dump start.json", "close"};
  const test::RunResult started = test::Run(first);
  ASSERT_EQ(started.exitCode, 0) << started.stderrText;
  const json frame = started.json("start.json")["windows"][0];
  const std::string area =
      std::to_string(frame["x"].get<int>()) + "," + std::to_string(frame["y"].get<int>()) + "," +
      std::to_string(frame["cx"].get<int>()) + "," + std::to_string(frame["cy"].get<int>());

  const int events = EventsPerSeed();
  const int seed = GetParam().seed;
  const std::string dir = test::FreshDir("randinput-" + std::to_string(seed));
  const std::string scriptPath = dir + "/random.txt";
  const std::string command = "'" + kRandInput + "' --seed " + std::to_string(seed) + " --events " +
                              std::to_string(events) + " --area " + area + " --dump-every " +
                              std::to_string(kDumpEvery) + " --extreme " +
                              std::to_string(GetParam().extremePercent) + " -o '" + scriptPath + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  test::RunOptions run;
  run.script = ReadLines(scriptPath);
  run.env = {"PM_TRACE="};  // a trace of 100 000 events is large and not needed here
  run.timeoutSeconds = std::max(kSecondsPer20000Events, kSecondsPer20000Events * events / kDefaultEvents);
  const test::RunResult ran = test::Run(run);
  EXPECT_EQ(ran.exitCode, 0) << "seed " << seed << " crashed, hung or failed:\n" << ran.stderrText;

  // The run may have ended early (the system menu's Close, say): every dump it wrote counts.
  std::vector<std::string> dumps;
  for (const auto& entry : std::filesystem::directory_iterator(ran.dir))
    if (entry.path().filename().string().rfind("dump-", 0) == 0) dumps.push_back(entry.path().filename());
  std::sort(dumps.begin(), dumps.end());
  ASSERT_FALSE(dumps.empty()) << "seed " << seed << " wrote no dump";
  for (const std::string& name : dumps) {
    const json dump = ran.json(name);
    ASSERT_TRUE(dump.is_object()) << name << " is not JSON";
    for (const std::string& problem : BrokenInvariants(dump))
      ADD_FAILURE() << "seed " << seed << ", " << name << ": " << problem;
  }
  RecordProperty("last_dump", dumps.back());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInput,
                         ::testing::Values(Seed{1, 0}, Seed{2, 0}, Seed{3, 0}, Seed{4, 10}, Seed{5, 10}),
                         [](const auto& info) {
                           return "Seed" + std::to_string(info.param.seed) +
                                  (info.param.extremePercent ? "FarOff" : "");
                         });

}  // namespace
