// The editor's pieces (controls/text_editor.h): the caret's blinking, the triple
// click, words, replacing a range under a character limit, and reading the editing
// keys out of WM_CHAR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <os2.h>

#include "base/geometry.h"

namespace pm::edit {

// The caret blinks by this timer while the control has the focus, for a while after
// the last key, click or focus change; then it stays on and the timer stops, as carets
// on current desktops do, so that a window left alone does no work at all.
inline constexpr ULONG kCaretTimer = 0x7E01;
inline constexpr ULONG kCaretBlinkMs = 500;
inline constexpr uint32_t kCaretBlinkForMs = 5000;

// The caret's blinking: `shown` is whether it shows now.
struct CaretBlink {
  bool shown = false;
  uint32_t untilMs = 0;  // NowMs() when the blinking stops
};
// The caret shows and blinks afresh (input or focus); no effect without the focus.
void RestartBlink(HWND hwnd, CaretBlink& caret);
// The blink timer ticked: the caret turns over, or stays on when its time is up.
void Blink(HWND hwnd, CaretBlink& caret);
// The focus left: no caret, no timer.
void StopBlink(HWND hwnd, CaretBlink& caret);

// A press soon after a double click, near where it was: a triple click.
class TripleClick {
 public:
  void doubleClicked(Point at);
  // On a button press: whether it makes the triple click (answers true once).
  bool pressed(Point at);

 private:
  bool armed_ = false;
  uint32_t atMs_ = 0;
  Point at_;
};

// Word boundaries for Ctrl+arrows: the start of the previous word / of the next one.
size_t PrevWordStart(std::string_view text, size_t pos);
size_t NextWordStart(std::string_view text, size_t pos);
// The word (or run of spaces) around pos, as [first, second), for a double click.
std::pair<size_t, size_t> WordAround(std::string_view text, size_t pos);

struct Replaced {
  size_t inserted = 0;  // bytes of `insert` that went in
  bool fit = true;      // false when the limit cut `insert` short
};
// Replaces text[from, to) with as much of `insert` as keeps the text within `limit`
// characters (whole characters only).
Replaced ReplaceWithin(std::string& text, size_t from, size_t to, std::string_view insert, size_t limit);

enum class Action {
  None,  // not an editing key: it goes on to the default processing
  Type,  // the character `chr`
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  Backspace,
  Delete,
  ToggleInsert,
  Cut,
  Copy,
  Paste,
  NewLine,
  SelectAll,
  Undo,
  ContextMenu,
};

struct EditKey {
  Action action = Action::None;
  char32_t chr = 0;
  bool shift = false;
  bool ctrl = false;
  bool up = false;  // the key's release
};

// Whether the key extends the selection (Shift with a caret key): a user's selection,
// which becomes the primary selection.
bool SelectsByKey(const EditKey& key);

// A character beyond 16 bits arrives as a UTF-16 surrogate pair in two WM_CHARs; the
// control keeps the first half here until the second comes.
struct SurrogatePair {
  char16_t high = 0;
};
// Joins the halves: answers false for a key that is only the first half (or a stray
// second half), to be swallowed; true for any other key, whose `chr` is then the whole
// character. Key releases pass untouched.
bool JoinSurrogates(SurrogatePair& pending, EditKey& key);

// Reads WM_CHAR's parameters. Alt keys (but Alt+Backspace, undo), Tab, Escape and
// Ctrl+letters other than these are Action::None. Ctrl+X/C/V and Shift+Delete,
// Ctrl+Insert, Shift+Insert are the clipboard keys; Ctrl+A selects all, Ctrl+Z undoes;
// Shift+F10 (which the Menu key gives too) opens the context menu.
EditKey ReadKey(MPARAM mp1, MPARAM mp2);

}  // namespace pm::edit
