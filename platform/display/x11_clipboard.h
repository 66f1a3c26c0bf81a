// An X selection (CLIPBOARD, or PRIMARY: the text selected last): owning it and
// answering other clients' requests, and asking its owner for the text.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <xcb/xcb.h>

#include "display/x11_atoms.h"

namespace pm::x11 {

class Connection;

class Clipboard {
 public:
  // `transfer` is the property of `window` owners answer a request() into.
  Clipboard(Connection& conn, const Atoms& atoms, xcb_window_t window, xcb_atom_t selection,
            xcb_atom_t transfer)
      : conn_(conn), atoms_(atoms), window_(window), selection_(selection), transfer_(transfer) {}

  void set(const std::string& utf8);
  // The owner's text, or "" when there is none or it does not answer within the
  // time limit. Other events that arrive meanwhile are queued on the connection.
  std::string get();
  // Asks the owner for the text without waiting for it: finish() hands it to `done`
  // once it has all come, or "" when there is none or the whole transfer misses its
  // deadline, however the owner paces its parts. A newer request replaces one under way.
  void request(std::function<void(std::string)> done);
  // When the request under way gives up, if one is.
  std::optional<std::chrono::steady_clock::time_point> requestDeadline() const;
  // Whether the request under way has its answer, or has reached its deadline.
  bool requestSettled() const;
  // Runs the settled request's `done`.
  void finish();
  // SelectionRequest and SelectionClear of this selection, and the answers to a
  // request(); false for other events.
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
  std::optional<Property> takeTransfer(xcb_atom_t property);
  std::string TextOf(const Property& p) const;
  bool handleAnswer(const xcb_generic_event_t& e);
  std::optional<Property> readIncrementally();
  // A current server time: selections are owned and asked for at a real time.
  xcb_timestamp_t serverTime();
  // The time of the key or click that caused whatever the selection is used for; the
  // server's when no input came just now.
  xcb_timestamp_t eventTime();
  // Whether the selection is ours, once the server has said whether the last claim held.
  bool owned();
  void dropOwnerCheck();
  // Whether `e` says a new value arrived in our transfer property.
  bool isTransferWritten(const xcb_generic_event_t& e) const;

  Connection& conn_;
  const Atoms& atoms_;
  xcb_window_t window_;
  xcb_atom_t selection_;
  xcb_atom_t transfer_;
  bool owned_ = false;
  std::optional<xcb_get_selection_owner_cookie_t> ownerCheck_;  // the last claim's, unread
  xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
  std::string text_;  // UTF-8, while owned_

  struct Request {
    std::function<void(std::string)> done;
    std::chrono::steady_clock::time_point deadline;
    xcb_atom_t target = XCB_NONE;
    bool incremental = false;
    Property whole;
    std::optional<std::string> text;  // once it has all come
  };
  std::optional<Request> request_;
};

}  // namespace pm::x11
