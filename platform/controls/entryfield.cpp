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
#include <string>
#include <utility>

#include "win/input_params.h"
#include "win/part_queries.h"
#include "controls/controls.h"
#include "controls/text_editor.h"
#include "controls/text_field_access.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/look_of.h"
#include "gpi/style.h"
#include "base/utf8.h"
#include "win/wm.h"

namespace pm {

namespace {

constexpr size_t kDefaultLimit = 32;
constexpr int32_t kTextPad = 2;  // between the border and the text

// In the order of Notices: change, overflow, the focus, the insert mode; cut, clear, paste.
constexpr edit::Notices kNotices{EN_CHANGE, EN_OVERFLOW, EN_SETFOCUS, EN_KILLFOCUS, EN_INSERTMODETOGGLE,
                                 EM_CUT,    EM_CLEAR,    EM_PASTE};

struct EntryField;

std::string& TextOf(HWND hwnd) { return Find(hwnd)->text; }

// What a paste puts into one line: the clipboard's first line.
std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

// Where the text goes: `interior` is inside the border, `text` inside the padding.
struct Areas {
  Rect interior;
  Rect text;
  int32_t baseline = 0;
  int borderWidth = 0;
};

Areas AreasOf(HWND hwnd);
void ScrollToCaret(HWND hwnd, EntryField& st);
int32_t XOf(HWND hwnd, const EntryField& st, const Areas& a, size_t offset);
size_t OffsetAtX(HWND hwnd, const EntryField& st, int32_t x);

// The field's storage is its window text; its layout is one scrolled line.
struct EntryField final : ControlState, edit::TextBuffer, edit::TextView {
  // The text the window was created with, within the limit.
  explicit EntryField(HWND window) : hwnd(window), editor(window, *this, *this, kNotices) {
    editor.readOnly = (Find(window)->style & ES_READONLY) != 0;
    truncateToLimit();
  }

  HWND hwnd;
  size_t caretAt = 0;            // byte offsets in the text, at character boundaries
  size_t anchorAt = 0;           // the other end of the selection
  size_t first = 0;              // the first character shown
  size_t limit = kDefaultLimit;  // in characters
  edit::Editor editor;

  // ---- the text store
  std::string_view text() const override { return TextOf(hwnd); }
  size_t caret() const override { return caretAt; }
  size_t anchor() const override { return anchorAt; }
  void select(size_t anchor, size_t caret) override {
    anchorAt = std::min(anchor, TextOf(hwnd).size());
    caretAt = std::min(caret, TextOf(hwnd).size());
  }
  edit::Replaced replace(size_t from, size_t to, std::string_view insert) override {
    return edit::ReplaceWithin(TextOf(hwnd), from, to, insert, limit);
  }
  void assign(std::string_view text) override {
    TextOf(hwnd) = text;
    truncateToLimit();
  }
  // Keeps the text within the limit after the program set it or narrowed the limit.
  void truncateToLimit() {
    std::string& text = TextOf(hwnd);
    text.resize(ByteOfChar(text, limit));
    select(anchorAt, caretAt);
  }

  // ---- the layout
  Hit hitAt(Point p) const override { return {OffsetAtX(hwnd, *this, p.x)}; }
  Point menuPoint() const override {
    const Areas a = AreasOf(hwnd);
    return {XOf(hwnd, *this, a, caretAt), a.baseline - LookOf(hwnd).font.descent};
  }
  std::pair<size_t, size_t> lineAround(size_t) const override { return {0, TextOf(hwnd).size()}; }
  std::string pasteable(std::string_view clip) const override { return std::string(FirstLine(clip)); }
  void caretPlaced(bool) override {}
  // The caret goes to the end of the program's text while the field has the focus.
  void takeWindowText() override {
    truncateToLimit();
    first = 0;
    anchorAt = 0;
    caretAt = Focus() == hwnd ? TextOf(hwnd).size() : 0;
  }
  void scrollToCaret() override { ScrollToCaret(hwnd, *this); }
  // The dialog has the line keys and Enter.
  edit::KeyUse useOf(const edit::EditKey& key) const override {
    switch (key.action) {
      case edit::Action::Up:
      case edit::Action::Down:
      case edit::Action::PageUp:
      case edit::Action::PageDown:
      case edit::Action::NewLine: return edit::KeyUse::Pass;
      default: return edit::KeyUse::Engine;
    }
  }
};

Areas AreasOf(HWND hwnd) {
  const Look& look = LookOf(hwnd);
  const Window* w = Find(hwnd);
  const Rect all{0, 0, w->rect.cx, w->rect.cy};
  const FontMetrics& fm = look.font;
  Areas a;
  if (w->style & ES_MARGIN)
    a.borderWidth =
        all.cy - 2 * look.sunkenBorder >= fm.height ? look.sunkenBorder : 1;
  a.interior = all.inset(a.borderWidth);
  a.text = a.interior.inset(look.px(kTextPad), 0);
  // Centred; when the cell is taller than the field, the part above the capitals
  // (the accent room) is what gets cut, never the descenders.
  a.baseline = a.interior.y + fm.descent + std::max(0, (a.interior.cy - fm.height) / 2);
  return a;
}

int32_t ScrollPixels(HWND hwnd, const EntryField& st) {
  const Look& look = LookOf(hwnd);
  return TextWidth(look, std::string_view(TextOf(hwnd)).substr(0, st.first));
}

// The x of the text's start, in window pixels: aligned while it all fits unscrolled.
int32_t TextOrigin(HWND hwnd, const EntryField& st, const Areas& a) {
  const Look& look = LookOf(hwnd);
  const ULONG style = Find(hwnd)->style;
  const int32_t room = a.text.cx - 1 - TextWidth(look, TextOf(hwnd));
  if (st.first == 0 && room > 0) {
    if (style & ES_RIGHT) return a.text.x + room;
    if (style & ES_CENTER) return a.text.x + room / 2;
  }
  return a.text.x - ScrollPixels(hwnd, st);
}

int32_t XOf(HWND hwnd, const EntryField& st, const Areas& a, size_t offset) {
  const Look& look = LookOf(hwnd);
  return TextOrigin(hwnd, st, a) + TextWidth(look, std::string_view(TextOf(hwnd)).substr(0, offset));
}

size_t OffsetAtX(HWND hwnd, const EntryField& st, int32_t x) {
  const Look& look = LookOf(hwnd);
  return TextOffsetAt(look, TextOf(hwnd), x - TextOrigin(hwnd, st, AreasOf(hwnd)));
}

// Scrolls so that the caret's column is inside the text area, and no further than
// needed to fill the area when the text shrinks.
void ScrollToCaret(HWND hwnd, EntryField& st) {
  const Look& look = LookOf(hwnd);
  const std::string_view text = TextOf(hwnd);
  const int32_t avail = AreasOf(hwnd).text.cx - 1;
  auto prefix = [&](size_t end) { return TextWidth(look, text.substr(0, end)); };
  // The first character whose start is at least x pixels into the text.
  auto firstFrom = [&](int32_t x) {
    const size_t near = TextOffsetAt(look, text, x);
    return prefix(near) < x ? NextChar(text, near) : near;
  };
  st.first = std::min(st.first, text.size());
  if (st.caretAt < st.first) st.first = st.caretAt;
  const int32_t caretX = prefix(st.caretAt);
  if (caretX - prefix(st.first) > avail) st.first = firstFrom(caretX - avail);
  st.first = std::min(st.first, firstFrom(prefix(text.size()) - avail));
}

// ---------------------------------------------------------------- focus, paint

MRESULT OnFocus(HWND hwnd, EntryField& st, bool gaining) {
  if (gaining) {
    // Brought in anew (Tab, a mnemonic, the program), the field offers its text for
    // replacing; given back (its frame reactivated), it keeps caret and selection.
    if (!FocusRestoring()) {
      st.anchorAt = 0;
      st.caretAt = TextOf(hwnd).size();
    }
    ScrollToCaret(hwnd, st);
  }
  st.editor.focusChanged(gaining);
  return nullptr;
}

void PaintCaret(Painter& p, HWND hwnd, const EntryField& st, const Areas& a) {
  const Look& look = LookOf(hwnd);
  const FontMetrics& fm = look.font;
  const std::string_view text = TextOf(hwnd);
  const int32_t x = XOf(hwnd, st, a, st.caretAt);
  const Rect cell = Intersect({x, a.baseline - fm.descent, look.line, fm.height}, a.interior);
  // On the first selected character the caret is drawn in the selection's text colour.
  const Rgb colour =
      st.hasSelection() && st.caretAt == st.selStart() ? palette::kHighlightText : palette::kText;
  if (st.editor.insert) {
    p.fill(cell, colour);
    return;
  }
  // Overwrite: a bar under the character that the next one typed replaces.
  const int32_t width = st.caretAt < text.size()
                            ? TextWidth(look, text.substr(st.caretAt, NextChar(text, st.caretAt) - st.caretAt))
                            : fm.aveCharWidth;
  p.fill({x, cell.y, std::max(width, look.px(2)), look.px(2)}, colour);
}

void Paint(HWND hwnd, const EntryField& st) {
  const Look& look = LookOf(hwnd);
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Areas a = AreasOf(hwnd);
  const std::string_view text = TextOf(hwnd);
  const bool focused = Focus() == hwnd;
  p.fill(WindowRect(hwnd), palette::kField);
  if (a.borderWidth == look.sunkenBorder) {
    style::SunkenBorder(p, WindowRect(hwnd));
  } else if (a.borderWidth > 0) {
    style::Bevel(p, WindowRect(hwnd), false, a.borderWidth);
  }
  p.pushClip(a.interior);
  const int32_t origin = TextOrigin(hwnd, st, a);
  p.text(origin, a.baseline, text, IsEnabled(hwnd) ? palette::kText : palette::kDisabledText);
  if (focused && st.hasSelection()) {
    const int32_t from = XOf(hwnd, st, a, st.selStart()), to = XOf(hwnd, st, a, st.selEnd());
    const FontMetrics& fm = look.font;
    const Rect band = Intersect({from, a.baseline - fm.descent, to - from, fm.height}, a.interior);
    p.pushClip(band);
    p.fill(band, palette::kHighlight);
    p.text(origin, a.baseline, text, palette::kHighlightText);
    p.popClip();
  }
  if (focused && st.editor.blink.shown) PaintCaret(p, hwnd, st, a);
  p.popClip();
}

// ---------------------------------------------------------------- EM_* messages

MRESULT SetSelection(HWND hwnd, EntryField& st, MPARAM mp1) {
  const std::string_view text = TextOf(hwnd);
  st.editor.select(ByteOfChar(text, SHORT1FROMMP(mp1)), ByteOfChar(text, SHORT2FROMMP(mp1)));
  return MRFROMLONG(TRUE);
}

MRESULT QuerySelection(HWND hwnd, const EntryField& st) {
  const std::string_view text = TextOf(hwnd);
  return MRFROM2SHORT(CharOfByte(text, st.selStart()), CharOfByte(text, st.selEnd()));
}

MRESULT SetTextLimit(HWND hwnd, EntryField& st, MPARAM mp1) {
  st.limit = SHORT1FROMMP(mp1);
  const size_t before = TextOf(hwnd).size();
  st.truncateToLimit();
  if (TextOf(hwnd).size() != before) st.editor.edited();
  return MRFROMLONG(TRUE);
}

MRESULT SetFirstChar(HWND hwnd, EntryField& st, MPARAM mp1) {
  st.first = ByteOfChar(TextOf(hwnd), SHORT1FROMMP(mp1));
  Invalidate(hwnd);
  return MRFROMLONG(TRUE);
}

// A character's cell: from its start to the next one's, the interior's height.
MRESULT QueryCharRect(HWND hwnd, const EntryField& st, MPARAM mp1, MPARAM mp2) {
  const std::string_view text = TextOf(hwnd);
  const Areas a = AreasOf(hwnd);
  const size_t at = ByteOfChar(text, static_cast<size_t>(std::max<LONG>(0, LONGFROMMP(mp1))));
  const int32_t x = XOf(hwnd, st, a, at);
  const int32_t next = at < text.size() ? XOf(hwnd, st, a, NextChar(text, at)) : x;
  return AnswerPartRect(mp2, {x, a.interior.y, next - x, a.interior.cy}, !text.empty());
}

MRESULT QueryCharAtPoint(HWND hwnd, const EntryField& st, MPARAM mp1) {
  const std::string_view text = TextOf(hwnd);
  const Areas a = AreasOf(hwnd);
  const Point p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  if (!a.interior.contains(p) || p.x < XOf(hwnd, st, a, 0) || p.x >= XOf(hwnd, st, a, text.size()))
    return MRFROMLONG(-1);
  // The character whose cell holds the point, not the boundary nearest to it.
  size_t at = OffsetAtX(hwnd, st, p.x);
  if (at > 0 && XOf(hwnd, st, a, at) > p.x) at = PrevChar(text, at);
  return MRFROMLONG(static_cast<LONG>(CharOfByte(text, at)));
}

MRESULT QueryAndReset(bool& flag) { return MRFROMLONG(std::exchange(flag, false) ? TRUE : FALSE); }

MRESULT SetFlag(HWND hwnd, bool& flag, MPARAM mp1) {
  const bool before = std::exchange(flag, SHORT1FROMMP(mp1) != 0);
  Invalidate(hwnd);
  return MRFROMLONG(before ? TRUE : FALSE);
}

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    SetState(hwnd, std::make_unique<EntryField>(hwnd));
    return nullptr;
  }
  EntryField* st = State<EntryField>(hwnd);
  if (!st) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *st); return nullptr;
    case WM_SIZE: ScrollToCaret(hwnd, *st); return nullptr;
    case WM_SETFOCUS: return OnFocus(hwnd, *st, SHORT1FROMMP(mp2) != 0);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case EM_QUERYCHANGED: return QueryAndReset(st->editor.changed);
    case EM_QUERYSEL: return QuerySelection(hwnd, *st);
    case EM_SETSEL: return SetSelection(hwnd, *st, mp1);
    case EM_SETTEXTLIMIT: return SetTextLimit(hwnd, *st, mp1);
    case EM_CUT: return MRFROMLONG(st->editor.cut());
    case EM_COPY: return MRFROMLONG(st->editor.copy());
    case EM_CLEAR: return MRFROMLONG(st->editor.clear());
    case EM_PASTE: return MRFROMLONG(st->editor.paste());
    case EM_QUERYFIRSTCHAR: return MRFROMLONG(CharOfByte(TextOf(hwnd), st->first));
    case EM_SETFIRSTCHAR: return SetFirstChar(hwnd, *st, mp1);
    case EM_QUERYREADONLY: return MRFROMLONG(st->editor.readOnly);
    case EM_SETREADONLY: return SetFlag(hwnd, st->editor.readOnly, mp1);
    case EM_SETINSERTMODE: return SetFlag(hwnd, st->editor.insert, mp1);
    case WM_QUERYCHARRECT: return QueryCharRect(hwnd, *st, mp1, mp2);
    case WM_QUERYCHARATPOINT: return QueryCharAtPoint(hwnd, *st, mp1);
    default: return st->editor.message(msg, mp1, mp2);
  }
}

const AccessibleText kAccessibleText{
    .editable = [](HWND hwnd) { return AnswerOf(hwnd, EM_QUERYREADONLY) == 0; },
    .caret = [](HWND hwnd) { return static_cast<int>(SHORT2FROMMR(SendMsg(hwnd, EM_QUERYSEL))); },
    .selection =
        [](HWND hwnd) {
          const MRESULT r = SendMsg(hwnd, EM_QUERYSEL);
          return std::pair<int, int>{SHORT1FROMMR(r), SHORT2FROMMR(r)};
        },
    .select = [](HWND hwnd, int start, int end) { SendMsg(hwnd, EM_SETSEL, MPFROM2SHORT(start, end)); },
};
constexpr AccessiblePart kAccessible = TextFieldPart<false>(&kAccessibleText);

}  // namespace

void RegisterEntryFieldClass() {
  RegisterPredefinedClass(kEntryFieldAtom, EntryFieldProc, CS_SYNCPAINT, 0, &kAccessible);
}

}  // namespace pm
