// WC_MLE: the multi-line editor's view and window procedure. The text and selection
// live in MleBuffer, the lines in MleLayout; this file shows them, scrolls them and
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
#include <optional>
#include <string>
#include <utility>

#include "win/input_params.h"
#include "controls/controls.h"
#include "controls/scroll_input.h"
#include "controls/mle/mle_state.h"
#include "controls/text_edit.h"
#include "controls/text_menu.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "gpi/scale.h"
#include "gpi/style.h"
#include "win/wm.h"

namespace pm::mle {

namespace {

constexpr int32_t kPadX = 2;            // between the view's left edge and the text
constexpr int32_t kPadTop = 1;          // above the first line
constexpr ULONG kRepeatTimer = 0x7E02;  // a held scroll-bar arrow or track

Parts PartsFor(const Rect& window, ULONG style) {
  const Rect inner = style & MLS_BORDER ? window.inset(Scaled(style::kSunkenBorderWidth)) : window;
  const int32_t bar = Scaled(style::kScrollBarWidth);
  const int32_t v = style & MLS_VSCROLL ? bar : 0, h = style & MLS_HSCROLL ? bar : 0;
  Parts parts;
  parts.view = {inner.x, inner.y + h, std::max(0, inner.cx - v), std::max(0, inner.cy - h)};
  if (v) parts.vbar = {inner.right() - v, inner.y + h, v, std::max(0, inner.cy - h)};
  if (h) parts.hbar = {inner.x, inner.y, std::max(0, inner.cx - v), h};
  if (v && h) parts.corner = {inner.right() - v, inner.y, v, h};
  return parts;
}

int32_t LineHeight() { return std::max(1, DefaultFontMetrics().height); }

int32_t TextWidthOf(const Parts& parts) { return std::max(1, parts.view.cx - 2 * Scaled(kPadX)); }
int VisibleLines(const Parts& parts) { return std::max(1, (parts.view.cy - Scaled(kPadTop)) / LineHeight()); }
// The horizontal extent to scroll over: the widest line and the caret after it.
int32_t ContentWidth(const Mle& st) { return st.layout.width() + 1; }

size_t MaxTop(const Mle& st, const Parts& parts) {
  const size_t visible = static_cast<size_t>(VisibleLines(parts));
  return st.layout.lineCount() > visible ? st.layout.lineCount() - visible : 0;
}

int32_t MaxScrollX(const Mle& st, const Parts& parts) {
  return std::max(0, ContentWidth(st) - TextWidthOf(parts));
}

void ClampScroll(Mle& st, const Parts& parts) {
  st.top = std::min(st.top, MaxTop(st, parts));
  st.scrollX = std::clamp(st.scrollX, 0, MaxScrollX(st, parts));
}

int32_t CaretX(const Mle& st) { return st.layout.xOf(st.buffer.text(), st.caretLine(), st.buffer.caret()); }

// The line and offset under a point of the window (clamped into the text).
struct Hit {
  size_t offset;
  bool atLineEnd;
};

Hit HitAt(const Mle& st, const Parts& parts, Point p) {
  const int32_t fromTop = parts.view.top() - Scaled(kPadTop) - 1 - p.y;
  const int64_t row = fromTop >= 0 ? fromTop / LineHeight() : -1 - (-fromTop - 1) / LineHeight();
  const int64_t last = static_cast<int64_t>(st.layout.lineCount()) - 1;
  const auto line = static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(st.top) + row, 0, last));
  const size_t offset =
      st.layout.offsetAt(st.buffer.text(), line, p.x - parts.view.x - Scaled(kPadX) + st.scrollX);
  const MleLine& l = st.layout.line(line);
  return {offset, l.wrapped && offset == l.end};
}

void ShowCaret(HWND hwnd, Mle& st) { edit::RestartBlink(hwnd, st.blink); }

}  // namespace

// ---------------------------------------------------------------- shared with the MLM_* handlers

Parts PartsOf(HWND hwnd) { return PartsFor(WindowRect(hwnd), Find(hwnd)->style); }

void Relayout(HWND hwnd, Mle& st) {
  const Parts parts = PartsOf(hwnd);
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
  if (x > st.scrollX + width - 1) st.scrollX = x - width + 1;
  ClampScroll(st, parts);
}

void CaretMoved(HWND hwnd, Mle& st) {
  ScrollToCaret(hwnd, st);
  ShowCaret(hwnd, st);
  Invalidate(hwnd);
  TellObserver(hwnd, Change::Caret);
}

namespace {

// The lines after an edit of the buffer: only those it changed, where it says which.
void UpdateLines(HWND hwnd, Mle& st, const MleBuffer::Edit& e) {
  if (!e.changed) return;
  if (e.change) {
    st.layout.update(st.buffer.text(), e.change->at, e.change->removed, e.change->inserted);
    ClampScroll(st, PartsOf(hwnd));
  } else {
    Relayout(hwnd, st);
  }
}

// After the text changed and the lines were laid out: the window text, the caret, the owner.
void Edited(HWND hwnd, Mle& st) {
  st.changed = true;
  st.goalX = -1;
  st.atLineEnd = false;
  Find(hwnd)->text = st.buffer.text();
  TellObserver(hwnd, Change::Text);
  CaretMoved(hwnd, st);
  NotifyOwner(hwnd, MLN_CHANGE, MPFROMHWND(hwnd));
}

}  // namespace

bool Change(HWND hwnd, Mle& st, USHORT op, edit::UndoLevel::Run run, const EditFn& edit, const EditFn& rest) {
  const MleBuffer& b = st.buffer;
  const bool continued = st.undo.continues(run, b.caret(), b.hasSelection());
  edit::TextState before;
  if (!continued) before = {b.text(), b.caret(), b.anchor()};
  MleBuffer::Edit e = edit();
  UpdateLines(hwnd, st, e);
  bool changed = e.changed;
  if (e.overflow && NotifyOwner(hwnd, MLN_OVERFLOW, MPFROMHWND(hwnd)) && rest) {
    e = rest();
    UpdateLines(hwnd, st, e);
    changed = changed || e.changed;
  }
  if (changed) {
    st.undo.record(op, run, continued, std::move(before), b.caret());
    Edited(hwnd, st);
  }
  if (e.overflow) Alarm(WA_WARNING);
  return changed;
}

bool InsertText(HWND hwnd, Mle& st, std::string_view text, USHORT op) {
  const std::string normalised = NormaliseLineEnds(text);
  const size_t from = st.buffer.selStart();
  auto rest = [&] {
    const size_t done = st.buffer.caret() > from ? st.buffer.caret() - from : 0;
    return st.buffer.replaceSelection(
        std::string_view(normalised).substr(edit::CharBoundary(normalised, done)));
  };
  return Change(
      hwnd, st, op, edit::UndoLevel::Run::None, [&] { return st.buffer.replaceSelection(normalised); }, rest);
}

bool Undo(HWND hwnd, Mle& st) {
  if (st.readOnly || !st.undo.canUndo()) return false;
  const edit::TextState shown = st.undo.swap({st.buffer.text(), st.buffer.caret(), st.buffer.anchor()});
  st.buffer.setText(shown.text);
  st.buffer.select(shown.anchor, shown.caret);
  Relayout(hwnd, st);
  Edited(hwnd, st);
  return true;
}

bool Copy(const Mle& st) {
  if (!st.buffer.hasSelection()) return false;
  SetClipboardText(std::string(st.buffer.selectedText()));
  return true;
}

namespace {

bool EraseSelection(HWND hwnd, Mle& st, USHORT op) {
  if (st.readOnly || !st.buffer.hasSelection()) return false;
  return InsertText(hwnd, st, {}, op);
}

}  // namespace

bool Clear(HWND hwnd, Mle& st) { return EraseSelection(hwnd, st, MLM_CLEAR); }

bool Cut(HWND hwnd, Mle& st) { return !st.readOnly && Copy(st) && EraseSelection(hwnd, st, MLM_CUT); }

bool Paste(HWND hwnd, Mle& st) {
  if (st.readOnly) return false;
  const std::string clip = ClipboardText();
  return !clip.empty() && InsertText(hwnd, st, clip, MLM_PASTE);
}

namespace {

void MoveCaret(HWND hwnd, Mle& st, size_t to, bool extend, bool atLineEnd = false) {
  st.buffer.moveCaret(to, extend);
  st.atLineEnd = atLineEnd;
  CaretMoved(hwnd, st);
}

// The program's new text (WinSetWindowText): already in the window record.
void TakeWindowText(HWND hwnd, Mle& st) {
  st.undo.reset();
  st.buffer.setText(Find(hwnd)->text);
  Find(hwnd)->text = st.buffer.text();
  st.top = 0;
  st.scrollX = 0;
  st.goalX = -1;
  st.atLineEnd = false;
  Relayout(hwnd, st);
}

// ---------------------------------------------------------------- keys

// Up, Down, PageUp and PageDown: `lines` lines on, keeping the caret's x.
void MoveLines(HWND hwnd, Mle& st, int64_t lines, bool extend) {
  const int32_t x = st.goalX >= 0 ? st.goalX : CaretX(st);
  const int64_t last = static_cast<int64_t>(st.layout.lineCount()) - 1;
  const auto target =
      static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(st.caretLine()) + lines, 0, last));
  const size_t offset = st.layout.offsetAt(st.buffer.text(), target, x);
  const MleLine& l = st.layout.line(target);
  MoveCaret(hwnd, st, offset, extend, l.wrapped && offset == l.end);
  st.goalX = x;
}

void Step(HWND hwnd, Mle& st, const edit::EditKey& key, bool right) {
  const std::string_view text = st.buffer.text();
  const size_t caret = st.buffer.caret();
  st.goalX = -1;
  if (st.buffer.hasSelection() && !key.shift) {
    MoveCaret(hwnd, st, right ? st.buffer.selEnd() : st.buffer.selStart(), false);
    return;
  }
  const size_t to = key.ctrl ? (right ? edit::NextWordStart(text, caret) : edit::PrevWordStart(text, caret))
                             : (right ? edit::NextChar(text, caret) : edit::PrevChar(text, caret));
  MoveCaret(hwnd, st, to, key.shift);
}

void HomeEnd(HWND hwnd, Mle& st, const edit::EditKey& key, bool end) {
  st.goalX = -1;
  if (key.ctrl) {
    MoveCaret(hwnd, st, end ? st.buffer.text().size() : 0, key.shift);
    return;
  }
  const MleLine& l = st.layout.line(st.caretLine());
  MoveCaret(hwnd, st, end ? l.end : l.start, key.shift, end && l.wrapped);
}

using Run = edit::UndoLevel::Run;

void TypeKey(HWND hwnd, Mle& st, char32_t chr) {
  if (st.readOnly) return;
  const EditFn type = [&] { return st.buffer.type(chr, !st.insert); };
  Change(hwnd, st, WM_CHAR, Run::Typing, type, type);
}

void Erase(HWND hwnd, Mle& st, bool forward) {
  if (st.readOnly) return;
  const Run run = st.buffer.hasSelection() ? Run::None : Run::Erasing;
  Change(hwnd, st, WM_CHAR, run, [&] { return st.buffer.erase(forward); });
}

// What the user selected becomes the primary selection (the program's MLM_SETSEL does not).
void ClaimPrimary(const Mle& st) {
  if (st.buffer.hasSelection()) SetPrimaryText(std::string(st.buffer.selectedText()));
}

void SelectAll(HWND hwnd, Mle& st) {
  st.buffer.select(0, st.buffer.text().size());
  st.atLineEnd = false;
  st.goalX = -1;
  CaretMoved(hwnd, st);
  ClaimPrimary(st);
}

// The text line (up to its line end) around a point, for a triple click.
void SelectLineAt(HWND hwnd, Mle& st, size_t offset) {
  const std::string_view text = st.buffer.text();
  const size_t lineEnd = text.find('\n', offset);
  const size_t start = offset == 0 ? 0 : text.rfind('\n', offset - 1);
  st.buffer.select(start == std::string_view::npos || offset == 0 ? 0 : start + 1,
                   lineEnd == std::string_view::npos ? text.size() : lineEnd);
  st.atLineEnd = false;
  st.goalX = -1;
  CaretMoved(hwnd, st);
  ClaimPrimary(st);
}

// The menu opens at `desktop`, or under the caret.
void OpenMenu(HWND hwnd, Mle& st, std::optional<Point> desktop = {}) {
  if (!desktop) {
    const Parts parts = PartsOf(hwnd);
    const auto row = static_cast<int32_t>(st.caretLine() > st.top ? st.caretLine() - st.top : 0);
    const int32_t y = std::max(parts.view.y, parts.view.top() - Scaled(kPadTop) - (row + 1) * LineHeight());
    desktop = MapPoint(hwnd, HWND_DESKTOP, {parts.view.x + Scaled(kPadX) - st.scrollX + CaretX(st), y});
  }
  const edit::MenuState state{st.undo.canUndo(), st.buffer.hasSelection(), !st.buffer.text().empty(),
                              st.readOnly};
  edit::OpenTextMenu(hwnd, state, *desktop);
}

void RunKey(HWND hwnd, Mle& st, const edit::EditKey& key) {
  using edit::Action;
  const int64_t page = VisibleLines(PartsOf(hwnd));
  switch (key.action) {
    case Action::Type: TypeKey(hwnd, st, key.chr); return;
    case Action::NewLine: TypeKey(hwnd, st, U'\n'); return;
    case Action::Left: Step(hwnd, st, key, false); return;
    case Action::Right: Step(hwnd, st, key, true); return;
    case Action::Up: MoveLines(hwnd, st, -1, key.shift); return;
    case Action::Down: MoveLines(hwnd, st, 1, key.shift); return;
    case Action::PageUp:
      st.top = st.top > static_cast<size_t>(page) ? st.top - static_cast<size_t>(page) : 0;
      MoveLines(hwnd, st, -page, key.shift);
      return;
    case Action::PageDown:
      st.top += static_cast<size_t>(page);
      MoveLines(hwnd, st, page, key.shift);
      return;
    case Action::Home: HomeEnd(hwnd, st, key, false); return;
    case Action::End: HomeEnd(hwnd, st, key, true); return;
    case Action::Backspace: Erase(hwnd, st, false); return;
    case Action::Delete: Erase(hwnd, st, true); return;
    case Action::ToggleInsert:
      st.insert = !st.insert;
      CaretMoved(hwnd, st);
      return;
    case Action::Cut: Cut(hwnd, st); return;
    case Action::Copy: Copy(st); return;
    case Action::Paste: Paste(hwnd, st); return;
    case Action::SelectAll: SelectAll(hwnd, st); return;
    case Action::Undo: Undo(hwnd, st); return;
    case Action::ContextMenu: OpenMenu(hwnd, st); return;
    case Action::None: return;
  }
}

MRESULT OnChar(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  edit::EditKey key = edit::ReadKey(mp1, mp2);
  if (!edit::JoinSurrogates(st.surrogate, key)) return MRFROMLONG(TRUE);
  // Ctrl+PageUp and Ctrl+PageDown are the notebook's: they turn its pages.
  const bool pageKey = key.action == edit::Action::PageUp || key.action == edit::Action::PageDown;
  if (key.action == edit::Action::None || (pageKey && key.ctrl))
    return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if (!key.up) RunKey(hwnd, st, key);
  if (edit::SelectsByKey(key)) ClaimPrimary(st);
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------- scroll bars

struct Bar {
  bool vertical;
  Rect rect;
  int total, visible, pos;
};

Bar VerticalBar(const Mle& st, const Parts& parts) {
  return {true, parts.vbar, static_cast<int>(st.layout.lineCount()), VisibleLines(parts),
          static_cast<int>(st.top)};
}

Bar HorizontalBar(const Mle& st, const Parts& parts) {
  return {false, parts.hbar, ContentWidth(st), TextWidthOf(parts), st.scrollX};
}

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
      style::ScrollBarLayout(bar.rect, bar.vertical, bar.total, bar.visible, bar.pos);
  if (sb.less.contains(p)) return BarPart::Less;
  if (sb.more.contains(p)) return BarPart::More;
  if (sb.thumb.empty()) return BarPart::None;
  if (sb.thumb.contains(p)) return BarPart::Thumb;
  if (!sb.track.contains(p)) return BarPart::None;
  const bool before = bar.vertical ? p.y >= sb.thumb.top() : p.x < sb.thumb.x;
  return before ? BarPart::PageLess : BarPart::PageMore;
}

// The arrows scroll a line (or a character's width), the track a page.
void StepBar(HWND hwnd, Mle& st, const Bar& bar, BarPart part) {
  const int64_t unit = bar.vertical ? 1 : std::max(1, DefaultFontMetrics().aveCharWidth);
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
  SetCapture(hwnd);
  if (part == BarPart::Thumb) {
    const style::ScrollBarParts sb =
        style::ScrollBarLayout(bar.rect, bar.vertical, bar.total, bar.visible, bar.pos);
    st.drag = bar.vertical ? Mle::Drag::VThumb : Mle::Drag::HThumb;
    st.grab = bar.vertical ? sb.thumb.top() - p.y : p.x - sb.thumb.x;
    return;
  }
  st.drag = bar.vertical ? Mle::Drag::VBar : Mle::Drag::HBar;
  st.held = part;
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
  const Bar bar = st.drag == Mle::Drag::VBar ? VerticalBar(st, parts) : HorizontalBar(st, parts);
  if (PartAt(bar, st.pointer) == st.held) StepBar(hwnd, st, bar, st.held);
  StartTimer(hwnd, kRepeatTimer, kRepeatMs);
}

void DragThumb(HWND hwnd, Mle& st, Point p) {
  const Parts parts = PartsOf(hwnd);
  const bool vertical = st.drag == Mle::Drag::VThumb;
  const Bar bar = vertical ? VerticalBar(st, parts) : HorizontalBar(st, parts);
  const style::ScrollBarParts sb =
      style::ScrollBarLayout(bar.rect, bar.vertical, bar.total, bar.visible, bar.pos);
  const int32_t trackLength = vertical ? sb.track.cy : sb.track.cx;
  const int32_t thumbLength = vertical ? sb.thumb.cy : sb.thumb.cx;
  const int64_t travel = trackLength - thumbLength;
  if (travel <= 0) return;
  const int64_t along = vertical ? sb.track.top() - (p.y + st.grab) : p.x - st.grab - sb.track.x;
  const int64_t range = static_cast<int64_t>(bar.total) - bar.visible;
  ScrollTo(hwnd, st, vertical, (std::clamp<int64_t>(along, 0, travel) * range + travel / 2) / travel);
}

// ---------------------------------------------------------------- mouse

MRESULT OnButtonDown(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  if (Focus() != hwnd) SetFocus(hwnd);
  const Parts parts = PartsOf(hwnd);
  const Point p = MouseAt(mp1);
  if (parts.vbar.contains(p)) {
    PressBar(hwnd, st, VerticalBar(st, parts), p);
  } else if (parts.hbar.contains(p)) {
    PressBar(hwnd, st, HorizontalBar(st, parts), p);
  } else if (parts.view.contains(p) && st.triple.pressed(p)) {
    SelectLineAt(hwnd, st, HitAt(st, parts, p).offset);
  } else if (parts.view.contains(p)) {
    const Hit hit = HitAt(st, parts, p);
    st.goalX = -1;
    st.drag = Mle::Drag::Text;
    SetCapture(hwnd);
    MoveCaret(hwnd, st, hit.offset, ShiftHeld(mp2), hit.atLineEnd);
  }
  return MRFROMLONG(TRUE);
}

MRESULT OnContextClick(HWND hwnd, Mle& st, MPARAM mp1) {
  if (Focus() != hwnd) SetFocus(hwnd);
  OpenMenu(hwnd, st, MapPoint(hwnd, HWND_DESKTOP, MouseAt(mp1)));
  return MRFROMLONG(TRUE);
}

MRESULT OnMenuCommand(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  const edit::Action action = edit::MenuAction(mp1);
  if (action == edit::Action::None) return DefWindowProc(hwnd, WM_COMMAND, mp1, mp2);
  RunKey(hwnd, st, {.action = action});
  return nullptr;
}

MRESULT OnMouseMove(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  switch (st.drag) {
    case Mle::Drag::None: return DefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
    case Mle::Drag::Text: {
      const Hit hit = HitAt(st, PartsOf(hwnd), MouseAt(mp1));
      MoveCaret(hwnd, st, hit.offset, true, hit.atLineEnd);
      break;
    }
    case Mle::Drag::VThumb:
    case Mle::Drag::HThumb: DragThumb(hwnd, st, MouseAt(mp1)); break;
    case Mle::Drag::VBar:
    case Mle::Drag::HBar: st.pointer = MouseAt(mp1); break;
  }
  return MRFROMLONG(TRUE);
}

void EndDrag(HWND hwnd, Mle& st) {
  if (st.drag != Mle::Drag::None && Capture() == hwnd) SetCapture(0);
  st.drag = Mle::Drag::None;
  st.held = BarPart::None;
  StopTimer(hwnd, kRepeatTimer);
}

MRESULT OnButtonUp(HWND hwnd, Mle& st) {
  if (st.drag == Mle::Drag::Text) ClaimPrimary(st);
  EndDrag(hwnd, st);
  return MRFROMLONG(TRUE);
}

// A middle click pastes the primary selection where it falls.
MRESULT OnMiddleClick(HWND hwnd, Mle& st, MPARAM mp1) {
  const Parts parts = PartsOf(hwnd);
  const Point p = MouseAt(mp1);
  if (st.readOnly || !parts.view.contains(p)) return MRFROMLONG(TRUE);
  if (Focus() != hwnd) SetFocus(hwnd);
  const Hit hit = HitAt(st, parts, p);
  MoveCaret(hwnd, st, hit.offset, false, hit.atLineEnd);
  PastePrimaryText(hwnd, [hwnd](const std::string& primary) {
    Mle* now = State<Mle>(hwnd);
    if (now && !now->readOnly && !primary.empty()) InsertText(hwnd, *now, primary, MLM_PASTE);
  });
  return MRFROMLONG(TRUE);
}

MRESULT OnDoubleClick(HWND hwnd, Mle& st, MPARAM mp1) {
  const Parts parts = PartsOf(hwnd);
  const Point p = MouseAt(mp1);
  if (!parts.view.contains(p)) return OnButtonDown(hwnd, st, mp1, nullptr);
  st.triple.doubleClicked(p);
  const auto [from, to] = edit::WordAround(st.buffer.text(), HitAt(st, parts, p).offset);
  st.buffer.select(from, to);
  st.atLineEnd = false;
  CaretMoved(hwnd, st);
  ClaimPrimary(st);
  return MRFROMLONG(TRUE);
}

MRESULT OnWheel(HWND hwnd, Mle& st, MPARAM mp2) {
  ScrollBy(hwnd, st, true, -static_cast<int64_t>(WheelNotches(mp2)) * kWheelLines);
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------- focus, timer, paint

MRESULT OnFocus(HWND hwnd, Mle& st, bool gaining) {
  if (gaining) {
    ShowCaret(hwnd, st);
  } else {
    edit::StopBlink(hwnd, st.blink);
    EndDrag(hwnd, st);
  }
  Invalidate(hwnd);
  NotifyOwner(hwnd, gaining ? MLN_SETFOCUS : MLN_KILLFOCUS, MPFROMHWND(hwnd));
  return nullptr;
}

MRESULT OnTimer(HWND hwnd, Mle& st, MPARAM mp1, MPARAM mp2) {
  switch (LONGFROMMP(mp1)) {
    case edit::kCaretTimer: edit::Blink(hwnd, st.blink); return nullptr;
    case kRepeatTimer: RepeatBar(hwnd, st); return nullptr;
    default: return DefWindowProc(hwnd, WM_TIMER, mp1, mp2);
  }
}

// One line; the selection shows while the MLE has the focus.
void PaintLine(Painter& p, const Mle& st, size_t index, int32_t left, int32_t lineTop, Rgb colour,
               bool focused) {
  const FontMetrics fm = DefaultFontMetrics();
  const std::string_view text = st.buffer.text();
  const MleLine& l = st.layout.line(index);
  const std::string_view shown = text.substr(l.start, l.end - l.start);
  const int32_t baseline = lineTop - fm.ascent;
  p.text(left, baseline, shown, colour);
  if (!focused) return;
  const size_t from = std::max(st.buffer.selStart(), l.start), to = std::min(st.buffer.selEnd(), l.end);
  // A selected line end shows as a space's width of selection after the line.
  const bool lineEnd =
      !l.wrapped && l.end < text.size() && st.buffer.selStart() <= l.end && st.buffer.selEnd() > l.end;
  if (from >= to && !lineEnd) return;
  const int32_t x1 = left + st.layout.xOf(text, index, from);
  const int32_t x2 = left + st.layout.xOf(text, index, std::max(from, to)) + (lineEnd ? TextWidth(" ") : 0);
  const Rect band{x1, lineTop - LineHeight(), x2 - x1, LineHeight()};
  p.pushClip(band);
  p.fill(band, palette::kHighlight);
  p.text(left, baseline, shown, palette::kHighlightText);
  p.popClip();
}

void PaintCaret(Painter& p, const Mle& st, const Parts& parts, int32_t left) {
  const size_t line = st.caretLine();
  if (line < st.top) return;
  const int32_t lineTop =
      parts.view.top() - Scaled(kPadTop) - static_cast<int32_t>(line - st.top) * LineHeight();
  const int32_t x = left + CaretX(st);
  const std::string_view text = st.buffer.text();
  const size_t caret = st.buffer.caret();
  const bool onSelection = st.buffer.hasSelection() && caret == st.buffer.selStart();
  const Rgb colour = onSelection ? palette::kHighlightText : palette::kText;
  if (st.insert) {
    p.fill({x, lineTop - LineHeight(), Scaled(1), LineHeight()}, colour);
    return;
  }
  const bool onChar = caret < text.size() && text[caret] != '\n';
  const int32_t width = onChar ? TextWidth(text.substr(caret, edit::NextChar(text, caret) - caret))
                               : DefaultFontMetrics().aveCharWidth;
  p.fill({x, lineTop - LineHeight(), std::max(width, Scaled(2)), Scaled(2)}, colour);
}

void Paint(HWND hwnd, const Mle& st) {
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Rect all = WindowRect(hwnd);
  const Parts parts = PartsOf(hwnd);
  const bool enabled = IsEnabled(hwnd), focused = Focus() == hwnd;
  if (Find(hwnd)->style & MLS_BORDER) style::SunkenBorder(p, all);
  p.fill(parts.view, palette::kField);
  p.pushClip(parts.view);
  const int32_t left = parts.view.x + Scaled(kPadX) - st.scrollX;
  const size_t last = std::min(st.layout.lineCount(), st.top + static_cast<size_t>(VisibleLines(parts)) + 1);
  for (size_t i = st.top; i < last; ++i) {
    const int32_t lineTop =
        parts.view.top() - Scaled(kPadTop) - static_cast<int32_t>(i - st.top) * LineHeight();
    PaintLine(p, st, i, left, lineTop, enabled ? palette::kText : palette::kDisabledText, focused);
  }
  if (focused && st.blink.shown) PaintCaret(p, st, parts, left);
  p.popClip();
  const Bar v = VerticalBar(st, parts), h = HorizontalBar(st, parts);
  if (!v.rect.empty())
    style::ScrollBar(p, v.rect, true, v.total, v.visible, v.pos, enabled && v.total > v.visible);
  if (!h.rect.empty())
    style::ScrollBar(p, h.rect, false, h.total, h.visible, h.pos, enabled && h.total > h.visible);
  if (!parts.corner.empty()) p.fill(parts.corner, palette::kFace);
}

MRESULT OnCreate(HWND hwnd) {
  auto st = std::make_unique<Mle>();
  const ULONG style = Find(hwnd)->style;
  st->wrap = (style & MLS_WORDWRAP) != 0;
  st->readOnly = (style & MLS_READONLY) != 0;
  Mle& ref = *st;
  SetState(hwnd, std::move(st));
  TakeWindowText(hwnd, ref);
  return nullptr;
}

MRESULT OnSize(HWND hwnd, Mle& st) {
  Relayout(hwnd, st);
  ScrollToCaret(hwnd, st);
  return nullptr;
}

MRESULT OnTextSet(HWND hwnd, Mle& st) {
  TakeWindowText(hwnd, st);
  st.changed = true;
  CaretMoved(hwnd, st);
  NotifyOwner(hwnd, MLN_CHANGE, MPFROMHWND(hwnd));
  return MRFROMLONG(TRUE);
}

MRESULT MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd);
  Mle* st = State<Mle>(hwnd);
  if (!st) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *st); return nullptr;
    case WM_SIZE: return OnSize(hwnd, *st);
    case WM_CHAR: return OnChar(hwnd, *st, mp1, mp2);
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, *st, mp1, mp2);
    case WM_BUTTON1DBLCLK: return OnDoubleClick(hwnd, *st, mp1);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *st, mp1, mp2);
    case WM_BUTTON1UP: return OnButtonUp(hwnd, *st);
    case WM_BUTTON2DOWN: return OnContextClick(hwnd, *st, mp1);
    case WM_BUTTON3DOWN: return OnMiddleClick(hwnd, *st, mp1);
    case WM_COMMAND: return OnMenuCommand(hwnd, *st, mp1, mp2);
    case WM_MOUSEWHEEL: return OnWheel(hwnd, *st, mp2);
    case WM_SETFOCUS: return OnFocus(hwnd, *st, SHORT1FROMMP(mp2) != 0);
    case WM_TIMER: return OnTimer(hwnd, *st, mp1, mp2);
    case WM_SETWINDOWPARAMS: return OnTextSet(hwnd, *st);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_MLE);
    default:
      if (msg >= MLM_SETTEXTLIMIT && msg <= MLM_RESETUNDO) return MlmMessage(hwnd, *st, msg, mp1, mp2);
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

}  // namespace pm::mle

namespace pm {

void RegisterMleClass() { RegisterPredefinedClass(kMleAtom, mle::MleProc, CS_SYNCPAINT); }

}  // namespace pm
