/* notebook.h - the notebook of FOLVEX: page table, creation, tab sizing, navigation. */
#ifndef NOTEBOOK_H
#define NOTEBOOK_H

#include <os2.h>

#define PAGE_COUNT 5
#define TAB_MARGIN 10
#define TAB_HEIGHT_MARGIN 12
#define TAB_HEIGHT_DEFAULT 28

/* One row of the page table. */
typedef struct _NBPAGE
{
  PFNWP  pfnwpDlg;         /* dialog procedure of the page's dialog; none for a parent row */
  PCSZ   szStatusLineText; /* the status line while the page is on top */
  PCSZ   szTabText;        /* tab text; "~" marks the mnemonic */
  ULONG  idDlg;            /* dialog template; 0 = no dialog */
  ULONG  idFocus;          /* control that gets the focus when the page comes to the top */
  BOOL   fParent;          /* heads the minor-tab pages behind it; never shown itself */
  USHORT usTabType;        /* BKA_MAJOR or BKA_MINOR */
} NBPAGE, *PNBPAGE;

extern const NBPAGE nbpage[PAGE_COUNT];

BOOL CreateNotebook(HWND hwndClient);
BOOL SetUpPage(HWND hwndNB, LONG iPage);
BOOL SetTabDimensions(HWND hwndNB);
LONG GetStringSize(HPS hps, HWND hwndNB, PCSZ szString);
BOOL TurnToFirstPage(HWND hwndClient);
void SetNBPage(HWND hwndClient, PPAGESELECTNOTIFY ppsn);
HWND LoadAndAssociate(HWND hwndClient, const NBPAGE *pnbp, PPAGESELECTNOTIFY ppsn);

#endif /* NOTEBOOK_H */
