/*
 * Turns raw input into what an editing control needs: WM_CHAR parameters become an EditKey, byte
 * offsets become word boundaries, presses become a triple click and timer ticks a caret that shows
 * or hides. Nothing is kept here between calls; what must last sits in the CaretBlink, TripleClick
 * or SurrogatePair that the caller owns. A key goes through ReadKey first and then JoinSurrogates,
 * before its action is carried out. Offsets into text are UTF-8 bytes, while the limit of
 * ReplaceWithin counts characters.
 */
#include "controls/text_edit.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "win/input_params.h"
#include "base/utf8.h"
#include "win/input.h"
#include "win/wm.h"

namespace pm::edit {

namespace {

// One byte is enough to test even in UTF-8: the bytes of a longer character are all 0x80 or above
// and never equal these three.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

void RestartBlink(HWND hwnd, CaretBlink& caret) {
  if (Focus() != hwnd) return;
  caret.shown = true;
  caret.untilMs = NowMs() + kCaretBlinkForMs;
  StartTimer(hwnd, kCaretTimer, kCaretBlinkMs);
}

// With untilMs at 0x100 just past a wrap and the clock still at 0xFFFFFF00, the signed difference
// is -512, so the time is not yet up.
void Blink(HWND hwnd, CaretBlink& caret) {
  // The clock may wrap between a restart and a tick; the difference does not mind.
  const bool timeUp = static_cast<int32_t>(NowMs() - caret.untilMs) >= 0;
  // While a menu of the control's own has the keys, the caret waits for them to return.
  const Window* focus = Find(Focus());
  const bool ownMenu = focus && focus->owner == hwnd;
  if (timeUp || (Focus() != hwnd && !ownMenu)) StopTimer(hwnd, kCaretTimer);
  // With the focus the caret turns over, or shows for good once the time is up. Without it the
  // caret is hidden, even while an own menu keeps the timer running.
  caret.shown = Focus() == hwnd && (timeUp || !caret.shown);
  Invalidate(hwnd);
}

void StopBlink(HWND hwnd, CaretBlink& caret) {
  StopTimer(hwnd, kCaretTimer);
  caret.shown = false;
}

void TripleClick::doubleClicked(Point at) {
  armed_ = true;
  atMs_ = NowMs();
  at_ = at;
}

bool TripleClick::pressed(Point at) {
  const bool triple = armed_ && NowMs() - atMs_ <= kDoubleClickMs &&
                      std::abs(at.x - at_.x) <= kDoubleClickSlop &&
                      std::abs(at.y - at_.y) <= kDoubleClickSlop;
  // Disarmed whatever the outcome: a press too late or too far off also uses up the double click.
  armed_ = false;
  return triple;
}

// Skips blanks backwards, then the word before them: in "ab  cd" offset 4 gives 0 and offset 5
// gives 4. Line ends count as blanks, so the move crosses lines.
size_t PrevWordStart(std::string_view text, size_t pos) {
  pos = std::min(pos, text.size());
  while (pos > 0 && IsBlank(text[pos - 1])) --pos;
  while (pos > 0 && !IsBlank(text[pos - 1])) pos = PrevChar(text, pos);
  return pos;
}

// Leaves the current word, then the blanks after it: in "ab  cd" offset 0 gives 4. With no further
// word the result is the end of the text.
size_t NextWordStart(std::string_view text, size_t pos) {
  while (pos < text.size() && !IsBlank(text[pos])) pos = NextChar(text, pos);
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

std::pair<size_t, size_t> WordAround(std::string_view text, size_t pos) {
  pos = std::min(pos, text.size());
  if (text.empty()) return {0, 0};
  // At the end of the text (or of a line) the word is the one just before.
  const size_t at = pos == text.size() || text[pos] == '\n' ? PrevChar(text, pos) : pos;
  // Still a line end after stepping back: the line is empty, and so is the word.
  if (text[at] == '\n') return {pos, pos};
  const bool blank = IsBlank(text[at]);
  size_t first = at, second = NextChar(text, at);
  // The backward scan may test the last byte of a longer character; that byte is not blank, just
  // like its character.
  auto same = [&](char c) { return c != '\n' && IsBlank(c) == blank; };
  while (first > 0 && same(text[first - 1])) first = PrevChar(text, first);
  while (second < text.size() && same(text[second])) second = NextChar(text, second);
  return {first, second};
}

Replaced ReplaceWithin(std::string& text, size_t from, size_t to, std::string_view insert, size_t limit) {
  from = std::min(from, text.size());
  to = std::clamp(to, from, text.size());
  const size_t kept = CharCount(text) - CharCount(std::string_view(text).substr(from, to - from));
  // A text already over the limit leaves no room instead of wrapping below zero; the range is
  // still removed. Example: "hello" with limit 6, [1, 3) replaced by "abcd": 3 characters are
  // kept, 3 fit, and the result is "habclo" with fit false.
  const size_t room = limit > kept ? limit - kept : 0;
  const size_t take = ByteOfChar(insert, room);
  text.replace(from, to - from, insert.substr(0, take));
  return {take, take == insert.size()};
}

bool SelectsByKey(const EditKey& key) {
  switch (key.action) {
    case Action::Left:
    case Action::Right:
    case Action::Up:
    case Action::Down:
    case Action::Home:
    case Action::End:
    case Action::PageUp:
    case Action::PageDown: return key.shift && !key.up;
    default: return false;
  }
}

EditKey ReadKey(MPARAM mp1, MPARAM mp2) {
  const KeyStroke stroke = KeyOf(mp1, mp2);
  EditKey key;
  key.shift = stroke.shift();
  key.ctrl = (stroke.flags & KC_CTRL) != 0;
  key.up = stroke.up();
  if (stroke.flags & KC_ALT) {
    if ((stroke.flags & KC_VIRTUALKEY) && stroke.vk == VK_BACKSPACE && !key.ctrl) key.action = Action::Undo;
    return key;
  }
  if (stroke.flags & KC_VIRTUALKEY) {
    switch (stroke.vk) {
      case VK_LEFT: key.action = Action::Left; return key;
      case VK_RIGHT: key.action = Action::Right; return key;
      case VK_UP: key.action = Action::Up; return key;
      case VK_DOWN: key.action = Action::Down; return key;
      case VK_HOME: key.action = Action::Home; return key;
      case VK_END: key.action = Action::End; return key;
      case VK_PAGEUP: key.action = Action::PageUp; return key;
      case VK_PAGEDOWN: key.action = Action::PageDown; return key;
      case VK_BACKSPACE: key.action = Action::Backspace; return key;
      case VK_DELETE: key.action = key.shift ? Action::Cut : Action::Delete; return key;
      case VK_INSERT:
        // Shift is tested first, so Ctrl+Shift+Insert pastes.
        key.action = key.shift ? Action::Paste : key.ctrl ? Action::Copy : Action::ToggleInsert;
        return key;
      case VK_NEWLINE:
      case VK_ENTER: key.action = Action::NewLine; return key;
      case VK_F10:
        if (key.shift && !key.ctrl) key.action = Action::ContextMenu;
        return key;
      case VK_SPACE: break;  // typed as a character below
      default: return key;
    }
  }
  const char32_t chr = stroke.chr;
  if (!(stroke.flags & KC_CHAR) || chr < 0x20 || chr == 0x7F) return key;
  if (key.ctrl) {
    switch (chr) {
      case 'x':
      case 'X': key.action = Action::Cut; break;
      case 'c':
      case 'C': key.action = Action::Copy; break;
      case 'v':
      case 'V': key.action = Action::Paste; break;
      case 'a':
      case 'A': key.action = Action::SelectAll; break;
      case 'z':
      case 'Z': key.action = Action::Undo; break;
      default: break;
    }
    return key;
  }
  key.action = Action::Type;
  key.chr = chr;
  return key;
}

bool JoinSurrogates(SurrogatePair& pending, EditKey& key) {
  // Leaves a waiting half alone, as the release of the first half may come before the press of the
  // second.
  if (key.up) return true;
  // Each press takes the waiting half out, so it can join only with the very next press.
  const char16_t high = std::exchange(pending.high, 0);
  if (key.action != Action::Type) return true;
  if (key.chr >= 0xD800 && key.chr <= 0xDBFF) {
    pending.high = static_cast<char16_t>(key.chr);
    return false;
  }
  if (key.chr >= 0xDC00 && key.chr <= 0xDFFF) {
    if (!high) return false;
    // Example: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    key.chr = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (key.chr - 0xDC00);
  }
  return true;
}

}  // namespace pm::edit
