/* create.cpp - creation of the notebook and insertion of its pages. */
#include "folvex.h"
#include "notebook.h"
#include "shell.h"

#define NOTEBOOK_STYLE (WS_VISIBLE | WS_TABSTOP | WS_GROUP | BKS_STATUSTEXTCENTER | BKS_SPIRALBIND | \
                        BKS_ROUNDEDTABS | BKS_MAJORTABRIGHT | BKS_BACKPAGESBR)

static USHORT ErrorFor(HWND hwnd)
{
  return ERRORIDERROR(WinGetLastError(WinQueryAnchorBlock(hwnd)));
}

BOOL CreateNotebook(HWND hwndClient)
{
  BOOL fSuccess = TRUE;
  HWND hwndNB;
  LONG i;

  // The window starts with zero size at the origin, so nothing of it shows until it is sized. The
  // client is both parent and owner, which makes it the receiver of the notebook's notifications.
  hwndNB = WinCreateWindow(hwndClient, WC_NOTEBOOK, NULL, NOTEBOOK_STYLE, 0, 0, 0, 0, hwndClient, HWND_TOP,
                           ID_NOTEBOOK, NULL, NULL);
  if (!hwndNB)
  {
    Msg("Notebook creation failed! RC(%X)", (unsigned)ErrorFor(hwndClient));
    return FALSE;
  }

  // A refused colour is reported but leaves fSuccess alone, unlike the tab sizes and the pages.
  if (!WinSendMsg(hwndNB, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_FIELDBACKGROUND),
                  MPFROMSHORT(BKA_BACKGROUNDPAGECOLORINDEX)))
    Msg("BKM_SETNOTEBOOKCOLORS failed! RC(%X)", (unsigned)ErrorFor(hwndClient));

  if (!SetTabDimensions(hwndNB))
    fSuccess = FALSE;

  // The first page that fails ends the loop, and its FALSE becomes the result.
  for (i = 0; i < PAGE_COUNT && fSuccess; i++)
    fSuccess = SetUpPage(hwndNB, i);

  return fSuccess;
}

BOOL SetUpPage(HWND hwndNB, LONG iPage)
{
  BOOL          fSuccess;
  ULONG         ulPageId;
  const NBPAGE *pnbp = &nbpage[iPage];

  // BKA_LAST appends, so the reference page can be NULL and the row order of the table becomes the
  // page order. The minor pages 2A and 2B depend on this to land behind Page 2.
  ulPageId = LONGFROMMR(WinSendMsg(hwndNB, BKM_INSERTPAGE, NULL,
                                   MPFROM2SHORT(pnbp->usTabType | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE,
                                                BKA_LAST)));
  if (!ulPageId)
  {
    Msg("BKM_INSERTPAGE RC(%X)", (unsigned)ErrorFor(hwndNB));
    return FALSE;
  }

  // The page keeps the address of its table row, which SetNBPage reads back to choose the dialog.
  // The table is static, so the pointer stays valid as long as the notebook.
  fSuccess = WinSendMsg(hwndNB, BKM_SETPAGEDATA, MPFROMLONG(ulPageId), MPFROMP(pnbp)) != 0;
  if (!fSuccess)
    Msg("BKM_SETPAGEDATA RC(%X)", (unsigned)ErrorFor(hwndNB));

  if (fSuccess)
  {
    fSuccess = WinSendMsg(hwndNB, BKM_SETSTATUSLINETEXT, MPFROMLONG(ulPageId),
                          MPFROMP(pnbp->szStatusLineText)) != 0;
    if (!fSuccess)
      Msg("BKM_SETSTATUSLINETEXT RC(%X)", (unsigned)ErrorFor(hwndNB));
  }

  if (fSuccess)
  {
    fSuccess = WinSendMsg(hwndNB, BKM_SETTABTEXT, MPFROMLONG(ulPageId), MPFROMP(pnbp->szTabText)) != 0;
    if (!fSuccess)
      Msg("BKM_SETTABTEXT RC(%X)", (unsigned)ErrorFor(hwndNB));
  }

  return fSuccess;
}
