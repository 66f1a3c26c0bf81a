// The parameters of mouse messages and WM_CHAR, unpacked in one place for every
// window procedure.
#pragma once

#include <cstdint>

#include <os2.h>

#include "base/geometry.h"

namespace pm {

// The pointer position of a mouse message (mp1), in the window's own pixels.
inline Point MouseAt(MPARAM mp1) {
  return {static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

// The notches a WM_MOUSEWHEEL (mp2) turned: positive away from the user (up).
inline int WheelNotches(MPARAM mp2) { return static_cast<SHORT>(SHORT1FROMMP(mp2)); }

// Whether Shift was held with a mouse message (mp2 carries the KC_* flags).
inline bool ShiftHeld(MPARAM mp2) { return (SHORT2FROMMP(mp2) & KC_SHIFT) != 0; }

// One WM_CHAR.
struct KeyStroke {
  USHORT flags = 0;  // KC_*
  USHORT vk = 0;     // VK_*, 0 unless KC_VIRTUALKEY is set
  uint32_t chr = 0;  // the character, 0 unless KC_CHAR is set

  bool up() const { return (flags & KC_KEYUP) != 0; }
  bool modified() const { return (flags & (KC_CTRL | KC_ALT)) != 0; }
  bool shift() const { return (flags & KC_SHIFT) != 0; }
  bool ctrl() const { return (flags & KC_CTRL) != 0; }
  bool alt() const { return (flags & KC_ALT) != 0; }
  // This virtual key, pressed without Ctrl or Alt.
  bool is(USHORT key) const { return (flags & KC_VIRTUALKEY) && vk == key && !modified(); }
  bool enter() const { return is(VK_NEWLINE) || is(VK_ENTER); }
  // A printable character typed without Ctrl or Alt.
  bool typed() const { return (flags & KC_CHAR) && !modified() && chr >= 0x20 && chr != 0x7F; }
};

inline KeyStroke KeyOf(MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  return {flags, static_cast<USHORT>((flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0),
          (flags & KC_CHAR) ? SHORT1FROMMP(mp2) : 0u};
}

}  // namespace pm
