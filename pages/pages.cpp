/* pages.cpp - the page dialog procedures. Every page swallows its commands, so that
 * no page dialog is ever dismissed; everything else is default dialog processing. */
#include "pages.h"

static MRESULT PageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  switch (msg)
  {
    case WM_COMMAND:
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT wpPage1(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return PageDlgProc(hwnd, msg, mp1, mp2); }
MRESULT wpPage2A(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return PageDlgProc(hwnd, msg, mp1, mp2); }
MRESULT wpPage2B(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return PageDlgProc(hwnd, msg, mp1, mp2); }
MRESULT wpPage3(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return PageDlgProc(hwnd, msg, mp1, mp2); }
