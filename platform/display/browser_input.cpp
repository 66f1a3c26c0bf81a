/*
 * Turns DOM key names, composed characters, mouse buttons and pointer shapes into the platform's
 * terms and CSS cursor names, keeping no state between calls. A key event goes through up to three
 * stages: the Menu key's special case, the tables of named keys, then a test whether the name is
 * itself one character. What none of them takes yields no event.
 */
#include "display/browser_input.h"

#include <array>
#include <utility>

#include "base/utf8.h"
#include "os2.h"

namespace pm {

namespace {

// DOM key names of the keys that have a virtual key of their own.
constexpr std::array<std::pair<std::string_view, uint16_t>, 32> kNamedKeys{{
    {"Tab", VK_TAB},           {"Enter", VK_NEWLINE},     {"Escape", VK_ESC},
    {"Backspace", VK_BACKSPACE}, {"Delete", VK_DELETE},   {"Insert", VK_INSERT},
    {"Home", VK_HOME},         {"End", VK_END},           {"PageUp", VK_PAGEUP},
    {"PageDown", VK_PAGEDOWN}, {"ArrowLeft", VK_LEFT},    {"ArrowUp", VK_UP},
    {"ArrowRight", VK_RIGHT},  {"ArrowDown", VK_DOWN},    {"Shift", VK_SHIFT},
    {"Control", VK_CTRL},      {"Alt", VK_ALT},           {"Meta", VK_ALT},
    {"AltGraph", VK_ALTGRAF},  {"Pause", VK_PAUSE},       {"CapsLock", VK_CAPSLOCK},
    {"NumLock", VK_NUMLOCK},   {"ScrollLock", VK_SCRLLOCK}, {"PrintScreen", VK_PRINTSCRN},
    {"F1", VK_F1},             {"F2", VK_F2},             {"F3", VK_F3},
    {"F4", VK_F4},             {"F5", VK_F5},             {"F6", VK_F6},
    {"F7", VK_F7},             {"F8", VK_F8},
}};
constexpr std::array<std::pair<std::string_view, uint16_t>, 4> kMoreNamedKeys{{
    {"F9", VK_F9}, {"F10", VK_F10}, {"F11", VK_F11}, {"F12", VK_F12}}};

// The characters the platform's WM_CHAR carries beside these keys' virtual keys.
uint32_t CharacterOfKey(uint16_t vk) {
  switch (vk) {
    case VK_TAB: case VK_BACKTAB: return 0x09;
    case VK_NEWLINE: case VK_ENTER: return 0x0D;
    case VK_ESC: return 0x1B;
    case VK_BACKSPACE: return 0x08;
    default: return 0;
  }
}

// Zero means the name is in neither table. The match is exact, so "a" goes on to the character
// test.
uint16_t NamedKey(std::string_view key) {
  for (const auto& [name, vk] : kNamedKeys)
    if (name == key) return vk;
  for (const auto& [name, vk] : kMoreNamedKeys)
    if (name == key) return vk;
  return 0;
}

// The one character a printable key's name is (as UTF-8), or 0.
char32_t SingleCharacter(std::string_view key) {
  if (key.empty()) return 0;
  const Utf8Step first = DecodeUtf8(key, 0);
  // The decoded character must span the whole name: "é" is two bytes but one character and passes,
  // while "Dead" decodes to a one-byte "D" out of four and gives 0.
  return first.valid && first.length == key.size() ? first.code : 0;
}

}  // namespace

std::optional<InputEvent> KeyEventFromBrowser(const BrowserKey& key) {
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.up = key.up;
  event.shift = key.shift, event.ctrl = key.ctrl, event.alt = key.alt;
  if (key.key == "ContextMenu") {
    // The platform has no key of its own for the Menu key: it gives Shift+F10, which
    // opens a context menu where there is one.
    event.vk = VK_F10;
    event.shift = true;
    return event;
  }
  if (const uint16_t vk = NamedKey(key.key)) {
    event.vk = vk;
    // Both Enter keys have the DOM name "Enter"; only the code tells the keypad's apart.
    if (vk == VK_NEWLINE && key.code == "NumpadEnter") event.vk = VK_ENTER;
    if (vk == VK_TAB && key.shift) event.vk = VK_BACKTAB;
    // Looked up by event.vk, after the two replacements above, so Shift+Tab carries VK_BACKTAB
    // with 0x09.
    event.chr = CharacterOfKey(event.vk);
    return event;
  }
  const char32_t c = SingleCharacter(key.key);
  // A name of several characters arrives here as 0, so the first test drops it along with the
  // control characters.
  if (c < 0x20 || c == 0x7F) return std::nullopt;  // "Dead", "Process", "Unidentified", ...
  event.chr = c;
  if (c == U' ') event.vk = VK_SPACE;
  return event;
}

// The event is a press, as `up` stays false; the browser display queues it and then a copy with
// `up` set.
InputEvent CharacterEventFromBrowser(char32_t c) {
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.chr = c;
  if (c == U' ') event.vk = VK_SPACE;
  return event;
}

int ButtonFromBrowser(int domButton) {
  // The DOM counts left, middle, right from 0 while the platform puts right before middle, so
  // adding one would not do. On a 0 the browser display drops the event.
  switch (domButton) {
    case 0: return 1;
    case 2: return 2;
    case 1: return 3;
    default: return 0;
  }
}

std::string_view CssCursorFor(PointerShape shape) {
  switch (shape) {
    case PointerShape::Arrow: return "default";
    case PointerShape::Text: return "text";
    case PointerShape::Wait: return "wait";
    case PointerShape::Move: return "move";
    case PointerShape::SizeNWSE: return "nwse-resize";
    case PointerShape::SizeNESW: return "nesw-resize";
    case PointerShape::SizeWE: return "ew-resize";
    case PointerShape::SizeNS: return "ns-resize";
  }
  return "default";
}

}  // namespace pm
