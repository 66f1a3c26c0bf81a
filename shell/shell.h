/* shell.h - the application shell of FOLVEX: entry, client window and error reporter. */
#ifndef SHELL_H
#define SHELL_H

#include <os2.h>

#define SZ_CLIENTCLASS "NoteBookSample"
#define SZ_TITLE "Notebook Control Sample Program"
#define MSG_BUFFER_SIZE 1024

MRESULT wpClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL ControlMsg(HWND hwnd, USHORT usControl, USHORT usEvent, MPARAM mp2);
void Msg(PCSZ szFormat, ...);
ULONG QueryMsgCount(void);
int FolvexMain(void);

#endif /* SHELL_H */
