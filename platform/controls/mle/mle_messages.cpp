// The MLE's MLM_* messages: what a program asks of it. Insertion points count
// characters; -1 names the caret where the message allows it.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "controls/mle/mle_state.h"
#include "base/utf8.h"
#include "win/wm.h"

namespace pm::mle {

namespace {

// A negative value is raised to 0 before the unsigned cast, which would otherwise turn -1 into a
// huge index. A message that takes -1 as the caret has to test for it before coming here.
size_t ByteOf(const Mle& st, MPARAM mp) {
  return ByteOfChar(st.buffer.text(), static_cast<size_t>(std::max<LONG>(0, LONGFROMMP(mp))));
}

MRESULT CharsOf(const Mle& st, size_t byte) {
  return MRFROMLONG(static_cast<LONG>(CharOfByte(st.buffer.text(), byte)));
}

// An insertion point argument, where -1 names the caret.
size_t PointOrCaret(const Mle& st, MPARAM mp) {
  // The sign is tested on a LONG, so every negative value names the caret, not just -1.
  return static_cast<LONG>(LONGFROMMP(mp)) < 0 ? st.buffer.caret() : ByteOf(st, mp);
}

MRESULT QuerySelection(const Mle& st, MPARAM mp1) {
  const std::string_view text = st.text();
  switch (LONGFROMMP(mp1)) {
    case MLFQS_MINSEL: return CharsOf(st, st.selStart());
    case MLFQS_MAXSEL: return CharsOf(st, st.selEnd());
    case MLFQS_ANCHORSEL: return CharsOf(st, st.anchor());
    case MLFQS_CURSORSEL: return CharsOf(st, st.caret());
    // Both ends share one result, 16 bits each with the start in the low half; the queries above
    // answer a whole LONG.
    default: return MRFROM2SHORT(CharOfByte(text, st.selStart()), CharOfByte(text, st.selEnd()));
  }
}

MRESULT SetSelection(Mle& st, MPARAM mp1, MPARAM mp2) {
  st.editor.select(ByteOf(st, mp1), ByteOf(st, mp2));
  return MRFROMLONG(TRUE);
}

MRESULT SetTextLimit(Mle& st, MPARAM mp1) {
  const auto limit = static_cast<LONG>(LONGFROMMP(mp1));
  // A negative limit means none, kept as the largest size_t.
  st.buffer.setLimit(limit < 0 ? std::numeric_limits<size_t>::max() : static_cast<size_t>(limit));
  return MRFROMLONG(TRUE);
}

MRESULT QueryTextLimit(const Mle& st) {
  // Without the clamp, the largest size_t would come out of the LONG cast as -1. It reads back as
  // the largest LONG instead.
  const size_t limit = std::min<size_t>(st.buffer.limit(), std::numeric_limits<LONG>::max());
  return MRFROMLONG(static_cast<LONG>(limit));
}

MRESULT Insert(Mle& st, MPARAM mp1) {
  const char* text = static_cast<const char*>(PVOIDFROMMP(mp1));
  if (!text) return MRFROMLONG(0);
  const size_t before = st.buffer.charCount();
  // Counted before the insertion, which replaces the selection.
  const size_t selected = CharCount(st.selectedText());
  InsertText(st, text, MLM_INSERT);
  // The buffer's growth alone would miss the characters that replaced selected ones. With 10
  // characters, 3 of them selected, and 5 put in their place, the buffer ends at 12, and 12 + 3 -
  // 10 gives 5.
  return MRFROMLONG(static_cast<LONG>(st.buffer.charCount() + selected - before));
}

MRESULT Delete(Mle& st, MPARAM mp1, MPARAM mp2) {
  const size_t from = ByteOf(st, mp1);
  const size_t count = static_cast<size_t>(std::max<LONG>(0, LONGFROMMP(mp2)));
  // The count is in characters, so the end is found by going to a character index, adding, and
  // coming back to bytes. In "aéb", one character from index 1 runs from byte 1 to byte 3; adding
  // 1 to the byte offset would split the é.
  const size_t to = ByteOfChar(st.buffer.text(), CharOfByte(st.buffer.text(), from) + count);
  const size_t before = st.buffer.charCount();
  st.editor.erase(from, to, MLM_DELETE);
  // The answer is what really left the buffer, which can be less than the count asked for.
  return MRFROMLONG(static_cast<LONG>(before - st.buffer.charCount()));
}

// The length is in bytes, unlike the insertion points, and leaves out the terminator, so a buffer
// needs one byte more. A null pointer asks for the length alone.
MRESULT QuerySelText(const Mle& st, MPARAM mp1) {
  const std::string_view sel = st.selectedText();
  if (char* out = static_cast<char*>(PVOIDFROMMP(mp1))) {
    std::memcpy(out, sel.data(), sel.size());
    out[sel.size()] = '\0';
  }
  return MRFROMLONG(static_cast<LONG>(sel.size()));
}

MRESULT CharFromLine(const Mle& st, MPARAM mp1) {
  const auto line = static_cast<LONG>(LONGFROMMP(mp1));
  // Compared as signed values, so a negative line passes this test and means the caret's line
  // below.
  if (line >= static_cast<LONG>(st.layout.lineCount())) return MRFROMLONG(-1);
  const size_t index = line < 0 ? st.caretLine() : static_cast<size_t>(line);
  return CharsOf(st, st.layout.line(index).start);
}

MRESULT LineFromChar(const Mle& st, MPARAM mp1) {
  const bool caret = static_cast<LONG>(LONGFROMMP(mp1)) < 0;
  return MRFROMLONG(static_cast<LONG>(caret ? st.caretLine() : st.layout.lineOf(ByteOf(st, mp1))));
}

// The argument is an insertion point, not a line number. The count leaves out the line end but
// includes blanks hanging at a wrap.
MRESULT LineLength(const Mle& st, MPARAM mp1) {
  const MleLine& l = st.layout.line(st.layout.lineOf(PointOrCaret(st, mp1)));
  return MRFROMLONG(static_cast<LONG>(
      CharCount(std::string_view(st.buffer.text()).substr(l.start, l.end - l.start))));
}

// Answers the flag's earlier value, and repaints even when the value stays the same.
MRESULT SetFlag(HWND hwnd, bool& flag, MPARAM mp1) {
  const bool before = std::exchange(flag, SHORT1FROMMP(mp1) != 0);
  Invalidate(hwnd);
  return MRFROMLONG(before ? TRUE : FALSE);
}

MRESULT SetWrap(HWND hwnd, Mle& st, MPARAM mp1) {
  const MRESULT before = SetFlag(hwnd, st.wrap, mp1);
  // The flag is already switched here, and the lines must be rebuilt before scrolling, since the
  // caret's line is looked up in the layout.
  Relayout(hwnd, st);
  ScrollToCaret(hwnd, st);
  return before;
}

// What an undo would do: MLFUNDO_UNDO or MLFUNDO_REDO, and the message of the edit.
MRESULT QueryUndo(const Mle& st) {
  const edit::UndoLevel& undo = st.editor.undo;
  // A zero answer means there is nothing to undo or redo.
  if (!undo.canUndo()) return nullptr;
  return MRFROM2SHORT(undo.isRedo() ? MLFUNDO_REDO : MLFUNDO_UNDO, undo.op());
}

}  // namespace

MRESULT MlmMessage(HWND hwnd, Mle& st, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case MLM_SETTEXTLIMIT: return SetTextLimit(st, mp1);
    case MLM_QUERYTEXTLIMIT: return QueryTextLimit(st);
    // The text's size is its end offset in bytes, so converting it counts all the characters.
    case MLM_QUERYTEXTLENGTH: return CharsOf(st, st.buffer.text().size());
    case MLM_SETSEL: return SetSelection(st, mp1, mp2);
    case MLM_QUERYSEL: return QuerySelection(st, mp1);
    case MLM_QUERYSELTEXT: return QuerySelText(st, mp1);
    case MLM_INSERT: return Insert(st, mp1);
    case MLM_DELETE: return Delete(st, mp1, mp2);
    case MLM_CUT: return MRFROMLONG(st.editor.cut());
    case MLM_COPY: return MRFROMLONG(st.editor.copy());
    case MLM_PASTE: return MRFROMLONG(st.editor.paste());
    case MLM_CLEAR: return MRFROMLONG(st.editor.clear());
    case MLM_QUERYLINECOUNT: return MRFROMLONG(static_cast<LONG>(st.layout.lineCount()));
    case MLM_CHARFROMLINE: return CharFromLine(st, mp1);
    case MLM_LINEFROMCHAR: return LineFromChar(st, mp1);
    case MLM_QUERYLINELENGTH: return LineLength(st, mp1);
    case MLM_SETREADONLY: return SetFlag(hwnd, st.editor.readOnly, mp1);
    case MLM_QUERYREADONLY: return MRFROMLONG(st.editor.readOnly);
    case MLM_QUERYCHANGED: return MRFROMLONG(st.editor.changed);
    case MLM_SETCHANGED: return SetFlag(hwnd, st.editor.changed, mp1);
    // Wrapping needs more than SetFlag, because it also moves the line breaks.
    case MLM_SETWRAP: return SetWrap(hwnd, st, mp1);
    case MLM_QUERYWRAP: return MRFROMLONG(st.wrap);
    case MLM_QUERYUNDO: return QueryUndo(st);
    case MLM_UNDO: return MRFROMLONG(st.editor.undoLast());
    case MLM_RESETUNDO: st.editor.undo.reset(); return nullptr;
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::mle
