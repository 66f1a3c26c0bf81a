// Pieces of Wayland input that need no connection: the buttons, the key repeat the
// client does itself, and the pointer shapes of the user's cursor theme.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "display/display.h"

struct wl_compositor;
struct wl_shm;
struct wl_pointer;
struct wl_surface;
struct wl_cursor_theme;

namespace pm::wl {

using Clock = std::chrono::steady_clock;

// The platform's button (1 left, 2 right, 3 middle) for a Linux input button code; 0 for others.
int PlatformButton(uint32_t code);

// A held key repeats after the compositor's delay at its rate (repeat_info); a rate
// of 0 means keys do not repeat.
class KeyRepeat {
 public:
  void setRate(int32_t perSecond, int32_t delayMs);
  void pressed(uint32_t key, bool repeats, Clock::time_point now);
  void released(uint32_t key);
  void stop() { key_.reset(); }
  // Milliseconds until the next repeat is due (0: now), -1 for none.
  int msUntilDue(Clock::time_point now) const;
  // The key that repeats now, as often as it is due (a long pause gives one, not a burst).
  std::optional<uint32_t> due(Clock::time_point now);

 private:
  int32_t rate_ = 25, delayMs_ = 600;
  std::optional<uint32_t> key_;
  Clock::time_point next_;
};

// The pointer's shapes from the cursor theme (XCURSOR_THEME, XCURSOR_SIZE), drawn at
// the session's scale.
class Cursors {
 public:
  Cursors(wl_compositor* compositor, wl_shm* shm) : compositor_(compositor), shm_(shm) {}
  ~Cursors();
  Cursors(const Cursors&) = delete;
  Cursors& operator=(const Cursors&) = delete;
  void show(wl_pointer* pointer, uint32_t serial, PointerShape shape, int bufferScale);

 private:
  wl_compositor* compositor_;
  wl_shm* shm_;
  wl_cursor_theme* theme_ = nullptr;
  int themeScale_ = 0;
  wl_surface* surface_ = nullptr;
};

}  // namespace pm::wl
