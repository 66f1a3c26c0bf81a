// How a class's windows show themselves to an assistive technology: each control
// registers an accessible part with its class, answering through the control's own
// messages what role a window or one of its items plays, its name and states, and the
// text, value and selection parts it has. The accessibility bridge reads nothing else,
// so a new class needs nothing of the bridge to be exposed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <os2.h>

namespace pm {

// AT-SPI role numbers.
enum class AccessibleRole : uint32_t {
  Alert = 2,
  CheckBox = 7,
  ComboBox = 11,
  Filler = 20,
  Frame = 23,
  Label = 29,
  List = 31,
  ListItem = 32,
  PageTab = 37,
  PageTabList = 38,
  Panel = 39,
  PushButton = 43,
  RadioButton = 44,
  Slider = 51,
  SpinButton = 52,
  Text = 61,
  Application = 75,
};

// AT-SPI state numbers.
enum class AccessibleState : uint32_t {
  Active = 1,
  Checked = 4,
  Editable = 7,
  Enabled = 8,
  Focusable = 11,
  Focused = 12,
  Horizontal = 14,
  Indeterminate = 32,
  Modal = 16,
  MultiLine = 17,
  Selectable = 22,
  Selected = 23,
  Sensitive = 24,
  Showing = 25,
  SingleLine = 26,
  Vertical = 29,
  Visible = 30,
  Checkable = 41,
};

using AccessibleStates = std::vector<AccessibleState>;

// In every function below, `item` is -1 for the window itself, else one of its items
// counted from 0 in the window's own order (a notebook's pages, a value set's cells row
// by row).

// Items a window is made of.
struct AccessibleItems {
  int (*count)(HWND hwnd);
  std::string (*name)(HWND hwnd, int item);
  std::string (*description)(HWND hwnd, int item) = nullptr;
  // The window shown as the item's only child (a notebook's page), or 0.
  HWND (*window)(HWND hwnd, int item) = nullptr;
  // The item the focus is on while the window has it; -1 for none.
  int focusItem = -1;
  // The window is no object of its own: its items stand among its parent's children.
  bool inPlace = false;
};

// Text, counted in characters (code points).
struct AccessibleText {
  // The window that holds and measures the text (its window text, WM_QUERYCHARRECT,
  // WM_QUERYCHARATPOINT); nullptr: the window itself.
  HWND (*window)(HWND hwnd) = nullptr;
  // Whether a client may edit it now; nullptr: it never may.
  bool (*editable)(HWND hwnd) = nullptr;
  // Of the window holding the text: the caret, and the selection as [start, end).
  int (*caret)(HWND hwnd) = nullptr;
  std::pair<int, int> (*selection)(HWND hwnd) = nullptr;
  void (*select)(HWND hwnd, int start, int end) = nullptr;
};

struct AccessibleRange {
  double minimum = 0, maximum = 0, current = 0, step = 1;
};

struct AccessibleValue {
  AccessibleRange (*range)(HWND hwnd);
  void (*set)(HWND hwnd, LONG value);  // within the range
};

// The items a window selects among: its own, or those of `itemsOf` (a combination
// box selects among its list's).
struct AccessibleSelection {
  std::vector<int> (*selected)(HWND hwnd);
  bool (*select)(HWND hwnd, int item);  // item within range
  HWND (*itemsOf)(HWND hwnd) = nullptr;
};

struct AccessiblePart {
  // nullptr: the class's windows are no part of the tree (frame controls, menus).
  AccessibleRole (*role)(HWND hwnd, int item) = nullptr;
  // nullptr: the window is named by its label when `labelled`, else not at all.
  std::string (*name)(HWND hwnd, int item) = nullptr;
  // A field whose label is the text beside it.
  bool labelled = false;
  bool focusable = false;
  // The states beyond enabled, shown, focusable and selected, which the bridge knows.
  void (*states)(HWND hwnd, int item, AccessibleStates& states) = nullptr;
  // The one action of the window or item, or nullptr; and doing it.
  const char* (*action)(HWND hwnd, int item) = nullptr;
  bool (*act)(HWND hwnd, int item) = nullptr;
  // Its siblings that lie within it are its members (a group box).
  bool (*holdsSiblings)(HWND hwnd) = nullptr;
  // Its child windows are pieces of it: one that has the focus stands for it.
  bool childrenArePieces = false;
  const AccessibleItems* items = nullptr;
  const AccessibleText* text = nullptr;
  const AccessibleValue* value = nullptr;
  const AccessibleSelection* selection = nullptr;
};

// The part of classes whose windows no assistive technology sees.
inline constexpr AccessiblePart kUnseenAccessiblePart{};
// A window of a class registered without a part: a panel holding its children.
extern const AccessiblePart kPlainAccessiblePart;
// The part of the window's class (kPlainAccessiblePart when it has none or for a
// window there is not).
const AccessiblePart& AccessiblePartOf(HWND hwnd);

// Helpers for the parts: the window text as it reads (without the mnemonic's tilde),
// and a message's answer as a signed number.
std::string TextWithoutMnemonic(std::string text);
std::string AccessibleWindowText(HWND hwnd, int item);
// The role of a list whose items are list items.
AccessibleRole ListRole(HWND hwnd, int item);
LONG AnswerOf(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);

}  // namespace pm
