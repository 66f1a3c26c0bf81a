// WC_SPINBUTTON, master style: a field (a real entry field child) with up and down
// arrow buttons stacked at its right. It spins over numbers between its limits, or
// over an array of texts, wrapping round at either end. With nothing set it spins
// over every LONG, starting at 0.
//
//   +-----------------+---+
//   | 42              | ^ |  up arrow: the upper half
//   |                 +---+
//   |                 | v |  down arrow: the lower half
//   +-----------------+---+
#include <algorithm>
#include <charconv>
#include <limits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win/input_params.h"
#include "controls/controls.h"
#include "controls/scroll_input.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/look_of.h"
#include "gpi/style.h"
#include "base/json.h"
#include "win/accessible.h"
#include "win/wm.h"

namespace pm {

namespace {

constexpr USHORT kFieldId = 1;
constexpr ULONG kRepeatTimer = 1;

enum class Arrow { None, Up, Down };

struct SpinButton : ControlState {
  HWND field = 0;
  LONG value = 0;  // the number, or the index into `array`
  LONG lower = std::numeric_limits<LONG>::min();
  LONG upper = std::numeric_limits<LONG>::max();
  std::vector<std::string> array;  // empty: numbers
  Arrow held = Arrow::None;        // the arrow button 1 went down on
  bool over = false;               // the pointer is on the held arrow

  std::string valueText() const {
    return array.empty() ? std::to_string(value) : array[static_cast<size_t>(value)];
  }
  void dump(JsonWriter& json) const override { json.field("value", static_cast<int64_t>(value)); }
};

struct Layout {
  Rect box;  // the field with its border
  Rect up;
  Rect down;
};

Layout LayoutOf(HWND hwnd) {
  const Look& look = LookOf(hwnd);
  const Rect r = WindowRect(hwnd);
  const int32_t arrow = std::min(std::clamp(r.cy * 2 / 3, look.px(9), look.px(16)), r.cx / 2);
  const int32_t lower = r.cy / 2;
  return {{0, 0, r.cx - arrow, r.cy},
          {r.cx - arrow, lower, arrow, r.cy - lower},
          {r.cx - arrow, 0, arrow, lower}};
}

bool Bordered(HWND hwnd) { return !(Find(hwnd)->style & SPBS_NOBORDER); }

void Arrange(HWND hwnd, const SpinButton& sb) {
  const Look& look = LookOf(hwnd);
  const Rect box = LayoutOf(hwnd).box;
  const Rect inside = Bordered(hwnd) ? box.inset(look.sunkenBorder) : box;
  SetWindowPos(sb.field, 0, inside.x, inside.y, std::max(0, inside.cx), std::max(0, inside.cy),
               SWP_MOVE | SWP_SIZE);
}

ULONG FieldStyle(ULONG spinStyle) {
  ULONG style = WS_VISIBLE | ES_AUTOSCROLL;
  if (spinStyle & SPBS_READONLY) style |= ES_READONLY;
  if ((spinStyle & SPBS_JUSTCENTER) == SPBS_JUSTCENTER)
    style |= ES_CENTER;
  else if (spinStyle & SPBS_JUSTRIGHT)
    style |= ES_RIGHT;
  return style;
}

// Puts the value's text into the field; the field's EN_CHANGE brings SPBN_CHANGE.
void ShowValue(const SpinButton& sb) {
  const std::string text = sb.valueText();
  if (WindowText(sb.field) != text) SetWindowText(sb.field, text);
}

// What the field holds, as a value: a number within the limits, or one of the array's texts.
bool ParseField(const SpinButton& sb, LONG& out) {
  const std::string text = WindowText(sb.field);
  if (!sb.array.empty()) {
    const auto it = std::find(sb.array.begin(), sb.array.end(), text);
    if (it == sb.array.end()) return false;
    out = static_cast<LONG>(it - sb.array.begin());
    return true;
  }
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  LONG parsed = 0;
  const auto [end, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || end != last || parsed < sb.lower || parsed > sb.upper) return false;
  out = parsed;
  return true;
}

// Takes what the user typed as the value when it is one; `restore` puts the last
// value back into the field when it is not.
bool Commit(SpinButton& sb, bool restore) {
  LONG parsed = 0;
  const bool valid = ParseField(sb, parsed);
  if (valid) sb.value = parsed;
  if (valid || restore) ShowValue(sb);
  return valid;
}

// Steps `count` times up or down, wrapping round at the limits.
void Spin(SpinButton& sb, int64_t steps) {
  Commit(sb, true);
  const int64_t span = static_cast<int64_t>(sb.upper) - sb.lower + 1;
  const int64_t offset = ((static_cast<int64_t>(sb.value) - sb.lower + steps) % span + span) % span;
  sb.value = static_cast<LONG>(sb.lower + offset);
  ShowValue(sb);
}

// One press of an arrow (a click, a repeat, or the Up / Down key).
void PressArrow(HWND hwnd, SpinButton& sb, Arrow arrow) {
  NotifyOwner(hwnd, arrow == Arrow::Up ? SPBN_UPARROW : SPBN_DOWNARROW, MPFROMHWND(hwnd));
  Spin(sb, arrow == Arrow::Up ? 1 : -1);
}

// ---------------------------------------------------------------- messages

MRESULT OnCreate(HWND hwnd) {
  auto sb = std::make_unique<SpinButton>();
  sb->field = CreateWindow(hwnd, WC_ENTRYFIELD, "0", FieldStyle(Find(hwnd)->style), {}, hwnd, HWND_TOP,
                           kFieldId, nullptr, 0);
  if (!sb->field) return MRFROMLONG(TRUE);  // refuse: it cannot be a spin button without its field
  Find(hwnd)->text = sb->valueText();
  Arrange(hwnd, *sb);
  SetState(hwnd, std::move(sb));
  return nullptr;
}

MRESULT OnSetLimits(SpinButton& sb, LONG upper, LONG lower) {
  if (lower > upper) return MRFROMLONG(FALSE);
  sb.array.clear();
  sb.lower = lower;
  sb.upper = upper;
  sb.value = std::clamp(sb.value, lower, upper);
  ShowValue(sb);
  return MRFROMLONG(TRUE);
}

MRESULT OnQueryLimits(const SpinButton& sb, LONG* upper, LONG* lower) {
  if (upper) *upper = sb.upper;
  if (lower) *lower = sb.lower;
  return MRFROMLONG(TRUE);
}

MRESULT OnSetArray(SpinButton& sb, const PCSZ* texts, USHORT count) {
  if (!texts || count == 0 || std::any_of(texts, texts + count, [](PCSZ t) { return t == nullptr; }))
    return MRFROMLONG(FALSE);
  sb.array.assign(texts, texts + count);
  sb.lower = 0;
  sb.upper = count - 1;
  sb.value = 0;
  ShowValue(sb);
  return MRFROMLONG(TRUE);
}

MRESULT OnSetCurrentValue(SpinButton& sb, LONG value) {
  if (value < sb.lower || value > sb.upper) return MRFROMLONG(FALSE);
  sb.value = value;
  ShowValue(sb);
  return MRFROMLONG(TRUE);
}

// mp1 receives the value: a LONG, or with a buffer length in mp2 the value's text.
MRESULT OnQueryValue(SpinButton& sb, PVOID out, USHORT cchBuffer, USHORT option) {
  LONG parsed = 0;
  bool valid = ParseField(sb, parsed);
  if (option == SPBQ_ALWAYSUPDATE)
    valid = Commit(sb, true);
  else if (option == SPBQ_UPDATEIFVALID && valid)
    Commit(sb, false);
  if (!out) return MRFROMLONG(valid);
  if (cchBuffer == 0) {
    *static_cast<LONG*>(out) = sb.value;
  } else {
    const std::string text = sb.valueText();
    const size_t n = std::min(text.size(), static_cast<size_t>(cchBuffer - 1));
    std::memcpy(out, text.data(), n);
    static_cast<char*>(out)[n] = '\0';
  }
  return MRFROMLONG(valid);
}

MRESULT OnFieldNote(HWND hwnd, SpinButton& sb, MPARAM mp1) {
  if (SHORT1FROMMP(mp1) != kFieldId) return nullptr;
  switch (SHORT2FROMMP(mp1)) {
    case EN_CHANGE:
      Find(hwnd)->text = WindowText(sb.field);
      NotifyOwner(hwnd, SPBN_CHANGE, MPFROMHWND(hwnd));
      break;
    case EN_SETFOCUS: NotifyOwner(hwnd, SPBN_SETFOCUS, MPFROMHWND(hwnd)); break;
    case EN_KILLFOCUS:
      Commit(sb, true);
      NotifyOwner(hwnd, SPBN_KILLFOCUS, MPFROMHWND(hwnd));
      break;
    default: break;
  }
  return nullptr;
}

// The focus given to the spin button goes to its field.
MRESULT OnSetFocus(const SpinButton& sb, bool gaining) {
  if (gaining) SetFocus(sb.field);
  return nullptr;
}

// ---------------------------------------------------------------- input

Arrow ArrowAt(HWND hwnd, Point p) {
  const Layout l = LayoutOf(hwnd);
  if (l.up.contains(p)) return Arrow::Up;
  if (l.down.contains(p)) return Arrow::Down;
  return Arrow::None;
}

MRESULT OnButtonDown(HWND hwnd, SpinButton& sb, Point p) {
  if (Focus() != sb.field) SetFocus(sb.field);
  sb.held = ArrowAt(hwnd, p);
  if (sb.held == Arrow::None) return MRFROMLONG(TRUE);
  sb.over = true;
  SetCapture(hwnd);
  Invalidate(hwnd);
  PressArrow(hwnd, sb, sb.held);
  StartTimer(hwnd, kRepeatTimer, kFirstRepeatMs);
  return MRFROMLONG(TRUE);
}

MRESULT OnMouseMove(HWND hwnd, SpinButton& sb, Point p, MPARAM mp1, MPARAM mp2) {
  if (sb.held == Arrow::None) return DefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
  const bool over = ArrowAt(hwnd, p) == sb.held;
  if (over != sb.over) {
    sb.over = over;
    Invalidate(hwnd);
  }
  return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(HWND hwnd, SpinButton& sb) {
  if (sb.held == Arrow::None) return MRFROMLONG(TRUE);
  sb.held = Arrow::None;
  StopTimer(hwnd, kRepeatTimer);
  SetCapture(0);
  Invalidate(hwnd);
  NotifyOwner(hwnd, SPBN_ENDSPIN, MPFROMHWND(hwnd));
  return MRFROMLONG(TRUE);
}

// Holding an arrow repeats while the pointer stays on it.
MRESULT OnTimer(HWND hwnd, SpinButton& sb, ULONG id, MPARAM mp1, MPARAM mp2) {
  if (id != kRepeatTimer) return DefWindowProc(hwnd, WM_TIMER, mp1, mp2);
  if (sb.held != Arrow::None && sb.over) PressArrow(hwnd, sb, sb.held);
  StartTimer(hwnd, kRepeatTimer, kRepeatMs);
  return MRFROMLONG(TRUE);
}

// Keys come here from the field too, which passes on what it does not use.
MRESULT OnChar(HWND hwnd, SpinButton& sb, MPARAM mp1, MPARAM mp2) {
  const KeyStroke k = KeyOf(mp1, mp2);
  if (k.is(VK_UP) || k.is(VK_DOWN)) {
    if (k.up())
      NotifyOwner(hwnd, SPBN_ENDSPIN, MPFROMHWND(hwnd));
    else
      PressArrow(hwnd, sb, k.is(VK_UP) ? Arrow::Up : Arrow::Down);
    return MRFROMLONG(TRUE);
  }
  if (k.enter() && !k.up()) Commit(sb, true);
  return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

void Paint(HWND hwnd, const SpinButton& sb) {
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Layout l = LayoutOf(hwnd);
  const bool enabled = IsEnabled(hwnd);
  if (Bordered(hwnd)) style::SunkenBorder(p, l.box);
  style::ArrowButton(p, l.up, style::Direction::Up, sb.held == Arrow::Up && sb.over, enabled);
  style::ArrowButton(p, l.down, style::Direction::Down, sb.held == Arrow::Down && sb.over, enabled);
}

// A wheel notch is one press of an arrow, a spin that ends at once.
MRESULT OnWheel(HWND hwnd, SpinButton& sb, MPARAM mp2) {
  const int notches = WheelNotches(mp2);
  if (notches == 0 || sb.held != Arrow::None) return MRFROMLONG(TRUE);
  for (int i = 0; i < std::abs(notches); ++i) PressArrow(hwnd, sb, notches > 0 ? Arrow::Up : Arrow::Down);
  NotifyOwner(hwnd, SPBN_ENDSPIN, MPFROMHWND(hwnd));
  return MRFROMLONG(TRUE);
}

MRESULT SpinButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd);
  SpinButton* sb = State<SpinButton>(hwnd);
  if (!sb) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *sb); return nullptr;
    case WM_SIZE: Arrange(hwnd, *sb); return nullptr;
    case WM_CONTROL: return OnFieldNote(hwnd, *sb, mp1);
    case WM_SETFOCUS: return OnSetFocus(*sb, SHORT1FROMMP(mp2) != 0);
    case WM_ENABLE: EnableWindow(sb->field, SHORT1FROMMP(mp1) != 0); return nullptr;
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, *sb, MouseAt(mp1));
    case WM_BUTTON1DBLCLK: return OnButtonDown(hwnd, *sb, MouseAt(mp1));
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *sb, MouseAt(mp1), mp1, mp2);
    case WM_BUTTON1UP: return OnButtonUp(hwnd, *sb);
    case WM_MOUSEWHEEL: return OnWheel(hwnd, *sb, mp2);
    case WM_TIMER: return OnTimer(hwnd, *sb, SHORT1FROMMP(mp1), mp1, mp2);
    case WM_CHAR: return OnChar(hwnd, *sb, mp1, mp2);
    case SPBM_SETLIMITS:
      return OnSetLimits(*sb, static_cast<LONG>(LONGFROMMP(mp1)), static_cast<LONG>(LONGFROMMP(mp2)));
    case SPBM_QUERYLIMITS: return OnQueryLimits(*sb, static_cast<LONG*>(mp1), static_cast<LONG*>(mp2));
    case SPBM_SETARRAY: return OnSetArray(*sb, static_cast<const PCSZ*>(mp1), SHORT1FROMMP(mp2));
    case SPBM_SETCURRENTVALUE: return OnSetCurrentValue(*sb, static_cast<LONG>(LONGFROMMP(mp1)));
    case SPBM_QUERYVALUE: return OnQueryValue(*sb, mp1, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case SPBM_SPINUP: Spin(*sb, LONGFROMMP(mp1)); return MRFROMLONG(TRUE);
    case SPBM_SPINDOWN: Spin(*sb, -static_cast<int64_t>(LONGFROMMP(mp1))); return MRFROMLONG(TRUE);
    case SPBM_SETTEXTLIMIT: return SendMsg(sb->field, EM_SETTEXTLIMIT, mp1, nullptr);
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Its field is a piece of it: the field's text is its text, read but not edited
// through it, and its number its value.
const AccessibleText kAccessibleText{
    .window =
        [](HWND hwnd) {
          const SpinButton* sb = State<SpinButton>(hwnd);
          return sb ? sb->field : HWND{0};
        },
};

const AccessibleValue kAccessibleValue{
    .range =
        [](HWND hwnd) {
          LONG upper = 0, lower = 0, value = 0;
          SendMsg(hwnd, SPBM_QUERYLIMITS, &upper, &lower);
          SendMsg(hwnd, SPBM_QUERYVALUE, &value, MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
          return AccessibleRange{static_cast<double>(lower), static_cast<double>(upper),
                                 static_cast<double>(value), 1};
        },
    .set = [](HWND hwnd, LONG value) { SendMsg(hwnd, SPBM_SETCURRENTVALUE, MPFROMLONG(value)); },
};

const AccessiblePart kAccessible{
    .role = [](HWND, int) { return AccessibleRole::SpinButton; },
    .labelled = true,
    .focusable = true,
    .childrenArePieces = true,
    .text = &kAccessibleText,
    .value = &kAccessibleValue,
};

}  // namespace

void RegisterSpinButtonClass() {
  RegisterPredefinedClass(kSpinButtonAtom, SpinButtonProc, 0, 0, &kAccessible);
}

}  // namespace pm
