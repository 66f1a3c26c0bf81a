/*
 * Turns gestures and typed text into InputEvents and hands them to QueueInput, which puts them in
 * the same raw queue the display's events go into. The mouse methods build on the Mouse helper and
 * on each other, a drag being a press, moves and a release. settle() runs between the steps, where
 * a caller can have the events handled.
 */
#include "win/input_synth.h"

#include <os2.h>

#include "base/utf8.h"
#include "win/input.h"

namespace pm {

namespace {

void Mouse(InputEvent::Kind kind, Point at, int button = 1) {
  InputEvent ev;
  ev.kind = kind;
  ev.pos = at;
  ev.button = button;
  QueueInput(ev);
}

// A point on the way from a to b, computed wide so that no coordinate overflows.
int32_t Between(int32_t a, int32_t b, int step, int steps) {
  // The division truncates, yet step == steps gives exactly b: from 0 to 100 in 8 steps, step 3
  // gives 37 and step 8 gives 100.
  return static_cast<int32_t>(a + (static_cast<int64_t>(b) - a) * step / steps);
}

}  // namespace

void InputSynth::click(Point at) {
  Mouse(InputEvent::Kind::Motion, at);
  Mouse(InputEvent::Kind::ButtonDown, at);
  Mouse(InputEvent::Kind::ButtonUp, at);
  settle();
}

void InputSynth::doubleClick(Point at) {
  // Both presses fall on one point, so RouteMouse makes the second a double click if it comes
  // within kDoubleClickMs of the first.
  click(at);
  click(at);
}

void InputSynth::buttonDown(Point at) {
  Mouse(InputEvent::Kind::Motion, at);
  Mouse(InputEvent::Kind::ButtonDown, at);
  settle();
}

void InputSynth::buttonUp(Point at) {
  Mouse(InputEvent::Kind::ButtonUp, at);
  settle();
}

void InputSynth::drag(Point from, Point to) {
  buttonDown(from);
  constexpr int kSteps = 8;
  // Starts at 1 because buttonDown has already moved the pointer to `from`; step 8 lands on `to`,
  // where the button is released.
  for (int i = 1; i <= kSteps; ++i) {
    Mouse(InputEvent::Kind::Motion, {Between(from.x, to.x, i, kSteps), Between(from.y, to.y, i, kSteps)});
    settle();
  }
  buttonUp(to);
}

void InputSynth::move(Point at) {
  Mouse(InputEvent::Kind::Motion, at);
  settle();
}

void InputSynth::clickButton(int button, Point at) {
  Mouse(InputEvent::Kind::Motion, at);
  Mouse(InputEvent::Kind::ButtonDown, at, button);
  Mouse(InputEvent::Kind::ButtonUp, at, button);
  settle();
}

void InputSynth::wheel(Point at, int notches) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Wheel;
  ev.pos = at;
  ev.delta = notches;
  QueueInput(ev);
  settle();
}

void InputSynth::key(const KeyCombo& key) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.vk = key.vk == VK_TAB && key.shift ? VK_BACKTAB : key.vk;
  ev.chr = key.chr;
  ev.shift = key.shift;
  ev.ctrl = key.ctrl;
  ev.alt = key.alt;
  QueueInput(ev);
  // The release is the same event with `up` set, so it carries the same modifiers as the press.
  ev.up = true;
  QueueInput(ev);
  settle();
}

void InputSynth::type(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, pos);
    pos += step.length;
    KeyCombo key;
    key.chr = static_cast<uint32_t>(step.code);
    if (key.chr == ' ') key.vk = VK_SPACE;
    this->key(key);
  }
}

}  // namespace pm
