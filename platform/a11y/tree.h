// The window tree as an assistive technology sees it: which windows and items are
// objects, their roles, names, states, relations and places, and what can be done to
// them. Everything is read from the window manager and from the accessible part each
// class registers (win/accessible.h), so nothing here knows a control's kind or insides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <os2.h>

#include "base/geometry.h"
#include "win/accessible.h"

namespace pm::a11y {

// An object: a window, or an item of one (a notebook's page tab, a list item, a value
// set cell), counted from 0 in the window's own order. HWND_DESKTOP is the application.
struct Node {
  HWND hwnd = 0;
  int item = -1;
  bool isApp() const { return hwnd == HWND_DESKTOP; }
  bool isItem() const { return item >= 0; }
  bool operator==(const Node&) const = default;
};
inline constexpr Node kApp{HWND_DESKTOP, -1};

// The roles and states are the accessible parts' own (win/accessible.h).
using Role = AccessibleRole;
using State = AccessibleState;

// Which AT-SPI interfaces an object offers beside Accessible.
enum Interface : unsigned {
  kComponent = 1,
  kAction = 2,
  kText = 4,
  kEditableText = 8,
  kValue = 16,
  kSelection = 32,
  kApplication = 64,
};

// Whether the node still names something there is.
bool Exists(const Node& n);
Role RoleOf(const Node& n);
std::string RoleName(Role r);
std::string NameOf(const Node& n);
std::string DescriptionOf(const Node& n);
std::vector<State> StatesOf(const Node& n);
unsigned InterfacesOf(const Node& n);

// The tree: the application's children are its visible frames.
Node ParentOf(const Node& n);
std::vector<Node> ChildrenOf(const Node& n);
int IndexInParent(const Node& n);
// The object a window shows up as (a spin button's field is the spin button), or
// nothing when the window is not part of the tree.
std::optional<Node> NodeOfWindow(HWND hwnd);
// The window showing this one as an item's child (a notebook showing it as a page), or 0.
HWND PageHolderOf(HWND hwnd);

// label-for / labelled-by: a text field is labelled by the static text beside it.
std::optional<Node> LabelOf(const Node& field);
std::optional<Node> LabelledBy(const Node& label);
// member-of: the radio buttons a radio button is one of (itself included), those of
// its group box or, outside one, of its dialog; empty for anything else.
std::vector<Node> GroupMembers(const Node& n);

// Where the object lies in desktop pixels (origin lower left).
Rect DesktopExtents(const Node& n);
// The deepest child of n holding a desktop point, or n itself.
Node ChildAtPoint(const Node& n, Point desktop);
// Where a character of the object's text lies (an empty cell at the caret's place past
// the end), and the character at a desktop point or -1.
Rect CharExtents(const Node& n, int offset);
int OffsetAtPoint(const Node& n, Point desktop);

// Action: named actions; Do answers false for an unknown index. They run the
// program's code, so callers run them outside any bus callback.
std::vector<std::string> ActionsOf(const Node& n);
bool DoAction(const Node& n, int index);
bool GrabFocus(const Node& n);

// Text, in characters (code points).
std::string TextOf(const Node& n);
int CaretOf(const Node& n);
// The selection as [start, end) in characters; start == end when there is none.
std::pair<int, int> SelectionOf(const Node& n);
void SetSelection(const Node& n, int start, int end);
bool IsEditable(const Node& n);
// Replaces the object's text (a text field's whole contents).
void SetText(const Node& n, const std::string& utf8);

// Value (a slider's increment, a spin button's number).
using ValueRange = AccessibleRange;
ValueRange ValueOf(const Node& n);
void SetValue(const Node& n, double value);

// Selection: the objects it selects among (its children; a combination box's are its
// list's items), and the indices of the selected ones.
std::vector<Node> SelectableItems(const Node& n);
std::vector<int> SelectedChildren(const Node& n);
bool SelectChild(const Node& n, int index);

}  // namespace pm::a11y
