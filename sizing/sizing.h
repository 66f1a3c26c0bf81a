/* sizing.h - the frame's size and place from the page dialog templates. */
#ifndef SIZING_H
#define SIZING_H

#include <os2.h>

#define FRAME_OFFSET_DU 10

BOOL SetFramePos(HWND hwndFrame);
BOOL GetFrameSize(HWND hwndNB, PRECTL prclFrame);
BOOL GetDialogDimensions(ULONG idDlg, PLONG plCx, PLONG plCy);

#endif /* SIZING_H */
