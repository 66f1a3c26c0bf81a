// The MLE's window state and the view operations that its key, mouse and message
// handlers share (mle.cpp and mle_messages.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <os2.h>

#include "controls/mle/mle_buffer.h"
#include "controls/mle/mle_layout.h"
#include "controls/text_editor.h"
#include "base/geometry.h"
#include "gpi/painter.h"
#include "win/look_of.h"
#include "win/window.h"

namespace pm::mle {

struct Parts {
  const Look* look = nullptr;  // of the MLE's top-level
  Rect view;    // where the text shows
  Rect vbar;    // empty without MLS_VSCROLL
  Rect hbar;    // empty without MLS_HSCROLL
  Rect corner;  // between the two bars
};

// The parts of the window with this style.
Parts PartsOf(HWND hwnd);

// As the entry field's (controls/text_editor.h, Notices), without a notice of the insert mode.
inline constexpr edit::Notices kNotices{MLN_CHANGE, MLN_OVERFLOW, MLN_SETFOCUS, MLN_KILLFOCUS, 0,
                                        MLM_CUT,    MLM_CLEAR,    MLM_PASTE};

// The MLE's storage is its MleBuffer, its layout the MleLayout's lines in a view that
// scrolls both ways; the editor does the rest.
struct Mle final : ControlState, edit::TextBuffer, edit::TextView {
  explicit Mle(HWND window) : hwnd(window), look(&LookOf(window)), editor(window, *this, *this, kNotices) {}

  HWND hwnd;
  const Look* look;  // of the MLE's top-level, which the layout measures with
  MleBuffer buffer;
  MleLayout layout{[this](char32_t c) { return GlyphAdvance(*look, c); }};
  size_t top = 0;          // the first line shown
  int32_t scrollX = 0;     // pixels scrolled out at the left
  int32_t goalX = -1;      // the x that Up and Down keep; -1: the caret's own
  bool atLineEnd = false;  // a caret at a wrap point shows at the end of the earlier line
  bool wrap = false;
  // What button 1 holds besides a text selection: a thumb, or a scroll-bar part that repeats.
  enum class Drag { None, VThumb, HThumb, VBar, HBar } drag = Drag::None;
  int32_t grab = 0;  // while dragging a thumb: the pointer's distance into it
  enum class BarPart { None, Less, More, PageLess, PageMore, Thumb } held = BarPart::None;
  Point pointer;  // while a bar part is held: where the pointer is, window pixels
  edit::Editor editor;

  size_t caretLine() const { return layout.lineOf(buffer.caret(), atLineEnd); }

  // ---- the text store
  std::string_view text() const override { return buffer.text(); }
  size_t caret() const override { return buffer.caret(); }
  size_t anchor() const override { return buffer.anchor(); }
  void select(size_t anchor, size_t caret) override { buffer.select(anchor, caret); }
  // Only the lines the edit touched are laid out again.
  edit::Replaced replace(size_t from, size_t to, std::string_view insert) override;
  void assign(std::string_view text) override;

  // ---- the layout
  Hit hitAt(Point p) const override;
  Point menuPoint() const override;
  std::pair<size_t, size_t> lineAround(size_t offset) const override;
  std::string pasteable(std::string_view clip) const override { return NormaliseLineEnds(clip); }
  void caretPlaced(bool lineEnd) override {
    atLineEnd = lineEnd;
    goalX = -1;
  }
  void scrollToCaret() override;
  void textChanged() override;
  void takeWindowText() override;
  edit::KeyUse useOf(const edit::EditKey& key) const override;
  void runKey(const edit::EditKey& key) override;
};

// Lays the text out again for the view's width.
void Relayout(HWND hwnd, Mle& st);
void ScrollToCaret(HWND hwnd, Mle& st);
// Inserts `text` (any line ends) in place of the selection, as one step to undo.
bool InsertText(Mle& st, std::string_view text, USHORT op);

// The MLM_* messages.
MRESULT MlmMessage(HWND hwnd, Mle& st, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm::mle
