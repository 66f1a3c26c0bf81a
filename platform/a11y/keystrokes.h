// A key as the accessibility registry's listeners hear it (a screen reader echoes what
// is typed and takes its own commands from these): X keysyms, keycodes and modifiers.
#pragma once

#include <cstdint>
#include <string>

#include "display/display.h"

namespace pm::a11y {

struct Keystroke {
  uint32_t type = 0;      // 0 pressed, 1 released
  int32_t keysym = 0;     // the X keysym, 0 when the key has none
  int16_t keycode = 0;    // the X keycode (the scan code + 8), 0 where not known
  int16_t modifiers = 0;  // X modifier bits: Shift 1, Control 4, Mod1 (Alt) 8
  int32_t timeMs = 0;
  std::string text;  // the character typed, or the key's name ("BackSpace", "Left")
  bool isText = false;
};

Keystroke KeystrokeOf(const InputEvent& key);

}  // namespace pm::a11y
