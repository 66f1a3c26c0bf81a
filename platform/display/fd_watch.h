// File descriptors the display serves while it waits for input, beside its own (a bus
// connection, say), each with a callback.
#pragma once

#include <functional>
#include <span>

namespace pm {

struct FdWatch {
  int fd = -1;
  std::function<short()> events;  // what to wait for (POLLIN, POLLOUT), asked before each wait
  std::function<void()> ready;    // runs when some of it happened
  // How long until `ready` should run even if nothing happens (-1: no limit, 0: at once),
  // asked before each wait: a connection's own timeouts, or work it left for the next turn.
  std::function<int()> timeoutMs;
};

enum class Woke { Timeout, Own, Watch };

// Waits up to `timeoutMs` (-1: no limit) for `own` (the display's own descriptor, or -1
// for none) to become readable and for the watches. Runs the callbacks of the watches
// that are ready or whose own timeout has passed, and answers what woke it: the display's own descriptor when that is
// ready, else a watch, else the timeout (or a signal).
Woke PollWithWatches(int own, int timeoutMs, std::span<const FdWatch> watches);

}  // namespace pm
