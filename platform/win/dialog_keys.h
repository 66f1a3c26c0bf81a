// The dialog's keyboard interface, for the dialog manager's default processing.
#pragma once

#include <os2.h>

namespace pm {

// Handles a key (WM_CHAR parameters) that no control of the dialog used: Tab and
// Shift+Tab, the arrows within a group, mnemonics, Escape and Enter. Answers whether
// the key was used.
bool DialogKey(HWND dlg, MPARAM mp1, MPARAM mp2);
// The first control of the dialog with a tab stop that can take the focus, or 0.
HWND FirstTabStop(HWND dlg);

}  // namespace pm
