// User input made up rather than read from the display: the script's commands and the
// tests' clicks and keys, queued exactly as the display would deliver them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "base/geometry.h"

namespace pm {

// A key as a user names it: the keys pressed, not yet what WM_CHAR carries
// ("Shift+Tab" is VK_TAB with shift; it goes out as VK_BACKTAB, as a keyboard sends it).
struct KeyCombo {
  uint16_t vk = 0;   // VK_* from os2.h; 0 for a letter or digit. "Enter" is VK_NEWLINE.
  uint32_t chr = 0;  // the letter (upper case only with shift) or digit, 0 for other keys;
                     // Space has both VK_SPACE and ' '
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

// Queues mouse and key events in desktop pixels. `settle`, when given, runs after
// each step a user could pause at (a press, each move of a drag, a release, each key),
// so that a test sees every step handled; without it a whole gesture is queued at once.
class InputSynth {
 public:
  explicit InputSynth(std::function<void()> settle = {}) : settle_(std::move(settle)) {}

  void click(Point at);
  void doubleClick(Point at);
  // Button 1 pressed after moving to `at`; released at `at`.
  void buttonDown(Point at);
  void buttonUp(Point at);
  void drag(Point from, Point to);
  // The pointer moved to `at` with no button held down.
  void move(Point at);
  // A click of another button: 2 the right one, 3 the middle one.
  void clickButton(int button, Point at);
  // The wheel turned at `at` by `notches`, positive away from the user.
  void wheel(Point at, int notches);
  void key(const KeyCombo& key);
  // Each character of `utf8` as a key of its own (Space with VK_SPACE too).
  void type(std::string_view utf8);

 private:
  void settle() const {
    if (settle_) settle_();
  }

  std::function<void()> settle_;
};

}  // namespace pm
