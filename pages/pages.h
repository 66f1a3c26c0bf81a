/* pages.h - the dialog procedures of the page dialogs. */
#ifndef PAGES_H
#define PAGES_H

#include <os2.h>

MRESULT wpPage1(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT wpPage2A(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT wpPage2B(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT wpPage3(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif /* PAGES_H */
