#include "display/fd_watch.h"

#include <poll.h>

#include <vector>

namespace pm {

Woke PollWithWatches(int own, int timeoutMs, std::span<const FdWatch> watches) {
  std::vector<pollfd> fds;
  fds.reserve(watches.size() + 1);
  fds.push_back({own, POLLIN, 0});  // poll skips a negative descriptor
  for (const FdWatch& w : watches) fds.push_back({w.fd, w.events ? w.events() : short{POLLIN}, 0});
  if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return Woke::Timeout;
  // A callback may add or remove watches: run copies of the ready ones.
  std::vector<std::function<void()>> ready;
  for (size_t i = 0; i < watches.size(); ++i)
    if (fds[i + 1].revents) ready.push_back(watches[i].ready);
  for (const auto& run : ready) run();
  if (fds[0].revents) return Woke::Own;
  return ready.empty() ? Woke::Timeout : Woke::Watch;
}

}  // namespace pm
