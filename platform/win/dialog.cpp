// The dialog manager: dialogs built from templates, their default processing, and
// modal dialogs. A dialog is a WC_FRAME without frame controls, subclassed by its
// dialog procedure; its controls are its children in template order, so that child
// order is tab order.
#include "win/dialog.h"

#include <memory>
#include <span>

#include "dos/resource_table.h"
#include "win/dialog_keys.h"
#include "win/dialog_template.h"
#include "win/frame.h"
#include "win/wm.h"

namespace pm {

namespace {


struct DialogState : ControlState {
  HWND initialFocus = 0;  // the control to get the focus when the dialog is first shown
  HWND savedFocus = 0;    // where the focus was when the dialog was last deactivated
  bool dismissed = false;
  ULONG result = DID_ERROR;
};

PCSZ ClassArgument(const DialogItemTemplate& item) {
  return item.classAtom ? reinterpret_cast<PCSZ>(static_cast<uintptr_t>(item.classAtom))
                        : item.className.c_str();
}

// At the scale of the top-level the item goes into.
Rect PixelRect(HWND parent, const DialogItemTemplate& item) {
  // An item's offset from the dialog's corner scales as its size does.
  const Size offset = DialogUnitsToPixels(parent, {item.x, item.y});
  const Size size = DialogUnitsToPixels(parent, {item.cx, item.cy});
  return {offset.cx, offset.cy, size.cx, size.cy};
}

// Every class must exist before anything is created, the dialog's own being a frame.
bool ClassesExist(const DialogTemplate& dialog) {
  if (dialog.items.front().classAtom != kFrameAtom) return false;
  for (const DialogItemTemplate& item : dialog.items)
    if (!FindClass(ClassArgument(item))) return false;
  return true;
}

HWND CreateItem(HWND parent, const DialogItemTemplate& item, HWND owner) {
  return CreateWindow(parent, ClassArgument(item), item.text, item.style, PixelRect(parent, item), owner, HWND_TOP,
                      item.id, item.ctlData.data(), item.ctlData.size());
}

// The dialog window and its controls; on failure nothing is left and the error stands.
HWND CreateDialogWindows(HWND parent, HWND owner, PFNWP pfnDlgProc, const DialogTemplate& dialog,
                         std::vector<HWND>& windows) {
  const HWND dlg = CreateItem(parent, dialog.items.front(), owner);
  Window* w = Find(dlg);
  if (!w) return 0;
  SetState(dlg, std::make_unique<DialogState>());
  w->pfnwp = pfnDlgProc ? pfnDlgProc : DefDlgProc;
  windows.assign(1, dlg);
  for (size_t i = 1; i < dialog.items.size(); ++i) {
    const DialogItemTemplate& item = dialog.items[i];
    const HWND control = CreateItem(windows[item.parent], item, windows[item.parent]);
    if (!control) {
      KeepError keep;
      DestroyWindow(dlg);
      return 0;
    }
    windows.push_back(control);
  }
  return dlg;
}

// Gives the focus to the dialog unless it already holds it: to where it was, or to
// its initial focus control.
void FocusDialog(HWND dlg) {
  auto* st = State<DialogState>(dlg);
  if (!st || (Focus() && IsDescendant(Focus(), dlg))) return;
  const auto usable = [dlg](HWND h) { return h && Find(h) && IsDescendant(h, dlg); };
  if (usable(st->savedFocus)) {
    RestoreFocus(st->savedFocus);
  } else {
    SetFocus(usable(st->initialFocus) ? st->initialFocus : dlg);
  }
}

void DialogActivate(HWND dlg, bool active) {
  auto* st = State<DialogState>(dlg);
  if (!st) return;
  if (active) {
    FocusDialog(dlg);
  } else if (Focus() && IsDescendant(Focus(), dlg)) {
    st->savedFocus = Focus();
  }
}

MRESULT DialogChar(HWND dlg, MPARAM mp1, MPARAM mp2) {
  if (DialogKey(dlg, mp1, mp2)) return MRFROMLONG(TRUE);
  // Unused keys travel on: a dialog inside another window passes them on as any window
  // does (DefWindowProc); a dialog of its own handles them as a frame (Alt+F4).
  const Window* w = Find(dlg);
  if (w && w->parent != HWND_DESKTOP) return DefWindowProc(dlg, WM_CHAR, mp1, mp2);
  return FrameWindowProc(dlg, WM_CHAR, mp1, mp2);
}

}  // namespace

HWND LoadDialog(HWND parent, HWND owner, PFNWP pfnDlgProc, ULONG idDlg, PVOID pCreateParams) {
  const ResourceEntry* res = FindResource(RT_DIALOG, idDlg);
  if (!res) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  return LoadDialogFromTemplate(parent, owner, pfnDlgProc, res->data, res->size, pCreateParams);
}

HWND LoadDialogFromTemplate(HWND parent, HWND owner, PFNWP pfnDlgProc, const unsigned char* data, size_t size,
                            PVOID pCreateParams) {
  if (!data && size) {
    SetError(PMERR_INVALID_PARAMETERS);
    return 0;
  }
  auto read = ReadDialogTemplate(std::span(data, size));
  const auto* dialog = std::get_if<DialogTemplate>(&read);
  if (!dialog || !ClassesExist(*dialog)) {
    SetError(PMERR_INVALID_PARAMETERS);
    return 0;
  }
  std::vector<HWND> windows;
  const HWND dlg = CreateDialogWindows(parent, owner, pfnDlgProc, *dialog, windows);
  if (!dlg) return 0;
  const HWND initialFocus = dialog->focusItem ? windows[*dialog->focusItem] : FirstTabStop(dlg);
  const bool focusSet = SendMsg(dlg, WM_INITDLG, MPFROMHWND(initialFocus), MPFROMP(pCreateParams)) != nullptr;
  auto* st = State<DialogState>(dlg);
  if (!st) {
    SetError(PMERR_INVALID_HWND);  // the dialog procedure destroyed it
    return 0;
  }
  st->initialFocus = initialFocus;
  // A hidden dialog takes the focus when it is shown (ProcessDlg) or activated.
  if (!focusSet && IsVisible(dlg)) FocusDialog(dlg);
  return dlg;
}

MRESULT DefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return MRFROMLONG(FALSE);
    case WM_COMMAND: DismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return nullptr;
    case WM_CLOSE:
      SendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    case WM_CHAR: return DialogChar(hwndDlg, mp1, mp2);
    case WM_ACTIVATE:
      DialogActivate(hwndDlg, SHORT1FROMMP(mp1) != 0);
      return FrameWindowProc(hwndDlg, msg, mp1, mp2);
    default: return FrameWindowProc(hwndDlg, msg, mp1, mp2);
  }
}

bool DismissDlg(HWND hwndDlg, ULONG result) {
  auto* st = State<DialogState>(hwndDlg);
  if (!st) {
    SetError(PMERR_INVALID_HWND);
    return false;
  }
  st->result = result;
  st->dismissed = true;
  SetWindowPos(hwndDlg, 0, 0, 0, 0, 0, SWP_HIDE);
  return true;
}

ULONG ProcessDlg(HWND hwndDlg) {
  auto* st = State<DialogState>(hwndDlg);
  if (!st) {
    SetError(PMERR_INVALID_HWND);
    return DID_ERROR;
  }
  st->dismissed = false;
  const HWND previousFocus = Focus();
  SetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  FocusDialog(hwndDlg);
  PushModal(hwndDlg);
  ModalLoop([hwndDlg] {
    const auto* s = State<DialogState>(hwndDlg);
    return !s || s->dismissed;
  });
  PopModal(hwndDlg);
  st = State<DialogState>(hwndDlg);
  const ULONG result = st && st->dismissed ? st->result : DID_ERROR;
  if (previousFocus && Find(previousFocus) && IsVisible(previousFocus)) RestoreFocus(previousFocus);
  return result;
}

}  // namespace pm
