// A headless window system for in-process tests, with a recording owner window and
// helpers that feed input the way the script does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <os2.h>

#include "base/geometry.h"
#include "display/display.h"
#include "support/message_log.h"
#include "win/input_synth.h"

namespace test {

class PmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A visible frame-less parent window of the desktop at (x, y, cx, cy); the
  // WM_CONTROL and WM_COMMAND it receives are recorded into `notes`.
  HWND MakeParent(pm::Rect r = {0, 0, 600, 400});
  // The same on the dialog background colour, as controls sit on a page dialog.
  HWND MakeDialogParent(pm::Rect r = {0, 0, 600, 400});
  // Runs the queue until nothing is left (posted, input, timers due, paints).
  void Pump();
  // Runs the queue for `ms` milliseconds of real time, timers included.
  void PumpFor(int ms);
  // Input at desktop pixels, made as the script makes it; each step runs the queue.
  pm::InputSynth Input();
  void Click(pm::Point desktop);
  void Drag(pm::Point from, pm::Point to);
  // Button 1 held down at a point (after moving there), and let go; for holds that repeat.
  void ButtonDown(pm::Point desktop);
  void ButtonUp(pm::Point desktop);
  // The wheel turned by `notches` at a point (positive away from the user).
  void Wheel(pm::Point desktop, int notches);
  void Key(USHORT vk, uint32_t chr = 0, bool shift = false, bool ctrl = false, bool alt = false);
  void Type(const std::string& utf8);
  // The centre of a window in desktop pixels.
  pm::Point CentreOf(HWND hwnd);
  // Writes the desktop to build/test-output/<name>.png for people to look at.
  void Shot(const std::string& name);
  // The colour of a desktop pixel as last painted (origin at the lower left).
  pm::Rgb PixelAt(pm::Point desktop);
  // Where a colour shows inside a desktop rectangle: how many pixels have exactly that
  // colour, and the rectangle round them (empty when there are none).
  struct Ink {
    pm::Rect box;
    int pixels = 0;
  };
  Ink InkOf(const pm::Rect& desktop, pm::Rgb colour);
  // The same for every pixel not of the background colour (smoothed text included).
  Ink InkOn(const pm::Rect& desktop, pm::Rgb background);
  // The notification codes of the WM_CONTROL notes from control `id`, in order.
  std::vector<USHORT> Codes(USHORT id) const;
  // The window's entry in pm::DumpWindows() (null when it is not there).
  nlohmann::json DumpOf(HWND hwnd);

  HAB hab = 0;
  HMQ hmq = 0;
  std::vector<Received> notes;  // WM_CONTROL and WM_COMMAND the parents received, in order

 private:
  Ink InkWhere(const pm::Rect& desktop, const std::function<bool(pm::Rgb)>& counts);

  std::optional<MessageLog> notesLog_;
};

}  // namespace test
