// The MLE's window state and the view operations that its key, mouse and message
// handlers share (mle.cpp and mle_messages.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include <os2.h>

#include "controls/mle/mle_buffer.h"
#include "controls/mle/mle_layout.h"
#include "controls/text_edit.h"
#include "controls/text_undo.h"
#include "base/geometry.h"
#include "gpi/painter.h"
#include "win/window.h"

namespace pm::mle {

struct Parts {
  Rect view;    // where the text shows
  Rect vbar;    // empty without MLS_VSCROLL
  Rect hbar;    // empty without MLS_HSCROLL
  Rect corner;  // between the two bars
};

// The parts of the window with this style.
Parts PartsOf(HWND hwnd);

struct Mle final : ControlState {
  MleBuffer buffer;
  MleLayout layout{GlyphAdvance};
  size_t top = 0;          // the first line shown
  int32_t scrollX = 0;     // pixels scrolled out at the left
  int32_t goalX = -1;      // the x that Up and Down keep; -1: the caret's own
  bool atLineEnd = false;  // a caret at a wrap point shows at the end of the earlier line
  bool insert = true;
  bool readOnly = false;
  bool changed = false;
  bool wrap = false;
  edit::CaretBlink blink;
  edit::SurrogatePair surrogate;
  // What button 1 holds: a text selection, a thumb, or a scroll-bar part that repeats.
  enum class Drag { None, Text, VThumb, HThumb, VBar, HBar } drag = Drag::None;
  int32_t grab = 0;  // while dragging a thumb: the pointer's distance into it
  enum class BarPart { None, Less, More, PageLess, PageMore, Thumb } held = BarPart::None;
  Point pointer;  // while a bar part is held: where the pointer is, window pixels
  edit::UndoLevel undo;
  edit::TripleClick triple;

  size_t caretLine() const { return layout.lineOf(buffer.caret(), atLineEnd); }
};

// Lays the text out again for the view's width.
void Relayout(HWND hwnd, Mle& st);
void ScrollToCaret(HWND hwnd, Mle& st);
// Scrolls the caret into view, shows it and repaints.
void CaretMoved(HWND hwnd, Mle& st);
using EditFn = std::function<MleBuffer::Edit()>;
// Runs an edit of the buffer as one step to undo (`op` names it for MLM_QUERYUNDO; a
// `run` of typing or erasing at one caret is one step) and carries its consequences:
// the window text, the lines, the owner's notices. When the limit cut it short the owner
// hears MLN_OVERFLOW; an owner that answers TRUE has made room and `rest` (what did not
// fit) runs once more; what still does not fit sounds the warning alarm.
bool Change(HWND hwnd, Mle& st, USHORT op, edit::UndoLevel::Run run, const EditFn& edit,
            const EditFn& rest = {});
// Replaces the selection with `text`, as Change does.
bool InsertText(HWND hwnd, Mle& st, std::string_view text, USHORT op);
bool Undo(HWND hwnd, Mle& st);
bool Copy(const Mle& st);
bool Clear(HWND hwnd, Mle& st);
bool Cut(HWND hwnd, Mle& st);
bool Paste(HWND hwnd, Mle& st);

// The MLM_* messages.
MRESULT MlmMessage(HWND hwnd, Mle& st, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm::mle
