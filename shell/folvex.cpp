/* folvex.cpp - FOLVEX's start-up, message loop and teardown. */
#include <cstdio>

#include "folvex.h"
#include "notebook.h"
#include "shell.h"
#include "sizing.h"

/* Runs the program; answers 0 after a normal session and 1 when start-up failed,
 * so that a caller can tell a program that never ran from one that did. */
int FolvexMain(void)
{
  HAB   hab = 0;
  HMQ   hmq = 0;
  BOOL  fSuccess = FALSE;
  BOOL  fStartupFailed = FALSE;
  HWND  hwndFrame = 0;
  HWND  hwndClient = 0;
  ULONG flFrame = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                  FCF_TASKLIST | FCF_ICON;
  QMSG  qmsg;

  hab = WinInitialize(0);
  if (!hab)
  {
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    std::fputs("WinInitialize failed!", stderr);
    return 1;
  }

  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq)
  {
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    std::fprintf(stderr, "WinCreateMsgQueue RC(%X)", (unsigned)ERRORIDERROR(WinGetLastError(hab)));
    fStartupFailed = TRUE;
  }

  if (hmq)
  {
    fSuccess = WinRegisterClass(hab, SZ_CLIENTCLASS, wpClient, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
    if (!fSuccess)
    {
      Msg("WinRegisterClass RC(%X)", (unsigned)ERRORIDERROR(WinGetLastError(hab)));
      fStartupFailed = TRUE;
    }
  }

  if (fSuccess)
  {
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flFrame, SZ_CLIENTCLASS, NULL, 0, 0, ID_RESOURCE,
                                   &hwndClient);
    if (!hwndFrame)
      fStartupFailed = TRUE;
  }

  if (hwndFrame)
  {
    fSuccess = TurnToFirstPage(hwndClient);
    if (fSuccess)
      fSuccess = SetFramePos(hwndFrame);
    if (fSuccess)
      WinSetWindowText(hwndFrame, SZ_TITLE);
    else
      fStartupFailed = TRUE;

    /* A report made on the way (a page dialog that failed to load, say) is a failed
     * start-up too, though the sequence went on. */
    if (QueryMsgCount() > 0)
      fStartupFailed = TRUE;

    while (WinGetMsg(hab, &qmsg, 0, 0, 0))
      WinDispatchMsg(hab, &qmsg);
  }

  if (hwndFrame)
    WinDestroyWindow(hwndFrame);
  if (hmq)
    WinDestroyMsgQueue(hmq);
  if (hab)
    WinTerminate(hab);

  return fStartupFailed ? 1 : 0;
}
