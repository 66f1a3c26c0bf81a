/*
 * Holds the single saved state: continues() is asked before an edit, record() follows it, and
 * swap() trades states.
 */
#include "controls/text_undo.h"

#include <utility>

namespace pm::edit {

bool UndoLevel::continues(Run run, size_t caret, bool selection) const {
  return kept_ && !redo_ && run != Run::None && run == run_ && caret == runCaret_ && !selection;
}

void UndoLevel::record(USHORT op, Run run, bool continued, TextState before, size_t caretAfter) {
  if (!continued) {
    if (kept_)
      *kept_ = std::move(before);
    else
      kept_ = std::make_unique<TextState>(std::move(before));
    redo_ = false;
    op_ = op;
  }
  run_ = run;
  runCaret_ = caretAfter;
}

TextState UndoLevel::swap(TextState now) {
  // Needs canUndo(), since kept_ is dereferenced. Ending the run makes the next typing a new step.
  redo_ = !redo_;
  run_ = Run::None;
  return std::exchange(*kept_, std::move(now));
}

}  // namespace pm::edit
