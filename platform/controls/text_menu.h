// The context menu of the entry field and the MLE (a right click, Shift+F10 or the
// Menu key): Undo, Cut, Copy, Paste, Delete, Select All, each greyed when it cannot
// apply. It is the platform's popup menu; its choice comes back to the control as
// WM_COMMAND and runs as the matching editing key does.
#pragma once

#include <os2.h>

#include "base/geometry.h"
#include "controls/text_edit.h"

namespace pm::edit {

// What the control can do at the moment the menu opens.
struct MenuState {
  bool canUndo = false;
  bool hasSelection = false;
  bool hasText = false;
  bool readOnly = false;
};

// Opens the menu with its top-left corner at `at` (desktop pixels).
void OpenTextMenu(HWND control, const MenuState& state, Point at);
// The editing action a WM_COMMAND from the menu asks for; Action::None for any other command.
Action MenuAction(MPARAM mp1);

}  // namespace pm::edit
