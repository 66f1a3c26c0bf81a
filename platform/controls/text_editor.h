// The editing engine of the entry field and the MLE. It owns what editing text means
// to a user (typing, erasing, the caret and its blinking, word and line selection, one
// level of undo, the clipboard and the primary selection, the context menu, the
// editing keys and the clicks), over two small interfaces that each control gives it:
// its text store (TextBuffer) and its layout (TextView). The notices it sends the
// owner are the control's own codes (Notices).
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <os2.h>

#include "base/geometry.h"
#include "controls/text_edit.h"
#include "controls/text_undo.h"

namespace pm::edit {

// A control's text and selection. Offsets are bytes at character boundaries.
class TextBuffer {
 public:
  virtual std::string_view text() const = 0;
  virtual size_t caret() const = 0;
  virtual size_t anchor() const = 0;
  virtual void select(size_t anchor, size_t caret) = 0;
  // Replaces [from, to) with as much of `insert` as the store's limit allows (whole
  // characters), leaving the selection to the caller.
  virtual Replaced replace(size_t from, size_t to, std::string_view insert) = 0;
  // The whole text, as an undo brings it back (cut to the limit).
  virtual void assign(std::string_view text) = 0;

  size_t selStart() const { return std::min(caret(), anchor()); }
  size_t selEnd() const { return std::max(caret(), anchor()); }
  bool hasSelection() const { return caret() != anchor(); }
  std::string_view selectedText() const { return text().substr(selStart(), selEnd() - selStart()); }

 protected:
  ~TextBuffer() = default;
};

// Who runs an editing key: the engine, the control itself (the MLE's line keys), or
// nobody here, so that it goes on to the default processing (the dialog's keys).
enum class KeyUse { Engine, Control, Pass };

// A control's layout of its text, and the parts of editing that depend on it.
class TextView {
 public:
  struct Hit {
    size_t offset = 0;
    bool atLineEnd = false;  // a wrap point, shown at the end of the earlier line
  };
  // The offset under a point of the window.
  virtual Hit hitAt(Point p) const = 0;
  // Where the keyboard opens the context menu: under the caret, in window pixels.
  virtual Point menuPoint() const = 0;
  // The line around `offset`, for a triple click.
  virtual std::pair<size_t, size_t> lineAround(size_t offset) const = 0;
  // What of the clipboard (or the primary selection) a paste puts in.
  virtual std::string pasteable(std::string_view clip) const = 0;
  // The caret was placed anew (not by the control's own line keys).
  virtual void caretPlaced(bool atLineEnd) = 0;
  virtual void scrollToCaret() = 0;
  // The text changed (before the owner hears of it).
  virtual void textChanged() {}
  // The program set the whole text (WinSetWindowText): it is in the window record;
  // the control takes it and places the caret.
  virtual void takeWindowText() = 0;
  virtual KeyUse useOf(const EditKey& key) const = 0;
  virtual void runKey(const EditKey&) {}

 protected:
  ~TextView() = default;
};

// The control's codes: its notifications, and the messages that name its edits for undo.
struct Notices {
  USHORT change = 0;
  USHORT overflow = 0;
  USHORT setFocus = 0;
  USHORT killFocus = 0;
  USHORT insertToggle = 0;  // 0: the control has none
  USHORT cut = 0;
  USHORT clear = 0;
  USHORT paste = 0;
};

class Editor {
 public:
  using Run = UndoLevel::Run;

  // `notices` is the control's table of codes, which outlives every editor.
  Editor(HWND hwnd, TextBuffer& buffer, TextView& view, const Notices& notices)
      : hwnd_(hwnd), buffer_(buffer), view_(view), notices_(notices) {}
  Editor(HWND, TextBuffer&, TextView&, const Notices&&) = delete;  // a temporary table would dangle
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  bool readOnly = false;
  bool insert = true;
  bool changed = false;
  CaretBlink blink;
  UndoLevel undo;

  // ---- window messages
  // The editing messages (keys, the mouse, the context menu's commands, the focus, the
  // caret's timer, the program's new text); any other goes to the default processing.
  MRESULT message(ULONG msg, MPARAM mp1, MPARAM mp2);
  // Button 1 pressed on the text: the caret goes there (a triple click selects the line).
  void press(Point p, bool shift);
  void focusChanged(bool gaining);

  // ---- what the control's messages ask
  void select(size_t anchor, size_t caret);
  void moveCaret(size_t to, bool extend, bool atLineEnd = false);
  // Replaces the selection with as much of `insert` as the limit allows, as one step
  // to undo (`op` names it, for MLM_QUERYUNDO).
  bool replaceSelection(std::string_view insert, USHORT op);
  // Removes [from, to) wherever the selection is; the selection stays on its text.
  bool erase(size_t from, size_t to, USHORT op);
  bool copy();
  bool cut();
  bool clear();
  bool paste();
  bool undoLast();
  // After the text changed: the control, the observers, the caret and the owner.
  void edited();

 private:
  // Scrolls the caret into view, shows it and repaints.
  void caretMoved();
  // Replaces [from, to) as replaceSelection does (a `run` of typing or erasing at one
  // caret is one step). Text that does not fit goes to the owner as the overflow
  // notice: an owner that answers TRUE has made room and the rest goes in once more;
  // what still does not fit sounds the warning alarm.
  bool replace(size_t from, size_t to, std::string_view insert, USHORT op, Run run = Run::None);
  void selectAll();
  MRESULT onChar(MPARAM mp1, MPARAM mp2);
  // Whether button 1 drags a selection; moves its end to `p` if so.
  bool dragTo(Point p);
  // Button 1 released: a dragged selection becomes the primary selection.
  void release();
  void doubleClick(Point p);
  void contextClick(Point p);
  // A middle click pastes the primary selection where it falls.
  void middleClick(Point p);
  // WM_COMMAND: whether it came from the context menu (and ran).
  bool menuCommand(MPARAM mp1);
  // WM_TIMER: whether it was the caret's.
  bool timer(ULONG id);
  void runKey(const EditKey& key);
  void type(char32_t chr);
  void eraseKey(bool forward);
  void step(const EditKey& key, bool right);
  void toggleInsert();
  void selectUser(size_t anchor, size_t caret);
  void claimPrimary();
  void openMenu(std::optional<Point> desktop = {});
  void endDrag();

  HWND hwnd_;
  TextBuffer& buffer_;
  TextView& view_;
  const Notices& notices_;  // the control's constant table
  TripleClick triple_;
  SurrogatePair surrogate_;
  bool dragging_ = false;
};

}  // namespace pm::edit
