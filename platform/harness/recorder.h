// The session recording named by PM_RECORD: the real input, as it reaches the window
// manager, written as a script that replays it. A press and release of button 1 is a
// click, or a drag when it ends elsewhere, and two quick clicks on one spot a dblclick;
// plain characters in a row are one `type` line, other keys `key` combos; the pauses
// between them are `wait` lines. Each line is written whole as soon as it is known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "display/display.h"

namespace pm {

class Recorder {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();  // finishes

  // Creates or empties the file at `path`; false with errno set when it cannot.
  bool open(const std::string& path);
  bool active() const { return fd_ >= 0; }

  // The session starts on a desktop of this size at this scale (quarters), at `nowMs`:
  // the first line says so.
  void begin(Size desktop, int scaleQuarters, uint32_t nowMs);
  // One event entering the window manager at `nowMs`.
  void input(const InputEvent& ev, uint32_t nowMs);
  // The session ends: what was held back to see what came next is written.
  void finish();

 private:
  struct Click {
    Point pos;
    uint32_t startMs, endMs;  // of the press and the release
    uint32_t pressTime;       // the press as the window manager times double clicks
    bool secondPress = false;
  };

  void button(const InputEvent& ev, uint32_t nowMs);
  void key(const InputEvent& ev, uint32_t nowMs);
  void flushClick();
  void flushTyped();
  // Writes `command`, after a wait for the pause since the last command ended when the
  // pause is long enough to matter.
  void emit(const std::string& command, uint32_t startMs, uint32_t endMs);
  void writeLine(const std::string& line);

  int fd_ = -1;
  std::string path_;
  uint32_t lastEndMs_ = 0;
  // Button 1 held down: where and when, and where the pointer has been since.
  bool pressed_ = false;
  Point pressPos_;
  uint32_t pressMs_ = 0, pressTime_ = 0;
  // A click held back until it is known not to be the first of a double click.
  std::optional<Click> click_;
  // Characters typed in a row, not yet written.
  std::string typed_;
  uint32_t typedStartMs_ = 0, typedEndMs_ = 0;
};

}  // namespace pm
