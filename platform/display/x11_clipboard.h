// An X selection (CLIPBOARD, or PRIMARY: the text selected last): owning it and
// answering other clients' requests, and asking its owner for the text.
#pragma once

#include <optional>
#include <string>

#include <xcb/xcb.h>

#include "display/x11_atoms.h"

namespace pm::x11 {

class Connection;

class Clipboard {
 public:
  Clipboard(Connection& conn, const Atoms& atoms, xcb_window_t window, xcb_atom_t selection)
      : conn_(conn), atoms_(atoms), window_(window), selection_(selection) {}

  void set(const std::string& utf8);
  // The owner's text, or "" when there is none or it does not answer within the
  // time limit. Other events that arrive meanwhile are queued on the connection.
  std::string get();
  // SelectionRequest and SelectionClear of this selection; false for other events.
  bool handle(const xcb_generic_event_t& e);

 private:
  struct Property {
    xcb_atom_t type = XCB_NONE;
    std::string bytes;
  };

  void answer(const xcb_selection_request_event_t& request);
  // Writes the text as `target` into the requestor's property; false for a target we
  // do not offer or text too long for one request.
  bool store(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
  // Converts the selection to `target` into our transfer property and reads it: a
  // property of type None when the owner refuses, nullopt when it does not answer in
  // time (or the answer cannot be read).
  std::optional<Property> fetch(xcb_atom_t target);
  std::optional<Property> takeTransfer();
  std::optional<Property> readIncrementally();
  // A current server time: selections are owned and asked for at a real time.
  xcb_timestamp_t serverTime();
  // The time of the key or click that caused whatever the selection is used for; the
  // server's when no input came just now.
  xcb_timestamp_t eventTime();
  // Whether the selection is ours, once the server has said whether the last claim held.
  bool owned();
  void dropOwnerCheck();

  Connection& conn_;
  const Atoms& atoms_;
  xcb_window_t window_;
  xcb_atom_t selection_;
  bool owned_ = false;
  std::optional<xcb_get_selection_owner_cookie_t> ownerCheck_;  // the last claim's, unread
  xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
  std::string text_;  // UTF-8, while owned_
};

}  // namespace pm::x11
