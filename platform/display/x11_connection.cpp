/*
 * Opens the X connection within a time limit, then hands out its events and waits on its socket.
 * Events read while waiting for something else go to the back of one queue, which the polling
 * calls empty before they ask XCB for more, so they come out in arrival order. The waiting calls
 * share one blocking step that flushes requests, looks at XCB's own queue and only then sleeps.
 * Losing an open connection ends the process here instead of being returned as an error.
 */
#include "display/x11_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include <xcb/xcbext.h>

#include "base/quote.h"

namespace pm::x11 {
namespace {

// Local displays are ":0", "unix:0" or a socket path; "host:0" is remote.
bool IsLocalHost(std::string_view host) { return host.empty() || host == "unix" || host.front() == '/'; }

// A name that does not parse counts as remote, and so does "localhost:10", since its host is
// neither empty, "unix" nor a path.
bool IsLocalDisplay(const char* name) {
  char* host = nullptr;
  int display = 0, screen = 0;
  if (!xcb_parse_display(name, &host, &display, &screen)) return false;
  const bool local = IsLocalHost(host);
  // XCB allocates the host with malloc, and the caller frees it.
  std::free(host);
  return local;
}

// systemError is an errno value and matters only for XCB_CONN_ERROR; 0 means none is known and
// selects the general wording.
std::string ErrorText(int error, int systemError) {
  switch (error) {
    case XCB_CONN_ERROR:
      return systemError != 0 ? std::strerror(systemError) : "the server cannot be reached";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension it needs is missing";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "a request was too long for the server";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name does not parse";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the server has no such screen";
    default: return "error " + std::to_string(error);
  }
}

void Report(const std::string& display, const std::string& what) {
  std::fputs(("X11 display " + display + ": " + what + "\n").c_str(), stderr);
}

// xcb_connect waits for the server's answer without a limit. It runs on a thread of its
// own, so that a server that accepts and never answers cannot hold start-up: past the
// limit the thread is left to finish (or not) on its own and to close what it opened.
struct PendingConnect {
  // Guards every field below, which both threads use.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  // Excludes finished: whichever is set first under the mutex decides which thread must
  // disconnect.
  bool abandoned = false;
  xcb_connection_t* connection = nullptr;
  int screen = 0;
  int systemError = 0;
};

xcb_connection_t* ConnectWithin(const std::string& name, int& screen, int& systemError) {
  // Shared, because the detached thread may outlive this call and still needs the mutex and the
  // flags.
  auto pending = std::make_shared<PendingConnect>();
  std::thread([pending, name] {
    int number = 0;
    // errno belongs to the thread, so it is cleared and read here, next to the call, and handed
    // over as a value.
    errno = 0;
    xcb_connection_t* c = xcb_connect(name.c_str(), &number);
    const int error = errno;
    const std::lock_guard lock(pending->mutex);
    if (pending->abandoned) {
      xcb_disconnect(c);
      return;
    }
    pending->connection = c;
    pending->screen = number;
    pending->systemError = error;
    pending->finished = true;
    pending->done.notify_one();
  }).detach();
  std::unique_lock lock(pending->mutex);
  // The lock is held again when the wait gives up, so the thread cannot finish between the last
  // check and setting abandoned.
  if (!pending->done.wait_for(lock, kConnectTimeLimit, [&] { return pending->finished; })) {
    pending->abandoned = true;
    return nullptr;
  }
  screen = pending->screen;
  systemError = pending->systemError;
  return pending->connection;
}

}  // namespace

std::unique_ptr<Connection> Connection::Open() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fputs("X11 display: DISPLAY is not set, so there is no X server to connect to\n", stderr);
    return nullptr;
  }
  const std::string name = QuoteValue(display);
  const std::string noAnswer =
      "the X server did not answer within " + std::to_string(kConnectTimeLimit.count()) + " seconds";
  int screenNumber = 0, systemError = 0;
  xcb_connection_t* c = ConnectWithin(display, screenNumber, systemError);
  // xcb_connect returns an object even when it fails, so null here can only mean the time ran out.
  if (!c) {
    Report(name, noAnswer);
    return nullptr;
  }
  if (const int error = xcb_connection_has_error(c)) {
    Report(name, "cannot connect: " + ErrorText(error, systemError));
    // A connection in the error state still has to be disconnected to free it.
    xcb_disconnect(c);
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Stops early when the screens run out: with one screen and number 1, rem drops from 1 to 0 and
  // the check below reports it.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    Report(name, "the server has no screen " + std::to_string(screenNumber));
    xcb_disconnect(c);
    return nullptr;
  }
  // From here the Connection owns c, so an early return disconnects it. The sync gets a fresh
  // limit, so opening can take about 5 + 5 seconds.
  std::unique_ptr<Connection> connection(new Connection(c, it.data, IsLocalDisplay(display), name));
  // A server that took the connection may still never handle a request.
  if (!connection->sync(Clock::now() + kConnectTimeLimit)) {
    Report(name, noAnswer);
    return nullptr;
  }
  return connection;
}

Connection::~Connection() { xcb_disconnect(c_); }

void Connection::endIfLost() const {
  if (const int error = xcb_connection_has_error(c_)) {
    Report(name_, error == XCB_CONN_ERROR
                      ? "the connection to the X server was lost (the server closed it or went away)"
                      : "the connection to the X server was lost (" + ErrorText(error, 0) + ")");
    // _Exit flushes no streams and runs no destructors or exit handlers, so the message is pushed
    // out first.
    std::fflush(stderr);
    std::_Exit(1);
  }
}

Event Connection::takeQueued() {
  if (queued_.empty()) return nullptr;
  Event e = std::move(queued_.front());
  queued_.pop_front();
  return e;
}

Event Connection::poll() {
  if (Event e = takeQueued()) return e;
  Event e(xcb_poll_for_event(c_));
  // Null can mean that nothing has arrived or that the connection failed; this tells the two
  // apart.
  if (!e) endIfLost();
  return e;
}

Event Connection::pollQueued() {
  if (Event e = takeQueued()) return e;
  return Event(xcb_poll_for_queued_event(c_));
}

bool Connection::block(Deadline deadline, std::span<const FdWatch> watches) {
  // Requests still in the buffer must go out before sleeping, or the server would never see what
  // the caller awaits.
  xcb_flush(c_);
  // A reply waited for since the last poll may have brought events with it: they wait in
  // XCB's queue, not on the socket, and poll() would sleep on them.
  if (Event e{xcb_poll_for_queued_event(c_)}) {
    queued_.push_back(std::move(e));
    return true;
  }
  for (;;) {
    int timeoutMs = -1;
    if (deadline) {
      // Rounded up, so that 0.4 ms left sleeps for 1 ms instead of spinning on a zero timeout.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      // Capped at 2^30 ms, about 12 days, to fit an int; after a longer wait times out, the loop
      // works out the rest.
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
    // An interrupted or timed-out poll goes round again with the time left; other failures wake
    // the caller.
    if (ready < 0 && errno != EINTR) return true;
  }
}

Event Connection::waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted, Deadline deadline) {
  for (;;) {
    while (Event e{xcb_poll_for_event(c_)}) {
      if (wanted(*e)) return e;
      queued_.push_back(std::move(e));
    }
    // Must come before block(), which returns at once on a hung-up socket and would keep this loop
    // spinning.
    endIfLost();
    if (!block(deadline)) return nullptr;
  }
}

// The server handles a client's requests in order, so the reply to this small one shows that the
// earlier ones are done.
void Connection::sync() {
  Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  endIfLost();
}

bool Connection::sync(Deadline deadline) {
  const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c_);
  xcb_flush(c_);
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(c_, cookie.sequence, &reply, &error)) {
      // At most one of the two is set, and freeing null does nothing.
      std::free(reply);
      std::free(error);
      return true;
    }
    endIfLost();
    // Waking may mean only that an event came, so the loop asks for the reply again; the deadline
    // is absolute and does not stretch.
    if (!block(deadline)) return false;
  }
}

}  // namespace pm::x11
