// The keyboard's xkbcommon part, shared by every backend that is handed a keymap (the
// X11 server's, a Wayland compositor's): the keymap and its modifier state, compose and
// dead keys from the locale's compose table, and what a key means to the platform (its
// virtual key and character). It knows nothing of where keys come from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "display/display.h"

namespace pm {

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

using KeymapPtr = std::unique_ptr<xkb_keymap, Unreffer<xkb_keymap_unref>>;
using KeyStatePtr = std::unique_ptr<xkb_state, Unreffer<xkb_state_unref>>;

class Keymap {
 public:
  // nullptr when xkbcommon cannot start.
  static std::unique_ptr<Keymap> Create();

  // The context keymaps are made in.
  xkb_context* context() const { return context_.get(); }
  // Takes a keymap and its state as the backend made them (the X11 server's device).
  void use(KeymapPtr keymap, KeyStatePtr state);
  // Takes a keymap in xkbcommon's text form (what a Wayland compositor sends): false
  // when it does not compile, and the one in use stays.
  bool useText(std::string_view text);
  bool loaded() const { return state_ != nullptr; }
  // The modifier and group state the host reports.
  void updateMask(uint32_t base, uint32_t latched, uint32_t locked, uint32_t baseGroup, uint32_t latchedGroup,
                  uint32_t lockedGroup);

  // The Key event for a press or release of an evdev-based key code (XKB's, X11's:
  // Linux input code + 8), without place or time; nullopt for a key that only fed a
  // compose sequence. A release reports what its press did.
  std::optional<InputEvent> translate(xkb_keycode_t key, bool up);
  Modifiers modifiers() const;
  // Whether the keymap has the key repeat while it is held (the client repeats keys
  // where the host leaves that to it).
  bool repeats(xkb_keycode_t key) const { return keymap_ && xkb_keymap_key_repeats(keymap_.get(), key) != 0; }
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

  Keymap() = default;
  void loadComposeTable();
  // The character a key types, or nullopt when a compose sequence takes the keysym.
  std::optional<uint32_t> typedCharacter(xkb_keycode_t key, xkb_keysym_t sym, const Modifiers& m);

  std::unique_ptr<xkb_context, Unreffer<xkb_context_unref>> context_;
  KeymapPtr keymap_;
  KeyStatePtr state_;
  std::unique_ptr<xkb_compose_table, Unreffer<xkb_compose_table_unref>> composeTable_;
  std::unique_ptr<xkb_compose_state, Unreffer<xkb_compose_state_unref>> compose_;
  bool composeLoaded_ = false;        // loaded when the first key arrives
  std::array<Press, 256> pressed_{};  // by keycode
};

}  // namespace pm
