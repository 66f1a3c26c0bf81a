/*
 * Turns key codes into Key events through xkbcommon. A keymap and its state arrive through use or
 * useText, and updateMask feeds the modifiers in; without a state, translate yields nothing. A
 * press goes from keysym to virtual key and, through the compose state, to a character, and the
 * result is kept per key code so that the release can repeat it. The compose table is read on the
 * first translate.
 */
#include "display/keymap.h"

#include <cstdlib>
#include <utility>

#include <os2.h>

#include "base/utf8.h"

namespace pm {
namespace {

// Keypad navigation keysyms share the virtual key of their main-block twins, while Return and
// KP_Enter stay apart. F1 to F12 are computed in VirtualKeyFor instead.
constexpr std::pair<xkb_keysym_t, uint16_t> kVirtualKeys[] = {
    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_KP_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_BACKTAB},
    {XKB_KEY_Return, VK_NEWLINE},
    {XKB_KEY_KP_Enter, VK_ENTER},
    {XKB_KEY_Escape, VK_ESC},
    {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_KP_Space, VK_SPACE},
    {XKB_KEY_BackSpace, VK_BACKSPACE},
    {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_KP_Home, VK_HOME},
    {XKB_KEY_End, VK_END},
    {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_Page_Up, VK_PAGEUP},
    {XKB_KEY_KP_Page_Up, VK_PAGEUP},
    {XKB_KEY_Page_Down, VK_PAGEDOWN},
    {XKB_KEY_KP_Page_Down, VK_PAGEDOWN},
    {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_KP_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},
    {XKB_KEY_KP_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},
    {XKB_KEY_Control_L, VK_CTRL},
    {XKB_KEY_Control_R, VK_CTRL},
    {XKB_KEY_Alt_L, VK_ALT},
    {XKB_KEY_Alt_R, VK_ALT},
    {XKB_KEY_Meta_L, VK_ALT},
    {XKB_KEY_Meta_R, VK_ALT},
    {XKB_KEY_ISO_Level3_Shift, VK_ALTGRAF},
    {XKB_KEY_Pause, VK_PAUSE},
    {XKB_KEY_Break, VK_BREAK},
    {XKB_KEY_Caps_Lock, VK_CAPSLOCK},
    {XKB_KEY_Num_Lock, VK_NUMLOCK},
    {XKB_KEY_Scroll_Lock, VK_SCRLLOCK},
    {XKB_KEY_Print, VK_PRINTSCRN},
    {XKB_KEY_Sys_Req, VK_SYSRQ},
};

// Characters a key with a virtual key may carry, as the platform's WM_CHAR does.
bool IsControlCharacterOfKey(uint32_t chr) {
  // Backspace, tab, carriage return and escape.
  return chr == 0x08 || chr == 0x09 || chr == 0x0D || chr == 0x1B;
}

}  // namespace

uint16_t VirtualKeyFor(xkb_keysym_t sym) {
  // Both ranges are consecutive: F3 is two past F1 on either side, giving VK_F1 + 2.
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return static_cast<uint16_t>(VK_F1 + (sym - XKB_KEY_F1));
  for (const auto& [keysym, vk] : kVirtualKeys) {
    if (keysym == sym) return vk;
  }
  return 0;
}

std::string ComposeLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as unset, so the next name is tried.
    if (value && *value) return value;
  }
  return "C";
}

std::unique_ptr<Keymap> Keymap::Create() {
  std::unique_ptr<Keymap> keymap(new Keymap());
  keymap->context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!keymap->context_) return nullptr;
  return keymap;
}

// pressed_ is left alone: a key held while the keymap changes still releases as it was pressed.
void Keymap::use(KeymapPtr keymap, KeyStatePtr state) {
  keymap_ = std::move(keymap);
  state_ = std::move(state);
}

bool Keymap::useText(std::string_view text) {
  KeymapPtr keymap(xkb_keymap_new_from_buffer(context_.get(), text.data(), text.size(),
                                              XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return false;
  // Made before use is called, so that keymap_ and state_ change together or not at all.
  KeyStatePtr state(xkb_state_new(keymap.get()));
  if (!state) return false;
  use(std::move(keymap), std::move(state));
  return true;
}

void Keymap::updateMask(uint32_t base, uint32_t latched, uint32_t locked, uint32_t baseGroup,
                        uint32_t latchedGroup, uint32_t lockedGroup) {
  if (state_) xkb_state_update_mask(state_.get(), base, latched, locked, baseGroup, latchedGroup, lockedGroup);
}

void Keymap::loadComposeTable() {
  // Set before trying, so a failed load is not repeated at every key; compose_ then stays null and
  // typedCharacter takes characters straight from the keymap.
  composeLoaded_ = true;
  composeTable_.reset(xkb_compose_table_new_from_locale(context_.get(), ComposeLocale().c_str(),
                                                        XKB_COMPOSE_COMPILE_NO_FLAGS));
  if (!composeTable_) {
    composeTable_.reset(xkb_compose_table_new_from_locale(context_.get(), "C", XKB_COMPOSE_COMPILE_NO_FLAGS));
  }
  if (composeTable_) compose_.reset(xkb_compose_state_new(composeTable_.get(), XKB_COMPOSE_STATE_NO_FLAGS));
}

Modifiers Keymap::modifiers() const {
  if (!state_) return {};
  const auto active = [&](const char* name) {
    // The call returns -1 for a modifier the keymap lacks, which must not read as active.
    return xkb_state_mod_name_is_active(state_.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  return {active(XKB_MOD_NAME_SHIFT), active(XKB_MOD_NAME_CTRL), active(XKB_MOD_NAME_ALT)};
}

void Keymap::reset() {
  if (compose_) xkb_compose_state_reset(compose_.get());
}

std::optional<uint32_t> Keymap::typedCharacter(xkb_keycode_t key, xkb_keysym_t sym, const Modifiers& m) {
  // Accelerators want the key's own character: Ctrl+C is 'c', not the control code.
  if (m.ctrl || m.alt) return xkb_keysym_to_utf32(sym);
  // xkbcommon ignores modifier keysyms here, so pressing Shift in the middle of a sequence does
  // not break it.
  if (!compose_ || xkb_compose_state_feed(compose_.get(), sym) != XKB_COMPOSE_FEED_ACCEPTED) {
    return xkb_state_key_get_utf32(state_.get(), key);
  }
  switch (xkb_compose_state_get_status(compose_.get())) {
    case XKB_COMPOSE_COMPOSING: return std::nullopt;
    case XKB_COMPOSE_CANCELLED: reset(); return std::nullopt;
    case XKB_COMPOSE_COMPOSED: {
      char utf8[64];
      // The text and the keysym are read before reset clears them. Only the first character of the
      // text is reported; with none, the composed keysym's character stands in.
      xkb_compose_state_get_utf8(compose_.get(), utf8, sizeof utf8);
      const xkb_keysym_t composed = xkb_compose_state_get_one_sym(compose_.get());
      reset();
      const Utf8Step step = utf8[0] ? DecodeUtf8(utf8, 0) : Utf8Step{};
      const char32_t first = step.valid ? step.code : 0;
      return first ? first : xkb_keysym_to_utf32(composed);
    }
    case XKB_COMPOSE_NOTHING: break;
  }
  return xkb_state_key_get_utf32(state_.get(), key);
}

std::optional<InputEvent> Keymap::translate(xkb_keycode_t key, bool up) {
  // Reading the compose table is half of all the work of starting up, and a program
  // that is never typed into needs none of it.
  if (!composeLoaded_) loadComposeTable();
  // Guards the index into pressed_ and the uses of state_ below.
  if (!state_ || key >= pressed_.size()) return std::nullopt;
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.up = up;
  // Key code 38 becomes scan code 30.
  event.scan = static_cast<uint16_t>(key >= 8 ? key - 8 : 0);  // evdev codes are the PC scan codes
  const Modifiers m = modifiers();
  event.shift = m.shift, event.ctrl = m.ctrl, event.alt = m.alt;

  Press& press = pressed_[key];
  // The recorded press decides the key and character, so letting go of Shift before the letter
  // does not change them; a press swallowed by a compose sequence has its release swallowed too.
  if (up && press.down) {
    const Press was = std::exchange(press, {});
    if (was.composing) return std::nullopt;
    event.vk = was.vk, event.chr = was.chr;
    return event;
  }
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_.get(), key);
  event.vk = VirtualKeyFor(sym);
  // The platform has no key of its own for the Menu key: it gives Shift+F10, which
  // opens a context menu where there is one.
  if (sym == XKB_KEY_Menu) {
    event.vk = VK_F10;
    event.shift = true;
  }
  // A release with no recorded press must not feed the compose state.
  if (up) {
    event.chr = xkb_state_key_get_utf32(state_.get(), key);
  } else if (const auto chr = typedCharacter(key, sym, m)) {
    event.chr = *chr;
  } else {
    press = {.down = true, .composing = true};
    return std::nullopt;
  }
  // Control characters survive only beside a virtual key: Backspace keeps 0x08, while Delete's
  // 0x7F becomes 0 and leaves just its vk.
  if (event.chr == 0x7F || (event.chr < 0x20 && !(event.vk && IsControlCharacterOfKey(event.chr)))) {
    event.chr = 0;
  }
  if (!up) press = {.down = true, .composing = false, .vk = event.vk, .chr = event.chr};
  return event;
}

}  // namespace pm
