/* client.cpp - the client window procedure of the class "NoteBookSample". */
#include "folvex.h"
#include "notebook.h"
#include "shell.h"

// Creates the notebook along with the client, keeps it stretched over the client on every resize,
// and routes its page selections through ControlMsg to SetNBPage. Messages not answered here go to
// WinDefWindowProc.
MRESULT wpClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  switch (msg)
  {
    case WM_CREATE:
      // TRUE from WM_CREATE abandons the creation of the window.
      if (!CreateNotebook(hwnd))
        return (MRESULT)TRUE;
      break;

    case WM_SIZE:
      WinSetWindowPos(WinWindowFromID(hwnd, ID_NOTEBOOK), 0, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                      SWP_SIZE | SWP_SHOW);
      break;

    case WM_ERASEBACKGROUND:
      // TRUE has the background erased in the system window colour.
      return (MRESULT)TRUE;

    case WM_CONTROL:
      if (ControlMsg(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2))
        return 0;
      break;
  }

  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

/* Handles the notebook's page selection; every other notification is left alone. */
BOOL ControlMsg(HWND hwnd, USHORT usControl, USHORT usEvent, MPARAM mp2)
{
  BOOL fProcessed = FALSE;

  switch (usControl)
  {
    case ID_NOTEBOOK:
      if (usEvent == BKN_PAGESELECTED)
      {
        SetNBPage(hwnd, (PPAGESELECTNOTIFY)PVOIDFROMMP(mp2));
        fProcessed = TRUE;
      }
      break;
  }

  return fProcessed;
}
