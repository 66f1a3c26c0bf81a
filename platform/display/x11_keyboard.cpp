#include "display/x11_keyboard.h"

#include <utility>

#include <xkbcommon/xkbcommon-x11.h>

// xcb/xkb.h names a structure member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "display/x11_connection.h"

namespace pm::x11 {
namespace {

bool SelectXkbEvents(xcb_connection_t* c, int32_t device) {
  constexpr uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                               XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  // A change to one of these parts makes the loaded keymap stale.
  constexpr uint16_t kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                 XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                 XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                 XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  // These match the six values handleXkbEvent passes to xkb_state_update_mask; the effective
  // modifiers and group are computed from them, so they need no event of their own.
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
  // A null result means the server accepted the selection; the check waits for its answer.
  return Reply<xcb_generic_error_t>(xcb_request_check(c, cookie)) == nullptr;
}

// Held keys repeat as presses alone, not as release-and-press pairs.
void AskForDetectableAutoRepeat(xcb_connection_t* c, int32_t device) {
  constexpr uint32_t kFlag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  const auto cookie =
      xcb_xkb_per_client_flags(c, static_cast<xcb_xkb_device_spec_t>(device), kFlag, kFlag, 0, 0, 0);
  // The answer is dropped unread, so Create succeeds whether or not the server can do this.
  xcb_discard_reply(c, cookie.sequence);
}

}  // namespace

std::unique_ptr<Keyboard> Keyboard::Create(xcb_connection_t* c) {
  uint8_t eventBase = 0;
  if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase,
                                   nullptr)) {
    return nullptr;
  }
  const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
  if (device < 0) return nullptr;
  auto keymap = Keymap::Create();
  if (!keymap) return nullptr;
  std::unique_ptr<Keyboard> keyboard(new Keyboard(c, device, eventBase, std::move(keymap)));
  if (!keyboard->loadKeymap() || !SelectXkbEvents(c, device)) return nullptr;
  AskForDetectableAutoRepeat(c, device);
  return keyboard;
}

bool Keyboard::loadKeymap() {
  KeymapPtr keymap(xkb_x11_keymap_new_from_device(keymap_->context(), c_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return false;
  KeyStatePtr state(xkb_x11_state_new_from_device(keymap.get(), c_, device_));
  if (!state) return false;
  keymap_->use(std::move(keymap), std::move(state));
  return true;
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
      keymap_->updateMask(s.baseMods, s.latchedMods, s.lockedMods, static_cast<uint32_t>(s.baseGroup),
                          static_cast<uint32_t>(s.latchedGroup), s.lockedGroup);
      break;
    }
    default: break;
  }
}

}  // namespace pm::x11
