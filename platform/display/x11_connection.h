// The connection to the X server, and the events read from it while waiting for
// something else (a selection answer) that are handled later, in order.
#pragma once

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <xcb/xcb.h>

#include "display/fd_watch.h"

namespace pm::x11 {

// XCB replies and events are malloc'ed by XCB and freed by the caller.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;
using Event = Reply<xcb_generic_event_t>;

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;  // nullopt: no limit

// The response type of an event without the "sent by another client" bit.
inline uint8_t EventType(const xcb_generic_event_t& e) { return e.response_type & 0x7F; }

// How long the server has to answer the connection and the first request.
constexpr auto kConnectTimeLimit = std::chrono::seconds(5);

class Connection {
 public:
  // nullptr, after one line on standard error naming the display and the reason, when
  // the display cannot be opened: DISPLAY unset, nobody there, or no answer in time.
  static std::unique_ptr<Connection> Open();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  xcb_connection_t* get() const { return c_; }
  const xcb_screen_t& screen() const { return *screen_; }
  // Whether the server is on this machine, so that shared memory can reach it.
  bool local() const { return local_; }
  bool broken() const { return xcb_connection_has_error(c_) != 0; }
  // A broken connection ends the program, as an Xlib or GTK program ends: one line
  // naming the display, and a failing status. Nothing can be drawn or read any more,
  // and the program must not pass for one the user closed.
  void endIfLost() const;
  // The display's name as DISPLAY gives it, quoted for messages.
  const std::string& name() const { return name_; }

  // The next event without blocking: the queued ones first, then what has arrived.
  Event poll();
  // The same without reading the socket: only what earlier reads brought in.
  Event pollQueued();
  // Blocks until the server has sent something (or an earlier read brought in an event
  // not yet taken) or the deadline passes; false at the deadline, or as soon as one of
  // `watches` was served.
  bool block(Deadline deadline, std::span<const FdWatch> watches = {});
  // Reads events until one satisfies `wanted` or the deadline passes (nullptr then);
  // the others are queued for poll().
  Event waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted, Deadline deadline);
  // Waits until the server has handled every request sent so far.
  void sync();
  // The same with a deadline; false when it passes first.
  bool sync(Deadline deadline);

  // The latest server time seen in an event: selections are owned and asked for at a
  // real time, not CurrentTime.
  xcb_timestamp_t time() const { return time_; }
  void noteTime(xcb_timestamp_t t) {
    if (t != XCB_CURRENT_TIME) time_ = t;
  }
  // The same for a key or button event, whose time is what a claim it causes is made at.
  void noteInputTime(xcb_timestamp_t t) {
    noteTime(t);
    if (t != XCB_CURRENT_TIME) inputTime_ = t, inputSeen_ = Clock::now();
  }
  // The time of a key or button event that came within `maxAge`, if one did.
  std::optional<xcb_timestamp_t> recentInputTime(std::chrono::milliseconds maxAge) const {
    if (inputTime_ == XCB_CURRENT_TIME || Clock::now() - inputSeen_ > maxAge) return std::nullopt;
    return inputTime_;
  }

 private:
  Connection(xcb_connection_t* c, const xcb_screen_t* screen, bool local, std::string name)
      : c_(c), screen_(screen), local_(local), name_(std::move(name)) {}
  // The oldest event waitFor() set aside, or null.
  Event takeQueued();

  xcb_connection_t* c_;
  const xcb_screen_t* screen_;
  bool local_;
  std::string name_;
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
  xcb_timestamp_t inputTime_ = XCB_CURRENT_TIME;
  Clock::time_point inputSeen_;
  std::deque<Event> queued_;
};

}  // namespace pm::x11
