/* msg.cpp - the error reporter. */
#include <cstdarg>
#include <cstdio>
#include <new>

#include "shell.h"

static ULONG ulMsgCount = 0; /* reports made so far */

/* The number of reports made so far: main's exit status tells of those at start-up. */
ULONG QueryMsgCount(void)
{
  return ulMsgCount;
}

void Msg(PCSZ szFormat, ...)
{
  PSZ     szMsg;
  va_list va;

  ulMsgCount++;

  szMsg = new (std::nothrow) CHAR[MSG_BUFFER_SIZE];
  if (!szMsg)
  {
    DosBeep(1000, 1000);
    return;
  }

  va_start(va, szFormat);
  std::vsnprintf(szMsg, MSG_BUFFER_SIZE, szFormat, va);
  va_end(va);
  szMsg[MSG_BUFFER_SIZE - 1] = 0;

  WinAlarm(HWND_DESKTOP, WA_WARNING);
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, szMsg, SZ_TITLE, 1, MB_OK | MB_MOVEABLE);

  delete[] szMsg;
}
