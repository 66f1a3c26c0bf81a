// What the user hears under the real window: WinAlarm and DosBeep ring the X bell,
// the beep at its own pitch and length, and the trace records both as it does headless.
#include <gtest/gtest.h>
#include <os2.h>
#include <xcb/xcb.h>

// xcb/xkb.h names a structure member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run.h"
#include "support/xvfb.h"

namespace {

// A listener of our own: XKB reports every ring with the tone it rang at.
class BellListener {
 public:
  explicit BellListener(const std::string& display) : probe_(xcb_connect(display.c_str(), nullptr)) {
    free(xcb_xkb_use_extension_reply(probe_, xcb_xkb_use_extension(probe_, 1, 0), nullptr));
    xcb_xkb_select_events(probe_, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0, 0, nullptr);
    free(xcb_get_input_focus_reply(probe_, xcb_get_input_focus(probe_), nullptr));
    xkbEvent_ = xcb_get_extension_data(probe_, &xcb_xkb_id)->first_event;
  }
  ~BellListener() { xcb_disconnect(probe_); }
  BellListener(const BellListener&) = delete;
  BellListener& operator=(const BellListener&) = delete;

  bool connected() const { return xcb_connection_has_error(probe_) == 0; }
  // The rings heard, (pitch, duration) each, until `count` came or five seconds passed.
  std::vector<std::pair<int, int>> rings(size_t count) {
    std::vector<std::pair<int, int>> heard;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         heard.size() < count && std::chrono::steady_clock::now() < until;) {
      xcb_generic_event_t* e = xcb_poll_for_event(probe_);
      if (!e) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const auto* bell = reinterpret_cast<const xcb_xkb_bell_notify_event_t*>(e);
      if ((e->response_type & 0x7F) == xkbEvent_ && bell->xkbType == XCB_XKB_BELL_NOTIFY)
        heard.emplace_back(bell->pitch, bell->duration);
      free(e);
    }
    return heard;
  }

 private:
  xcb_connection_t* probe_;
  uint8_t xkbEvent_ = 0;
};

TEST(X11Sound, AlarmAndBeepRingTheBellAndAreTraced) {
  if (!test::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  test::Xvfb server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  BellListener listener(server.display());
  ASSERT_TRUE(listener.connected());

  const std::string trace = test::FreshDir("x11-sound") + "/trace.jsonl";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("PM_BACKEND", "x11", 1);
  setenv("PM_TRACE", trace.c_str(), 1);
  unsetenv("PM_SCRIPT");
  unsetenv("PM_FAULTS");
  const HAB hab = WinInitialize(0);
  ASSERT_NE(hab, 0u);
  EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
  EXPECT_EQ(DosBeep(880, 60), 0u);
  WinTerminate(hab);
  unsetenv("PM_TRACE");
  unsetenv("PM_BACKEND");

  const auto rings = listener.rings(2);
  ASSERT_EQ(rings.size(), 2u) << "the alarm and the beep each ring once; rang "
                              << testing::PrintToString(rings);
  EXPECT_EQ(rings[1], (std::pair<int, int>{880, 60}));

  std::vector<nlohmann::json> heard;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto e = nlohmann::json::parse(line, nullptr, false);
    if (e.value("event", "") == "alarm" || e.value("event", "") == "beep") heard.push_back(e);
  }
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (nlohmann::json{{"event", "alarm"}, {"style", WA_ERROR}}));
  EXPECT_EQ(heard[1], (nlohmann::json{{"event", "beep"}, {"hz", 880}, {"ms", 60}}));
}

// The windowing system fails to start while the display is there: the program's alarm
// about it still rings.
TEST(X11Sound, TheAlarmAfterAFailedStartRings) {
  if (!test::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  test::Xvfb server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  BellListener listener(server.display());
  ASSERT_TRUE(listener.connected());
  const auto r = test::Run({.faults = "WinInitialize", .backend = "x11", .env = {server.env()}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.stderrText, "WinInitialize failed!");
  EXPECT_EQ(listener.rings(1).size(), 1u);
  EXPECT_EQ(r.events("alarm").size(), 1u);
}

}  // namespace
