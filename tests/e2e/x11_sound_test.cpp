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

TEST(X11Sound, AlarmAndBeepRingTheBellAndAreTraced) {
  if (!test::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  test::Xvfb server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";

  // A listener of our own: XKB reports every ring with the tone it rang at.
  xcb_connection_t* probe = xcb_connect(server.display().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(probe), 0);
  free(xcb_xkb_use_extension_reply(probe, xcb_xkb_use_extension(probe, 1, 0), nullptr));
  xcb_xkb_select_events(probe, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0,
                        XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0, 0, nullptr);
  free(xcb_get_input_focus_reply(probe, xcb_get_input_focus(probe), nullptr));
  const uint8_t xkbEvent = xcb_get_extension_data(probe, &xcb_xkb_id)->first_event;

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

  std::vector<std::pair<int, int>> rings;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       rings.size() < 2 && std::chrono::steady_clock::now() < until;) {
    xcb_generic_event_t* e = xcb_poll_for_event(probe);
    if (!e) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const auto* bell = reinterpret_cast<const xcb_xkb_bell_notify_event_t*>(e);
    if ((e->response_type & 0x7F) == xkbEvent && bell->xkbType == XCB_XKB_BELL_NOTIFY)
      rings.emplace_back(bell->pitch, bell->duration);
    free(e);
  }
  xcb_disconnect(probe);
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

}  // namespace
