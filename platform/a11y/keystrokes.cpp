#include "a11y/keystrokes.h"

#include <os2.h>

#include "base/utf8.h"

namespace pm::a11y {

namespace {

struct NamedKey {
  uint16_t vk;
  int32_t keysym;
  const char* name;
};

// The X keysyms and names of the virtual keys.
constexpr NamedKey kKeys[] = {
    {VK_BREAK, 0xff6b, "Break"},
    {VK_BACKSPACE, 0xff08, "BackSpace"},
    {VK_TAB, 0xff09, "Tab"},
    {VK_BACKTAB, 0xfe20, "ISO_Left_Tab"},
    {VK_NEWLINE, 0xff0d, "Return"},
    {VK_SHIFT, 0xffe1, "Shift_L"},
    {VK_CTRL, 0xffe3, "Control_L"},
    {VK_ALT, 0xffe9, "Alt_L"},
    {VK_ALTGRAF, 0xfe03, "ISO_Level3_Shift"},
    {VK_PAUSE, 0xff13, "Pause"},
    {VK_CAPSLOCK, 0xffe5, "Caps_Lock"},
    {VK_ESC, 0xff1b, "Escape"},
    {VK_SPACE, 0x0020, "space"},
    {VK_PAGEUP, 0xff55, "Page_Up"},
    {VK_PAGEDOWN, 0xff56, "Page_Down"},
    {VK_END, 0xff57, "End"},
    {VK_HOME, 0xff50, "Home"},
    {VK_LEFT, 0xff51, "Left"},
    {VK_UP, 0xff52, "Up"},
    {VK_RIGHT, 0xff53, "Right"},
    {VK_DOWN, 0xff54, "Down"},
    {VK_PRINTSCRN, 0xff61, "Print"},
    {VK_INSERT, 0xff63, "Insert"},
    {VK_DELETE, 0xffff, "Delete"},
    {VK_SCRLLOCK, 0xff14, "Scroll_Lock"},
    {VK_NUMLOCK, 0xff7f, "Num_Lock"},
    {VK_ENTER, 0xff8d, "KP_Enter"},
    {VK_SYSRQ, 0xff15, "Sys_Req"},
    {VK_F1, 0xffbe, "F1"},
    {VK_F2, 0xffbf, "F2"},
    {VK_F3, 0xffc0, "F3"},
    {VK_F4, 0xffc1, "F4"},
    {VK_F5, 0xffc2, "F5"},
    {VK_F6, 0xffc3, "F6"},
    {VK_F7, 0xffc4, "F7"},
    {VK_F8, 0xffc5, "F8"},
    {VK_F9, 0xffc6, "F9"},
    {VK_F10, 0xffc7, "F10"},
    {VK_F11, 0xffc8, "F11"},
    {VK_F12, 0xffc9, "F12"},
};

bool Printable(uint32_t chr) { return chr >= 0x20 && chr != 0x7f && chr <= 0x10FFFF; }

}  // namespace

Keystroke KeystrokeOf(const InputEvent& key) {
  Keystroke k;
  k.type = key.up ? 1 : 0;
  k.keycode = static_cast<int16_t>(key.scan ? key.scan + 8 : 0);
  k.modifiers = static_cast<int16_t>((key.shift ? 1 : 0) | (key.ctrl ? 4 : 0) | (key.alt ? 8 : 0));
  k.timeMs = static_cast<int32_t>(key.timeMs);
  if (Printable(key.chr)) {
    // Latin-1 keysyms are the characters themselves; the rest are offset into Unicode's.
    k.keysym = static_cast<int32_t>(key.chr < 0x100 ? key.chr : 0x01000000u | key.chr);
    AppendUtf8(k.text, key.chr);
    k.isText = true;
    return k;
  }
  for (const NamedKey& named : kKeys)
    if (named.vk == key.vk) {
      k.keysym = named.keysym;
      k.text = named.name;
      return k;
    }
  return k;
}

}  // namespace pm::a11y
