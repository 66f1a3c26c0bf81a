// A session in the real window, driven by real X input with PM_RECORD set, replays
// headless from its recording to the same end: the same page on top, the same texts,
// the same focus.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/run.h"

namespace {

using e2e::Centre;
using e2e::json;
using e2e::Point;

// What the user sees of a dump: the page on top, every window's text in tree order,
// and which window has the focus, each window named by its class and ID (handles are
// the same only as long as the same windows were made).
struct Seen {
  std::string top;
  std::vector<std::string> texts;
  std::string focus;
};

void Collect(const json& w, int64_t focus, Seen& seen) {
  const std::string name = w.value("class", "") + "#" + std::to_string(w.value("id", 0));
  seen.texts.push_back(name + " " + w.value("text", ""));
  if (w.value("hwnd", int64_t{0}) == focus) seen.focus = name;
  for (const json& c : w.value("children", json::array())) Collect(c, focus, seen);
}

Seen SeenIn(const json& dump) {
  Seen seen;
  seen.top = e2e::TopPage(e2e::Get(dump, "WC_NOTEBOOK"));
  for (const json& w : e2e::TopWindows(dump)) Collect(w, dump.value("focus", int64_t{0}), seen);
  return seen;
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

std::string Desktop() { return std::to_string(e2e::kWidth) + "x" + std::to_string(e2e::kHeight); }

using X11RecordTest = e2e::X11Session;

TEST_F(X11RecordTest, ARecordedSessionReplaysHeadlessToTheSameEnd) {
  const std::string recording = test::FreshDir("x11-record") + "/session.txt";
  const json start =
      Start({"dump start.json", "wait 3000", "dump end.json"}, "start.json", "", {"PM_RECORD=" + recording});
  ASSERT_TRUE(start.is_object());
  ASSERT_NE(window_, 0u) << "no folvex window on the X server";
  const json notebook = e2e::Get(start, "WC_NOTEBOOK");
  const Point tab2 = Centre(e2e::TabRect(notebook, "Page 2")),
              tab3 = Centre(e2e::TabRect(notebook, "Page 3"));

  click(tab3);
  xdo("type 'hello world'");
  xdo("key BackSpace");
  click(tab2);  // on to Page 2A
  xdo("type 'Second'");
  // Where Page 2A's entry field is, from a headless run with the same desktop.
  const auto probe = test::Run({.script = {e2e::At("click", tab2), "dump 2a.json"}, .desktop = Desktop()});
  const json field2a = e2e::Get(probe.json("2a.json"), "WC_ENTRYFIELD", 2101);
  ASSERT_TRUE(field2a.is_object());
  const Point field = Centre(field2a);
  xdo("mousemove --sync " + XPos(field) + " click --repeat 2 --delay 80 1");
  // xdotool's synchronous move waits for a motion: the drag starts off the last click.
  drag({field.x - 20, field.y}, {field.x + 20, field.y});
  xdo("key alt+Next");  // Page 2B
  xdo("type 'B'");
  xdo("key Tab");

  const json end = program_->waitForJson("end.json");
  ASSERT_TRUE(end.is_object());
  EXPECT_EQ(CloseHostWindow().exitCode, 0);

  std::vector<std::string> lines;
  std::ifstream in(recording);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "# PM_DESKTOP=" + Desktop());
  for (const char* expected : {"wait ", "click ", "type hello world", "key Backspace", "type Second",
                               "dblclick ", "drag ", "key Alt+PageDown", "type B", "key Tab"})
    EXPECT_TRUE(HasLineStarting(lines, expected)) << expected << " is not in the recording:\n"
                                                  << testing::PrintToString(lines);
  ASSERT_EQ(lines.back(), "close") << "the host window's close ends the recording";

  // The replay looks at the end where the session did, before the close.
  std::vector<std::string> replay(lines.begin(), lines.end() - 1);
  replay.push_back("dump replay.json");
  const auto r = test::Run({.script = replay, .desktop = Desktop()});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const Seen session = SeenIn(end), replayed = SeenIn(r.json("replay.json"));
  EXPECT_EQ(replayed.top, "Page 2B");
  EXPECT_EQ(replayed.top, session.top);
  EXPECT_EQ(replayed.focus, session.focus);
  EXPECT_EQ(replayed.texts, session.texts);
}

}  // namespace
