// WC_BUTTON: push buttons, radio buttons and check boxes. A push button tells its
// owner with WM_COMMAND when released (mouse inside, or Space); radio buttons and check
// boxes tell it with BN_CLICKED, and the auto styles check themselves first.
#include <memory>

#include "controls/controls.h"
#include "win/input_params.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "gpi/style.h"
#include "base/json.h"
#include "win/accessible.h"
#include "win/dialog.h"
#include "win/wm.h"

namespace pm {

namespace {


enum class Kind { Push, CheckBox, Radio };

// Any primary style not listed counts as a push button. Create stores the result for the message
// handlers, while kAccessible derives it again from the current style.
Kind KindOf(ULONG style) {
  switch (style & BS_PRIMARYSTYLES) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return Kind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return Kind::Radio;
    default: return Kind::Push;
  }
}

// With the other check box and radio styles a click leaves the mark alone and only notifies the
// owner, which can then set it with BM_SETCHECK.
bool ChecksItself(ULONG style) {
  const ULONG primary = style & BS_PRIMARYSTYLES;
  return primary == BS_AUTOCHECKBOX || primary == BS_AUTO3STATE || primary == BS_AUTORADIOBUTTON;
}

bool IsThreeState(ULONG style) {
  const ULONG primary = style & BS_PRIMARYSTYLES;
  return primary == BS_3STATE || primary == BS_AUTO3STATE;
}

// Per-window state, attached on WM_CREATE. Tracking and hilite differ while the mouse is dragged:
// leaving the button clears hilite, but tracking lasts until the release.
struct ButtonState : ControlState {
  Kind kind = Kind::Push;
  int checked = 0;         // 0, 1, or 2 (indeterminate, three-state boxes only)
  bool hilite = false;     // drawn pressed
  bool tracking = false;   // button 1 went down on it and is held
  bool spaceDown = false;  // Space went down on it and is held

  void dump(JsonWriter& json) const override {
    if (kind != Kind::Push) json.field("checked", checked);
  }
};

ButtonState* StateOf(HWND hwnd) { return State<ButtonState>(hwnd); }

ULONG StyleOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w ? w->style : 0;
}

// Asks by message instead of reading ButtonState, so it assumes nothing about the class of the
// window, which matters for the members of a group.
ULONG DialogCode(HWND hwnd) { return LONGFROMMR(SendMsg(hwnd, WM_QUERYDLGCODE)); }

MRESULT Create(HWND hwnd) {
  auto st = std::make_unique<ButtonState>();
  st->kind = KindOf(StyleOf(hwnd));
  SetState(hwnd, std::move(st));
  return nullptr;
}

void Paint(HWND hwnd) {
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Window* w = Find(hwnd);
  const ButtonState* st = StateOf(hwnd);
  if (!w || !st) return;
  const Rect r = WindowRect(hwnd);
  const bool focused = Focus() == hwnd, enabled = IsEnabled(hwnd);
  switch (st->kind) {
    case Kind::Push:
      style::PushButton(p, r, w->text, st->hilite, (w->style & BS_DEFAULT) != 0, focused, enabled);
      return;
    case Kind::CheckBox:
      p.fill(r, palette::kFace);
      // Passes the number itself so that state 2 can be drawn differently from 1; a radio button
      // needs only on or off.
      style::CheckBox(p, r, w->text, st->checked, focused, enabled);
      return;
    case Kind::Radio:
      p.fill(r, palette::kFace);
      style::RadioButton(p, r, w->text, st->checked != 0, focused, enabled);
      return;
  }
}

// Returns the state before the call, which is also the answer to BM_SETCHECK. Setting the same
// state again neither repaints nor tells the observer.
int SetCheck(HWND hwnd, int state) {
  ButtonState* st = StateOf(hwnd);
  if (!st || st->kind == Kind::Push) return 0;
  const int previous = st->checked;
  // State 2 is kept only by three-state styles; elsewhere it becomes 1, like any other nonzero
  // value.
  st->checked = state == 0 ? 0 : state == 2 && IsThreeState(StyleOf(hwnd)) ? 2 : 1;
  if (st->checked != previous) {
    Invalidate(hwnd);
    TellObserver(hwnd, Change::State);
  }
  return previous;
}

// Repaints only on a real change, so MouseMove can call it for every movement while tracking.
bool SetHilite(HWND hwnd, bool hilite) {
  ButtonState* st = StateOf(hwnd);
  if (!st) return false;
  const bool previous = st->hilite;
  st->hilite = hilite;
  if (hilite != previous) Invalidate(hwnd);
  return previous;
}

// Checks a radio button and unchecks the other radio buttons of its group.
void CheckInGroup(HWND hwnd) {
  // Neither this call nor BM_SETCHECK to the others sends BN_CLICKED from this class; only the
  // button clicked notifies its owner, at the end of Click.
  SetCheck(hwnd, 1);
  for (HWND other : GroupOf(hwnd))
    if (other != hwnd && (DialogCode(other) & DLGC_RADIOBUTTON)) SendMsg(other, BM_SETCHECK, MPFROMSHORT(0));
}

// What a click does, however it came (mouse, Space, mnemonic, BM_CLICK).
void Click(HWND hwnd) {
  const Window* w = Find(hwnd);
  ButtonState* st = StateOf(hwnd);
  if (!w || !st) return;
  const ULONG style = w->style;
  switch (st->kind) {
    case Kind::Push: {
      // BS_HELP wins if BS_SYSCOMMAND is set as well.
      const ULONG msg = (style & BS_HELP) ? WM_HELP : (style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
      // Posted, not sent, so Click returns before the owner handles the command.
      if (w->owner) PostMsg(w->owner, msg, MPFROMSHORT(w->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      return;
    }
    case Kind::CheckBox:
      // A three-state box cycles 0, 1, 2 and back to 0; a two-state box flips between 0 and 1.
      if (ChecksItself(style)) SetCheck(hwnd, IsThreeState(style) ? (st->checked + 1) % 3 : !st->checked);
      break;
    case Kind::Radio:
      if (ChecksItself(style)) CheckInGroup(hwnd);
      break;
  }
  // Comes after the check has changed, so an owner that queries the button in response sees the
  // new state. Push buttons have already returned.
  NotifyOwner(hwnd, BN_CLICKED, MPFROMHWND(hwnd));
}

MRESULT ButtonDown(HWND hwnd) {
  ButtonState* st = StateOf(hwnd);
  if (!st) return MRFROMLONG(TRUE);
  if (!(StyleOf(hwnd) & BS_NOPOINTERFOCUS)) SetFocus(hwnd);
  st->tracking = true;
  SetHilite(hwnd, true);
  // With the capture, moves and the release arrive here even when the pointer has left the button,
  // so tracking can end properly.
  SetCapture(hwnd);
  return MRFROMLONG(TRUE);
}

// Dragging off the button lifts it and dragging back presses it again, as long as the press began
// here.
MRESULT MouseMove(HWND hwnd, Point at) {
  if (const ButtonState* st = StateOf(hwnd); st && st->tracking)
    SetHilite(hwnd, WindowRect(hwnd).contains(at));
  return MRFROMLONG(TRUE);
}

// A release counts only if the press began on this button, and it clicks only if the pointer is
// inside; letting go outside cancels. Tracking, capture and hilite are all reset before Click runs
// the action.
MRESULT ButtonUp(HWND hwnd, Point at) {
  ButtonState* st = StateOf(hwnd);
  if (!st || !st->tracking) return MRFROMLONG(TRUE);
  st->tracking = false;
  SetCapture(0);
  SetHilite(hwnd, false);
  if (WindowRect(hwnd).contains(at)) Click(hwnd);
  return MRFROMLONG(TRUE);
}

// Space presses the button on the way down and clicks it on the way up.
MRESULT Char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  ButtonState* st = StateOf(hwnd);
  const KeyStroke key = KeyOf(mp1, mp2);
  // Also accepts a keystroke that carries just the space character and no virtual key. With a
  // modifier it is left to the default procedure.
  const bool space = (key.vk == VK_SPACE || (key.vk == 0 && key.chr == ' ')) && !key.modified();
  if (!st || !space) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if (key.up()) {
    // A release whose press this button never saw, as when focus arrived with Space already held,
    // must not click.
    if (!st->spaceDown) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    st->spaceDown = false;
    SetHilite(hwnd, false);
    Click(hwnd);
    return MRFROMLONG(TRUE);
  }
  st->spaceDown = true;
  SetHilite(hwnd, true);
  return MRFROMLONG(TRUE);
}

// Losing the focus abandons a Space press without a click, and a later release is then ignored
// because spaceDown is off. The repaint is needed both ways, since the focus is part of the
// drawing.
MRESULT FocusChange(HWND hwnd, bool gaining) {
  ButtonState* st = StateOf(hwnd);
  if (st && !gaining && st->spaceDown) {
    st->spaceDown = false;
    SetHilite(hwnd, false);
  }
  Invalidate(hwnd);
  return nullptr;
}

// The flag lives in the window style itself, where Paint and DialogCodeOf read it. Check boxes and
// radio buttons refuse with FALSE.
MRESULT SetDefault(HWND hwnd, bool isDefault) {
  Window* w = Find(hwnd);
  const ButtonState* st = StateOf(hwnd);
  if (!w || !st || st->kind != Kind::Push) return MRFROMLONG(FALSE);
  const ULONG before = w->style;
  w->style = isDefault ? before | BS_DEFAULT : before & ~BS_DEFAULT;
  if (w->style != before) Invalidate(hwnd);
  return MRFROMLONG(TRUE);
}

// The position of the checked radio button among the radio buttons of the group, or -1.
MRESULT CheckIndex(HWND hwnd) {
  LONG index = 0;
  for (HWND h : GroupOf(hwnd)) {
    if (!(DialogCode(h) & DLGC_RADIOBUTTON)) continue;
    if (SendMsg(h, BM_QUERYCHECK) != nullptr) return MRFROMLONG(index);
    // Only radio buttons advance the index: in a group of a check box, an unchecked radio button
    // and a checked one, the answer is 1.
    ++index;
  }
  return MRFROMLONG(-1);
}

MRESULT DialogCodeOf(HWND hwnd) {
  const ButtonState* st = StateOf(hwnd);
  if (!st) return nullptr;
  switch (st->kind) {
    case Kind::Push:
      return MRFROMLONG(DLGC_BUTTON | DLGC_PUSHBUTTON | ((StyleOf(hwnd) & BS_DEFAULT) ? DLGC_DEFAULT : 0));
    case Kind::CheckBox: return MRFROMLONG(DLGC_BUTTON | DLGC_CHECKBOX);
    case Kind::Radio: return MRFROMLONG(DLGC_BUTTON | DLGC_RADIOBUTTON);
  }
  return nullptr;
}

MRESULT Query(HWND hwnd, ULONG msg) {
  const ButtonState* st = StateOf(hwnd);
  if (!st) return nullptr;
  // The check state is returned as a number because it can be 2; hilite is a plain TRUE or FALSE.
  return MRFROMLONG(msg == BM_QUERYCHECK ? st->checked : st->hilite ? TRUE : FALSE);
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return Create(hwnd);
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_BUTTON1DOWN:
    // The second press of a double click counts as an ordinary press, so two quick clicks act
    // twice.
    case WM_BUTTON1DBLCLK: return ButtonDown(hwnd);
    case WM_MOUSEMOVE: return MouseMove(hwnd, MouseAt(mp1));
    case WM_BUTTON1UP: return ButtonUp(hwnd, MouseAt(mp1));
    case WM_CHAR: return Char(hwnd, mp1, mp2);
    case WM_SETFOCUS: return FocusChange(hwnd, SHORT1FROMMP(mp2) != 0);
    case WM_ENABLE: Invalidate(hwnd); return nullptr;
    case WM_QUERYDLGCODE: return DialogCodeOf(hwnd);
    case WM_MATCHMNEMONIC: return MRFROMLONG(HasMnemonic(WindowText(hwnd), SHORT1FROMMP(mp1)) ? TRUE : FALSE);
    case BM_CLICK: Click(hwnd); return MRFROMLONG(TRUE);
    case BM_QUERYCHECK:
    case BM_QUERYHILITE: return Query(hwnd, msg);
    case BM_SETCHECK: return MRFROMLONG(SetCheck(hwnd, SHORT1FROMMP(mp1)));
    case BM_SETHILITE: return MRFROMLONG(SetHilite(hwnd, SHORT1FROMMP(mp1) != 0) ? TRUE : FALSE);
    case BM_QUERYCHECKINDEX: return CheckIndex(hwnd);
    case BM_SETDEFAULT: return SetDefault(hwnd, SHORT1FROMMP(mp1) != 0);
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Describes the button to accessibility clients. The check state is asked for and the action
// performed through the button's own messages, so an action takes the same path through Click as
// the mouse, including the notice to the owner.
const AccessiblePart kAccessible{
    .role =
        [](HWND hwnd, int) {
          switch (KindOf(StyleOf(hwnd))) {
            case Kind::CheckBox: return AccessibleRole::CheckBox;
            case Kind::Radio: return AccessibleRole::RadioButton;
            case Kind::Push: break;
          }
          return AccessibleRole::PushButton;
        },
    .name = AccessibleWindowText,
    .focusable = true,
    .states =
        [](HWND hwnd, int, AccessibleStates& states) {
          // Push buttons have no check state to report.
          if (KindOf(StyleOf(hwnd)) == Kind::Push) return;
          states.push_back(AccessibleState::Checkable);
          const LONG checked = AnswerOf(hwnd, BM_QUERYCHECK);
          if (checked == 1) states.push_back(AccessibleState::Checked);
          if (checked == 2) states.push_back(AccessibleState::Indeterminate);
        },
    .action = [](HWND hwnd, int) { return KindOf(StyleOf(hwnd)) == Kind::Push ? "press" : "click"; },
    .act =
        [](HWND hwnd, int) {
          SendMsg(hwnd, BM_CLICK, MPFROMSHORT(FALSE));
          return true;
        },
};

}  // namespace

void RegisterButtonClass() {
  RegisterPredefinedClass(kButtonAtom, ButtonProc, CS_SIZEREDRAW, 0, &kAccessible);
}

}  // namespace pm
