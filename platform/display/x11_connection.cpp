#include "display/x11_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace pm::x11 {
namespace {

// Local displays are ":0", "unix:0" or a socket path; "host:0" is remote.
bool IsLocalHost(std::string_view host) { return host.empty() || host == "unix" || host.front() == '/'; }

bool IsLocalDisplay() {
  char* host = nullptr;
  int display = 0, screen = 0;
  if (!xcb_parse_display(nullptr, &host, &display, &screen)) return false;
  const bool local = IsLocalHost(host);
  std::free(host);
  return local;
}

}  // namespace

std::unique_ptr<Connection> Connection::Open() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(c, it.data, IsLocalDisplay()));
}

Connection::~Connection() { xcb_disconnect(c_); }

Event Connection::takeQueued() {
  if (queued_.empty()) return nullptr;
  Event e = std::move(queued_.front());
  queued_.pop_front();
  return e;
}

Event Connection::poll() {
  if (Event e = takeQueued()) return e;
  return Event(xcb_poll_for_event(c_));
}

Event Connection::pollQueued() {
  if (Event e = takeQueued()) return e;
  return Event(xcb_poll_for_queued_event(c_));
}

bool Connection::block(Deadline deadline, std::span<const FdWatch> watches) {
  xcb_flush(c_);
  for (;;) {
    int timeoutMs = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      timeoutMs = static_cast<int>(std::min<decltype(left)>(left, 1 << 30));
    }
    if (!watches.empty()) {
      const Woke woke = PollWithWatches(xcb_get_file_descriptor(c_), timeoutMs, watches);
      if (woke != Woke::Timeout) return woke == Woke::Own;
      continue;
    }
    pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
    const int ready = ::poll(&fd, 1, timeoutMs);
    if (ready > 0) return true;  // readable, or hung up: the next read reports it
    if (ready < 0 && errno != EINTR) return true;
  }
}

Event Connection::waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted, Deadline deadline) {
  for (;;) {
    while (Event e{xcb_poll_for_event(c_)}) {
      if (wanted(*e)) return e;
      queued_.push_back(std::move(e));
    }
    if (broken() || !block(deadline)) return nullptr;
  }
}

void Connection::sync() {
  Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

}  // namespace pm::x11
