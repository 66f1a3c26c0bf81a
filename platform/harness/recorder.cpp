#include "harness/recorder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <os2.h>

#include "base/utf8.h"
#include "base/quote.h"
#include "gpi/scale.h"
#include "harness/file_output.h"
#include "harness/script.h"
#include "harness/stop.h"
#include "win/input.h"

namespace pm {

namespace {
// The digits after the point of n quarters.
constexpr const char* kQuarterDigits[] = {"", ".25", ".5", ".75"};
}  // namespace

namespace {

// Pauses shorter than this are the delivery of the input, not the user waiting.
constexpr uint32_t kShortestPauseMs = 20;

std::string At(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// A key that only changes what the next key means, or a lock: the keys it modifies say it.
bool IsModifierKey(uint16_t vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CTRL:
    case VK_ALT:
    case VK_ALTGRAF:
    case VK_CAPSLOCK:
    case VK_NUMLOCK:
    case VK_SCRLLOCK: return true;
    default: return false;
  }
}

// A character that a `type` line carries: printable, typed without Ctrl or Alt.
bool IsTypedCharacter(const InputEvent& ev) {
  if (ev.ctrl || ev.alt || ev.chr < 0x20 || ev.chr == 0x7F) return false;
  return ev.vk == 0 || ev.vk == VK_SPACE;
}

uint32_t EventTime(const InputEvent& ev, uint32_t nowMs) { return ev.timeMs ? ev.timeMs : nowMs; }

}  // namespace

Recorder::~Recorder() {
  finish();
  if (fd_ >= 0) ::close(fd_);
}

bool Recorder::open(const std::string& path) {
  const int fd = OpenForWriting(path, O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  path_ = path;
  return true;
}

void Recorder::begin(Size desktop, int scaleQuarters, uint32_t nowMs) {
  if (!active()) return;
  std::string settings = "# PM_DESKTOP=" + std::to_string(desktop.cx) + "x" + std::to_string(desktop.cy);
  // A session at another scale replays only at that scale: its points are its pixels.
  if (const int quarters = scaleQuarters; quarters != kQuartersPerUnit) {
    settings += " PM_SCALE=" + std::to_string(quarters / kQuartersPerUnit);
    if (const int part = quarters % kQuartersPerUnit; part != 0) settings += kQuarterDigits[part];
  }
  writeLine(settings);
  lastEndMs_ = nowMs;
}

void Recorder::input(const InputEvent& ev, uint32_t nowMs) {
  if (!active()) return;
  switch (ev.kind) {
    case InputEvent::Kind::Motion: return;
    case InputEvent::Kind::ButtonDown:
    case InputEvent::Kind::ButtonUp:
      if (ev.button == 1) button(ev, nowMs);  // the script has no other button
      return;
    case InputEvent::Kind::Key: key(ev, nowMs); return;
    case InputEvent::Kind::CloseRequest:
      flushTyped();
      flushClick();
      emit("close", nowMs, nowMs);
      return;
    default: return;  // the wheel and the host's focus have no script command
  }
}

void Recorder::button(const InputEvent& ev, uint32_t nowMs) {
  if (ev.kind == InputEvent::Kind::ButtonDown) {
    flushTyped();
    // The window manager's own test for a double click, against the click held back.
    const uint32_t time = EventTime(ev, nowMs);
    const bool second = click_ && !click_->secondPress && time - click_->pressTime <= kDoubleClickMs &&
                        std::abs(ev.pos.x - click_->pos.x) <= kDoubleClickSlop &&
                        std::abs(ev.pos.y - click_->pos.y) <= kDoubleClickSlop;
    if (second) {
      click_->secondPress = true;
    } else {
      flushClick();
    }
    pressed_ = true;
    pressPos_ = ev.pos;
    pressMs_ = nowMs;
    pressTime_ = time;
    return;
  }
  if (!pressed_) return;  // pressed before the recording began
  pressed_ = false;
  if (click_ && click_->secondPress) {
    if (ev.pos == pressPos_) {
      emit("dblclick " + At(click_->pos), click_->startMs, nowMs);
      click_.reset();
      return;
    }
    click_->secondPress = false;
    flushClick();
  }
  if (ev.pos == pressPos_) {
    click_ = Click{ev.pos, pressMs_, nowMs, pressTime_};
  } else {
    emit("drag " + At(pressPos_) + " " + At(ev.pos), pressMs_, nowMs);
  }
}

void Recorder::key(const InputEvent& ev, uint32_t nowMs) {
  if (ev.up || IsModifierKey(ev.vk)) return;
  if (IsTypedCharacter(ev)) {
    flushClick();
    if (typed_.empty()) typedStartMs_ = nowMs;
    AppendUtf8(typed_, static_cast<char32_t>(ev.chr));
    typedEndMs_ = nowMs;
    return;
  }
  KeyCombo combo;
  combo.vk = ev.vk == VK_BACKTAB ? VK_TAB : ev.vk == VK_ENTER ? VK_NEWLINE : ev.vk;
  combo.chr = ev.vk ? 0 : ev.chr;
  combo.shift = ev.shift || ev.vk == VK_BACKTAB;
  combo.ctrl = ev.ctrl;
  combo.alt = ev.alt;
  const std::optional<std::string> name = KeyComboName(combo);
  if (!name) return;  // a key the script cannot press
  flushTyped();
  flushClick();
  emit("key " + *name, nowMs, nowMs);
}

void Recorder::flushClick() {
  if (!click_) return;
  const Click c = *click_;
  click_.reset();
  emit("click " + At(c.pos), c.startMs, c.endMs);
}

void Recorder::flushTyped() {
  if (typed_.empty()) return;
  const std::string text = std::exchange(typed_, {});
  emit("type " + text, typedStartMs_, typedEndMs_);
}

void Recorder::finish() {
  if (!active()) return;
  flushTyped();
  flushClick();
}

void Recorder::emit(const std::string& command, uint32_t startMs, uint32_t endMs) {
  const int32_t pause = static_cast<int32_t>(startMs - lastEndMs_);
  if (pause >= static_cast<int32_t>(kShortestPauseMs)) writeLine("wait " + std::to_string(pause));
  writeLine(command);
  lastEndMs_ = endMs;
}

void Recorder::writeLine(const std::string& line) {
  // One write() per line, so that a reader never sees half a command.
  const std::string whole = line + '\n';
  std::string_view rest = whole;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      StopRun("PM_RECORD " + QuoteValue(path_) + ": cannot write the recording: " + std::strerror(error));
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace pm
