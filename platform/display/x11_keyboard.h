// The keyboard through XKB: the user's layout and its changes, modifier state from
// the server, compose and dead keys from the locale's compose table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "display/display.h"

namespace pm::x11 {

// VK_* for the keysyms that have one, 0 for the others.
uint16_t VirtualKeyFor(xkb_keysym_t sym);

// The compose table's locale: the first of LC_ALL, LC_CTYPE and LANG that is set.
std::string ComposeLocale();

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
};

template <auto Unref>
struct Unreffer {
  template <class T>
  void operator()(T* p) const {
    Unref(p);
  }
};

class Keyboard {
 public:
  // nullptr when the server has no usable XKB extension.
  static std::unique_ptr<Keyboard> Create(xcb_connection_t* c);
  // A keyboard whose keymap comes as XKB text (as a Wayland compositor sends it), its
  // modifier state told through setModifierState; nullptr when the text is no keymap.
  static std::unique_ptr<Keyboard> FromKeymap(std::string_view text);

  // The XKB extension's event code: its events arrive with this response type.
  uint8_t eventBase() const { return eventBase_; }
  // A new keymap (the user switched layouts, a program remapped keys) or a new
  // modifier and group state.
  void handleXkbEvent(const xcb_generic_event_t& e);
  // The Key event for a press or release (both have the layout of a press);
  // nullopt for a key that only fed a compose sequence.
  std::optional<InputEvent> translate(const xcb_key_press_event_t& e, bool up) { return translate(e.detail, up); }
  std::optional<InputEvent> translate(xkb_keycode_t key, bool up);
  void setModifierState(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
  // Whether the keymap has the key repeat while it is held.
  bool repeats(xkb_keycode_t key) const;
  Modifiers modifiers() const;
  // The keyboard focus went away: a half-typed compose sequence is dropped.
  void reset();

 private:
  // What a key reported when it went down, so that its release reports the same.
  struct Press {
    bool down = false;
    bool composing = false;  // the press fed a compose sequence and reported nothing
    uint16_t vk = 0;
    uint32_t chr = 0;
  };

  Keyboard(xcb_connection_t* c, int32_t device, uint8_t eventBase)
      : c_(c), device_(device), eventBase_(eventBase) {}
  bool loadKeymap();
  bool adopt(xkb_keymap* keymap);
  void loadComposeTable();
  // The character a key types, or nullopt when a compose sequence takes the keysym.
  std::optional<uint32_t> typedCharacter(xkb_keycode_t key, xkb_keysym_t sym, const Modifiers& m);

  xcb_connection_t* c_;
  int32_t device_;
  uint8_t eventBase_;
  std::unique_ptr<xkb_context, Unreffer<xkb_context_unref>> context_;
  std::unique_ptr<xkb_keymap, Unreffer<xkb_keymap_unref>> keymap_;
  std::unique_ptr<xkb_state, Unreffer<xkb_state_unref>> state_;
  std::unique_ptr<xkb_compose_table, Unreffer<xkb_compose_table_unref>> composeTable_;
  std::unique_ptr<xkb_compose_state, Unreffer<xkb_compose_state_unref>> compose_;
  bool composeLoaded_ = false;        // loaded when the first key arrives
  std::array<Press, 256> pressed_{};  // by keycode
};

}  // namespace pm::x11
