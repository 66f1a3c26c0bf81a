#include "display/x11_clipboard.h"

#include <array>
#include <chrono>
#include <cstring>

#include <xcb/xcbext.h>

#include "base/utf8.h"
#include "display/x11_connection.h"
#include "display/x11_text.h"

namespace pm::x11 {
namespace {

// How long an owner has to answer (and, for long texts, to send each further part),
// and to send the whole of a long text however it paces the parts.
constexpr auto kAnswerTime = std::chrono::seconds(1);
constexpr auto kTransferTime = std::chrono::seconds(10);
// A text sent in parts may not grow past this.
constexpr size_t kMaxTextBytes = size_t{64} << 20;
// The fields of ChangeProperty around its data, with the BIG-REQUESTS length.
constexpr size_t kChangePropertyHeader = 28;

// The server states its limit in units of four bytes: 65535 units are 262140 bytes, which leaves
// 262112 for the data.
size_t MaxPropertyBytes(xcb_connection_t* c) {
  return static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - kChangePropertyHeader;
}

// The count is in items of the given format, not in bytes: five atoms at format 32 are 20 bytes.
void ReplaceProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                     uint8_t format, size_t count, const void* data) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, format, static_cast<uint32_t>(count),
                      data);
}

}  // namespace

bool Clipboard::isTransferWritten(const xcb_generic_event_t& e) const {
  if (EventType(e) != XCB_PROPERTY_NOTIFY) return false;
  const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
  return p.window == window_ && p.atom == atoms_.transfer && p.state == XCB_PROPERTY_NEW_VALUE;
}

xcb_timestamp_t Clipboard::serverTime() {
  xcb_connection_t* c = conn_.get();
  // Appending nothing to a property changes nothing but tells us the time.
  xcb_change_property(c, XCB_PROP_MODE_APPEND, window_, atoms_.transfer, XCB_ATOM_STRING, 8, 0, nullptr);
  const Event e = conn_.waitFor([&](const xcb_generic_event_t& e) { return isTransferWritten(e); },
                                Clock::now() + kAnswerTime);
  xcb_delete_property(c, window_, atoms_.transfer);
  if (!e) return conn_.time();
  const xcb_timestamp_t time = reinterpret_cast<const xcb_property_notify_event_t&>(*e).time;
  conn_.noteTime(time);
  return time;
}

// Claimed at the time of the key or click that made the text (every Shift+arrow claims
// PRIMARY, and a middle click asks for it), and whether the claim held is read from the answer once it is needed, so a
// claim costs no round trip; only before any input has been seen is the server asked.
xcb_timestamp_t Clipboard::eventTime() {
  // Older than this, the input is not what the claim is for, and others may have claimed since.
  constexpr auto kInputAge = std::chrono::milliseconds(500);
  if (const auto input = conn_.recentInputTime(kInputAge)) return *input;
  return serverTime();
}

void Clipboard::set(const std::string& utf8) {
  xcb_connection_t* c = conn_.get();
  ownedSince_ = eventTime();
  xcb_set_selection_owner(c, window_, selection_, ownedSince_);
  dropOwnerCheck();
  ownerCheck_ = xcb_get_selection_owner(c, selection_);
  xcb_flush(c);  // the claim goes out now, not with the loop's next wait
  owned_ = true;
  text_ = ValidUtf8(utf8);
}

void Clipboard::dropOwnerCheck() {
  if (ownerCheck_) xcb_discard_reply(conn_.get(), ownerCheck_->sequence);
  ownerCheck_.reset();
}

bool Clipboard::owned() {
  if (ownerCheck_) {
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(conn_.get(), *ownerCheck_, nullptr));
    ownerCheck_.reset();
    if (owned_ && (!owner || owner->owner != window_)) {
      // Someone claimed it after the event we claimed at: claim again at the server's time.
      xcb_connection_t* c = conn_.get();
      ownedSince_ = serverTime();
      xcb_set_selection_owner(c, window_, selection_, ownedSince_);
      const Reply<xcb_get_selection_owner_reply_t> again(
          xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
      owned_ = again && again->owner == window_;
    }
    if (!owned_) text_.clear();
  }
  return owned_;
}

std::string Clipboard::TextOf(const Property& p) const {
  if (p.type == atoms_.utf8String) return ValidUtf8(p.bytes);
  if (p.type == XCB_ATOM_STRING) return Latin1ToUtf8(p.bytes);
  return {};
}

std::string Clipboard::get() {
  if (owned()) return text_;
  xcb_connection_t* c = conn_.get();
  const Reply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
  if (!owner || owner->owner == XCB_NONE) return {};
  // Older owners may offer only Latin-1; one that does not answer at all is not asked twice.
  for (const xcb_atom_t target : {atoms_.utf8String, xcb_atom_t{XCB_ATOM_STRING}}) {
    const auto answer = fetch(target);
    if (!answer) return {};
    if (answer->type == atoms_.utf8String) return ValidUtf8(answer->bytes);
    if (answer->type == XCB_ATOM_STRING) return Latin1ToUtf8(answer->bytes);
  }
  return {};
}

std::optional<Clipboard::Property> Clipboard::fetch(xcb_atom_t target) {
  xcb_connection_t* c = conn_.get();
  xcb_convert_selection(c, window_, selection_, target, atoms_.transfer, eventTime());
  const Event e = conn_.waitFor(
      [&](const xcb_generic_event_t& e) {
        if (EventType(e) != XCB_SELECTION_NOTIFY) return false;
        const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
        return n.requestor == window_ && n.selection == selection_ && n.target == target;
      },
      Clock::now() + kAnswerTime);
  if (!e) return std::nullopt;
  if (reinterpret_cast<const xcb_selection_notify_event_t&>(*e).property == XCB_NONE) return Property{};
  auto answer = takeTransfer(atoms_.transfer);
  if (answer && answer->type == atoms_.incr) return readIncrementally();
  return answer;
}

std::optional<Clipboard::Property> Clipboard::takeTransfer(xcb_atom_t property) {
  xcb_connection_t* c = conn_.get();
  const auto cookie =
      xcb_get_property(c, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxTextBytes / 4);
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->type == XCB_NONE) return std::nullopt;
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return Property{reply->type,
                  std::string(data, static_cast<size_t>(xcb_get_property_value_length(reply.get())))};
}

// The owner sends a long text in parts: each time we delete the property it writes
// the next one, and an empty part ends the text.
std::optional<Clipboard::Property> Clipboard::readIncrementally() {
  Property whole;
  const auto transferEnd = Clock::now() + kTransferTime;
  for (;;) {
    const Event e = conn_.waitFor([&](const xcb_generic_event_t& e) { return isTransferWritten(e); },
                                  std::min(Clock::now() + kAnswerTime, transferEnd));
    if (!e) return std::nullopt;
    auto part = takeTransfer(atoms_.transfer);
    if (!part) return std::nullopt;
    if (part->bytes.empty()) return whole;
    if (whole.bytes.size() + part->bytes.size() > kMaxTextBytes) return std::nullopt;
    whole.type = part->type;
    whole.bytes += part->bytes;
  }
}

void Clipboard::request(std::function<void(std::string)> done) {
  request_ = Request{std::move(done), Clock::now() + kTransferTime};
  xcb_connection_t* c = conn_.get();
  if (owned()) {
    request_->text = text_;
    return;
  }
  const Reply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
  if (!owner || owner->owner == XCB_NONE) {
    request_->text = "";
    return;
  }
  request_->target = atoms_.utf8String;
  xcb_delete_property(c, window_, transfer_);
  xcb_convert_selection(c, window_, selection_, request_->target, transfer_, eventTime());
  xcb_flush(c);
}

std::optional<Clock::time_point> Clipboard::requestDeadline() const {
  if (!request_) return std::nullopt;
  return request_->deadline;
}

bool Clipboard::requestSettled() const {
  return request_ && (request_->text || Clock::now() >= request_->deadline);
}

void Clipboard::finish() {
  if (!requestSettled()) return;
  Request done = std::move(*request_);
  request_.reset();
  done.done(done.text.value_or(std::string()));
}

// The owner's SelectionNotify, and for a long text the parts it writes into our
// property, each taken (which deletes it and asks for the next) as it comes.
bool Clipboard::handleAnswer(const xcb_generic_event_t& e) {
  xcb_connection_t* c = conn_.get();
  if (EventType(e) == XCB_SELECTION_NOTIFY) {
    const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
    if (n.requestor != window_ || n.selection != selection_) return false;
    if (!request_ || request_->text || n.target != request_->target) return true;  // a late answer
    if (n.property == XCB_NONE) {
      // Older owners may offer only Latin-1.
      if (request_->target == atoms_.utf8String) {
        request_->target = XCB_ATOM_STRING;
        xcb_convert_selection(c, window_, selection_, request_->target, transfer_, eventTime());
        xcb_flush(c);
      } else {
        request_->text = "";
      }
      return true;
    }
    const auto answer = takeTransfer(transfer_);
    if (!answer) {
      request_->text = "";
    } else if (answer->type == atoms_.incr) {
      request_->incremental = true;  // taking the property asked for the first part
      xcb_flush(c);
    } else {
      request_->text = TextOf(*answer);
    }
    return true;
  }
  if (EventType(e) == XCB_PROPERTY_NOTIFY) {
    const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
    if (p.window != window_ || p.atom != transfer_ || transfer_ == atoms_.transfer) return false;
    if (p.state != XCB_PROPERTY_NEW_VALUE || !request_ || !request_->incremental || request_->text) return true;
    auto part = takeTransfer(transfer_);
    Property& whole = request_->whole;
    if (!part || whole.bytes.size() + part->bytes.size() > kMaxTextBytes) {
      request_->text = "";
    } else if (part->bytes.empty()) {
      request_->text = TextOf(whole);
    } else {
      whole.type = part->type;
      whole.bytes += part->bytes;
      xcb_flush(c);
    }
    return true;
  }
  return false;
}

bool Clipboard::handle(const xcb_generic_event_t& e) {
  if (handleAnswer(e)) return true;
  switch (EventType(e)) {
    case XCB_SELECTION_REQUEST: {
      const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(e);
      if (request.selection != selection_) return false;
      answer(request);
      return true;
    }
    case XCB_SELECTION_CLEAR: {
      const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(e);
      if (clear.selection != selection_) return false;
      if (clear.owner == window_) {
        dropOwnerCheck();
        owned_ = false;
        text_.clear();
      }
      return true;
    }
    default: return false;
  }
}

void Clipboard::answer(const xcb_selection_request_event_t& request) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  // Obsolete clients name no property; the target then serves as one.
  const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
  if (owned() && store(request.requestor, property, request.target)) {
    notify.property = property;
  }
  // SendEvent always carries 32 bytes; the notification is shorter.
  std::array<char, 32> wire{};
  std::memcpy(wire.data(), &notify, sizeof notify);
  xcb_send_event(conn_.get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, wire.data());
  xcb_flush(conn_.get());
}

bool Clipboard::store(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target) {
  xcb_connection_t* c = conn_.get();
  if (target == atoms_.targets) {
    // This list must match the targets handled below.
    const std::array<xcb_atom_t, 5> offered{atoms_.targets, atoms_.timestamp, atoms_.utf8String,
                                            XCB_ATOM_STRING, atoms_.text};
    ReplaceProperty(c, requestor, property, XCB_ATOM_ATOM, 32, offered.size(), offered.data());
    return true;
  }
  if (target == atoms_.timestamp) {
    ReplaceProperty(c, requestor, property, XCB_ATOM_INTEGER, 32, 1, &ownedSince_);
    return true;
  }
  xcb_atom_t type;
  std::string bytes;
  if (target == atoms_.utf8String) {
    type = atoms_.utf8String, bytes = text_;
  } else if (target == XCB_ATOM_STRING || target == atoms_.text) {
    // TEXT leaves the encoding to the owner, so the property's type has to say STRING for the
    // Latin-1 bytes.
    type = XCB_ATOM_STRING, bytes = Utf8ToLatin1(text_);
  } else {
    return false;
  }
  if (bytes.size() > MaxPropertyBytes(c)) return false;
  ReplaceProperty(c, requestor, property, type, 8, bytes.size(), bytes.data());
  return true;
}

}  // namespace pm::x11
