/*
 * Answers which names count as os2.h functions from one constant table: ApiFunctionNames hands out
 * a view of the whole table and IsApiFunctionName searches it. Harness::FromEnvironment uses the
 * search to refuse a fault plan with a target that is neither in the table nor a known message
 * name, so a function left out of the table cannot be made to fail by name.
 */
#include "harness/api_names.h"

#include <algorithm>

namespace pm {

namespace {

// Every function os2.h declares, in its order.
constexpr std::string_view kNames[] = {
    "WinInitialize",
    "WinTerminate",
    "WinCreateMsgQueue",
    "WinDestroyMsgQueue",
    "WinQueryAnchorBlock",
    "WinGetLastError",
    "WinRegisterClass",
    "WinCreateWindow",
    "WinCreateStdWindow",
    "WinDestroyWindow",
    "WinIsWindow",
    "WinSetWindowText",
    "WinQueryWindowText",
    "WinQueryWindowTextLength",
    "WinWindowFromID",
    "WinQueryWindowUShort",
    "WinQueryWindowULong",
    "WinQueryWindowPtr",
    "WinSetWindowULong",
    "WinSetWindowPtr",
    "WinQueryWindow",
    "WinSetWindowPos",
    "WinQueryWindowPos",
    "WinQueryWindowRect",
    "WinShowWindow",
    "WinIsWindowVisible",
    "WinEnableWindow",
    "WinIsWindowEnabled",
    "WinSetFocus",
    "WinQueryFocus",
    "WinQueryActiveWindow",
    "WinSetActiveWindow",
    "WinQuerySysPointer",
    "WinSetPointer",
    "WinQueryPointer",
    "WinMapWindowPoints",
    "WinMapDlgPoints",
    "WinCopyRect",
    "WinSetRect",
    "WinIsRectEmpty",
    "WinSendMsg",
    "WinPostMsg",
    "WinGetMsg",
    "WinPeekMsg",
    "WinDispatchMsg",
    "WinDefWindowProc",
    "WinStartTimer",
    "WinStopTimer",
    "WinInvalidateRect",
    "WinUpdateWindow",
    "WinBeginPaint",
    "WinEndPaint",
    "WinGetPS",
    "WinReleasePS",
    "WinFillRect",
    "WinDrawText",
    "WinDrawBorder",
    "GpiQueryFontMetrics",
    "GpiQueryTextBox",
    "WinLoadDlg",
    "WinDefDlgProc",
    "WinDismissDlg",
    "WinProcessDlg",
    "WinDlgBox",
    "WinSendDlgItemMsg",
    "WinAlarm",
    "WinMessageBox",
    "DosGetResource",
    "DosFreeResource",
    "DosBeep",
};

}  // namespace

// The span points into static storage, so it stays valid for the whole run.
std::span<const std::string_view> ApiFunctionNames() { return kNames; }

bool IsApiFunctionName(std::string_view name) {
  // A linear search, since the table is not sorted; the match is exact and case-sensitive.
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace pm
