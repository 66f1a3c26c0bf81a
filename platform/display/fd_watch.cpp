/*
 * Waits on several descriptors in one poll call, shortening the wait to the earliest timeout among
 * the watches, then runs the callbacks that are due.
 */
#include "display/fd_watch.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace pm {

Woke PollWithWatches(int own, int timeoutMs, std::span<const FdWatch> watches) {
  using Clock = std::chrono::steady_clock;
  std::vector<pollfd> fds;
  fds.reserve(watches.size() + 1);
  fds.push_back({own, POLLIN, 0});  // poll skips a negative descriptor
  std::vector<int> ownTimeouts;
  ownTimeouts.reserve(watches.size());
  int wait = timeoutMs;
  for (const FdWatch& w : watches) {
    fds.push_back({w.fd, w.events ? w.events() : short{POLLIN}, 0});
    const int t = w.timeoutMs ? w.timeoutMs() : -1;
    ownTimeouts.push_back(t);
    // A negative wait means no limit, so t replaces it: -1 with 250 gives 250, while 100 with 250
    // stays 100.
    if (t >= 0) wait = wait < 0 ? t : std::min(wait, t);
  }
  const auto start = Clock::now();
  const int polled = ::poll(fds.data(), fds.size(), wait);
  if (polled < 0) return Woke::Timeout;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // A callback may add or remove watches: run copies of the ready ones.
  std::vector<std::function<void()>> ready;
  // Slot 0 is `own`, so watch i sits at i + 1. A timeout of 0 counts as passed after every
  // successful poll.
  for (size_t i = 0; i < watches.size(); ++i)
    if (fds[i + 1].revents || (ownTimeouts[i] >= 0 && waited >= ownTimeouts[i])) ready.push_back(watches[i].ready);
  for (const auto& run : ready) run();
  if (fds[0].revents) return Woke::Own;
  return ready.empty() ? Woke::Timeout : Woke::Watch;
}

}  // namespace pm
