/*
 * Answers questions about the window tree, and acts on it, by joining the window manager's data
 * with the accessible part of a window's class. No state is kept here between calls: a Node is a
 * handle and an item number, looked up afresh, and IsExposed guards the reading of a part.
 * ParentOf and ChildrenOf work out the two directions separately from shared helpers (ItemShowing,
 * GroupOf, HasItemsInPlace), so a change to the rules of placing must reach both, or IndexInParent
 * no longer finds nodes. Groups and labels are derived from rectangles, so layout decides them.
 */
#include "a11y/tree.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "win/part_queries.h"
#include "win/wm.h"

namespace pm::a11y {

namespace {

// Callers establish first that the window exists and is exposed; IsExposed itself asks Find before
// it comes here.
const AccessiblePart& PartOf(HWND hwnd) { return AccessiblePartOf(hwnd); }

// Whether the window is an object of the tree, or the desktop's frame controls, menus
// and the like that an assistive technology does not see.
bool IsExposed(HWND hwnd) { return hwnd != HWND_DESKTOP && Find(hwnd) && PartOf(hwnd).role; }

// Null covers both an unexposed window and a class without items, so callers need a single test.
const AccessibleItems* ItemsOf(HWND hwnd) { return IsExposed(hwnd) ? PartOf(hwnd).items : nullptr; }

// A window whose items stand among its parent's children in its place (a message box's
// text and button).
bool HasItemsInPlace(HWND hwnd) {
  const AccessibleItems* items = ItemsOf(hwnd);
  return items && items->inPlace;
}

int ItemCount(HWND hwnd) {
  const AccessibleItems* items = ItemsOf(hwnd);
  // A negative count becomes 0, which keeps the loops over items and the range test in Exists
  // simple.
  return items ? std::max(0, items->count(hwnd)) : 0;
}

HWND ItemWindow(HWND hwnd, int item) {
  const AccessibleItems* items = ItemsOf(hwnd);
  return items && items->window ? items->window(hwnd, item) : 0;
}

// Looks at the window's own style bit and not at its parents. A window being destroyed counts as
// hidden, so it drops out of the child lists before it is gone.
bool IsShownWindow(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w && (w->style & WS_VISIBLE) && !w->destroying;
}

bool Is(const Node& n, Role role) { return !n.isApp() && IsExposed(n.hwnd) && RoleOf(n) == role; }

bool HoldsSiblings(HWND hwnd) {
  if (!IsExposed(hwnd)) return false;
  const AccessiblePart& part = PartOf(hwnd);
  // The part answers per window, so two windows of one class may differ.
  return part.holdsSiblings && part.holdsSiblings(hwnd);
}

bool Inside(const Rect& inner, const Rect& outer) {
  // Shared edges count as inside: with an outer right edge of 100, an inner one of 100 fits and
  // 101 does not. Equal rectangles lie inside each other.
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.top() <= outer.top();
}

// The item showing the window as its child (a notebook's tab showing its page): one of
// an item-holding window beside it, or above it.
std::optional<Node> ItemShowing(HWND hwnd) {
  const Window* w = Find(hwnd);
  const Window* p = w ? Find(w->parent) : nullptr;
  if (!p) return std::nullopt;
  auto shownBy = [&](HWND holder) -> std::optional<Node> {
    // Holders whose class has no window function show nothing on their items, so their items are
    // not walked.
    if (holder == hwnd || !ItemsOf(holder) || !ItemsOf(holder)->window) return std::nullopt;
    for (int i = 0, n = ItemCount(holder); i < n; ++i)
      if (ItemWindow(holder, i) == hwnd) return Node{holder, i};
    return std::nullopt;
  };
  // Siblings are asked before the parent, and the first item that shows the window wins.
  for (HWND sibling : p->children)
    if (const auto item = shownBy(sibling)) return item;
  return shownBy(w->parent);
}

// The windows among `children` that items of their siblings show.
std::vector<HWND> WindowsShownOnItems(const std::vector<HWND>& children) {
  // Items without a page answer 0 and are left out, so the result may be shorter than the number
  // of items.
  std::vector<HWND> shown;
  for (HWND h : children)
    if (ItemsOf(h) && ItemsOf(h)->window)
      for (int i = 0, n = ItemCount(h); i < n; ++i)
        if (const HWND page = ItemWindow(h, i)) shown.push_back(page);
  return shown;
}

// The group a window lies in: the smallest shown sibling that holds its siblings and
// holds its whole rectangle, or 0.
HWND GroupOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  const Window* p = w ? Find(w->parent) : nullptr;
  // A window that holds its siblings is never put in a group itself. Groups therefore do not nest,
  // and ParentOf cannot lead from one group to another.
  if (!p || !IsExposed(hwnd) || HoldsSiblings(hwnd)) return 0;
  HWND best = 0;
  int64_t bestArea = 0;
  for (HWND h : p->children) {
    const Window* g = Find(h);
    // The rectangles can be compared directly because both windows are children of the same
    // parent.
    if (!g || h == hwnd || !IsShownWindow(h) || !HoldsSiblings(h) || !Inside(w->rect, g->rect)) continue;
    // The product is taken in 64 bits, since 50000 by 50000 already exceeds a 32-bit int.
    const int64_t area = int64_t{g->rect.cx} * g->rect.cy;
    // With groups of 200 by 100 and 80 by 60 around a button, 4800 beats 20000 and the inner one
    // is chosen. On equal areas the earlier child stays.
    if (!best || area < bestArea) best = h, bestArea = area;
  }
  return best;
}

const AccessibleText* TextPartOf(HWND hwnd) { return IsExposed(hwnd) ? PartOf(hwnd).text : nullptr; }

// The window holding an object's text (a spin button's is its field's), or 0.
HWND TextWindowOf(const Node& n) {
  if (n.isApp() || n.isItem()) return 0;
  const AccessibleText* text = TextPartOf(n.hwnd);
  if (!text) return 0;
  return text->window ? text->window(n.hwnd) : n.hwnd;
}

// The window's rectangle in desktop pixels moved by a rectangle in its own coordinates.
Rect OnDesktop(HWND hwnd, const RECTL& r) {
  const Rect w = DesktopRect(hwnd);
  // Turns edges into origin and size: a window at (100, 50) and a rectangle with left 10, bottom
  // 5, right 30, top 25 give x 110, y 55, width 20, height 20.
  return {w.x + r.xLeft, w.y + r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom};
}

// A node has at most one action, and null means it has none. For a window itself the item passed
// on is -1.
const char* ActionOf(const Node& n) {
  if (n.isApp() || !IsExposed(n.hwnd)) return nullptr;
  const AccessiblePart& part = PartOf(n.hwnd);
  return part.action ? part.action(n.hwnd, n.item) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- identity and tree

bool Exists(const Node& n) {
  if (n.isApp()) return true;
  if (!IsExposed(n.hwnd)) return false;
  // Items are checked against the present count, so a node kept from earlier stops existing when
  // the list shrinks: with 3 items, 0 to 2 exist.
  return !n.isItem() || n.item < ItemCount(n.hwnd);
}

std::optional<Node> NodeOfWindow(HWND hwnd) {
  const Window* w = Find(hwnd);
  if (!w) return std::nullopt;
  // This stands before the window's own exposure test, so that a piece which is no object itself
  // still answers as its parent.
  if (IsExposed(w->parent) && PartOf(w->parent).childrenArePieces) return Node{w->parent};
  if (!IsExposed(hwnd)) return std::nullopt;
  // Such a window has no node of its own among its parent's children; the item that takes the
  // focus stands for it.
  if (HasItemsInPlace(hwnd)) return Node{hwnd, ItemsOf(hwnd)->focusItem};
  return Node{hwnd};
}

HWND PageHolderOf(HWND hwnd) {
  const auto item = ItemShowing(hwnd);
  return item ? item->hwnd : 0;
}

Node ParentOf(const Node& n) {
  if (n.isApp()) return {};
  const Window* w = Find(n.hwnd);
  if (!w) return {};
  // Items standing in their window's place skip this and go on to the walk below, which gives them
  // the window's parent.
  if (n.isItem() && !HasItemsInPlace(n.hwnd)) return Node{n.hwnd};
  if (!n.isItem()) {
    // A page belongs to its tab even when a group's rectangle also encloses it, so the item is
    // asked before the group.
    if (const auto item = ItemShowing(n.hwnd)) return *item;
    if (const HWND group = GroupOf(n.hwnd)) return Node{group};
  }
  // Climbs past ancestors that are not exposed to the nearest one that is. Reaching the desktop
  // yields the application, and a broken chain yields an empty node.
  for (HWND p = w->parent; p; p = Find(p) ? Find(p)->parent : 0) {
    if (p == HWND_DESKTOP) return kApp;
    if (IsExposed(p)) return Node{p};
  }
  return {};
}

std::vector<Node> ChildrenOf(const Node& n) {
  std::vector<Node> kids;
  if (n.isApp()) {
    if (const Window* d = Find(HWND_DESKTOP))
      for (HWND h : d->children) {
        // RoleOf is asked for exposed windows; Panel stands in for the others and fails the test
        // below.
        const Role role = IsExposed(h) ? RoleOf(Node{h}) : Role::Panel;
        if (IsShownWindow(h) && (role == Role::Frame || role == Role::Alert)) kids.push_back(Node{h});
      }
    return kids;
  }
  if (n.isItem()) {
    // The page is not tested for being shown, so a tab keeps its page as a child while another tab
    // is in front.
    if (const HWND page = ItemWindow(n.hwnd, n.item); page && Find(page)) kids.push_back(Node{page});
    return kids;
  }
  // Items take precedence: a window that has them lists none of its child windows here, and its
  // pages appear one level down, under the items.
  if (const int items = ItemCount(n.hwnd); items > 0) {
    for (int i = 0; i < items; ++i) kids.push_back(Node{n.hwnd, i});
    return kids;
  }
  const Window* w = Find(n.hwnd);
  if (!w || !IsExposed(n.hwnd) || PartOf(n.hwnd).childrenArePieces) return kids;
  // A group's children are not its child windows but its siblings, picked by the same GroupOf that
  // ParentOf uses.
  if (HoldsSiblings(n.hwnd)) {
    if (const Window* p = Find(w->parent))
      for (HWND h : p->children)
        if (IsShownWindow(h) && GroupOf(h) == n.hwnd) kids.push_back(Node{h});
    return kids;
  }
  const std::vector<HWND> pages = WindowsShownOnItems(w->children);
  for (HWND h : w->children) {
    // A window lying in a group is listed under that group, and leaving it in here would show it
    // twice.
    if (!IsShownWindow(h) || !IsExposed(h) || GroupOf(h)) continue;
    // Pages are reached through their tabs, so they are not repeated beside the window that holds
    // the tabs.
    if (std::find(pages.begin(), pages.end(), h) != pages.end()) continue;
    if (HasItemsInPlace(h)) {
      // The items replace the window, so with a count of 0 the window adds nothing.
      for (int i = 0, count = ItemCount(h); i < count; ++i) kids.push_back(Node{h, i});
    } else {
      kids.push_back(Node{h});
    }
  }
  return kids;
}

int IndexInParent(const Node& n) {
  if (n.isApp()) return -1;
  const std::vector<Node> siblings = ChildrenOf(ParentOf(n));
  const auto it = std::find(siblings.begin(), siblings.end(), n);
  // The result is -1 when the parent does not list the node, as with an ordinary window that is
  // hidden.
  return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// ---------------------------------------------------------------- role, name, states

Role RoleOf(const Node& n) {
  if (n.isApp()) return Role::Application;
  if (!IsExposed(n.hwnd)) return Role::Panel;
  return PartOf(n.hwnd).role(n.hwnd, n.item);
}

std::string RoleName(Role r) {
  // There is no default case, so a compiler that checks switches over enumerations can point out a
  // role added without a name.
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
  // This is the C library's name for the running program, without its directory.
  if (n.isApp()) return program_invocation_short_name;
  if (!IsExposed(n.hwnd)) return {};
  if (n.isItem()) {
    const AccessibleItems* items = ItemsOf(n.hwnd);
    return items ? items->name(n.hwnd, n.item) : std::string();
  }
  const AccessiblePart& part = PartOf(n.hwnd);
  // A class that names its windows decides alone, even with an empty name; the label is borrowed
  // when there is no name function.
  if (part.name) return part.name(n.hwnd, -1);
  if (const auto label = LabelOf(n)) return NameOf(*label);
  return {};
}

std::string DescriptionOf(const Node& n) {
  if (n.isApp() || !IsExposed(n.hwnd)) return {};
  if (!n.isItem() && RoleOf(n) == Role::Alert) {  // what the box says
    // The first label among the children counts, and an alert without one has no description.
    for (const Node& part : ChildrenOf(n))
      if (RoleOf(part) == Role::Label) return NameOf(part);
    return {};
  }
  const AccessibleItems* items = ItemsOf(n.hwnd);
  if (!n.isItem() || !items || !items->description) return {};
  return items->description(n.hwnd, n.item);
}

std::vector<State> StatesOf(const Node& n) {
  std::vector<State> s;
  if (n.isApp() || !IsExposed(n.hwnd)) return s;
  const HWND hwnd = n.hwnd;
  const AccessiblePart& part = PartOf(hwnd);
  if (IsEnabled(hwnd)) s.insert(s.end(), {State::Enabled, State::Sensitive});
  if (IsShownWindow(hwnd)) s.push_back(State::Visible);
  if (IsVisible(hwnd)) s.push_back(State::Showing);
  if (n.isItem()) {
    // Of a window's items just the one numbered focusItem can take the focus; it is focused when
    // the window is.
    if (part.items && part.items->focusItem == n.item) {
      s.push_back(State::Focusable);
      if (Focus() == hwnd) s.push_back(State::Focused);
    }
    if (part.selection) {
      s.push_back(State::Selectable);
      // The selection belongs to the window, so it is asked with the window's node and the item
      // number is sought in the answer.
      const std::vector<int> selected = SelectedChildren(Node{hwnd});
      if (std::find(selected.begin(), selected.end(), n.item) != selected.end()) s.push_back(State::Selected);
    }
  } else if (part.focusable) {
    s.push_back(State::Focusable);
    const HWND focus = Focus();
    // The comparison goes through NodeOfWindow, so focus in a piece, such as a spin button's
    // field, counts as focus on the whole object.
    if (focus && NodeOfWindow(focus) == n) s.push_back(State::Focused);
  }
  // The class comes last and is handed the list built so far.
  if (part.states) part.states(hwnd, n.item, s);
  return s;
}

unsigned InterfacesOf(const Node& n) {
  if (n.isApp()) return kApplication;
  unsigned has = kComponent | (ActionOf(n) ? kAction : 0u);
  if (n.isItem() || !IsExposed(n.hwnd)) return has;
  const AccessiblePart& part = PartOf(n.hwnd);
  // The editable bit tells that the class has an answer about editing; IsEditable asks it for the
  // window at hand.
  if (part.text) has |= kText | (part.text->editable ? kEditableText : 0u);
  if (part.value) has |= kValue;
  if (part.selection) has |= kSelection;
  return has;
}

// ---------------------------------------------------------------- labels

std::optional<Node> LabelOf(const Node& field) {
  if (field.isApp() || field.isItem() || !IsExposed(field.hwnd) || !PartOf(field.hwnd).labelled)
    return std::nullopt;
  const Window* w = Find(field.hwnd);
  const Window* p = w ? Find(w->parent) : nullptr;
  if (!p) return std::nullopt;
  // The nearest text to the field's left whose middle lies within the field's height.
  std::optional<Node> best;
  int32_t bestRight = 0;
  for (HWND h : p->children) {
    const Window* s = Find(h);
    if (!s || !(s->style & WS_VISIBLE) || !Is(Node{h}, Role::Label)) continue;
    // For a field at y 100 and 20 high, a text at y 102 and 16 high has its middle at 110 and
    // matches, while a middle of 120 falls outside.
    const int32_t middle = s->rect.y + s->rect.cy / 2;
    if (middle < w->rect.y || middle >= w->rect.top()) continue;
    const int32_t right = s->rect.x + s->rect.cx;
    // An overlap of up to 2 pixels is tolerated: a field at x 80 accepts a text ending at 82 but
    // not at 83.
    if (right > w->rect.x + 2) continue;
    if (!best || right > bestRight) best = Node{h}, bestRight = right;
  }
  return best;
}

std::optional<Node> LabelledBy(const Node& label) {
  if (label.isItem() || !Is(label, Role::Label)) return std::nullopt;
  const Window* w = Find(label.hwnd);
  const Window* p = w ? Find(w->parent) : nullptr;
  if (!p) return std::nullopt;
  // Asks LabelOf about each sibling instead of repeating its geometry, so the two relations agree.
  // If a text labels several fields, the first in child order is returned.
  for (HWND h : p->children)
    if (h != label.hwnd && LabelOf(Node{h}) == label) return Node{h};
  return std::nullopt;
}

std::vector<Node> GroupMembers(const Node& n) {
  if (n.isItem() || !Is(n, Role::RadioButton)) return {};
  std::vector<Node> members;
  for (const Node& sibling : ChildrenOf(ParentOf(n)))
    if (!sibling.isItem() && Is(sibling, Role::RadioButton)) members.push_back(sibling);
  return members;
}

// ---------------------------------------------------------------- places

Rect DesktopExtents(const Node& n) {
  if (n.isApp()) return WindowRect(HWND_DESKTOP);
  if (n.isItem()) {  // each item answers where it lies
    // Zeroed beforehand, so a window that does not answer the message gives an empty rectangle at
    // its own origin.
    RECTL r{};
    SendMsg(n.hwnd, WM_QUERYPARTRECT, MPFROMLONG(n.item), &r);
    return OnDesktop(n.hwnd, r);
  }
  return DesktopRect(n.hwnd);
}

Node ChildAtPoint(const Node& n, Point desktop) {
  const std::vector<Node> kids = ChildrenOf(n);
  // Goes from the last child to the first, so where children overlap the later one is found.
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
  // A negative offset is taken as the first character.
  SendMsg(text, WM_QUERYCHARRECT, MPFROMLONG(std::max(0, offset)), &r);
  return OnDesktop(text, r);
}

int OffsetAtPoint(const Node& n, Point desktop) {
  const HWND text = TextWindowOf(n);
  if (!text) return -1;
  const Rect w = DesktopRect(text);
  // Points outside stop here, so the window is asked about coordinates counted from its own corner
  // that are not negative.
  if (!w.contains(desktop)) return -1;
  return AnswerOf(text, WM_QUERYCHARATPOINT, MPFROM2SHORT(desktop.x - w.x, desktop.y - w.y));
}

// ---------------------------------------------------------------- actions

std::vector<std::string> ActionsOf(const Node& n) {
  const char* action = ActionOf(n);
  return action ? std::vector<std::string>{action} : std::vector<std::string>{};
}

bool DoAction(const Node& n, int index) {
  // Only index 0 can pass, as there is at most one action. The test also turns away the
  // application and unexposed windows, which makes PartOf below valid.
  if (index < 0 || static_cast<size_t>(index) >= ActionsOf(n).size()) return false;
  const AccessiblePart& part = PartOf(n.hwnd);
  return part.act && part.act(n.hwnd, n.item);
}

bool GrabFocus(const Node& n) {
  if (n.isApp() || !IsVisible(n.hwnd) || !IsEnabled(n.hwnd)) return false;
  // An item takes the focus as its window does, but for one standing in its window's place.
  const auto states = StatesOf(HasItemsInPlace(n.hwnd) ? n : Node{n.hwnd});
  if (std::find(states.begin(), states.end(), State::Focusable) == states.end()) return false;
  return SetFocus(n.hwnd);
}

// ---------------------------------------------------------------- text

std::string TextOf(const Node& n) {
  const HWND text = TextWindowOf(n);
  return text ? WindowText(text) : std::string();
}

int CaretOf(const Node& n) {
  const HWND text = TextWindowOf(n);
  // The part is that of the window holding the text, so a spin button's caret is answered by its
  // field's class.
  const AccessibleText* part = TextPartOf(text);
  return part && part->caret ? part->caret(text) : -1;
}

std::pair<int, int> SelectionOf(const Node& n) {
  const HWND text = TextWindowOf(n);
  const AccessibleText* part = TextPartOf(text);
  return part && part->selection ? part->selection(text) : std::pair<int, int>{0, 0};
}

void SetSelection(const Node& n, int start, int end) {
  if (n.isApp() || n.isItem()) return;
  const AccessibleText* part = TextPartOf(n.hwnd);
  if (part && part->select) part->select(n.hwnd, start, end);
}

bool IsEditable(const Node& n) {
  if (n.isApp() || n.isItem()) return false;
  const AccessibleText* part = TextPartOf(n.hwnd);
  return part && part->editable && part->editable(n.hwnd);
}

void SetText(const Node& n, const std::string& utf8) {
  if (IsEditable(n)) SetWindowText(n.hwnd, utf8);
}

// ---------------------------------------------------------------- value

ValueRange ValueOf(const Node& n) {
  if (n.isApp() || n.isItem() || !IsExposed(n.hwnd)) return {};
  const AccessibleValue* value = PartOf(n.hwnd).value;
  return value ? value->range(n.hwnd) : ValueRange{};
}

void SetValue(const Node& n, double value) {
  if (n.isApp() || n.isItem() || !IsExposed(n.hwnd)) return;
  const AccessibleValue* part = PartOf(n.hwnd).value;
  if (!part) return;
  const ValueRange range = part->range(n.hwnd);
  // Limits first, then rounds to the nearest whole number: in a range of 0 to 100, 150 becomes 100
  // and 42.6 becomes 43. std::clamp requires the minimum not to exceed the maximum.
  part->set(n.hwnd, static_cast<LONG>(std::lround(std::clamp(value, range.minimum, range.maximum))));
}

// ---------------------------------------------------------------- selection

namespace {

const AccessibleSelection* SelectionPartOf(const Node& n) {
  return n.isApp() || n.isItem() || !IsExposed(n.hwnd) ? nullptr : PartOf(n.hwnd).selection;
}

}  // namespace

std::vector<Node> SelectableItems(const Node& n) {
  if (n.isApp() || n.isItem()) return {};
  const AccessibleSelection* selection = SelectionPartOf(n);
  // Without an itemsOf function the object selects among its own children; otherwise the children
  // of the window it names are used, or none if it names 0.
  if (!selection || !selection->itemsOf) return ChildrenOf(n);
  const HWND holder = selection->itemsOf(n.hwnd);
  return holder ? ChildrenOf(Node{holder}) : std::vector<Node>{};
}

std::vector<int> SelectedChildren(const Node& n) {
  const AccessibleSelection* selection = SelectionPartOf(n);
  return selection ? selection->selected(n.hwnd) : std::vector<int>{};
}

bool SelectChild(const Node& n, int index) {
  const AccessibleSelection* selection = SelectionPartOf(n);
  // The index counts within SelectableItems, which for a combination box differs from its children
  // in the tree.
  if (!selection || index < 0 || static_cast<size_t>(index) >= SelectableItems(n).size()) return false;
  return selection->select(n.hwnd, index);
}

}  // namespace pm::a11y
