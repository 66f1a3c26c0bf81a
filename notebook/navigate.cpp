/* navigate.cpp - page navigation and lazy loading of the page dialogs. */
#include "folvex.h"
#include "notebook.h"
#include "shell.h"

#define PMERR_FOCUS_SILENT 0x1037

static USHORT ErrorFor(HWND hwnd)
{
  return ERRORIDERROR(WinGetLastError(WinQueryAnchorBlock(hwnd)));
}

BOOL TurnToFirstPage(HWND hwndClient)
{
  HWND  hwndNB = WinWindowFromID(hwndClient, ID_NOTEBOOK);
  BOOL  fSuccess = TRUE;
  ULONG ulFirstPage;

  // The query has two distinct failure values: BOOKERR_INVALID_PARAMETERS for a bad page
  // reference, and 0, for which the error is fetched from PM.
  ulFirstPage = LONGFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEID, NULL, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
  if (ulFirstPage == (ULONG)BOOKERR_INVALID_PARAMETERS)
  {
    fSuccess = FALSE;
    Msg("TurnToFirstPage BKM_QUERYPAGEID Invalid page specified");
  }
  else if (!ulFirstPage)
  {
    fSuccess = FALSE;
    Msg("TurnToFirstPage BKM_QUERYPAGEID RC(%X)", (unsigned)ErrorFor(hwndNB));
  }
  else
  {
    fSuccess = WinSendMsg(hwndNB, BKM_TURNTOPAGE, MPFROMLONG(ulFirstPage), NULL) != 0;
    if (!fSuccess)
      Msg("TurnToFirstPage BKM_TURNTOPAGE RC(%X)", (unsigned)ErrorFor(hwndNB));
  }

  return fSuccess;
}

// The table row stored as page data decides what happens. A parent row passes the selection on to
// a neighbouring page; another row gets its dialog, loaded on the first visit, and then the focus.
void SetNBPage(HWND hwndClient, PPAGESELECTNOTIFY ppsn)
{
  HWND          hwndBook = ppsn->hwndBook;
  ULONG         ulPageIdCur = ppsn->ulPageIdCur;
  ULONG         ulPageIdNew = ppsn->ulPageIdNew;
  const NBPAGE *pnbp;
  ULONG         ulPageFwd;
  ULONG         ulPageNew;
  HWND          hwndDlg;
  USHORT        usErr;

  pnbp = (const NBPAGE *)PVOIDFROMMR(WinSendMsg(hwndBook, BKM_QUERYPAGEDATA, MPFROMLONG(ulPageIdNew), NULL));
  // A page without data is passed over without a message.
  if (!pnbp)
    return;
  if (pnbp == (const NBPAGE *)PVOIDFROMMR(MRFROMLONG(BOOKERR_INVALID_PARAMETERS)))
  {
    Msg("SetNBPage BKM_QUERYPAGEDATA Invalid page id");
    return;
  }

  if (pnbp->fParent)
  {
    // The page being left tells the direction. Going from Page 1 to Page 2, the next minor page is
    // 2A, which is not the current one, so the book turns on to 2A. Going back from 2A, the next
    // minor page is the current one, so the book turns to the previous major page, Page 1. Without
    // the test, paging back would bounce to 2A.
    ulPageFwd = LONGFROMMR(WinSendMsg(hwndBook, BKM_QUERYPAGEID, MPFROMLONG(ulPageIdNew),
                                      MPFROM2SHORT(BKA_NEXT, BKA_MINOR)));
    if (ulPageFwd == ulPageIdCur)
      ulPageNew = LONGFROMMR(WinSendMsg(hwndBook, BKM_QUERYPAGEID, MPFROMLONG(ulPageIdNew),
                                        MPFROM2SHORT(BKA_PREV, BKA_MAJOR)));
    else
      ulPageNew = ulPageFwd;

    if (ulPageNew == (ULONG)BOOKERR_INVALID_PARAMETERS)
      Msg("SetNBPage BKM_QUERYPAGEID Invalid page specified");
    else if (ulPageNew)
    {
      if (!WinSendMsg(hwndBook, BKM_TURNTOPAGE, MPFROMLONG(ulPageNew), NULL))
        Msg("BKM_TURNTOPAGE RC(%X)", (unsigned)ErrorFor(hwndBook));
    }
    // A parent row has no dialog procedure or template, so it must not reach the loading below.
    return;
  }

  hwndDlg = HWNDFROMMP(WinSendMsg(hwndBook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(ulPageIdNew), NULL));
  if (hwndDlg == (HWND)BOOKERR_INVALID_PARAMETERS)
  {
    Msg("SetNBPage BKM_QUERYPAGEWINDOWHWND Invalid page specified");
    return;
  }

  // Zero means that no dialog is attached yet. Once LoadAndAssociate has attached one, later
  // visits find it here and keep its contents.
  if (!hwndDlg)
  {
    hwndDlg = LoadAndAssociate(hwndClient, pnbp, ppsn);
    if (!hwndDlg)
      return;
  }

  if (!WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwndDlg, pnbp->idFocus)))
  {
    usErr = ERRORIDERROR(WinGetLastError(WinQueryAnchorBlock(hwndBook)));
    // This one error code is passed over in silence; other focus failures are reported, and none
    // of them undoes the page turn.
    if (usErr != PMERR_FOCUS_SILENT)
      Msg("SetNBPage WinSetFocus RC(%X)", (unsigned)usErr);
  }
}

HWND LoadAndAssociate(HWND hwndClient, const NBPAGE *pnbp, PPAGESELECTNOTIFY ppsn)
{
  HWND hwndBook = ppsn->hwndBook;
  HWND hwndDlg;

  hwndDlg = WinLoadDlg(hwndClient, hwndClient, pnbp->pfnwpDlg, 0, pnbp->idDlg, NULL);
  if (!hwndDlg)
  {
    Msg("LoadAndAssociate WinLoadDlg RC(%X)", (unsigned)ErrorFor(hwndBook));
    return 0;
  }

  // Until this succeeds the dialog belongs to no page. On failure it is destroyed, as it would
  // otherwise remain a child of the client while the next visit loaded another.
  if (!WinSendMsg(hwndBook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ppsn->ulPageIdNew), MPFROMHWND(hwndDlg)))
  {
    WinDestroyWindow(hwndDlg);
    Msg("BKM_SETPAGEWINDOWHWND RC(%X)", (unsigned)ErrorFor(hwndBook));
    return 0;
  }

  return hwndDlg;
}
