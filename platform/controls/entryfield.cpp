// WC_ENTRYFIELD: a one-line text field. Its text is the window text itself (UTF-8),
// so what the dump and WinQueryWindowText report is always what the user sees.
// Offsets in its messages (EM_SETSEL, EM_QUERYFIRSTCHAR, the text limit) count
// characters; inside, caret, anchor and scroll position are byte offsets at
// character boundaries.
//
//   +--------------------------------+  ES_MARGIN: a sunken border; a field too low
//   | Some te|xt                     |  for it keeps a one-pixel sunken edge, so the
//   +--------------------------------+  text stays whole. The text sits on one
//                                       baseline, centred, scrolled to keep the caret in.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "win/input_params.h"
#include "controls/controls.h"
#include "controls/text_edit.h"
#include "controls/text_menu.h"
#include "controls/text_undo.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "gpi/scale.h"
#include "gpi/style.h"
#include "base/utf8.h"
#include "win/wm.h"

namespace pm {

namespace {

constexpr size_t kDefaultLimit = 32;
constexpr int32_t kTextPad = 2;  // between the border and the text

struct EntryField final : ControlState {
  size_t caret = 0;              // byte offsets in the text, at character boundaries
  size_t anchor = 0;             // the other end of the selection
  size_t first = 0;              // the first character shown
  size_t limit = kDefaultLimit;  // in characters
  bool insert = true;
  bool readOnly = false;
  bool changed = false;
  edit::CaretBlink blink;
  bool dragging = false;
  edit::UndoLevel undo;
  edit::TripleClick triple;
  edit::SurrogatePair surrogate;

  size_t selStart() const { return std::min(caret, anchor); }
  size_t selEnd() const { return std::max(caret, anchor); }
  bool hasSelection() const { return caret != anchor; }
};

std::string& TextOf(HWND hwnd) { return Find(hwnd)->text; }

// Where the text goes: `interior` is inside the border, `text` inside the padding.
struct Areas {
  Rect interior;
  Rect text;
  int32_t baseline = 0;
  int borderWidth = 0;
};

Areas AreasOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  const Rect all{0, 0, w->rect.cx, w->rect.cy};
  const FontMetrics fm = DefaultFontMetrics();
  Areas a;
  if (w->style & ES_MARGIN)
    a.borderWidth =
        all.cy - 2 * Scaled(style::kSunkenBorderWidth) >= fm.height ? Scaled(style::kSunkenBorderWidth) : 1;
  a.interior = all.inset(a.borderWidth);
  a.text = a.interior.inset(Scaled(kTextPad), 0);
  // Centred; when the cell is taller than the field, the part above the capitals
  // (the accent room) is what gets cut, never the descenders.
  a.baseline = a.interior.y + fm.descent + std::max(0, (a.interior.cy - fm.height) / 2);
  return a;
}

int32_t ScrollPixels(HWND hwnd, const EntryField& st) {
  return TextWidth(std::string_view(TextOf(hwnd)).substr(0, st.first));
}

// The x of the text's start, in window pixels: aligned while it all fits unscrolled.
int32_t TextOrigin(HWND hwnd, const EntryField& st, const Areas& a) {
  const ULONG style = Find(hwnd)->style;
  const int32_t room = a.text.cx - 1 - TextWidth(TextOf(hwnd));
  if (st.first == 0 && room > 0) {
    if (style & ES_RIGHT) return a.text.x + room;
    if (style & ES_CENTER) return a.text.x + room / 2;
  }
  return a.text.x - ScrollPixels(hwnd, st);
}

int32_t XOf(HWND hwnd, const EntryField& st, const Areas& a, size_t offset) {
  return TextOrigin(hwnd, st, a) + TextWidth(std::string_view(TextOf(hwnd)).substr(0, offset));
}

size_t OffsetAtX(HWND hwnd, const EntryField& st, int32_t x) {
  return TextOffsetAt(TextOf(hwnd), x - TextOrigin(hwnd, st, AreasOf(hwnd)));
}

// Scrolls so that the caret's column is inside the text area, and no further than
// needed to fill the area when the text shrinks.
void ScrollToCaret(HWND hwnd, EntryField& st) {
  const std::string_view text = TextOf(hwnd);
  const int32_t avail = AreasOf(hwnd).text.cx - 1;
  auto prefix = [&](size_t end) { return TextWidth(text.substr(0, end)); };
  // The first character whose start is at least x pixels into the text.
  auto firstFrom = [&](int32_t x) {
    const size_t near = TextOffsetAt(text, x);
    return prefix(near) < x ? edit::NextChar(text, near) : near;
  };
  st.first = std::min(st.first, text.size());
  if (st.caret < st.first) st.first = st.caret;
  const int32_t caretX = prefix(st.caret);
  if (caretX - prefix(st.first) > avail) st.first = firstFrom(caretX - avail);
  st.first = std::min(st.first, firstFrom(prefix(text.size()) - avail));
}

void ShowCaret(HWND hwnd, EntryField& st) { edit::RestartBlink(hwnd, st.blink); }

void CaretMoved(HWND hwnd, EntryField& st) {
  ScrollToCaret(hwnd, st);
  ShowCaret(hwnd, st);
  Invalidate(hwnd);
  TellObserver(hwnd, Change::Caret);
}

void MoveCaret(HWND hwnd, EntryField& st, size_t to, bool extend) {
  st.caret = std::min(to, TextOf(hwnd).size());
  if (!extend) st.anchor = st.caret;
  CaretMoved(hwnd, st);
}

void Changed(HWND hwnd, EntryField& st) {
  st.changed = true;
  TellObserver(hwnd, Change::Text);
  CaretMoved(hwnd, st);
  NotifyOwner(hwnd, EN_CHANGE, MPFROMHWND(hwnd));
}

using Run = edit::UndoLevel::Run;

// Replaces [from, to) with as much of `insert` as the limit allows, as one step to undo.
// Text that does not fit goes to the owner as EN_OVERFLOW: an owner that answers TRUE
// has made room, and the rest goes in once more; what still does not fit sounds the
// warning alarm.
bool Replace(HWND hwnd, EntryField& st, size_t from, size_t to, std::string_view insert, USHORT op, Run run) {
  const bool continued = st.undo.continues(run, st.caret, st.hasSelection());
  edit::TextState before;
  if (!continued) before = {TextOf(hwnd), st.caret, st.anchor};
  edit::Replaced r = edit::ReplaceWithin(TextOf(hwnd), from, to, insert, st.limit);
  st.caret = st.anchor = from + r.inserted;
  size_t inserted = r.inserted;
  if (!r.fit && NotifyOwner(hwnd, EN_OVERFLOW, MPFROMHWND(hwnd))) {
    const size_t at = std::min(st.caret, TextOf(hwnd).size());
    r = edit::ReplaceWithin(TextOf(hwnd), at, at, insert.substr(inserted), st.limit);
    st.caret = st.anchor = at + r.inserted;
    inserted += r.inserted;
  }
  const bool changed = to > from || inserted > 0;
  if (changed) {
    st.undo.record(op, run, continued, std::move(before), st.caret);
    Changed(hwnd, st);
  }
  if (!r.fit) Alarm(WA_WARNING);
  return changed;
}

bool ReplaceSelection(HWND hwnd, EntryField& st, std::string_view insert, USHORT op, Run run = Run::None) {
  return Replace(hwnd, st, st.selStart(), st.selEnd(), insert, op, run);
}

// Keeps the text within the limit after the program set it or narrowed the limit.
void TruncateToLimit(HWND hwnd, EntryField& st) {
  std::string& text = TextOf(hwnd);
  text.resize(edit::ByteOfChar(text, st.limit));
  st.caret = std::min(st.caret, text.size());
  st.anchor = std::min(st.anchor, text.size());
}

// What a paste puts into one line: the clipboard's first line.
std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

// ---------------------------------------------------------------- clipboard

bool Copy(HWND hwnd, const EntryField& st) {
  if (!st.hasSelection()) return false;
  SetClipboardText(TextOf(hwnd).substr(st.selStart(), st.selEnd() - st.selStart()));
  return true;
}

bool Clear(HWND hwnd, EntryField& st) {
  if (st.readOnly || !st.hasSelection()) return false;
  return ReplaceSelection(hwnd, st, {}, EM_CLEAR);
}

bool Cut(HWND hwnd, EntryField& st) {
  if (st.readOnly || !Copy(hwnd, st)) return false;
  return ReplaceSelection(hwnd, st, {}, EM_CUT);
}

bool Paste(HWND hwnd, EntryField& st) {
  if (st.readOnly) return false;
  const std::string clip = ClipboardText();
  const std::string_view line = FirstLine(clip);
  if (line.empty()) return false;
  return ReplaceSelection(hwnd, st, line, EM_PASTE);
}

bool Undo(HWND hwnd, EntryField& st) {
  if (st.readOnly || !st.undo.canUndo()) return false;
  edit::TextState shown = st.undo.swap({TextOf(hwnd), st.caret, st.anchor});
  TextOf(hwnd) = std::move(shown.text);
  TruncateToLimit(hwnd, st);
  st.caret = std::min(shown.caret, TextOf(hwnd).size());
  st.anchor = std::min(shown.anchor, TextOf(hwnd).size());
  Changed(hwnd, st);
  return true;
}

// What the user selected becomes the primary selection (the program's EM_SETSEL and
// the selection that comes with the focus do not).
void ClaimPrimary(HWND hwnd, const EntryField& st) {
  if (st.hasSelection()) SetPrimaryText(TextOf(hwnd).substr(st.selStart(), st.selEnd() - st.selStart()));
}

void SelectAll(HWND hwnd, EntryField& st) {
  st.anchor = 0;
  MoveCaret(hwnd, st, TextOf(hwnd).size(), true);
  ClaimPrimary(hwnd, st);
}

// ---------------------------------------------------------------- context menu

// The menu opens at `desktop`, or under the caret.
void OpenMenu(HWND hwnd, EntryField& st, std::optional<Point> desktop = {}) {
  if (!desktop) {
    const Areas a = AreasOf(hwnd);
    desktop =
        MapPoint(hwnd, HWND_DESKTOP, {XOf(hwnd, st, a, st.caret), a.baseline - DefaultFontMetrics().descent});
  }
  edit::OpenTextMenu(hwnd, {st.undo.canUndo(), st.hasSelection(), !TextOf(hwnd).empty(), st.readOnly},
                     *desktop);
}

// ---------------------------------------------------------------- keys

void TypeChar(HWND hwnd, EntryField& st, char32_t chr) {
  if (st.readOnly) return;
  const std::string_view text = TextOf(hwnd);
  size_t to = st.selEnd();
  if (!st.insert && !st.hasSelection() && st.caret < text.size()) to = edit::NextChar(text, st.caret);
  std::string utf8;
  AppendUtf8(utf8, chr);
  Replace(hwnd, st, st.selStart(), to, utf8, WM_CHAR, Run::Typing);
}

void Erase(HWND hwnd, EntryField& st, bool forward) {
  if (st.readOnly) return;
  if (st.hasSelection()) {
    ReplaceSelection(hwnd, st, {}, WM_CHAR);
    return;
  }
  const std::string_view text = TextOf(hwnd);
  const size_t other = forward ? edit::NextChar(text, st.caret) : edit::PrevChar(text, st.caret);
  Replace(hwnd, st, std::min(st.caret, other), std::max(st.caret, other), {}, WM_CHAR, Run::Erasing);
}

void ToggleInsert(HWND hwnd, EntryField& st) {
  st.insert = !st.insert;
  NotifyOwner(hwnd, EN_INSERTMODETOGGLE, MPFROMHWND(hwnd));
  CaretMoved(hwnd, st);
}

// Left and Right without Shift first collapse a selection to its end on that side.
void Step(HWND hwnd, EntryField& st, const edit::EditKey& key, bool right) {
  const std::string_view text = TextOf(hwnd);
  if (st.hasSelection() && !key.shift) {
    MoveCaret(hwnd, st, right ? st.selEnd() : st.selStart(), false);
    return;
  }
  const size_t to = key.ctrl
                        ? (right ? edit::NextWordStart(text, st.caret) : edit::PrevWordStart(text, st.caret))
                        : (right ? edit::NextChar(text, st.caret) : edit::PrevChar(text, st.caret));
  MoveCaret(hwnd, st, to, key.shift);
}

// Runs an editing key (the ones it leaves to the dialog never come here).
void RunKey(HWND hwnd, EntryField& st, const edit::EditKey& key) {
  using edit::Action;
  switch (key.action) {
    case Action::Type: TypeChar(hwnd, st, key.chr); return;
    case Action::Left: Step(hwnd, st, key, false); return;
    case Action::Right: Step(hwnd, st, key, true); return;
    case Action::Home: MoveCaret(hwnd, st, 0, key.shift); return;
    case Action::End: MoveCaret(hwnd, st, TextOf(hwnd).size(), key.shift); return;
    case Action::Backspace: Erase(hwnd, st, false); return;
    case Action::Delete: Erase(hwnd, st, true); return;
    case Action::ToggleInsert: ToggleInsert(hwnd, st); return;
    case Action::Cut: Cut(hwnd, st); return;
    case Action::Copy: Copy(hwnd, st); return;
    case Action::Paste: Paste(hwnd, st); return;
    case Action::SelectAll: SelectAll(hwnd, st); return;
    case Action::Undo: Undo(hwnd, st); return;
    case Action::ContextMenu: OpenMenu(hwnd, st); return;
    default: return;
  }
}

MRESULT OnChar(HWND hwnd, EntryField& st, MPARAM mp1, MPARAM mp2) {
  edit::EditKey key = edit::ReadKey(mp1, mp2);
  if (!edit::JoinSurrogates(st.surrogate, key)) return MRFROMLONG(TRUE);
  switch (key.action) {
    case edit::Action::None:
    case edit::Action::Up:
    case edit::Action::Down:
    case edit::Action::PageUp:
    case edit::Action::PageDown:
    case edit::Action::NewLine: return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    default: break;
  }
  if (!key.up) RunKey(hwnd, st, key);
  if (edit::SelectsByKey(key)) ClaimPrimary(hwnd, st);
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------- mouse

int32_t MouseX(MPARAM mp1) { return MouseAt(mp1).x; }

MRESULT OnButtonDown(HWND hwnd, EntryField& st, MPARAM mp1, MPARAM mp2) {
  // Taking the focus selects everything; the click then puts the caret where it fell.
  if (Focus() != hwnd) SetFocus(hwnd);
  if (st.triple.pressed(MouseAt(mp1))) {
    SelectAll(hwnd, st);
    return MRFROMLONG(TRUE);
  }
  st.dragging = true;
  SetCapture(hwnd);
  MoveCaret(hwnd, st, OffsetAtX(hwnd, st, MouseX(mp1)), ShiftHeld(mp2));
  return MRFROMLONG(TRUE);
}

MRESULT OnContextClick(HWND hwnd, EntryField& st, MPARAM mp1) {
  if (Focus() != hwnd) SetFocus(hwnd);
  OpenMenu(hwnd, st, MapPoint(hwnd, HWND_DESKTOP, MouseAt(mp1)));
  return MRFROMLONG(TRUE);
}

MRESULT OnMenuCommand(HWND hwnd, EntryField& st, MPARAM mp1, MPARAM mp2) {
  const edit::Action action = edit::MenuAction(mp1);
  if (action == edit::Action::None) return DefWindowProc(hwnd, WM_COMMAND, mp1, mp2);
  RunKey(hwnd, st, {.action = action});
  return nullptr;
}

MRESULT OnMouseMove(HWND hwnd, EntryField& st, MPARAM mp1, MPARAM mp2) {
  if (!st.dragging) return DefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
  MoveCaret(hwnd, st, OffsetAtX(hwnd, st, MouseX(mp1)), true);
  return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(HWND hwnd, EntryField& st) {
  if (st.dragging) {
    st.dragging = false;
    if (Capture() == hwnd) SetCapture(0);
    ClaimPrimary(hwnd, st);
  }
  return MRFROMLONG(TRUE);
}

// A middle click pastes the primary selection where it falls.
MRESULT OnMiddleClick(HWND hwnd, EntryField& st, MPARAM mp1) {
  if (st.readOnly) return MRFROMLONG(TRUE);
  if (Focus() != hwnd) SetFocus(hwnd);
  MoveCaret(hwnd, st, OffsetAtX(hwnd, st, MouseX(mp1)), false);
  PastePrimaryText(hwnd, [hwnd](const std::string& primary) {
    EntryField* now = State<EntryField>(hwnd);
    if (const std::string_view line = FirstLine(primary); now && !now->readOnly && !line.empty())
      ReplaceSelection(hwnd, *now, line, EM_PASTE);
  });
  return MRFROMLONG(TRUE);
}

MRESULT OnDoubleClick(HWND hwnd, EntryField& st, MPARAM mp1) {
  if (Focus() != hwnd) SetFocus(hwnd);
  st.triple.doubleClicked(MouseAt(mp1));
  const auto [from, to] = edit::WordAround(TextOf(hwnd), OffsetAtX(hwnd, st, MouseX(mp1)));
  st.anchor = from;
  MoveCaret(hwnd, st, to, true);
  ClaimPrimary(hwnd, st);
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------- focus, timer, paint

MRESULT OnFocus(HWND hwnd, EntryField& st, bool gaining) {
  if (gaining) {
    // Brought in anew (Tab, a mnemonic, the program), the field offers its text for
    // replacing; given back (its frame reactivated), it keeps caret and selection.
    if (!FocusRestoring()) {
      st.anchor = 0;
      st.caret = TextOf(hwnd).size();
    }
    ScrollToCaret(hwnd, st);
    ShowCaret(hwnd, st);
  } else {
    edit::StopBlink(hwnd, st.blink);
    st.dragging = false;
    if (Capture() == hwnd) SetCapture(0);
  }
  Invalidate(hwnd);
  NotifyOwner(hwnd, gaining ? EN_SETFOCUS : EN_KILLFOCUS, MPFROMHWND(hwnd));
  return nullptr;
}

MRESULT OnTimer(HWND hwnd, EntryField& st, MPARAM mp1, MPARAM mp2) {
  if (LONGFROMMP(mp1) != edit::kCaretTimer) return DefWindowProc(hwnd, WM_TIMER, mp1, mp2);
  edit::Blink(hwnd, st.blink);
  return nullptr;
}

void PaintCaret(Painter& p, HWND hwnd, const EntryField& st, const Areas& a) {
  const FontMetrics fm = DefaultFontMetrics();
  const std::string_view text = TextOf(hwnd);
  const int32_t x = XOf(hwnd, st, a, st.caret);
  const Rect cell = Intersect({x, a.baseline - fm.descent, Scaled(1), fm.height}, a.interior);
  // On the first selected character the caret is drawn in the selection's text colour.
  const Rgb colour =
      st.hasSelection() && st.caret == st.selStart() ? palette::kHighlightText : palette::kText;
  if (st.insert) {
    p.fill(cell, colour);
    return;
  }
  // Overwrite: a bar under the character that the next one typed replaces.
  const int32_t width = st.caret < text.size()
                            ? TextWidth(text.substr(st.caret, edit::NextChar(text, st.caret) - st.caret))
                            : fm.aveCharWidth;
  p.fill({x, cell.y, std::max(width, Scaled(2)), Scaled(2)}, colour);
}

void Paint(HWND hwnd, const EntryField& st) {
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Areas a = AreasOf(hwnd);
  const std::string_view text = TextOf(hwnd);
  const bool focused = Focus() == hwnd;
  p.fill(WindowRect(hwnd), palette::kField);
  if (a.borderWidth == Scaled(style::kSunkenBorderWidth)) {
    style::SunkenBorder(p, WindowRect(hwnd));
  } else if (a.borderWidth > 0) {
    style::Bevel(p, WindowRect(hwnd), false, a.borderWidth);
  }
  p.pushClip(a.interior);
  const int32_t origin = TextOrigin(hwnd, st, a);
  p.text(origin, a.baseline, text, IsEnabled(hwnd) ? palette::kText : palette::kDisabledText);
  if (focused && st.hasSelection()) {
    const int32_t from = XOf(hwnd, st, a, st.selStart()), to = XOf(hwnd, st, a, st.selEnd());
    const FontMetrics fm = DefaultFontMetrics();
    const Rect band = Intersect({from, a.baseline - fm.descent, to - from, fm.height}, a.interior);
    p.pushClip(band);
    p.fill(band, palette::kHighlight);
    p.text(origin, a.baseline, text, palette::kHighlightText);
    p.popClip();
  }
  if (focused && st.blink.shown) PaintCaret(p, hwnd, st, a);
  p.popClip();
}

// ---------------------------------------------------------------- EM_* messages

MRESULT SetSelection(HWND hwnd, EntryField& st, MPARAM mp1) {
  const std::string_view text = TextOf(hwnd);
  st.anchor = edit::ByteOfChar(text, SHORT1FROMMP(mp1));
  MoveCaret(hwnd, st, edit::ByteOfChar(text, SHORT2FROMMP(mp1)), true);
  return MRFROMLONG(TRUE);
}

MRESULT QuerySelection(HWND hwnd, const EntryField& st) {
  const std::string_view text = TextOf(hwnd);
  return MRFROM2SHORT(edit::CharOfByte(text, st.selStart()), edit::CharOfByte(text, st.selEnd()));
}

MRESULT SetTextLimit(HWND hwnd, EntryField& st, MPARAM mp1) {
  st.limit = SHORT1FROMMP(mp1);
  const size_t before = TextOf(hwnd).size();
  TruncateToLimit(hwnd, st);
  if (TextOf(hwnd).size() != before) Changed(hwnd, st);
  return MRFROMLONG(TRUE);
}

MRESULT SetFirstChar(HWND hwnd, EntryField& st, MPARAM mp1) {
  st.first = edit::ByteOfChar(TextOf(hwnd), SHORT1FROMMP(mp1));
  Invalidate(hwnd);
  return MRFROMLONG(TRUE);
}

MRESULT QueryAndReset(bool& flag) { return MRFROMLONG(std::exchange(flag, false) ? TRUE : FALSE); }

MRESULT SetFlag(HWND hwnd, bool& flag, MPARAM mp1) {
  const bool before = std::exchange(flag, SHORT1FROMMP(mp1) != 0);
  Invalidate(hwnd);
  return MRFROMLONG(before ? TRUE : FALSE);
}

MRESULT OnCreate(HWND hwnd) {
  auto st = std::make_unique<EntryField>();
  st->readOnly = (Find(hwnd)->style & ES_READONLY) != 0;
  TruncateToLimit(hwnd, *st);
  SetState(hwnd, std::move(st));
  return nullptr;
}

// The program set the text (WinSetWindowText): it is already in the window record.
MRESULT OnTextSet(HWND hwnd, EntryField& st) {
  st.undo.reset();
  TruncateToLimit(hwnd, st);
  st.first = 0;
  st.anchor = 0;
  st.caret = Focus() == hwnd ? TextOf(hwnd).size() : 0;
  Changed(hwnd, st);
  return MRFROMLONG(TRUE);
}

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd);
  EntryField* st = State<EntryField>(hwnd);
  if (!st) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *st); return nullptr;
    case WM_SIZE: ScrollToCaret(hwnd, *st); return nullptr;
    case WM_CHAR: return OnChar(hwnd, *st, mp1, mp2);
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, *st, mp1, mp2);
    case WM_BUTTON1DBLCLK: return OnDoubleClick(hwnd, *st, mp1);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *st, mp1, mp2);
    case WM_BUTTON1UP: return OnButtonUp(hwnd, *st);
    case WM_BUTTON2DOWN: return OnContextClick(hwnd, *st, mp1);
    case WM_BUTTON3DOWN: return OnMiddleClick(hwnd, *st, mp1);
    case WM_COMMAND: return OnMenuCommand(hwnd, *st, mp1, mp2);
    case WM_SETFOCUS: return OnFocus(hwnd, *st, SHORT1FROMMP(mp2) != 0);
    case WM_TIMER: return OnTimer(hwnd, *st, mp1, mp2);
    case WM_SETWINDOWPARAMS: return OnTextSet(hwnd, *st);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case EM_QUERYCHANGED: return QueryAndReset(st->changed);
    case EM_QUERYSEL: return QuerySelection(hwnd, *st);
    case EM_SETSEL: return SetSelection(hwnd, *st, mp1);
    case EM_SETTEXTLIMIT: return SetTextLimit(hwnd, *st, mp1);
    case EM_CUT: return MRFROMLONG(Cut(hwnd, *st));
    case EM_COPY: return MRFROMLONG(Copy(hwnd, *st));
    case EM_CLEAR: return MRFROMLONG(Clear(hwnd, *st));
    case EM_PASTE: return MRFROMLONG(Paste(hwnd, *st));
    case EM_QUERYFIRSTCHAR: return MRFROMLONG(edit::CharOfByte(TextOf(hwnd), st->first));
    case EM_SETFIRSTCHAR: return SetFirstChar(hwnd, *st, mp1);
    case EM_QUERYREADONLY: return MRFROMLONG(st->readOnly);
    case EM_SETREADONLY: return SetFlag(hwnd, st->readOnly, mp1);
    case EM_SETINSERTMODE: return SetFlag(hwnd, st->insert, mp1);
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void RegisterEntryFieldClass() { RegisterPredefinedClass(kEntryFieldAtom, EntryFieldProc, CS_SYNCPAINT); }

}  // namespace pm
