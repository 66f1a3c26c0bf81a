#include "display/x11_keyboard.h"

#include <cstdlib>
#include <utility>

#include <os2.h>
#include <xkbcommon/xkbcommon-x11.h>

// xcb/xkb.h names a structure member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "display/x11_connection.h"
#include "display/x11_text.h"

namespace pm::x11 {
namespace {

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
  return chr == 0x08 || chr == 0x09 || chr == 0x0D || chr == 0x1B;
}

bool SelectXkbEvents(xcb_connection_t* c, int32_t device) {
  constexpr uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                               XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  constexpr uint16_t kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                 XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                 XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                 XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  constexpr uint16_t kStateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                                   XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                                   XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.affectState = kStateParts;
  details.stateDetails = kStateParts;
  const auto cookie = xcb_xkb_select_events_aux_checked(c, static_cast<xcb_xkb_device_spec_t>(device),
                                                        kEvents, 0, 0, kMapParts, kMapParts, &details);
  return Reply<xcb_generic_error_t>(xcb_request_check(c, cookie)) == nullptr;
}

// Held keys repeat as presses alone, not as release-and-press pairs.
void AskForDetectableAutoRepeat(xcb_connection_t* c, int32_t device) {
  constexpr uint32_t kFlag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  const auto cookie =
      xcb_xkb_per_client_flags(c, static_cast<xcb_xkb_device_spec_t>(device), kFlag, kFlag, 0, 0, 0);
  xcb_discard_reply(c, cookie.sequence);
}

}  // namespace

uint16_t VirtualKeyFor(xkb_keysym_t sym) {
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return static_cast<uint16_t>(VK_F1 + (sym - XKB_KEY_F1));
  for (const auto& [keysym, vk] : kVirtualKeys) {
    if (keysym == sym) return vk;
  }
  return 0;
}

std::string ComposeLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

std::unique_ptr<Keyboard> Keyboard::Create(xcb_connection_t* c) {
  uint8_t eventBase = 0;
  if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase,
                                   nullptr)) {
    return nullptr;
  }
  const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
  if (device < 0) return nullptr;
  std::unique_ptr<Keyboard> keyboard(new Keyboard(c, device, eventBase));
  keyboard->context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!keyboard->context_ || !keyboard->loadKeymap() || !SelectXkbEvents(c, device)) return nullptr;
  AskForDetectableAutoRepeat(c, device);
  return keyboard;
}

std::unique_ptr<Keyboard> Keyboard::FromKeymap(std::string_view text) {
  std::unique_ptr<Keyboard> keyboard(new Keyboard(nullptr, -1, 0));
  keyboard->context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!keyboard->context_) return nullptr;
  // The compositor's text may end in a NUL, which the parser does not want.
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(keyboard->context_.get(), text.data(), text.size(),
                                                  XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap || !keyboard->adopt(keymap)) return nullptr;
  return keyboard;
}

bool Keyboard::adopt(xkb_keymap* keymap) {
  std::unique_ptr<xkb_keymap, Unreffer<xkb_keymap_unref>> owned(keymap);
  std::unique_ptr<xkb_state, Unreffer<xkb_state_unref>> state(xkb_state_new(keymap));
  if (!state) return false;
  keymap_ = std::move(owned);
  state_ = std::move(state);
  return true;
}

void Keyboard::setModifierState(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
  xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
}

bool Keyboard::repeats(xkb_keycode_t key) const { return xkb_keymap_key_repeats(keymap_.get(), key) != 0; }

bool Keyboard::loadKeymap() {
  std::unique_ptr<xkb_keymap, Unreffer<xkb_keymap_unref>> keymap(
      xkb_x11_keymap_new_from_device(context_.get(), c_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return false;
  std::unique_ptr<xkb_state, Unreffer<xkb_state_unref>> state(
      xkb_x11_state_new_from_device(keymap.get(), c_, device_));
  if (!state) return false;
  keymap_ = std::move(keymap);
  state_ = std::move(state);
  return true;
}

void Keyboard::loadComposeTable() {
  composeLoaded_ = true;
  composeTable_.reset(xkb_compose_table_new_from_locale(context_.get(), ComposeLocale().c_str(),
                                                        XKB_COMPOSE_COMPILE_NO_FLAGS));
  if (!composeTable_) {
    composeTable_.reset(xkb_compose_table_new_from_locale(context_.get(), "C", XKB_COMPOSE_COMPILE_NO_FLAGS));
  }
  if (composeTable_) compose_.reset(xkb_compose_state_new(composeTable_.get(), XKB_COMPOSE_STATE_NO_FLAGS));
}

void Keyboard::handleXkbEvent(const xcb_generic_event_t& e) {
  // Every XKB event starts alike: XKB type, sequence, time, device.
  const auto& any = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t&>(e);
  if (any.deviceID != device_) return;
  switch (any.xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
      if (any.changed & XCB_XKB_NKN_DETAIL_KEYCODES) loadKeymap();
      break;
    case XCB_XKB_MAP_NOTIFY: loadKeymap(); break;
    case XCB_XKB_STATE_NOTIFY: {
      const auto& s = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(e);
      xkb_state_update_mask(state_.get(), s.baseMods, s.latchedMods, s.lockedMods,
                            static_cast<xkb_layout_index_t>(s.baseGroup),
                            static_cast<xkb_layout_index_t>(s.latchedGroup), s.lockedGroup);
      break;
    }
    default: break;
  }
}

Modifiers Keyboard::modifiers() const {
  const auto active = [&](const char* name) {
    return xkb_state_mod_name_is_active(state_.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  return {active(XKB_MOD_NAME_SHIFT), active(XKB_MOD_NAME_CTRL), active(XKB_MOD_NAME_ALT)};
}

void Keyboard::reset() {
  if (compose_) xkb_compose_state_reset(compose_.get());
}

std::optional<uint32_t> Keyboard::typedCharacter(xkb_keycode_t key, xkb_keysym_t sym, const Modifiers& m) {
  // Accelerators want the key's own character: Ctrl+C is 'c', not the control code.
  if (m.ctrl || m.alt) return xkb_keysym_to_utf32(sym);
  if (!compose_ || xkb_compose_state_feed(compose_.get(), sym) != XKB_COMPOSE_FEED_ACCEPTED) {
    return xkb_state_key_get_utf32(state_.get(), key);
  }
  switch (xkb_compose_state_get_status(compose_.get())) {
    case XKB_COMPOSE_COMPOSING: return std::nullopt;
    case XKB_COMPOSE_CANCELLED: reset(); return std::nullopt;
    case XKB_COMPOSE_COMPOSED: {
      char utf8[64];
      xkb_compose_state_get_utf8(compose_.get(), utf8, sizeof utf8);
      const xkb_keysym_t composed = xkb_compose_state_get_one_sym(compose_.get());
      reset();
      const char32_t first = FirstCodePoint(utf8);
      return first ? first : xkb_keysym_to_utf32(composed);
    }
    case XKB_COMPOSE_NOTHING: break;
  }
  return xkb_state_key_get_utf32(state_.get(), key);
}

std::optional<InputEvent> Keyboard::translate(xkb_keycode_t key, bool up) {
  // Reading the compose table is half of all the work of starting up, and a program
  // that is never typed into needs none of it.
  if (!composeLoaded_) loadComposeTable();
  if (key >= pressed_.size()) return std::nullopt;  // beyond what a keymap's keycodes reach
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.up = up;
  event.scan = static_cast<uint16_t>(key >= 8 ? key - 8 : 0);  // evdev codes are the PC scan codes
  const Modifiers m = modifiers();
  event.shift = m.shift, event.ctrl = m.ctrl, event.alt = m.alt;

  Press& press = pressed_[key];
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
  if (up) {
    event.chr = xkb_state_key_get_utf32(state_.get(), key);
  } else if (const auto chr = typedCharacter(key, sym, m)) {
    event.chr = *chr;
  } else {
    press = {.down = true, .composing = true};
    return std::nullopt;
  }
  if (event.chr == 0x7F || (event.chr < 0x20 && !(event.vk && IsControlCharacterOfKey(event.chr)))) {
    event.chr = 0;
  }
  if (!up) press = {.down = true, .composing = false, .vk = event.vk, .chr = event.chr};
  return event;
}

}  // namespace pm::x11
