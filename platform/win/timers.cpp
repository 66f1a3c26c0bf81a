// Timers: WM_TIMER comes from the queue when a timer is due.
#include <chrono>

#include "win/system.h"

namespace pm {

// Only the low 32 bits are kept, so the count wraps about every 49.7 days and a due time can be
// numerically smaller than now.
uint32_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool StartTimer(HWND hwnd, ULONG id, ULONG ms) {
  if (!Find(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return false;
  }
  System& sys = Sys();
  const ULONG period = ms ? ms : 1;
  // A window and an id name one timer: starting it again changes the period and counts from now,
  // so no duplicate entry is made.
  for (Timer& t : sys.timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.periodMs = period;
      t.dueMs = NowMs() + period;
      return true;
    }
  sys.timers.push_back({hwnd, id, period, NowMs() + period});
  return true;
}

bool StopTimer(HWND hwnd, ULONG id) {
  auto& timers = Sys().timers;
  const auto before = timers.size();
  std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (timers.size() == before) {
    SetError(PMERR_INVALID_PARAMETERS, SEVERITY_WARNING);
    return false;
  }
  return true;
}

}  // namespace pm
