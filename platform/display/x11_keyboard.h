// The keyboard through XKB: the user's layout and its changes and the modifier state,
// as the server reports them, handed to the shared Keymap, which turns keys into the
// platform's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

#include "display/display.h"
#include "display/keymap.h"

namespace pm::x11 {

class Keyboard {
 public:
  // nullptr when the server has no usable XKB extension.
  static std::unique_ptr<Keyboard> Create(xcb_connection_t* c);

  // The XKB extension's event code: its events arrive with this response type.
  uint8_t eventBase() const { return eventBase_; }
  // A new keymap (the user switched layouts, a program remapped keys) or a new
  // modifier and group state.
  void handleXkbEvent(const xcb_generic_event_t& e);
  // The Key event for a press or release (both have the layout of a press);
  // nullopt for a key that only fed a compose sequence.
  std::optional<InputEvent> translate(const xcb_key_press_event_t& e, bool up) {
    return keymap_->translate(e.detail, up);
  }
  Modifiers modifiers() const { return keymap_->modifiers(); }
  // The keyboard focus went away: a half-typed compose sequence is dropped.
  void reset() { keymap_->reset(); }

 private:
  Keyboard(xcb_connection_t* c, int32_t device, uint8_t eventBase, std::unique_ptr<Keymap> keymap)
      : c_(c), device_(device), eventBase_(eventBase), keymap_(std::move(keymap)) {}
  // The server's keymap for the core keyboard, handed to the Keymap.
  bool loadKeymap();

  xcb_connection_t* c_;
  int32_t device_;
  uint8_t eventBase_;
  std::unique_ptr<Keymap> keymap_;
};

}  // namespace pm::x11
