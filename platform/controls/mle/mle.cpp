// WC_MLE: the multi-line editor's view and window procedure. The text and selection
// live in MleBuffer, the lines in MleLayout; this file shows them and scrolls them,
// and gives the editor (controls/text_editor.h) what it asks of a layout; the editor
// turns input into edits (the MLM_* messages are in mle_messages.cpp). The window
// record's text mirrors the buffer after every change.
//
//   +--------------------------------+-+
//   | view: lines from `top`,        |^|  MLS_BORDER: a sunken border round it all
//   | shifted left by `scrollX`      | |  MLS_VSCROLL: lines; MLS_HSCROLL: pixels
//   |                                |v|
//   +--------------------------------+-+
//   |<                              >| |  the corner between the bars
//   +--------------------------------+-+
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "base/utf8.h"
#include "win/input_params.h"
#include "win/part_queries.h"
#include "controls/controls.h"
#include "controls/scroll_input.h"
#include "controls/text_field_access.h"
#include "controls/mle/mle_state.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "gpi/style.h"
#include "win/look_of.h"
#include "win/wm.h"

namespace pm::mle {

namespace {

constexpr int32_t kPadX = 2;            // between the view's left edge and the text
constexpr int32_t kPadTop = 1;          // above the first line
constexpr ULONG kRepeatTimer = 0x7E02;  // a held scroll-bar arrow or track

// y grows upwards here, so the horizontal bar sits at inner.y and the view starts h above it. With
// both bars 16 wide, a 200 x 100 inner area leaves a view of 184 x 84. The max(0, ...) keeps a
// window smaller than its bars from getting negative sizes.
Parts PartsFor(const Look& look, const Rect& window, ULONG style) {
  const Rect inner = style & MLS_BORDER ? window.inset(look.sunkenBorder) : window;
  const int32_t bar = look.scrollBar;
  const int32_t v = style & MLS_VSCROLL ? bar : 0, h = style & MLS_HSCROLL ? bar : 0;
  Parts parts;
  parts.look = &look;
  parts.view = {inner.x, inner.y + h, std::max(0, inner.cx - v), std::max(0, inner.cy - h)};
  if (v) parts.vbar = {inner.right() - v, inner.y + h, v, std::max(0, inner.cy - h)};
  if (h) parts.hbar = {inner.x, inner.y, std::max(0, inner.cx - v), h};
  if (v && h) parts.corner = {inner.right() - v, inner.y, v, h};
  return parts;
}

int32_t LineHeight(const Look& look) { return std::max(1, look.font.height); }

// The padding is taken off on both sides. The result is at least 1, so the scroll arithmetic has a
// positive page even in a tiny window.
int32_t TextWidthOf(const Parts& parts) { return std::max(1, parts.view.cx - 2 * parts.look->px(kPadX)); }
int VisibleLines(const Parts& parts) {
  // Counts whole lines: a view 100 high with 1 of padding and lines of 16 gives 99 / 16 = 6. A
  // view lower than one line still counts as 1, which keeps paging moving.
  return std::max(1, (parts.view.cy - parts.look->px(kPadTop)) / LineHeight(*parts.look));
}
// The horizontal extent to scroll over: the widest line and the caret after it.
int32_t ContentWidth(const Mle& st) { return st.layout.width() + 1; }

size_t MaxTop(const Mle& st, const Parts& parts) {
  const size_t visible = static_cast<size_t>(VisibleLines(parts));
  // With 10 lines and 6 visible the last top is 4. The comparison comes first because the unsigned
  // subtraction would wrap when the text is shorter than the view.
  return st.layout.lineCount() > visible ? st.layout.lineCount() - visible : 0;
}

int32_t MaxScrollX(const Mle& st, const Parts& parts) {
  return std::max(0, ContentWidth(st) - TextWidthOf(parts));
}

// Has to run after a change of the lines or of the view's size, since `top` is used as a line
// index and either change can leave it, or scrollX, beyond the new end.
void ClampScroll(Mle& st, const Parts& parts) {
  st.top = std::min(st.top, MaxTop(st, parts));
  st.scrollX = std::clamp(st.scrollX, 0, MaxScrollX(st, parts));
}

// Measured from the line's start, without padding or horizontal scrolling; callers that need a
// window position add the padding and subtract scrollX.
int32_t CaretX(const Mle& st) { return st.layout.xOf(st.buffer.text(), st.caretLine(), st.buffer.caret()); }

// The line and offset under a point of the window (clamped into the text).
edit::TextView::Hit HitAt(const Mle& st, const Parts& parts, Point p) {
  const Look& look = *parts.look;
  // The distance down from the top of the first line. top() is one past the highest pixel, hence
  // the 1: with top() at 100 and a padding of 1, y = 98 gives 0.
  const int32_t fromTop = parts.view.top() - look.px(kPadTop) - 1 - p.y;
  // Division truncates towards zero, so points above the first line need their own branch to round
  // away from it: at a line height of 16, -1 and -16 both give row -1, and -17 gives row -2.
  // Without it the rows next to the top would merge into row 0.
  const int64_t row = fromTop >= 0 ? fromTop / LineHeight(look) : -1 - (-fromTop - 1) / LineHeight(look);
  const int64_t last = static_cast<int64_t>(st.layout.lineCount()) - 1;
  const auto line = static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(st.top) + row, 0, last));
  const size_t offset =
      st.layout.offsetAt(st.buffer.text(), line, p.x - parts.view.x - look.px(kPadX) + st.scrollX);
  const MleLine& l = st.layout.line(line);
  // The end of a wrapped line is the same offset as the start of the next one. The flag says that
  // the point was on the earlier line, so the caret can stay there.
  return {offset, l.wrapped && offset == l.end};
}

}  // namespace

// ---------------------------------------------------------------- shared with the MLM_* handlers

Parts PartsOf(HWND hwnd) { return PartsFor(LookOf(hwnd), WindowRect(hwnd), Find(hwnd)->style); }

// Lays out the whole text again, for a new text or a new width. It only clamps the scroll
// position; bringing the caret into view or repainting is left to the caller.
void Relayout(HWND hwnd, Mle& st) {
  const Parts parts = PartsOf(hwnd);
  // A wrap width of 0 means no wrapping. The pixel held back is the one ContentWidth adds for the
  // caret, so wrapped words need no horizontal scrolling; trailing blanks do not break a line and
  // can still reach past the edge.
  st.layout.build(st.buffer.text(), st.wrap ? TextWidthOf(parts) - 1 : 0);
  ClampScroll(st, parts);
}

void ScrollToCaret(HWND hwnd, Mle& st) {
  const Parts parts = PartsOf(hwnd);
  const size_t line = st.caretLine();
  const size_t visible = static_cast<size_t>(VisibleLines(parts));
  if (line < st.top) st.top = line;
  if (line >= st.top + visible) st.top = line - visible + 1;
  const int32_t x = CaretX(st), width = TextWidthOf(parts);
  if (x < st.scrollX) st.scrollX = x;
  // Puts the caret in the last pixel column: at x = 120 in a width of 100, scrollX becomes 21 and
  // the caret shows at 99.
  if (x > st.scrollX + width - 1) st.scrollX = x - width + 1;
  ClampScroll(st, parts);
}

bool InsertText(Mle& st, std::string_view text, USHORT op) {
  // Line ends are converted here because MleBuffer::replace stores its input as it comes, and the
  // layout breaks lines at "\n" alone.
  return st.editor.replaceSelection(NormaliseLineEnds(text), op);
}

// ---------------------------------------------------------------- the editor's view

edit::Replaced Mle::replace(size_t from, size_t to, std::string_view insert) {
  // The buffer changes first, since the layout update reads the new text. `from` and `to` must be
  // in order and within the old text: their difference goes to the layout unclamped as the removed
  // length.
  const edit::Replaced r = buffer.replace(from, to, insert);
  if (to > from || r.inserted > 0) {
    // Passes r.inserted rather than insert.size(), because the limit may have cut the insertion; a
    // wrong length would shift the kept lines to wrong offsets.
    layout.update(buffer.text(), from, to - from, r.inserted);
    ClampScroll(*this, PartsOf(hwnd));
  }
  return r;
}

void Mle::assign(std::string_view text) {
  // This puts the caret and the anchor at 0, and the lines still describe the old text until
  // Relayout has run.
  buffer.setText(text);
  Relayout(hwnd, *this);
}

edit::TextView::Hit Mle::hitAt(Point p) const { return HitAt(*this, PartsOf(hwnd), p); }

Point Mle::menuPoint() const {
  const Parts parts = PartsOf(hwnd);
  const Look& look = *parts.look;
  // A caret above the view counts as row 0; the test also keeps the unsigned difference from
  // wrapping.
  const auto row = static_cast<int32_t>(caretLine() > top ? caretLine() - top : 0);
  // The bottom of the caret's line, one line height below its top, but not below the view's bottom
  // edge, so a caret scrolled out downwards still gives a point at the view.
  const int32_t y = std::max(parts.view.y, parts.view.top() - look.px(kPadTop) - (row + 1) * LineHeight(look));
  return {parts.view.x + look.px(kPadX) - scrollX + CaretX(*this), y};
}

// The text line (up to its line end) around an offset.
std::pair<size_t, size_t> Mle::lineAround(size_t offset) const {
  const std::string_view text = buffer.text();
  const size_t lineEnd = text.find('\n', offset);
  // The search starts before `offset`, so an offset that stands on a line end belongs to the line
  // it closes: in "ab\ncd", offset 2 gives 0 to 2. Offset 0 is handled apart because offset - 1
  // would wrap and search the whole text.
  const size_t start = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  return {start == std::string_view::npos ? 0 : start + 1,
          lineEnd == std::string_view::npos ? text.size() : lineEnd};
}

void Mle::scrollToCaret() { ScrollToCaret(hwnd, *this); }

// The window record's text mirrors the buffer.
void Mle::textChanged() {
  // -1 means that no x is remembered. Both this and the line-end flag describe a caret position in
  // the old text, so an edit drops them.
  goalX = -1;
  atLineEnd = false;
  Find(hwnd)->text = buffer.text();
}

// The MLE moves by lines itself; Ctrl+PageUp and Ctrl+PageDown are the notebook's:
// they turn its pages.
edit::KeyUse Mle::useOf(const edit::EditKey& key) const {
  // The actions answered with Control are the ones runKey has a case for; the two switches have to
  // change together.
  switch (key.action) {
    case edit::Action::PageUp:
    case edit::Action::PageDown: return key.ctrl ? edit::KeyUse::Pass : edit::KeyUse::Control;
    case edit::Action::Up:
    case edit::Action::Down:
    case edit::Action::Home:
    case edit::Action::End: return edit::KeyUse::Control;
    default: return edit::KeyUse::Engine;
  }
}

namespace {

// Up, Down, PageUp and PageDown: `lines` lines on, keeping the caret's x.
void MoveLines(Mle& st, int64_t lines, bool extend) {
  const int32_t x = st.goalX >= 0 ? st.goalX : CaretX(st);
  const int64_t last = static_cast<int64_t>(st.layout.lineCount()) - 1;
  const auto target =
      static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(st.caretLine()) + lines, 0, last));
  const size_t offset = st.layout.offsetAt(st.buffer.text(), target, x);
  const MleLine& l = st.layout.line(target);
  st.editor.moveCaret(offset, extend, l.wrapped && offset == l.end);
  // Stored after moveCaret, so whatever the move does to goalX, the next step starts from the x
  // used here.
  st.goalX = x;
}

void HomeEnd(Mle& st, const edit::EditKey& key, bool end) {
  // With Ctrl the target is an end of the whole text, otherwise an end of the line as laid out,
  // which may be one piece of a wrapped paragraph.
  if (key.ctrl) {
    st.editor.moveCaret(end ? st.buffer.text().size() : 0, key.shift);
    return;
  }
  const MleLine& l = st.layout.line(st.caretLine());
  // At the end of a wrapped line the flag is needed: lineOf would otherwise take the offset for
  // the start of the next line, and End would seem to jump down.
  st.editor.moveCaret(end ? l.end : l.start, key.shift, end && l.wrapped);
}

}  // namespace

void Mle::runKey(const edit::EditKey& key) {
  using edit::Action;
  const int64_t page = VisibleLines(PartsOf(hwnd));
  switch (key.action) {
    case Action::Up: MoveLines(*this, -1, key.shift); return;
    case Action::Down: MoveLines(*this, 1, key.shift); return;
    case Action::PageUp:
      // The view moves by the same number of lines as the caret, so away from the ends the caret
      // keeps its row. The comparison guards the unsigned subtraction: a page of 6 from top 4
      // gives 0.
      top = top > static_cast<size_t>(page) ? top - static_cast<size_t>(page) : 0;
      MoveLines(*this, -page, key.shift);
      return;
    case Action::PageDown:
      // This can pass MaxTop. MoveLines works from the caret's line, not from `top`, so the
      // caret's target is not affected; ScrollToCaret or ClampScroll brings `top` back into range.
      top += static_cast<size_t>(page);
      MoveLines(*this, page, key.shift);
      return;
    case Action::Home: HomeEnd(*this, key, false); return;
    case Action::End: HomeEnd(*this, key, true); return;
    default: return;
  }
}

// The window record keeps the text as the buffer has it (line ends, limit).
void Mle::takeWindowText() {
  buffer.setText(Find(hwnd)->text);
  // setText may have changed line ends or cut the text to the limit, so the result is written back
  // to keep the record equal to the buffer.
  Find(hwnd)->text = buffer.text();
  top = 0;
  scrollX = 0;
  goalX = -1;
  atLineEnd = false;
  Relayout(hwnd, *this);
}

namespace {

// ---------------------------------------------------------------- scroll bars

struct Bar {
  bool vertical;
  Rect rect;
  // Lines for the vertical bar, pixels for the horizontal one. The values are a snapshot: after a
  // scroll a new Bar has to be made, or the thumb is computed at its old place.
  int total, visible, pos;
  const Look* look;
};

Bar VerticalBar(const Mle& st, const Parts& parts) {
  return {true, parts.vbar, static_cast<int>(st.layout.lineCount()), VisibleLines(parts),
          static_cast<int>(st.top), parts.look};
}

Bar HorizontalBar(const Mle& st, const Parts& parts) {
  return {false, parts.hbar, ContentWidth(st), TextWidthOf(parts), st.scrollX, parts.look};
}

// Takes a position that may be out of range, even negative, and clamps it, so callers can add a
// step or a page without checks. The caret stays where it is and may scroll out of view.
void ScrollTo(HWND hwnd, Mle& st, bool vertical, int64_t pos) {
  const Parts parts = PartsOf(hwnd);
  if (vertical) {
    st.top = static_cast<size_t>(std::clamp<int64_t>(pos, 0, static_cast<int64_t>(MaxTop(st, parts))));
  } else {
    st.scrollX = static_cast<int32_t>(std::clamp<int64_t>(pos, 0, MaxScrollX(st, parts)));
  }
  Invalidate(hwnd);
}

void ScrollBy(HWND hwnd, Mle& st, bool vertical, int64_t delta) {
  ScrollTo(hwnd, st, vertical, (vertical ? static_cast<int64_t>(st.top) : st.scrollX) + delta);
}

using BarPart = Mle::BarPart;

BarPart PartAt(const Bar& bar, Point p) {
  const style::ScrollBarParts sb =
      style::ScrollBarLayout(*bar.look, bar.rect, bar.vertical, bar.total, bar.visible, bar.pos);
  // The arrows are tested before the thumb, so they answer even when the bar has no thumb; the
  // track does not.
  if (sb.less.contains(p)) return BarPart::Less;
  if (sb.more.contains(p)) return BarPart::More;
  if (sb.thumb.empty()) return BarPart::None;
  if (sb.thumb.contains(p)) return BarPart::Thumb;
  if (!sb.track.contains(p)) return BarPart::None;
  // Upwards is the larger y, so the part of the track before a vertical thumb lies at or above its
  // top(), which is one past its highest pixel.
  const bool before = bar.vertical ? p.y >= sb.thumb.top() : p.x < sb.thumb.x;
  return before ? BarPart::PageLess : BarPart::PageMore;
}

// The arrows scroll a line (or a character's width), the track a page.
void StepBar(HWND hwnd, Mle& st, const Bar& bar, BarPart part) {
  const Look& look = LookOf(hwnd);
  const int64_t unit = bar.vertical ? 1 : std::max(1, look.font.aveCharWidth);
  // A vertical page keeps one line of the old page in view: 6 visible lines move by 5. A
  // horizontal page is three quarters of the width, so 200 moves by 150. Both move by at least 1.
  const int64_t page = bar.vertical ? std::max(1, bar.visible - 1) : std::max(1, bar.visible * 3 / 4);
  switch (part) {
    case BarPart::Less: ScrollBy(hwnd, st, bar.vertical, -unit); break;
    case BarPart::More: ScrollBy(hwnd, st, bar.vertical, unit); break;
    case BarPart::PageLess: ScrollBy(hwnd, st, bar.vertical, -page); break;
    case BarPart::PageMore: ScrollBy(hwnd, st, bar.vertical, page); break;
    default: break;
  }
}

// A press on a bar: the thumb starts to follow the pointer; an arrow or the track
// steps at once and again while it is held, as long as the pointer stays on it (the
// track stops when the thumb comes under the pointer).
void PressBar(HWND hwnd, Mle& st, const Bar& bar, Point p) {
  const BarPart part = PartAt(bar, p);
  if (part == BarPart::None) return;
  // The capture brings the moves and the release here even when the pointer leaves the window. A
  // press on no part has returned before this, so it takes no capture that would need releasing.
  SetCapture(hwnd);
  if (part == BarPart::Thumb) {
    const style::ScrollBarParts sb =
        style::ScrollBarLayout(*bar.look, bar.rect, bar.vertical, bar.total, bar.visible, bar.pos);
    st.drag = bar.vertical ? Mle::Drag::VThumb : Mle::Drag::HThumb;
    // The distance from the thumb's leading edge to the pointer. With the thumb's top at 90 and a
    // press at y = 84 it is 6; when the pointer reaches 80, DragThumb puts the top at 86, so the
    // thumb does not jump to the pointer.
    st.grab = bar.vertical ? sb.thumb.top() - p.y : p.x - sb.thumb.x;
    return;
  }
  st.drag = bar.vertical ? Mle::Drag::VBar : Mle::Drag::HBar;
  st.held = part;
  // The timer message brings no position, so the last one is kept here; OnMouseMove updates it
  // while the button is held.
  st.pointer = p;
  StepBar(hwnd, st, bar, part);
  StartTimer(hwnd, kRepeatTimer, kFirstRepeatMs);
}

void RepeatBar(HWND hwnd, Mle& st) {
  if (st.drag != Mle::Drag::VBar && st.drag != Mle::Drag::HBar) {
    StopTimer(hwnd, kRepeatTimer);
    return;
  }
  const Parts parts = PartsOf(hwnd);
  // Built anew for each tick, because the previous step has moved the thumb.
  const Bar bar = st.drag == Mle::Drag::VBar ? VerticalBar(st, parts) : HorizontalBar(st, parts);
  // When the pointer is off the held part the step is skipped but the timer is started again, so
  // scrolling goes on once the pointer returns.
  if (PartAt(bar, st.pointer) == st.held) StepBar(hwnd, st, bar, st.held);
  StartTimer(hwnd, kRepeatTimer, kRepeatMs);
}

void DragThumb(HWND hwnd, Mle& st, Point p) {
  const Parts parts = PartsOf(hwnd);
  const bool vertical = st.drag == Mle::Drag::VThumb;
  const Bar bar = vertical ? VerticalBar(st, parts) : HorizontalBar(st, parts);
  const style::ScrollBarParts sb =
      style::ScrollBarLayout(*bar.look, bar.rect, bar.vertical, bar.total, bar.visible, bar.pos);
  const int32_t trackLength = vertical ? sb.track.cy : sb.track.cx;
  const int32_t thumbLength = vertical ? sb.thumb.cy : sb.thumb.cx;
  const int64_t travel = trackLength - thumbLength;
  // A thumb that fills the track has nowhere to go, and the division below would be by zero.
  if (travel <= 0) return;
  const int64_t along = vertical ? sb.track.top() - (p.y + st.grab) : p.x - st.grab - sb.track.x;
  const int64_t range = static_cast<int64_t>(bar.total) - bar.visible;
  // Maps the thumb's travel onto the scroll range, rounded to the nearest position: travel 80,
  // range 40 and 33 along give (1320 + 40) / 80 = 17, for an exact 16.5. The 64-bit product leaves
  // room for long texts.
  ScrollTo(hwnd, st, vertical, (std::clamp<int64_t>(along, 0, travel) * range + travel / 2) / travel);
}

// ---------------------------------------------------------------- mouse

// Presses on the view, and what the editor does not take, go to the editor.
MRESULT OnButtonDown(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  if (Focus() != hwnd) SetFocus(hwnd);
  const Parts parts = PartsOf(hwnd);
  const Point p = MouseAt(mp1);
  if (parts.vbar.contains(p)) {
    PressBar(hwnd, st, VerticalBar(st, parts), p);
  } else if (parts.hbar.contains(p)) {
    PressBar(hwnd, st, HorizontalBar(st, parts), p);
  } else if (parts.view.contains(p)) {
    // The view is tested last; a press on the border or the corner matches no branch and is
    // answered without doing more than taking the focus.
    st.editor.press(p, ShiftHeld(mp2));
  }
  return MRFROMLONG(TRUE);
}

MRESULT OnMouseMove(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  switch (st.drag) {
    case Mle::Drag::None: return st.editor.message(WM_MOUSEMOVE, mp1, mp2);
    case Mle::Drag::VThumb:
    case Mle::Drag::HThumb: DragThumb(hwnd, st, MouseAt(mp1)); break;
    case Mle::Drag::VBar:
    // Only the position is noted; the timer decides whether to step, so moving the mouse does not
    // speed up the scrolling.
    case Mle::Drag::HBar: st.pointer = MouseAt(mp1); break;
  }
  return MRFROMLONG(TRUE);
}

void EndBarDrag(HWND hwnd, Mle& st) {
  // The capture is released only when a bar drag was under way and this window still has it.
  // OnButtonUp calls this for releases in the text too, where the capture is not this function's
  // to give up.
  if (st.drag != Mle::Drag::None && Capture() == hwnd) SetCapture(0);
  st.drag = Mle::Drag::None;
  st.held = BarPart::None;
  StopTimer(hwnd, kRepeatTimer);
}

MRESULT OnButtonUp(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  EndBarDrag(hwnd, st);
  return st.editor.message(WM_BUTTON1UP, mp1, mp2);
}

MRESULT OnMiddleClick(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  if (!PartsOf(hwnd).view.contains(MouseAt(mp1))) return MRFROMLONG(TRUE);
  return st.editor.message(WM_BUTTON3DOWN, mp1, mp2);
}

// On a scroll bar a double click is one more press.
MRESULT OnDoubleClick(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  // The missing mp2 does no harm: it is read for Shift only on a press in the view, and this point
  // lies outside it.
  if (!PartsOf(hwnd).view.contains(MouseAt(mp1))) return OnButtonDown(hwnd, st, mp1, nullptr);
  return st.editor.message(WM_BUTTON1DBLCLK, mp1, mp2);
}

MRESULT OnWheel(HWND hwnd, Mle& st, MPARAM mp2) {
  // Notches away from the user count as positive and scroll towards the start, hence the minus.
  ScrollBy(hwnd, st, true, -static_cast<int64_t>(WheelNotches(mp2)) * kWheelLines);
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------- focus, timer, paint

MRESULT OnFocus(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  // A zero here means that the focus is going away. A held bar is let go, or its timer would keep
  // scrolling a window the user has left.
  if (SHORT1FROMMP(mp2) == 0) EndBarDrag(hwnd, st);
  return st.editor.message(WM_SETFOCUS, mp1, mp2);
}

MRESULT OnTimer(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  if (LONGFROMMP(mp1) != kRepeatTimer) return st.editor.message(WM_TIMER, mp1, mp2);
  RepeatBar(hwnd, st);
  return nullptr;
}

// One line; the selection shows while the MLE has the focus.
void PaintLine(Painter& p, const Mle& st, size_t index, int32_t left, int32_t lineTop, Rgb colour,
               bool focused) {
  const Look& look = p.look();
  const FontMetrics& fm = look.font;
  const std::string_view text = st.buffer.text();
  const MleLine& l = st.layout.line(index);
  const std::string_view shown = text.substr(l.start, l.end - l.start);
  const int32_t baseline = lineTop - fm.ascent;
  // The whole line is drawn in the plain colour first. The selected part is then drawn over it
  // from the same origin, clipped to its band, so the characters keep their places whatever the
  // selection covers.
  p.text(left, baseline, shown, colour);
  if (!focused) return;
  const size_t from = std::max(st.selStart(), l.start), to = std::min(st.selEnd(), l.end);
  // A selected line end shows as a space's width of selection after the line.
  const bool lineEnd =
      !l.wrapped && l.end < text.size() && st.selStart() <= l.end && st.selEnd() > l.end;
  // An empty line inside the selection has from == to but a selected line end, so it goes on and
  // gets a band one space wide; a line outside the selection stops here.
  if (from >= to && !lineEnd) return;
  const int32_t x1 = left + st.layout.xOf(text, index, from);
  const int32_t x2 = left + st.layout.xOf(text, index, std::max(from, to)) + (lineEnd ? TextWidth(look, " ") : 0);
  const Rect band{x1, lineTop - LineHeight(look), x2 - x1, LineHeight(look)};
  p.pushClip(band);
  p.fill(band, palette::kHighlight);
  p.text(left, baseline, shown, palette::kHighlightText);
  p.popClip();
}

void PaintCaret(Painter& p, const Mle& st, const Parts& parts, int32_t left) {
  const Look& look = p.look();
  const size_t line = st.caretLine();
  // The subtraction below is unsigned and needs this check. A caret below the view needs none, as
  // the clip set in Paint cuts it off.
  if (line < st.top) return;
  const int32_t lineTop =
      parts.view.top() - look.px(kPadTop) - static_cast<int32_t>(line - st.top) * LineHeight(look);
  const int32_t x = left + CaretX(st);
  const std::string_view text = st.buffer.text();
  const size_t caret = st.buffer.caret();
  // At the start of the selection the caret stands on the highlight, so it takes the highlighted
  // text's colour; at the end it stands after the band.
  const bool onSelection = st.hasSelection() && caret == st.selStart();
  const Rgb colour = onSelection ? palette::kHighlightText : palette::kText;
  if (st.editor.insert) {
    p.fill({x, lineTop - LineHeight(look), look.line, LineHeight(look)}, colour);
    return;
  }
  // Overwrite mode draws a bar along the bottom of the character it would replace, as wide as that
  // whole UTF-8 character. At a line end there is no such character and the average width is used.
  const bool onChar = caret < text.size() && text[caret] != '\n';
  const int32_t width = onChar ? TextWidth(look, text.substr(caret, NextChar(text, caret) - caret))
                               : look.font.aveCharWidth;
  p.fill({x, lineTop - LineHeight(look), std::max(width, look.px(2)), look.px(2)}, colour);
}

void Paint(HWND hwnd, const Mle& st) {
  const Look& look = LookOf(hwnd);
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Rect all = WindowRect(hwnd);
  const Parts parts = PartsOf(hwnd);
  const bool enabled = IsEnabled(hwnd), focused = Focus() == hwnd;
  if (Find(hwnd)->style & MLS_BORDER) style::SunkenBorder(p, all);
  p.fill(parts.view, palette::kField);
  p.pushClip(parts.view);
  const int32_t left = parts.view.x + look.px(kPadX) - st.scrollX;
  // One line more than fits whole, so a partly visible last line is drawn too; the clip keeps it
  // off the horizontal bar.
  const size_t last = std::min(st.layout.lineCount(), st.top + static_cast<size_t>(VisibleLines(parts)) + 1);
  for (size_t i = st.top; i < last; ++i) {
    const int32_t lineTop =
        parts.view.top() - look.px(kPadTop) - static_cast<int32_t>(i - st.top) * LineHeight(look);
    PaintLine(p, st, i, left, lineTop, enabled ? palette::kText : palette::kDisabledText, focused);
  }
  if (focused && st.editor.blink.shown) PaintCaret(p, st, parts, left);
  p.popClip();
  const Bar v = VerticalBar(st, parts), h = HorizontalBar(st, parts);
  if (!v.rect.empty())
    style::ScrollBar(p, v.rect, true, v.total, v.visible, v.pos, enabled && v.total > v.visible);
  if (!h.rect.empty())
    style::ScrollBar(p, h.rect, false, h.total, h.visible, h.pos, enabled && h.total > h.visible);
  if (!parts.corner.empty()) p.fill(parts.corner, palette::kFace);
}

MRESULT OnCreate(HWND hwnd) {
  auto st = std::make_unique<Mle>(hwnd);
  const ULONG style = Find(hwnd)->style;
  // Must be set before takeWindowText, whose Relayout reads it to choose the wrap width.
  st->wrap = (style & MLS_WORDWRAP) != 0;
  st->editor.readOnly = (style & MLS_READONLY) != 0;
  // Moving the unique_ptr hands over ownership without moving the object, so the reference stays
  // good after SetState.
  Mle& ref = *st;
  SetState(hwnd, std::move(st));
  ref.takeWindowText();
  return nullptr;
}

MRESULT OnSize(HWND hwnd, Mle& st) {
  Relayout(hwnd, st);
  ScrollToCaret(hwnd, st);
  return nullptr;
}

// A character's cell on its line; lines scrolled out lie above or below the view.
MRESULT QueryCharRect(HWND hwnd, const Mle& st, MPARAM mp1, MPARAM mp2) {
  const Look& look = LookOf(hwnd);
  const std::string_view text = st.buffer.text();
  const Parts parts = PartsOf(hwnd);
  // The message counts characters and the layout counts bytes, so the index is converted; a
  // negative one is taken as 0.
  const size_t at = ByteOfChar(text, static_cast<size_t>(std::max<LONG>(0, LONGFROMMP(mp1))));
  const size_t line = st.layout.lineOf(at);
  const MleLine& l = st.layout.line(line);
  const int32_t left = parts.view.x + look.px(kPadX) - st.scrollX;
  // Both line numbers become signed first, since the line may lie above `top`; its cell then comes
  // out above the view.
  const int32_t lineTop = parts.view.top() - look.px(kPadTop) -
                          (static_cast<int32_t>(line) - static_cast<int32_t>(st.top)) * LineHeight(look);
  const int32_t x = left + st.layout.xOf(text, line, at);
  // An offset at the line's end has no character cell, so the rectangle gets a width of 0 there.
  const int32_t next = at < l.end ? left + st.layout.xOf(text, line, NextChar(text, at)) : x;
  return AnswerPartRect(mp2, {x, lineTop - LineHeight(look), next - x, LineHeight(look)}, !text.empty());
}

MRESULT QueryCharAtPoint(HWND hwnd, const Mle& st, MPARAM mp1) {
  const Look& look = LookOf(hwnd);
  const std::string_view text = st.buffer.text();
  const Parts parts = PartsOf(hwnd);
  const Point p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  if (!parts.view.contains(p) || text.empty()) return MRFROMLONG(-1);
  const int32_t fromTop = parts.view.top() - look.px(kPadTop) - 1 - p.y;
  const int64_t line = static_cast<int64_t>(st.top) + (fromTop < 0 ? -1 : fromTop / LineHeight(look));
  // Unlike HitAt, nothing is clamped into the text: a point below the last line, or beside a
  // line's characters, is answered with -1.
  if (line < 0 || line >= static_cast<int64_t>(st.layout.lineCount())) return MRFROMLONG(-1);
  const MleLine& l = st.layout.line(static_cast<size_t>(line));
  const int32_t x = p.x - parts.view.x - look.px(kPadX) + st.scrollX;
  if (x < 0 || x >= l.width) return MRFROMLONG(-1);
  // The character whose cell holds the point, not the boundary nearest to it.
  size_t at = st.layout.offsetAt(text, static_cast<size_t>(line), x);
  // offsetAt rounds to the nearer boundary. In a first character 10 wide, x = 7 gives the boundary
  // at 10, which lies right of the point, so one step back finds the character under it.
  if (at > l.start && st.layout.xOf(text, static_cast<size_t>(line), at) > x) at = PrevChar(text, at);
  return MRFROMLONG(static_cast<LONG>(CharOfByte(text, at)));
}

MRESULT MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd);
  Mle* st = State<Mle>(hwnd);
  // Messages can come before WM_CREATE has stored the state; they get the default handling.
  if (!st) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *st); return nullptr;
    case WM_SIZE: return OnSize(hwnd, *st);
    case WM_PRESPARAMCHANGED:
      // Set before OnSize, which lays the lines out again, because a new font changes their widths
      // and height just as a new size changes the view.
      st->look = &LookOf(hwnd);
      return OnSize(hwnd, *st);
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, *st, mp1, mp2);
    case WM_BUTTON1DBLCLK: return OnDoubleClick(hwnd, *st, mp1, mp2);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *st, mp1, mp2);
    case WM_BUTTON1UP: return OnButtonUp(hwnd, *st, mp1, mp2);
    case WM_BUTTON3DOWN: return OnMiddleClick(hwnd, *st, mp1, mp2);
    case WM_MOUSEWHEEL: return OnWheel(hwnd, *st, mp2);
    case WM_SETFOCUS: return OnFocus(hwnd, *st, mp1, mp2);
    case WM_TIMER: return OnTimer(hwnd, *st, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_MLE);
    case WM_QUERYCHARRECT: return QueryCharRect(hwnd, *st, mp1, mp2);
    case WM_QUERYCHARATPOINT: return QueryCharAtPoint(hwnd, *st, mp1);
    default:
      // The whole range of identifiers goes to MlmMessage, so an MLM_* message numbered outside
      // these two bounds would end up in the editor instead.
      if (msg >= MLM_SETTEXTLIMIT && msg <= MLM_RESETUNDO) return MlmMessage(hwnd, *st, msg, mp1, mp2);
      return st->editor.message(msg, mp1, mp2);
  }
}

}  // namespace

}  // namespace pm::mle

namespace pm {

namespace {

LONG QuerySel(HWND hwnd, USHORT which) { return AnswerOf(hwnd, MLM_QUERYSEL, MPFROMLONG(which)); }

// Works through window messages and not through the Mle object, so the offsets are those the MLM_*
// messages use.
const AccessibleText kAccessibleText{
    .editable = [](HWND hwnd) { return AnswerOf(hwnd, MLM_QUERYREADONLY) == 0; },
    .caret = [](HWND hwnd) { return static_cast<int>(QuerySel(hwnd, MLFQS_CURSORSEL)); },
    .selection =
        [](HWND hwnd) {
          return std::pair<int, int>{QuerySel(hwnd, MLFQS_MINSEL), QuerySel(hwnd, MLFQS_MAXSEL)};
        },
    .select = [](HWND hwnd, int start,
                 int end) { SendMsg(hwnd, MLM_SETSEL, MPFROMLONG(start), MPFROMLONG(end)); },
};
constexpr AccessiblePart kAccessible = TextFieldPart<true>(&kAccessibleText);

}  // namespace

void RegisterMleClass() { RegisterPredefinedClass(kMleAtom, mle::MleProc, CS_SYNCPAINT, 0, &kAccessible); }

}  // namespace pm
