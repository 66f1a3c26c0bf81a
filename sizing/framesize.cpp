/* framesize.cpp - sizes the frame so that the largest page dialog fills the notebook page. */
#include <cstring>

#include "folvex.h"
#include "notebook.h"
#include "shell.h"
#include "sizing.h"

// Reads each page dialog's size from its template, keeps the largest width and height, and works
// outwards: dialog units to pixels, page to notebook, client to frame. SetFramePos drives this
// through GetFrameSize and then places and shows the frame.
static USHORT ErrorFor(HWND hwnd)
{
  return ERRORIDERROR(WinGetLastError(WinQueryAnchorBlock(hwnd)));
}

BOOL GetDialogDimensions(ULONG idDlg, PLONG plCx, PLONG plCy)
{
  APIRET       rc;
  PVOID        pDlgTemplate = NULL;
  PDLGTEMPLATE pdlgt;
  PDLGTITEM    pDlgItem;

  rc = DosGetResource(0, RT_DIALOG, idDlg, &pDlgTemplate);
  if (rc)
  {
    Msg("GetDialogDimensions DosGetResource RC(%u)", (unsigned)rc);
    return FALSE;
  }

  pdlgt = (PDLGTEMPLATE)pDlgTemplate;
  // The offset counts bytes from the template's start, hence the PBYTE cast. The first item
  // describes the dialog itself, so its cx and cy are the dialog's size in dialog units.
  pDlgItem = (PDLGTITEM)((PBYTE)pDlgTemplate + pdlgt->offadlgti);
  *plCx = (LONG)pDlgItem->cx;
  *plCy = (LONG)pDlgItem->cy;

  DosFreeResource(pDlgTemplate);
  return TRUE;
}

BOOL GetFrameSize(HWND hwndNB, PRECTL prclFrame)
{
  RECTL rcl;
  BOOL  fSuccess = TRUE;
  LONG  cx;
  LONG  cy;
  LONG  lWidth;
  LONG  lHeight;
  LONG  i;

  std::memset(&rcl, 0, sizeof rcl);

  for (i = 0; i < PAGE_COUNT; i++)
  {
    if (!nbpage[i].idDlg)
      continue;
    fSuccess = GetDialogDimensions(nbpage[i].idDlg, &cx, &cy);
    if (fSuccess)
    {
      if (cx > rcl.xRight)
        rcl.xRight = cx;
      if (cy > rcl.yTop)
        rcl.yTop = cy;
    }
  }
  if (!fSuccess)
    return FALSE;

  WinMapDlgPoints(HWND_DESKTOP, (PPOINTL)&rcl, 2, TRUE);

  // FALSE asks for the reverse calculation: the notebook rectangle that yields a page of this
  // size.
  fSuccess = WinSendMsg(hwndNB, BKM_CALCPAGERECT, MPFROMP(&rcl), MPFROMSHORT(FALSE)) != 0;
  if (!fSuccess)
  {
    Msg("GetFrameSize BKM_CALCPAGERECT RC(%X)", (unsigned)ErrorFor(hwndNB));
    return FALSE;
  }

  fSuccess = WinSendMsg(WinQueryWindow(WinQueryWindow(hwndNB, QW_PARENT), QW_PARENT), WM_CALCFRAMERECT,
                        MPFROMP(&rcl), MPFROMSHORT(FALSE)) != 0;
  if (!fSuccess)
  {
    Msg("GetFrameSize WM_CALCFRAMERECT RC(%X)", (unsigned)ErrorFor(hwndNB));
    return FALSE;
  }

  lWidth = rcl.xRight - rcl.xLeft;
  lHeight = rcl.yTop - rcl.yBottom;
  rcl.xLeft = FRAME_OFFSET_DU;
  rcl.yBottom = FRAME_OFFSET_DU;
  // Only the lower left corner is mapped, because the width and height are already in pixels.
  WinMapDlgPoints(HWND_DESKTOP, (PPOINTL)&rcl, 1, TRUE);
  // Right and top are inclusive: left 20 and width 300 give right 319, and SetFramePos adds the 1
  // back.
  rcl.xRight = rcl.xLeft + lWidth - 1;
  rcl.yTop = rcl.yBottom + lHeight - 1;

  fSuccess = WinCopyRect(WinQueryAnchorBlock(hwndNB), prclFrame, &rcl);
  if (!fSuccess)
    Msg("GetFrameSize WinCopyRect RC(%X)", (unsigned)ErrorFor(hwndNB));

  return fSuccess;
}

BOOL SetFramePos(HWND hwndFrame)
{
  HWND  hwndNB = WinWindowFromID(WinWindowFromID(hwndFrame, FID_CLIENT), ID_NOTEBOOK);
  RECTL rclFrame;
  BOOL  fSuccess;

  fSuccess = GetFrameSize(hwndNB, &rclFrame);
  if (!fSuccess)
    return fSuccess;

  fSuccess = WinSetWindowPos(hwndFrame, 0, rclFrame.xLeft, rclFrame.yBottom, rclFrame.xRight - rclFrame.xLeft + 1,
                             rclFrame.yTop - rclFrame.yBottom + 1, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
  if (!fSuccess)
    Msg("WinSetWindowPos for frame RC(%X)", (unsigned)ErrorFor(hwndFrame));

  return fSuccess;
}
