/*
 * Turns the state a control passes in into six popup items, and a later WM_COMMAND back into the
 * action it stands for. Both directions go through the order of one table, so an item's number and
 * its action stay matched.
 */
#include "controls/text_menu.h"

#include <array>
#include <utility>
#include <vector>

#include "win/popup_menu.h"
#include "win/wm.h"

namespace pm::edit {

namespace {

// Command numbers of the menu's items, private to the text controls.
constexpr USHORT kFirstCommand = 0x7E40;
constexpr std::array kActions = {Action::Undo,  Action::Cut,    Action::Copy,
                                 Action::Paste, Action::Delete, Action::SelectAll};

// Undo is first in the table and becomes 0x7E40, Select All is sixth and becomes 0x7E45. An action
// not in the table gives 0, which MenuAction reads as None.
USHORT CommandOf(Action action) {
  for (size_t i = 0; i < kActions.size(); ++i)
    if (kActions[i] == action) return static_cast<USHORT>(kFirstCommand + i);
  return 0;
}

}  // namespace

void OpenTextMenu(HWND control, const MenuState& s, Point at) {
  const bool editable = !s.readOnly;
  const auto item = [](const char* text, Action action, bool enabled, const char* accel) {
    return PopupItem{text, CommandOf(action), enabled, accel};
  };
  std::vector<PopupItem> items = {
      item("~Undo", Action::Undo, editable && s.canUndo, "Ctrl+Z"),
      item("Cu~t", Action::Cut, editable && s.hasSelection, "Ctrl+X"),
      item("~Copy", Action::Copy, s.hasSelection, "Ctrl+C"),
      item("~Paste", Action::Paste, editable && !ClipboardText().empty(), "Ctrl+V"),
      item("~Delete", Action::Delete, editable && s.hasSelection, "Del"),
      item("Select ~All", Action::SelectAll, s.hasText, "Ctrl+A"),
  };
  OpenPopupMenu(control, std::move(items), {at.x, at.y, 0, 0}, PopupRequest::Side::Below, WM_COMMAND);
}

Action MenuAction(MPARAM mp1) {
  const USHORT command = SHORT1FROMMP(mp1);
  // The range test comes before the subtraction, so the index below stays inside the table.
  if (command < kFirstCommand || command >= kFirstCommand + kActions.size()) return Action::None;
  return kActions[command - kFirstCommand];
}

}  // namespace pm::edit
