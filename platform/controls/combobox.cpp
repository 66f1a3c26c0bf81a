// WC_COMBOBOX, simple style: an entry field above a list box that is always shown,
// working as one control. Both are real children (CBID_EDIT, CBID_LIST) owned by the
// combination box, which turns their notifications into its own for its owner.
//
//   +------------------------------+
//   | field text                   |  CBID_EDIT, as tall as one line of text
//   +------------------------------+
//   +--------------------------+---+
//   | item                     | ^ |  CBID_LIST, the rest of the height
//   | item                     | v |
//   +--------------------------+---+
#include <algorithm>
#include <memory>
#include <string>

#include "win/input_params.h"
#include "controls/controls.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/look_of.h"
#include "gpi/style.h"
#include "base/json.h"
#include "win/accessible.h"
#include "win/wm.h"

namespace pm {

namespace {

constexpr int32_t kFieldPad = 1;  // above and below the text inside the field's border
constexpr int32_t kGap = 2;       // between the field and the list

// A list box message's answer, which is a signed number for the ones used here.
LONG AskList(HWND list, ULONG msg, MPARAM mp1) {
  return static_cast<LONG>(reinterpret_cast<intptr_t>(SendMsg(list, msg, mp1, nullptr)));
}

struct ComboBox : ControlState {
  HWND field = 0;
  HWND list = 0;

  void dump(JsonWriter& json) const override {
    const LONG selected = AskList(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST));
    if (selected >= 0)
      json.field("selected", static_cast<int>(selected));
    else
      json.fieldNull("selected");
  }
};

int32_t FieldHeight(const Look& look) {
  return look.font.height + 2 * (look.sunkenBorder + look.px(kFieldPad));
}

void Arrange(HWND hwnd, const ComboBox& cb) {
  const Look& look = LookOf(hwnd);
  const Rect r = WindowRect(hwnd);
  const int32_t field = std::min(FieldHeight(look), r.cy);
  SetWindowPos(cb.field, 0, 0, r.cy - field, r.cx, field, SWP_MOVE | SWP_SIZE);
  const int32_t list = std::max(0, r.cy - field - look.px(kGap));
  SetWindowPos(cb.list, 0, 0, 0, r.cx, list, SWP_MOVE | SWP_SIZE);
}

MRESULT OnCreate(HWND hwnd) {
  auto cb = std::make_unique<ComboBox>();
  const Window* w = Find(hwnd);
  const std::string text = w->text;
  cb->field = CreateWindow(hwnd, WC_ENTRYFIELD, text, WS_VISIBLE | ES_AUTOSCROLL | ES_MARGIN, {}, hwnd,
                           HWND_TOP, CBID_EDIT, nullptr, 0);
  cb->list = CreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE, {}, hwnd, HWND_TOP, CBID_LIST, nullptr, 0);
  if (!cb->field || !cb->list) return MRFROMLONG(TRUE);  // refuse: without its parts it is nothing
  Arrange(hwnd, *cb);
  SetState(hwnd, std::move(cb));
  return nullptr;
}

// The field's text is the combination box's text.
void MirrorField(HWND hwnd, const ComboBox& cb) {
  if (Window* w = Find(hwnd)) w->text = WindowText(cb.field);
}

void OnListSelect(HWND hwnd, const ComboBox& cb) {
  const LONG index = AskList(cb.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST));
  if (index >= 0) {
    const LONG length = AskList(cb.list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index));
    std::string text(static_cast<size_t>(std::max<LONG>(0, length)) + 1, '\0');
    SendMsg(cb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, text.size()), MPFROMP(text.data()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    SetWindowText(cb.field, text);
    MirrorField(hwnd, cb);
  }
  NotifyOwner(hwnd, CBN_LBSELECT, MPFROMHWND(hwnd));
}

MRESULT OnFieldNote(HWND hwnd, const ComboBox& cb, USHORT code) {
  switch (code) {
    case EN_CHANGE:
      MirrorField(hwnd, cb);
      NotifyOwner(hwnd, CBN_EFCHANGE, MPFROMHWND(hwnd));
      break;
    case EN_SCROLL: NotifyOwner(hwnd, CBN_EFSCROLL, MPFROMHWND(hwnd)); break;
    default: break;
  }
  return nullptr;
}

MRESULT OnListNote(HWND hwnd, const ComboBox& cb, USHORT code) {
  switch (code) {
    case LN_SELECT: OnListSelect(hwnd, cb); break;
    case LN_ENTER: NotifyOwner(hwnd, CBN_ENTER, MPFROMHWND(hwnd)); break;
    case LN_SCROLL: NotifyOwner(hwnd, CBN_LBSCROLL, MPFROMHWND(hwnd)); break;
    default: break;
  }
  return nullptr;
}

MRESULT OnControl(HWND hwnd, const ComboBox& cb, MPARAM mp1) {
  const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
  if (id == CBID_EDIT) return OnFieldNote(hwnd, cb, code);
  if (id == CBID_LIST) return OnListNote(hwnd, cb, code);
  return nullptr;
}

// Keys the field passes on: the list's movement keys move the list's selection from
// the field too; the rest goes on to the owner.
MRESULT OnChar(HWND hwnd, const ComboBox& cb, MPARAM mp1, MPARAM mp2) {
  const KeyStroke k = KeyOf(mp1, mp2);
  for (USHORT vk : {VK_UP, VK_DOWN, VK_PAGEUP, VK_PAGEDOWN})
    if (k.is(vk)) return SendMsg(cb.list, WM_CHAR, mp1, mp2);
  return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// The program set the combination box's text: it goes into the field.
MRESULT OnTextSet(HWND hwnd, const ComboBox& cb) {
  const std::string text = WindowText(hwnd);
  if (text != WindowText(cb.field)) SetWindowText(cb.field, text);
  MirrorField(hwnd, cb);
  return MRFROMLONG(TRUE);
}

MRESULT OnSetFocus(const ComboBox& cb, bool gaining) {
  if (gaining) SetFocus(cb.field);
  return nullptr;
}

MRESULT OnEnable(const ComboBox& cb, bool enable) {
  EnableWindow(cb.field, enable);
  EnableWindow(cb.list, enable);
  return nullptr;
}

void Paint(HWND hwnd) {
  PaintSession ps(hwnd);
  ps.painter().fill(WindowRect(hwnd), palette::kFace);
}

bool IsListMessage(ULONG msg) { return msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL; }
bool IsFieldMessage(ULONG msg) { return msg >= EM_QUERYCHANGED && msg <= EM_SETINSERTMODE; }

MRESULT ComboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd);
  ComboBox* cb = State<ComboBox>(hwnd);
  if (!cb) return DefWindowProc(hwnd, msg, mp1, mp2);
  if (IsListMessage(msg)) return SendMsg(cb->list, msg, mp1, mp2);
  if (IsFieldMessage(msg)) return SendMsg(cb->field, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_SIZE: Arrange(hwnd, *cb); return nullptr;
    case WM_CONTROL: return OnControl(hwnd, *cb, mp1);
    case WM_CHAR: return OnChar(hwnd, *cb, mp1, mp2);
    case WM_SETWINDOWPARAMS: return OnTextSet(hwnd, *cb);
    case WM_SETFOCUS: return OnSetFocus(*cb, SHORT1FROMMP(mp2) != 0);
    case WM_ENABLE: return OnEnable(*cb, SHORT1FROMMP(mp1) != 0);
    case CBM_ISLISTSHOWING: return MRFROMLONG(TRUE);  // a simple combination box always shows it
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

HWND ListOf(HWND hwnd) {
  const ComboBox* cb = State<ComboBox>(hwnd);
  return cb ? cb->list : 0;
}

// It selects among its list's items as its list does.
const AccessibleSelection* ListSelection(HWND list) { return AccessiblePartOf(list).selection; }

const AccessibleSelection kAccessibleSelection{
    .selected =
        [](HWND hwnd) {
          const HWND list = ListOf(hwnd);
          const AccessibleSelection* selection = ListSelection(list);
          return list && selection ? selection->selected(list) : std::vector<int>{};
        },
    .select =
        [](HWND hwnd, int item) {
          const HWND list = ListOf(hwnd);
          const AccessibleSelection* selection = ListSelection(list);
          return list && selection && selection->select(list, item);
        },
    .itemsOf = ListOf,
};

const AccessiblePart kAccessible{
    .role = [](HWND, int) { return AccessibleRole::ComboBox; },
    .labelled = true,
    .focusable = true,
    // Its list always shows: pressing it takes the user into its field.
    .action = [](HWND, int) { return "press"; },
    .act =
        [](HWND hwnd, int) {
          const ComboBox* cb = State<ComboBox>(hwnd);
          return cb && SetFocus(cb->field);
        },
    .selection = &kAccessibleSelection,
};

}  // namespace

void RegisterComboBoxClass() { RegisterPredefinedClass(kComboBoxAtom, ComboBoxProc, 0, 0, &kAccessible); }

}  // namespace pm
