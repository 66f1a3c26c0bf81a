#include "a11y/tree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/utf8.h"
#include "win/msgbox.h"
#include "win/part_queries.h"
#include "win/wm.h"

namespace pm::a11y {

namespace {

// What a window is to an assistive technology.
enum class Kind {
  None,  // not part of the tree: frame controls, menus, scroll bars
  Frame,
  Alert,
  Panel,
  GroupBox,
  Label,
  Notebook,
  PushButton,
  RadioButton,
  CheckBox,
  Entry,
  Mle,
  List,
  Container,
  ComboBox,
  SpinButton,
  Slider,
  ValueSet,
  MessageBox,  // a message box's client: its text and button are items of it
};

// The items of a message box's client.
constexpr int kBoxText = 0, kBoxButton = 1;

uint32_t AtomOf(const Window& w) { return w.cls ? w.cls->atom : 0; }
uint32_t Atom(PCSZ wc) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(wc)); }

bool IsMessageBox(const Window& frame) {
  for (HWND child : frame.children)
    if (MessageBoxText(child)) return true;
  return false;
}

Kind KindOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  if (!w || hwnd == HWND_DESKTOP) return Kind::None;
  const uint32_t atom = AtomOf(*w);
  if (atom == Atom(WC_FRAME)) {
    if (w->parent != HWND_DESKTOP) return Kind::Panel;
    return IsMessageBox(*w) ? Kind::Alert : Kind::Frame;
  }
  if (atom == Atom(WC_BUTTON)) {
    switch (w->style & BS_PRIMARYSTYLES) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: return Kind::CheckBox;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return Kind::RadioButton;
      default: return Kind::PushButton;
    }
  }
  if (atom == Atom(WC_STATIC)) return (w->style & 0x7F) == SS_GROUPBOX ? Kind::GroupBox : Kind::Label;
  if (atom == Atom(WC_ENTRYFIELD)) return Kind::Entry;
  if (atom == Atom(WC_MLE)) return Kind::Mle;
  if (atom == Atom(WC_LISTBOX)) return Kind::List;
  if (atom == Atom(WC_CONTAINER)) return Kind::Container;
  if (atom == Atom(WC_COMBOBOX)) return Kind::ComboBox;
  if (atom == Atom(WC_SPINBUTTON)) return Kind::SpinButton;
  if (atom == Atom(WC_SLIDER)) return Kind::Slider;
  if (atom == Atom(WC_VALUESET)) return Kind::ValueSet;
  if (atom == Atom(WC_NOTEBOOK)) return Kind::Notebook;
  if (atom != 0) return Kind::None;  // title bar, menus, scroll bars
  if (MessageBoxText(hwnd)) return Kind::MessageBox;
  return Kind::Panel;
}

std::string WithoutMnemonic(std::string text) {
  if (const size_t tilde = text.find('~'); tilde != std::string::npos) text.erase(tilde, 1);
  return text;
}

int Send(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
  return static_cast<int>(LONGFROMMR(SendMsg(hwnd, msg, mp1, mp2)));
}

// ---------------------------------------------------------------- notebook pages

std::vector<ULONG> PageIds(HWND book) {
  std::vector<ULONG> ids;
  auto next = [&](ULONG from, USHORT how) {
    return static_cast<ULONG>(
        LONGFROMMR(SendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(from), MPFROM2SHORT(how, 0))));
  };
  for (ULONG id = next(0, BKA_FIRST); id != 0 && id != static_cast<ULONG>(-1); id = next(id, BKA_NEXT)) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) break;
    ids.push_back(id);
  }
  return ids;
}

std::optional<ULONG> PageIdOf(const Node& tab) {
  const std::vector<ULONG> ids = PageIds(tab.hwnd);
  if (tab.item < 0 || static_cast<size_t>(tab.item) >= ids.size()) return std::nullopt;
  return ids[static_cast<size_t>(tab.item)];
}

std::string PageText(HWND book, ULONG id, ULONG msg) {
  char buf[256] = {};
  BOOKTEXT text{buf, sizeof buf};
  SendMsg(book, msg, MPFROMLONG(id), &text);
  return buf;
}

HWND PageWindow(HWND book, ULONG id) {
  return static_cast<HWND>(LONGFROMMR(SendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id))));
}

int TopPageIndex(HWND book) {
  const ULONG top =
      static_cast<ULONG>(LONGFROMMR(SendMsg(book, BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_TOP, 0))));
  const std::vector<ULONG> ids = PageIds(book);
  const auto it = std::find(ids.begin(), ids.end(), top);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

// ---------------------------------------------------------------- items

struct Grid {
  int rows = 0, cols = 0;
};

Grid GridOf(HWND valueSet) {
  const MRESULT r = SendMsg(valueSet, WM_QUERYPARTGRID);
  return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
}

// A container's records in its order.
std::vector<PRECORDCORE> Records(HWND container) {
  std::vector<PRECORDCORE> records;
  for (auto* r = static_cast<PRECORDCORE>(
           SendMsg(container, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
       r && r != reinterpret_cast<PRECORDCORE>(-1);
       r = static_cast<PRECORDCORE>(
           SendMsg(container, CM_QUERYRECORD, r, MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))
    records.push_back(r);
  return records;
}

int ItemCount(HWND hwnd) {
  switch (KindOf(hwnd)) {
    case Kind::Notebook: return static_cast<int>(PageIds(hwnd).size());
    case Kind::List: return std::max(0, Send(hwnd, LM_QUERYITEMCOUNT));
    case Kind::Container: return static_cast<int>(Records(hwnd).size());
    case Kind::ValueSet: {
      const Grid g = GridOf(hwnd);
      return g.rows * g.cols;
    }
    case Kind::MessageBox: return 2;
    default: return 0;
  }
}

std::string ListItemText(HWND list, int index) {
  const int length = Send(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index));
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, length + 1), text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

int SelectedCell(HWND valueSet) {
  const MRESULT r = SendMsg(valueSet, VM_QUERYSELECTEDITEM);
  const int row = SHORT1FROMMR(r), col = SHORT2FROMMR(r);
  if (row < 1 || col < 1) return -1;
  return (row - 1) * GridOf(valueSet).cols + (col - 1);
}

bool IsShownWindow(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w && (w->style & WS_VISIBLE) && !w->destroying;
}

int SliderIncrements(HWND slider) { return std::max(1, Send(slider, WM_QUERYINCREMENTS)); }

bool IsTextKind(Kind k) { return k == Kind::Entry || k == Kind::Mle; }

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.top() <= outer.top();
}

// The group box a window lies in: the smallest shown one among its siblings holding
// its whole rectangle, or 0.
HWND GroupOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  const Window* p = w ? Find(w->parent) : nullptr;
  if (!p || KindOf(hwnd) == Kind::GroupBox || KindOf(hwnd) == Kind::None) return 0;
  HWND best = 0;
  int64_t bestArea = 0;
  for (HWND h : p->children) {
    const Window* g = Find(h);
    if (!g || h == hwnd || !IsShownWindow(h) || KindOf(h) != Kind::GroupBox || !Inside(w->rect, g->rect))
      continue;
    const int64_t area = int64_t{g->rect.cx} * g->rect.cy;
    if (!best || area < bestArea) best = h, bestArea = area;
  }
  return best;
}

// A spin button's text is its field's.
HWND TextWindowOf(const Node& n) {
  if (n.isApp() || n.isItem()) return 0;
  const Kind kind = KindOf(n.hwnd);
  if (IsTextKind(kind)) return n.hwnd;
  if (kind != Kind::SpinButton) return 0;
  const Window* w = Find(n.hwnd);
  return w && !w->children.empty() ? w->children.front() : 0;
}

// The window's rectangle in desktop pixels moved by a rectangle in its own coordinates.
Rect OnDesktop(HWND hwnd, const RECTL& r) {
  const Rect w = DesktopRect(hwnd);
  return {w.x + r.xLeft, w.y + r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom};
}

}  // namespace

// ---------------------------------------------------------------- identity and tree

bool Exists(const Node& n) {
  if (n.isApp()) return true;
  if (!Find(n.hwnd) || KindOf(n.hwnd) == Kind::None) return false;
  return !n.isItem() || n.item < ItemCount(n.hwnd);
}

std::optional<Node> NodeOfWindow(HWND hwnd) {
  const Window* w = Find(hwnd);
  if (!w) return std::nullopt;
  if (KindOf(w->parent) == Kind::SpinButton) return Node{w->parent};
  if (KindOf(hwnd) == Kind::None) return std::nullopt;
  if (KindOf(hwnd) == Kind::MessageBox) return Node{hwnd, kBoxButton};  // the focus is on its button
  return Node{hwnd};
}

HWND NotebookOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w && w->keysTo && KindOf(w->keysTo) == Kind::Notebook ? w->keysTo : 0;
}

Node ParentOf(const Node& n) {
  if (n.isApp()) return {};
  const Window* w = Find(n.hwnd);
  if (n.isItem() && KindOf(n.hwnd) == Kind::MessageBox) return w ? Node{w->parent} : Node{};
  if (n.isItem()) return Node{n.hwnd};
  if (!w) return {};
  if (const HWND book = NotebookOf(n.hwnd)) {
    const std::vector<ULONG> ids = PageIds(book);
    for (size_t i = 0; i < ids.size(); ++i)
      if (PageWindow(book, ids[i]) == n.hwnd) return Node{book, static_cast<int>(i)};
  }
  if (const HWND group = GroupOf(n.hwnd)) return Node{group};
  for (HWND p = w->parent; p; p = Find(p) ? Find(p)->parent : 0) {
    if (p == HWND_DESKTOP) return kApp;
    if (KindOf(p) != Kind::None) return Node{p};
  }
  return {};
}

std::vector<Node> ChildrenOf(const Node& n) {
  std::vector<Node> kids;
  if (n.isApp()) {
    if (const Window* d = Find(HWND_DESKTOP))
      for (HWND h : d->children)
        if (IsShownWindow(h) && (KindOf(h) == Kind::Frame || KindOf(h) == Kind::Alert))
          kids.push_back(Node{h});
    return kids;
  }
  if (n.isItem()) {
    if (KindOf(n.hwnd) == Kind::Notebook)
      if (const auto id = PageIdOf(n))
        if (const HWND page = PageWindow(n.hwnd, *id); page && Find(page)) kids.push_back(Node{page});
    return kids;
  }
  const Kind kind = KindOf(n.hwnd);
  if (const int items = ItemCount(n.hwnd); items > 0) {
    for (int i = 0; i < items; ++i) kids.push_back(Node{n.hwnd, i});
    return kids;
  }
  if (kind == Kind::SpinButton) return kids;
  const Window* w = Find(n.hwnd);
  if (!w) return kids;
  if (kind == Kind::GroupBox) {  // its members are its siblings that lie within it
    if (const Window* p = Find(w->parent))
      for (HWND h : p->children)
        if (IsShownWindow(h) && GroupOf(h) == n.hwnd) kids.push_back(Node{h});
    return kids;
  }
  for (HWND h : w->children) {
    const Window* c = Find(h);
    if (!c || NotebookOf(h) || !IsShownWindow(h) || GroupOf(h)) continue;
    if (KindOf(h) == Kind::MessageBox) {
      kids.insert(kids.end(), {Node{h, kBoxText}, Node{h, kBoxButton}});
    } else if (KindOf(h) != Kind::None) {
      kids.push_back(Node{h});
    }
  }
  return kids;
}

int IndexInParent(const Node& n) {
  if (n.isApp()) return -1;
  const std::vector<Node> siblings = ChildrenOf(ParentOf(n));
  const auto it = std::find(siblings.begin(), siblings.end(), n);
  return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// ---------------------------------------------------------------- role, name, states

Role RoleOf(const Node& n) {
  if (n.isApp()) return Role::Application;
  const Kind kind = KindOf(n.hwnd);
  if (n.isItem()) {
    if (kind == Kind::MessageBox) return n.item == kBoxText ? Role::Label : Role::PushButton;
    return kind == Kind::Notebook ? Role::PageTab : Role::ListItem;
  }
  switch (kind) {
    case Kind::Frame: return Role::Frame;
    case Kind::Alert: return Role::Alert;
    case Kind::GroupBox: return Role::Panel;
    case Kind::Label: return Role::Label;
    case Kind::Notebook: return Role::PageTabList;
    case Kind::PushButton: return Role::PushButton;
    case Kind::RadioButton: return Role::RadioButton;
    case Kind::CheckBox: return Role::CheckBox;
    case Kind::Entry:
    case Kind::Mle: return Role::Text;
    case Kind::List:
    case Kind::Container:
    case Kind::ValueSet: return Role::List;
    case Kind::ComboBox: return Role::ComboBox;
    case Kind::SpinButton: return Role::SpinButton;
    case Kind::Slider: return Role::Slider;
    case Kind::Panel:
    case Kind::MessageBox:
    case Kind::None: break;
  }
  return Role::Panel;
}

std::string RoleName(Role r) {
  switch (r) {
    case Role::Alert: return "alert";
    case Role::CheckBox: return "check box";
    case Role::ComboBox: return "combo box";
    case Role::Filler: return "filler";
    case Role::Frame: return "frame";
    case Role::Label: return "label";
    case Role::List: return "list";
    case Role::ListItem: return "list item";
    case Role::PageTab: return "page tab";
    case Role::PageTabList: return "page tab list";
    case Role::Panel: return "panel";
    case Role::PushButton: return "push button";
    case Role::RadioButton: return "radio button";
    case Role::Slider: return "slider";
    case Role::SpinButton: return "spin button";
    case Role::Text: return "text";
    case Role::Application: return "application";
  }
  return "unknown";
}

std::string NameOf(const Node& n) {
  if (n.isApp()) return program_invocation_short_name;
  const Kind kind = KindOf(n.hwnd);
  if (n.isItem()) {
    if (kind == Kind::Notebook) {
      const auto id = PageIdOf(n);
      return id ? WithoutMnemonic(PageText(n.hwnd, *id, BKM_QUERYTABTEXT)) : std::string();
    }
    if (kind == Kind::List) return ListItemText(n.hwnd, n.item);
    if (kind == Kind::Container) {
      const std::vector<PRECORDCORE> records = Records(n.hwnd);
      const auto at = static_cast<size_t>(n.item);
      return at < records.size() && records[at]->pszIcon ? records[at]->pszIcon : "";
    }
    if (kind == Kind::MessageBox) return n.item == kBoxText ? MessageBoxText(n.hwnd).value_or("") : "OK";
    const int cols = std::max(1, GridOf(n.hwnd).cols);
    return "Row " + std::to_string(n.item / cols + 1) + ", column " + std::to_string(n.item % cols + 1);
  }
  switch (kind) {
    case Kind::Frame:
    case Kind::Alert:
    case Kind::PushButton:
    case Kind::RadioButton:
    case Kind::CheckBox:
    case Kind::Label:
    case Kind::GroupBox: return WithoutMnemonic(WindowText(n.hwnd));
    default:
      if (const auto label = LabelOf(n)) return NameOf(*label);
      return {};
  }
}

std::string DescriptionOf(const Node& n) {
  if (!n.isApp() && !n.isItem() && KindOf(n.hwnd) == Kind::Alert) {  // what the box says
    for (const Node& part : ChildrenOf(n))
      if (RoleOf(part) == Role::Label) return NameOf(part);
    return {};
  }
  if (!n.isItem() || KindOf(n.hwnd) != Kind::Notebook) return {};
  const auto id = PageIdOf(n);
  return id ? PageText(n.hwnd, *id, BKM_QUERYSTATUSLINETEXT) : std::string();
}

std::vector<State> StatesOf(const Node& n) {
  std::vector<State> s;
  if (n.isApp()) return s;
  const HWND hwnd = n.hwnd;
  const Kind kind = KindOf(hwnd);
  if (IsEnabled(hwnd)) s.insert(s.end(), {State::Enabled, State::Sensitive});
  if (IsShownWindow(hwnd)) s.push_back(State::Visible);
  if (IsVisible(hwnd)) s.push_back(State::Showing);
  if (n.isItem() && kind == Kind::MessageBox) {
    if (n.item == kBoxButton) {
      s.push_back(State::Focusable);
      if (Focus() == hwnd) s.push_back(State::Focused);
    }
    return s;
  }
  if (n.isItem()) {
    s.push_back(State::Selectable);
    const std::vector<int> selected = SelectedChildren(Node{hwnd});
    if (std::find(selected.begin(), selected.end(), n.item) != selected.end()) s.push_back(State::Selected);
    return s;
  }
  switch (kind) {
    case Kind::Frame:
    case Kind::Alert:
      if (ActiveFrame() == hwnd) s.push_back(State::Active);
      if (kind == Kind::Alert) s.push_back(State::Modal);
      return s;
    case Kind::Panel:
    case Kind::GroupBox:
    case Kind::Label:
    case Kind::None: return s;
    default: break;
  }
  s.push_back(State::Focusable);
  const HWND focus = Focus();
  if (focus && NodeOfWindow(focus) == n) s.push_back(State::Focused);
  switch (kind) {
    case Kind::RadioButton:
    case Kind::CheckBox: {
      s.push_back(State::Checkable);
      const int checked = Send(hwnd, BM_QUERYCHECK);
      if (checked == 1) s.push_back(State::Checked);
      if (checked == 2) s.push_back(State::Indeterminate);
      break;
    }
    case Kind::Entry:
    case Kind::Mle:
      if (IsEditable(n)) s.push_back(State::Editable);
      s.push_back(kind == Kind::Mle ? State::MultiLine : State::SingleLine);
      break;
    case Kind::Slider:
      s.push_back((Find(hwnd)->style & SLS_VERTICAL) ? State::Vertical : State::Horizontal);
      break;
    default: break;
  }
  return s;
}

unsigned InterfacesOf(const Node& n) {
  if (n.isApp()) return kApplication;
  if (n.isItem()) {
    const Kind kind = KindOf(n.hwnd);
    const bool acts = kind == Kind::Notebook || (kind == Kind::MessageBox && n.item == kBoxButton);
    return kComponent | (acts ? kAction : 0u);
  }
  switch (KindOf(n.hwnd)) {
    case Kind::PushButton:
    case Kind::RadioButton:
    case Kind::CheckBox: return kComponent | kAction;
    case Kind::Entry:
    case Kind::Mle: return kComponent | kText | kEditableText;
    case Kind::Notebook:
    case Kind::List:
    case Kind::Container:
    case Kind::ValueSet: return kComponent | kSelection;
    case Kind::ComboBox: return kComponent | kAction | kSelection;
    case Kind::SpinButton: return kComponent | kValue | kText;
    case Kind::Slider: return kComponent | kValue;
    default: return kComponent;
  }
}

// ---------------------------------------------------------------- labels

std::optional<Node> LabelOf(const Node& field) {
  if (field.isApp() || field.isItem()) return std::nullopt;
  const Kind kind = KindOf(field.hwnd);
  if (!IsTextKind(kind) && kind != Kind::SpinButton && kind != Kind::ComboBox && kind != Kind::List &&
      kind != Kind::Slider)
    return std::nullopt;
  const Window* w = Find(field.hwnd);
  const Window* p = w ? Find(w->parent) : nullptr;
  if (!p) return std::nullopt;
  // The nearest text to the field's left whose middle lies within the field's height.
  std::optional<Node> best;
  int32_t bestRight = 0;
  for (HWND h : p->children) {
    const Window* s = Find(h);
    if (!s || KindOf(h) != Kind::Label || !(s->style & WS_VISIBLE)) continue;
    const int32_t middle = s->rect.y + s->rect.cy / 2;
    if (middle < w->rect.y || middle >= w->rect.top()) continue;
    const int32_t right = s->rect.x + s->rect.cx;
    if (right > w->rect.x + 2) continue;
    if (!best || right > bestRight) best = Node{h}, bestRight = right;
  }
  return best;
}

std::optional<Node> LabelledBy(const Node& label) {
  if (label.isApp() || label.isItem() || KindOf(label.hwnd) != Kind::Label) return std::nullopt;
  const Window* w = Find(label.hwnd);
  const Window* p = w ? Find(w->parent) : nullptr;
  if (!p) return std::nullopt;
  for (HWND h : p->children)
    if (h != label.hwnd && LabelOf(Node{h}) == label) return Node{h};
  return std::nullopt;
}

std::vector<Node> GroupMembers(const Node& n) {
  if (n.isApp() || n.isItem() || KindOf(n.hwnd) != Kind::RadioButton) return {};
  std::vector<Node> members;
  for (const Node& sibling : ChildrenOf(ParentOf(n)))
    if (!sibling.isItem() && KindOf(sibling.hwnd) == Kind::RadioButton) members.push_back(sibling);
  return members;
}

// ---------------------------------------------------------------- places

Rect DesktopExtents(const Node& n) {
  if (n.isApp()) return WindowRect(HWND_DESKTOP);
  if (n.isItem()) {  // each item answers where it lies
    RECTL r{};
    SendMsg(n.hwnd, WM_QUERYPARTRECT, MPFROMLONG(n.item), &r);
    return OnDesktop(n.hwnd, r);
  }
  return DesktopRect(n.hwnd);
}

Node ChildAtPoint(const Node& n, Point desktop) {
  const std::vector<Node> kids = ChildrenOf(n);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (!IsVisible(it->hwnd)) continue;
    if (it->isItem()) {
      // A page lies beside its tab: the point may be on the page without being on the tab.
      for (const Node& page : ChildrenOf(*it))
        if (IsVisible(page.hwnd) && DesktopExtents(page).contains(desktop))
          return ChildAtPoint(page, desktop);
    }
    if (DesktopExtents(*it).contains(desktop)) return ChildAtPoint(*it, desktop);
  }
  return n;
}

Rect CharExtents(const Node& n, int offset) {
  const HWND text = TextWindowOf(n);
  if (!text) return {};
  RECTL r{};
  SendMsg(text, WM_QUERYCHARRECT, MPFROMLONG(std::max(0, offset)), &r);
  return OnDesktop(text, r);
}

int OffsetAtPoint(const Node& n, Point desktop) {
  const HWND text = TextWindowOf(n);
  if (!text) return -1;
  const Rect w = DesktopRect(text);
  if (!w.contains(desktop)) return -1;
  return Send(text, WM_QUERYCHARATPOINT, MPFROM2SHORT(desktop.x - w.x, desktop.y - w.y));
}

// ---------------------------------------------------------------- actions

std::vector<std::string> ActionsOf(const Node& n) {
  if (n.isApp()) return {};
  const Kind kind = KindOf(n.hwnd);
  if (n.isItem()) {
    if (kind == Kind::MessageBox && n.item == kBoxButton) return {"press"};
    return kind == Kind::Notebook ? std::vector<std::string>{"switch"} : std::vector<std::string>{};
  }
  switch (kind) {
    case Kind::PushButton:
    case Kind::ComboBox: return {"press"};
    case Kind::RadioButton:
    case Kind::CheckBox: return {"click"};
    default: return {};
  }
}

bool DoAction(const Node& n, int index) {
  if (index < 0 || static_cast<size_t>(index) >= ActionsOf(n).size()) return false;
  if (n.isItem() && KindOf(n.hwnd) == Kind::MessageBox) {
    PressMessageBoxButton(n.hwnd);
    return true;
  }
  if (n.isItem()) {
    const auto id = PageIdOf(n);
    return id && SendMsg(n.hwnd, BKM_TURNTOPAGE, MPFROMLONG(*id)) != nullptr;
  }
  if (KindOf(n.hwnd) == Kind::ComboBox) {  // its list always shows: pressing it takes the user into it
    const Window* w = Find(n.hwnd);
    return w && !w->children.empty() && SetFocus(w->children.front());
  }
  SendMsg(n.hwnd, BM_CLICK, MPFROMSHORT(FALSE));
  return true;
}

bool GrabFocus(const Node& n) {
  if (n.isApp() || !IsVisible(n.hwnd) || !IsEnabled(n.hwnd)) return false;
  const auto states = StatesOf(KindOf(n.hwnd) == Kind::MessageBox ? n : Node{n.hwnd});
  if (std::find(states.begin(), states.end(), State::Focusable) == states.end()) return false;
  return SetFocus(n.hwnd);
}

// ---------------------------------------------------------------- text

size_t CharCount(const std::string& utf8) {
  size_t count = 0;
  for (size_t at = 0; at < utf8.size(); at += DecodeUtf8(utf8, at).length) ++count;
  return count;
}

std::string CharSlice(const std::string& utf8, int start, int end) {
  size_t at = 0, from = utf8.size(), to = utf8.size();
  for (int index = 0; at <= utf8.size(); ++index) {
    if (index == start) from = at;
    if (index == end) {
      to = at;
      break;
    }
    if (at == utf8.size()) break;
    at += DecodeUtf8(utf8, at).length;
  }
  return from < to ? utf8.substr(from, to - from) : std::string();
}

std::string TextOf(const Node& n) {
  const HWND text = TextWindowOf(n);
  return text ? WindowText(text) : std::string();
}

int CaretOf(const Node& n) {
  const HWND text = TextWindowOf(n);
  switch (KindOf(text)) {
    case Kind::Entry: return SHORT2FROMMR(SendMsg(text, EM_QUERYSEL));
    case Kind::Mle: return Send(text, MLM_QUERYSEL, MPFROMLONG(MLFQS_CURSORSEL));
    default: return -1;
  }
}

std::pair<int, int> SelectionOf(const Node& n) {
  const HWND text = TextWindowOf(n);
  switch (KindOf(text)) {
    case Kind::Entry: {
      const MRESULT r = SendMsg(text, EM_QUERYSEL);
      return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
    }
    case Kind::Mle:
      return {Send(text, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINSEL)),
              Send(text, MLM_QUERYSEL, MPFROMLONG(MLFQS_MAXSEL))};
    default: return {0, 0};
  }
}

void SetSelection(const Node& n, int start, int end) {
  if (n.isApp() || n.isItem()) return;
  switch (KindOf(n.hwnd)) {
    case Kind::Entry: SendMsg(n.hwnd, EM_SETSEL, MPFROM2SHORT(start, end)); break;
    case Kind::Mle: SendMsg(n.hwnd, MLM_SETSEL, MPFROMLONG(start), MPFROMLONG(end)); break;
    default: break;
  }
}

bool IsEditable(const Node& n) {
  if (n.isApp() || n.isItem()) return false;
  switch (KindOf(n.hwnd)) {
    case Kind::Entry: return Send(n.hwnd, EM_QUERYREADONLY) == 0;
    case Kind::Mle: return Send(n.hwnd, MLM_QUERYREADONLY) == 0;
    default: return false;
  }
}

void SetText(const Node& n, const std::string& utf8) {
  if (IsEditable(n)) SetWindowText(n.hwnd, utf8);
}

// ---------------------------------------------------------------- value

ValueRange ValueOf(const Node& n) {
  if (n.isApp() || n.isItem()) return {};
  switch (KindOf(n.hwnd)) {
    case Kind::Slider: {
      const int value =
          Send(n.hwnd, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE));
      return {0, static_cast<double>(SliderIncrements(n.hwnd) - 1), static_cast<double>(value), 1};
    }
    case Kind::SpinButton: {
      LONG upper = 0, lower = 0, value = 0;
      SendMsg(n.hwnd, SPBM_QUERYLIMITS, &upper, &lower);
      SendMsg(n.hwnd, SPBM_QUERYVALUE, &value, MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
      return {static_cast<double>(lower), static_cast<double>(upper), static_cast<double>(value), 1};
    }
    default: return {};
  }
}

void SetValue(const Node& n, double value) {
  if (n.isApp() || n.isItem()) return;
  const ValueRange range = ValueOf(n);
  const auto v = static_cast<LONG>(std::lround(std::clamp(value, range.minimum, range.maximum)));
  switch (KindOf(n.hwnd)) {
    case Kind::Slider:
      SendMsg(n.hwnd, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
              MPFROMLONG(v));
      break;
    case Kind::SpinButton: SendMsg(n.hwnd, SPBM_SETCURRENTVALUE, MPFROMLONG(v)); break;
    default: break;
  }
}

// ---------------------------------------------------------------- selection

std::vector<Node> SelectableItems(const Node& n) {
  if (n.isApp() || n.isItem()) return {};
  if (KindOf(n.hwnd) != Kind::ComboBox) return ChildrenOf(n);
  for (const Node& part : ChildrenOf(n))  // a combination box selects among its list's items
    if (KindOf(part.hwnd) == Kind::List) return ChildrenOf(part);
  return {};
}

std::vector<int> SelectedChildren(const Node& n) {
  if (n.isApp() || n.isItem()) return {};
  int selected = -1;
  switch (KindOf(n.hwnd)) {
    case Kind::Notebook: selected = TopPageIndex(n.hwnd); break;
    case Kind::List:
    case Kind::ComboBox: selected = Send(n.hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); break;
    case Kind::Container: {
      std::vector<int> all;
      const std::vector<PRECORDCORE> records = Records(n.hwnd);
      for (size_t i = 0; i < records.size(); ++i)
        if (records[i]->flRecordAttr & CRA_SELECTED) all.push_back(static_cast<int>(i));
      return all;
    }
    case Kind::ValueSet: selected = SelectedCell(n.hwnd); break;
    default: break;
  }
  return selected >= 0 ? std::vector<int>{selected} : std::vector<int>{};
}

bool SelectChild(const Node& n, int index) {
  if (index < 0 || static_cast<size_t>(index) >= SelectableItems(n).size()) return false;
  switch (KindOf(n.hwnd)) {
    case Kind::Notebook: return DoAction(Node{n.hwnd, index}, 0);
    case Kind::List:
    case Kind::ComboBox:
      return SendMsg(n.hwnd, LM_SELECTITEM, MPFROMSHORT(index), MPFROMLONG(TRUE)) != nullptr;
    case Kind::Container:
      return SendMsg(n.hwnd, CM_SETRECORDEMPHASIS, Records(n.hwnd)[static_cast<size_t>(index)],
                     MPFROM2SHORT(TRUE, CRA_SELECTED)) != nullptr;
    case Kind::ValueSet: {
      const int cols = std::max(1, GridOf(n.hwnd).cols);
      return SendMsg(n.hwnd, VM_SELECTITEM, MPFROM2SHORT(index / cols + 1, index % cols + 1)) != nullptr;
    }
    default: return false;
  }
}

}  // namespace pm::a11y
