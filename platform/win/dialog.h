// The dialog manager: dialogs made from templates, and their default processing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <os2.h>

namespace pm {

// Creates a dialog from the template `idDlg` of the executable's resources: the
// dialog window from the first item, then every control as its child; sends
// WM_INITDLG. Fails with an error code (and creates nothing) on a missing or
// malformed template.
HWND LoadDialog(HWND parent, HWND owner, PFNWP pfnDlgProc, ULONG idDlg, PVOID pCreateParams);
// The same from template bytes (used by tests and the fuzz target).
HWND LoadDialogFromTemplate(HWND parent, HWND owner, PFNWP pfnDlgProc, const unsigned char* data, size_t size,
                            PVOID pCreateParams);
MRESULT DefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
bool DismissDlg(HWND hwndDlg, ULONG result);
ULONG ProcessDlg(HWND hwndDlg);

// For the controls: a dialog item's group runs from the WS_GROUP sibling at or before
// it up to the next WS_GROUP sibling, in child order.
std::vector<HWND> GroupOf(HWND control);
// Whether the text carries `chr` as its mnemonic (the character after "~", either case).
bool HasMnemonic(std::string_view text, uint32_t chr);

}  // namespace pm
