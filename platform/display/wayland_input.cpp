/*
 * Turns Wayland pointer and keyboard input into what the platform uses: button numbers, key
 * repeats on a timer and a themed cursor image. KeyRepeat holds at most one key and takes the time
 * from its caller; msUntilDue gives the wait, then due hands out the key and moves the deadline
 * on. Cursors loads its theme on the first show and keeps it, with a single surface, for later
 * calls.
 */
#include "display/wayland_input.h"

#include <linux/input-event-codes.h>

#include <array>
#include <cstdlib>

#include <wayland-client.h>
#include <wayland-cursor.h>

#include "display/cursor_names.h"

namespace pm::wl {

int PlatformButton(uint32_t code) {
  switch (code) {
    case BTN_LEFT: return 1;
    case BTN_RIGHT: return 2;
    case BTN_MIDDLE: return 3;
    default: return 0;
  }
}

void KeyRepeat::setRate(int32_t perSecond, int32_t delayMs) {
  rate_ = perSecond > 0 ? perSecond : 0;
  delayMs_ = delayMs > 0 ? delayMs : 0;
  // Dropping the key here, and refusing new ones in pressed, keeps due from ever dividing by a
  // zero rate.
  if (rate_ == 0) key_.reset();
}

void KeyRepeat::pressed(uint32_t key, bool repeats, Clock::time_point now) {
  // A key that does not repeat still ends the repeat of the one held before it.
  if (!repeats || rate_ == 0) {
    key_.reset();
    return;
  }
  key_ = key;
  next_ = now + std::chrono::milliseconds(delayMs_);
}

void KeyRepeat::released(uint32_t key) {
  // Only the repeating key's release counts: press A, then B, release A, and B goes on repeating.
  if (key_ == key) key_.reset();
}

int KeyRepeat::msUntilDue(Clock::time_point now) const {
  if (!key_) return -1;
  if (next_ <= now) return 0;
  // Rounded up, so 0.4 ms left gives 1 and a wait of that length does not end before the deadline.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next_ - now).count());
}

std::optional<uint32_t> KeyRepeat::due(Clock::time_point now) {
  if (!key_ || next_ > now) return std::nullopt;
  const auto interval = std::chrono::microseconds(1000000 / rate_);
  next_ += interval;
  // At 25 per second the interval is 40 ms. A repeat due at 600 and taken at 610 sets 640; taken
  // at 700, it sets 740 and the missed ones are dropped.
  if (next_ <= now) next_ = now + interval;
  return key_;
}

namespace {

int ThemeSize() {
  const char* size = std::getenv("XCURSOR_SIZE");
  const int n = size ? std::atoi(size) : 0;
  return n > 0 && n <= 256 ? n : 24;
}

}  // namespace

Cursors::~Cursors() {
  if (surface_) wl_surface_destroy(surface_);
  if (theme_) wl_cursor_theme_destroy(theme_);
}

void Cursors::show(wl_pointer* pointer, uint32_t serial, PointerShape shape, int bufferScale) {
  const auto i = static_cast<size_t>(shape);
  if (!pointer || i >= kCursorNames.size()) return;
  // Images are loaded at pixel size for one scale, so another scale needs the theme loaded again.
  if (!theme_ || themeScale_ != bufferScale) {
    if (theme_) wl_cursor_theme_destroy(theme_);
    theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), ThemeSize() * bufferScale, shm_);
    themeScale_ = bufferScale;
  }
  wl_cursor* cursor = nullptr;
  for (const char* name : kCursorNames[i])
    if (theme_ && (cursor = wl_cursor_theme_get_cursor(theme_, name))) break;
  if (!cursor || cursor->image_count == 0) {
    // No theme: the compositor's own pointer rather than none.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    return;
  }
  wl_cursor_image* image = cursor->images[0];
  // The buffer belongs to the theme and must not be destroyed here.
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!surface_) surface_ = wl_compositor_create_surface(compositor_);
  if (!buffer || !surface_) return;
  wl_surface_set_buffer_scale(surface_, bufferScale);
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, static_cast<int32_t>(image->width), static_cast<int32_t>(image->height));
  wl_surface_commit(surface_);
  // The hotspot is in image pixels but the protocol wants surface coordinates: 10 at scale 2
  // becomes 5.
  wl_pointer_set_cursor(pointer, serial, surface_, static_cast<int32_t>(image->hotspot_x) / bufferScale,
                        static_cast<int32_t>(image->hotspot_y) / bufferScale);
}

}  // namespace pm::wl
