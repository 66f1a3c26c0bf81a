/*
 * Runs a window system inside the test process on the headless backend, drives it with synthetic
 * input and reads back its messages, window dump and pixels. SetUp brings up the system, the queue
 * and the log in that order, and TearDown takes them down in reverse. The input helpers go through
 * Input(), which is given Pump() to run the queue. The pixel helpers end in PixelAt(), which does
 * not pump, so pending paints need a Pump() first.
 */
#include "support/pm_fixture.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "gpi/painter.h"
#include "gpi/palette.h"
#include "harness/harness.h"
#include "support/dump.h"
#include "win/message_names.h"
#include "win/system.h"

namespace test {

namespace {

// Its address also marks a window as a recording parent for the filter in SetUp.
MRESULT ParentProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    pm::PaintSession ps(hwnd);
    return nullptr;
  }
  return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

// Windows of this class carry this procedure, not ParentProc, so SetUp's filter has to test for
// both.
MRESULT DialogColourProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    pm::PaintSession ps(hwnd);
    ps.painter().fill(pm::WindowRect(hwnd), pm::palette::kFace);
    return nullptr;
  }
  return ParentProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void PmTest::SetUp() {
  setenv("PM_BACKEND", "headless", 1);
  unsetenv("PM_SCRIPT");
  unsetenv("PM_TRACE");
  unsetenv("PM_FAULTS");
  unsetenv("PM_DESKTOP");
  hab = WinInitialize(0);
  ASSERT_NE(hab, 0u);
  // The tests read the desktop's pixels at any moment, not only through shots.
  pm::Sys().display->keepPicture();
  hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_NE(hmq, 0u);
  // Filtering by window procedure covers parents made later, without a Watch() for each handle.
  notesLog_.emplace(&notes).Keep([](const Received& r) {
    const pm::Window* w = pm::Find(r.hwnd);
    return (r.msg == WM_CONTROL || r.msg == WM_COMMAND) && w &&
           (w->pfnwp == ParentProc || w->pfnwp == DialogColourProc);
  });
  WinRegisterClass(hab, "TestParent", ParentProc, 0, 0);
  WinRegisterClass(hab, "TestDialogParent", DialogColourProc, 0, 0);
}

// gtest calls this even when an ASSERT in SetUp failed, so either handle may still be 0.
void PmTest::TearDown() {
  notesLog_.reset();
  if (hmq) WinDestroyMsgQueue(hmq);
  if (hab) WinTerminate(hab);
}

HWND PmTest::MakeParent(pm::Rect r) {
  return WinCreateWindow(HWND_DESKTOP, "TestParent", "", WS_VISIBLE, r.x, r.y, r.cx, r.cy, 0, HWND_TOP, 1,
                         nullptr, nullptr);
}

HWND PmTest::MakeDialogParent(pm::Rect r) {
  return WinCreateWindow(HWND_DESKTOP, "TestDialogParent", "", WS_VISIBLE, r.x, r.y, r.cx, r.cy, 0, HWND_TOP,
                         1, nullptr, nullptr);
}

void PmTest::Pump() {
  QMSG q;
  // The cap keeps a window that goes on posting to itself from hanging the test. WM_QUIT is
  // dropped, so messages behind it still run.
  for (int guard = 0; guard < 100000 && pm::PeekMsg(q, true); ++guard) {
    if (q.msg == WM_QUIT) continue;
    pm::DispatchMsg(q);
  }
  pm::UpdateAll();
}

void PmTest::PumpFor(int ms) {
  const uint32_t end = pm::NowMs() + static_cast<uint32_t>(ms);
  // The signed difference survives the 32-bit clock wrapping: from 0xFFFFFFF0, 32 ms ends at 0x10
  // and the difference is still 32, where a plain comparison would stop at once.
  while (static_cast<int32_t>(end - pm::NowMs()) > 0) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Pump();
}

pm::InputSynth PmTest::Input() {
  // The callback captures this, so the result must not outlive the fixture.
  return pm::InputSynth([this] { Pump(); });
}

void PmTest::ButtonDown(pm::Point p) { Input().buttonDown(p); }

void PmTest::ButtonUp(pm::Point p) { Input().buttonUp(p); }

void PmTest::Click(pm::Point p) { Input().click(p); }

void PmTest::Wheel(pm::Point p, int notches) { Input().wheel(p, notches); }

void PmTest::Drag(pm::Point from, pm::Point to) { Input().drag(from, to); }

void PmTest::Key(USHORT vk, uint32_t chr, bool shift, bool ctrl, bool alt) {
  Input().key({vk, chr, shift, ctrl, alt});
}

void PmTest::Type(const std::string& utf8) { Input().type(utf8); }

pm::Point PmTest::CentreOf(HWND hwnd) {
  const pm::Rect r = pm::DesktopRect(hwnd);
  return {r.x + r.cx / 2, r.y + r.cy / 2};
}

void PmTest::Shot(const std::string& name) {
  const std::string dir = std::string(BINARY_DIR) + "/test-output";
  std::filesystem::create_directories(dir);
  pm::WriteScreenshot(dir + "/" + name + ".png");
}

// Notes from all parents are searched, so controls with the same ID under two parents are not told
// apart.
std::vector<USHORT> PmTest::Codes(USHORT id) const {
  std::vector<USHORT> codes;
  for (const Received& r : notes)
    if (r.msg == WM_CONTROL && SHORT1FROMMP(r.mp1) == id) codes.push_back(SHORT2FROMMP(r.mp1));
  return codes;
}

nlohmann::json PmTest::DumpOf(HWND hwnd) {
  const nlohmann::json dump = nlohmann::json::parse(pm::DumpWindows());
  const nlohmann::json* w = dump::ByHwnd(dump, hwnd);
  // Returned as a copy, because w points into the local dump.
  return w ? *w : nullptr;
}

pm::Rgb PmTest::PixelAt(pm::Point p) {
  cairo_surface_t* surface = pm::Sys().display->surface();
  cairo_surface_flush(surface);
  const int height = cairo_image_surface_get_height(surface);
  // A point off the desktop gives a default Rgb, which InkWhere() tests like any other pixel.
  if (p.x < 0 || p.y < 0 || p.x >= cairo_image_surface_get_width(surface) || p.y >= height) return {};
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + (height - 1 - p.y) * cairo_image_surface_get_stride(surface);
  const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[p.x];
  return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)};
}

PmTest::Ink PmTest::InkOf(const pm::Rect& r, pm::Rgb colour) {
  return InkWhere(r, [&](pm::Rgb c) { return c == colour; });
}

PmTest::Ink PmTest::InkOn(const pm::Rect& r, pm::Rgb background) {
  return InkWhere(r, [&](pm::Rgb c) { return c != background; });
}

PmTest::Ink PmTest::InkWhere(const pm::Rect& r, const std::function<bool(pm::Rgb)>& counts) {
  Ink ink;
  int32_t left = INT32_MAX, bottom = INT32_MAX, right = INT32_MIN, top = INT32_MIN;
  for (int32_t y = r.y; y < r.top(); ++y)
    for (int32_t x = r.x; x < r.right(); ++x) {
      if (!counts(PixelAt({x, y}))) continue;
      ++ink.pixels;
      left = std::min(left, x);
      // The right and top edges are exclusive: hits at x 3 and 7 give left 3, right 8 and a width
      // of 5.
      right = std::max(right, x + 1);
      bottom = std::min(bottom, y);
      top = std::max(top, y + 1);
    }
  if (ink.pixels > 0) ink.box = {left, bottom, right - left, top - bottom};
  return ink;
}

}  // namespace test
