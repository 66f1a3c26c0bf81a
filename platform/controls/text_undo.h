// One level of undo, as the editor keeps it for the entry field and the MLE: the text
// as it stood before the last edit. Undo swaps it with the text now, so that a second
// undo redoes. A run of typed characters (or of erased ones) at one caret is one edit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <os2.h>

namespace pm::edit {

// A text and its selection.
struct TextState {
  std::string text;
  size_t caret = 0;
  size_t anchor = 0;
};

class UndoLevel {
 public:
  enum class Run { None, Typing, Erasing };

  // Whether an edit of `run` with the caret at `caret` and no selection goes on from
  // the last edit (and so needs no state of its own).
  bool continues(Run run, size_t caret, bool selection) const;
  // After an edit changed the text. `before` is the state it changed, unless the edit
  // continued the run; `op` is what the edit was (WM_CHAR, MLM_CUT, ...), for the MLE's
  // MLM_QUERYUNDO.
  void record(USHORT op, Run run, bool continued, TextState before, size_t caretAfter);
  // Forgets everything.
  void reset() { *this = {}; }

  bool canUndo() const { return kept_ != nullptr; }
  bool isRedo() const { return redo_; }
  USHORT op() const { return op_; }
  // Undo (or redo): answers the state to show, keeping `now` for the next swap.
  TextState swap(TextState now);

 private:
  // Only once there is something to undo: a field never edited keeps nothing.
  std::unique_ptr<TextState> kept_;
  bool redo_ = false;  // the kept state is what an undo took away
  USHORT op_ = 0;
  Run run_ = Run::None;
  size_t runCaret_ = 0;  // where the caret stood after the run's last edit
};

}  // namespace pm::edit
