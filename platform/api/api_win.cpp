// The window manager's os2.h functions: each checks its arguments, answers to the
// fault plan, calls the window manager and is traced.
#include <cstring>

#include "harness/api_call.h"
#include "win/dialog.h"
#include "win/frame.h"
#include "win/msgbox.h"
#include "win/pointer_shape.h"
#include "win/system.h"

using namespace pm;

namespace {

// One anchor block and one queue serve the whole process, so fixed nonzero handles are enough and
// 0 can mean none.
constexpr HAB kHab = 1;
constexpr HMQ kHmq = 1;

// Initialized() is asked first because Sys() is read after it. A handle of 0 never passes.
bool ValidHab(HAB hab) { return Initialized() && Sys().hab != 0 && hab == Sys().hab; }

// Records PMERR_INVALID_HWND itself, so callers need only return their failure value.
bool NeedWindow(HWND hwnd) {
  if (Find(hwnd)) return true;
  SetError(PMERR_INVALID_HWND);
  return false;
}

// Turns a class argument, a name or a number, into the registered name for the trace, or into an
// empty text when the class is unknown or the system is not up.
std::string ClassQualifier(PCSZ pszClass) {
  const WindowClass* cls = Initialized() ? FindClass(pszClass) : nullptr;
  return cls ? cls->name : std::string();
}

Rect ToRect(LONG x, LONG y, LONG cx, LONG cy) { return {x, y, cx, cy}; }

}  // namespace

HAB WinInitialize(ULONG) {
  if (Initialized()) {
    ApiCall call("WinInitialize");
    // A second start is refused with 0 and leaves the running system as it is.
    return call.done(0);
  }
  // Settings come before the ApiCall object, so when they cannot be read the function returns
  // without making one.
  if (!ReadSettings()) return 0;
  ApiCall call("WinInitialize");
  // A failed start keeps the settings and the display: the program's alarm after it
  // is still traced and heard.
  if (!OpenDisplay() || call.failed()) return call.done(0);
  StartSystem();
  Sys().hab = kHab;
  return call.done(kHab);
}

BOOL WinTerminate(HAB hab) {
  ApiCall call("WinTerminate");
  if (call.failed()) return call.done(FALSE);
  if (!ValidHab(hab)) return call.done(FALSE);
  // The call is completed while the system still exists. StopSystem then takes it down, which is
  // why TRUE is returned directly afterwards.
  call.done(TRUE);
  StopSystem();
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  ApiCall call("WinCreateMsgQueue");
  if (call.failed()) return call.done(0);
  if (!ValidHab(hab)) {
    SetError(PMERR_INVALID_HAB);
    return call.done(0);
  }
  // A second queue is refused until WinDestroyMsgQueue sets the handle back to 0. Registering
  // classes, WinGetMsg and WinMessageBox depend on it being set.
  if (Sys().hmq) {
    SetError(PMERR_MSG_QUEUE_ALREADY_EXISTS);
    return call.done(0);
  }
  Sys().hmq = kHmq;
  return call.done(kHmq);
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  ApiCall call("WinDestroyMsgQueue");
  if (call.failed()) return call.done(FALSE);
  // Zero is refused explicitly, since it would otherwise equal the stored value when no queue
  // exists.
  if (!Initialized() || hmq == 0 || hmq != Sys().hmq) {
    SetError(PMERR_INVALID_HMQ);
    return call.done(FALSE);
  }
  Sys().hmq = 0;
  return call.done(TRUE);
}

HAB WinQueryAnchorBlock(HWND hwnd) {
  ApiCall call("WinQueryAnchorBlock");
  if (call.failed()) return call.done(0);
  if (!Initialized() || (!Find(hwnd))) {
    SetError(PMERR_INVALID_HWND);
    return call.done(0);
  }
  // There is one anchor block, so the window serves just as proof that the handle is good.
  return call.done(Sys().hab);
}

ERRORID WinGetLastError(HAB hab) {
  ApiCall call("WinGetLastError");
  if (call.failed() || !ValidHab(hab)) return call.done(0);
  // Reading clears the error, so a second call in a row gives 0. A failed call or a wrong anchor
  // block also gives 0 but leaves the stored error in place.
  const ERRORID e = Sys().lastError;
  Sys().lastError = 0;
  return call.done(e);
}

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  // A class may be given as a number in place of a pointer, and such a value must not be read as
  // text.
  ApiCall call("WinRegisterClass", pszClassName && !IsAtomArgument(pszClassName) ? pszClassName : "");
  if (call.failed()) return call.done(FALSE);
  // The checks run in the order anchor block, queue, procedure, and the first to fail decides the
  // error that WinGetLastError reports.
  if (!ValidHab(hab)) {
    SetError(PMERR_INVALID_HAB);
    return call.done(FALSE);
  }
  if (!Sys().hmq) {
    SetError(PMERR_NO_MSG_QUEUE);
    return call.done(FALSE);
  }
  if (!pfnWndProc) {
    SetError(PMERR_INVALID_PARAMETERS);
    return call.done(FALSE);
  }
  return call.done(RegisterClass(pszClassName, pfnWndProc, flStyle, cbWindowData) ? TRUE : FALSE);
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID) {
  // The class is looked up for the trace just when calls are watched, which spares the work
  // otherwise.
  ApiCall call("WinCreateWindow", ApiCall::Watched() ? ClassQualifier(pszClass) : std::string());
  if (call.failed() || !Initialized()) return call.done(0);
  // Control data starts with its own length, as every control-data record does.
  size_t cb = 0;
  if (pCtlData) {
    USHORT len = 0;
    // Copied bytewise, so the caller's record needs no particular alignment. Without control data
    // the length stays 0.
    std::memcpy(&len, pCtlData, sizeof len);
    cb = len;
  }
  return call.done(CreateWindow(hwndParent, pszClass, pszName ? pszName : "", flStyle, ToRect(x, y, cx, cy),
                                hwndOwner, hwndInsertBehind, id, pCtlData, cb));
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE, ULONG idResources, PHWND phwndClient) {
  ApiCall call("WinCreateStdWindow");
  // Cleared before anything can fail, so the caller never finds an old client handle after an
  // unsuccessful call.
  if (phwndClient) *phwndClient = 0;
  if (call.failed() || !Initialized()) return call.done(0);
  if (!pflCreateFlags || !NeedWindow(hwndParent)) {
    // NeedWindow has already recorded its own error for a bad parent; missing flags are the case
    // left to report here.
    if (!pflCreateFlags) SetError(PMERR_INVALID_PARAMETERS);
    return call.done(0);
  }
  // An empty name means no client; a class number is a class, not text to read.
  const bool client = pszClientClass && (IsAtomArgument(pszClientClass) || *pszClientClass);
  return call.done(CreateStdWindow(hwndParent, flStyle, *pflCreateFlags, client ? pszClientClass : nullptr,
                                   pszTitle ? pszTitle : "", flClientStyle, idResources, phwndClient));
}

BOOL WinDestroyWindow(HWND hwnd) {
  ApiCall call("WinDestroyWindow");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  return call.done(DestroyWindow(hwnd) ? TRUE : FALSE);
}

BOOL WinIsWindow(HAB, HWND hwnd) {
  ApiCall call("WinIsWindow");
  return call.done(!call.failed() && Find(hwnd) ? TRUE : FALSE);
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  ApiCall call("WinSetWindowText");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  // A null text is taken as empty and so clears the window's text.
  return call.done(SetWindowText(hwnd, pszText ? pszText : "") ? TRUE : FALSE);
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  ApiCall call("WinQueryWindowText");
  if (call.failed() || !NeedWindow(hwnd) || cchBufferMax <= 0 || !pchBuffer) return call.done(0);
  const std::string text = WindowText(hwnd);
  // One byte is kept for the terminator: a buffer of 5 and the text Hello give Hell and a result
  // of 4. A buffer of 1 receives just the terminator.
  const size_t n = std::min(text.size(), static_cast<size_t>(cchBufferMax - 1));
  std::memcpy(pchBuffer, text.data(), n);
  static_cast<char*>(pchBuffer)[n] = 0;
  return call.done(static_cast<LONG>(n));
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  ApiCall call("WinQueryWindowTextLength");
  if (call.failed() || !NeedWindow(hwnd)) return call.done(0);
  // Counts bytes without the terminator, so a buffer for WinQueryWindowText needs one more.
  return call.done(static_cast<LONG>(WindowText(hwnd).size()));
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  ApiCall call("WinWindowFromID");
  if (call.failed() || !Initialized()) return call.done(0);
  return call.done(WindowFromId(hwndParent, id));
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  ApiCall call("WinQueryWindowUShort");
  Window* w = call.failed() ? nullptr : Find(hwnd);
  if (!w) return call.done(0);
  // The identifier comes from the window itself; another index is taken as a place in the window's
  // own data.
  if (index == QWS_ID) return call.done(w->id);
  // Place and width are checked together before reading, so v is filled whenever it is returned.
  if (w->words.holds(index, 2)) {
    USHORT v;
    w->words.read(index, &v, 2);
    return call.done(v);
  }
  SetError(PMERR_INVALID_PARAMETERS);
  return call.done(0);
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  ApiCall call("WinQueryWindowULong");
  Window* w = call.failed() ? nullptr : Find(hwnd);
  if (!w) return call.done(0);
  if (index == QWL_STYLE) return call.done(w->style);
  if (index == QWS_ID) return call.done(w->id);
  // The same window data as in WinQueryWindowUShort, but four bytes must fit at the index.
  if (w->words.holds(index, 4)) {
    ULONG v;
    w->words.read(index, &v, 4);
    return call.done(v);
  }
  SetError(PMERR_INVALID_PARAMETERS);
  return call.done(0);
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  ApiCall call("WinQueryWindowPtr");
  Window* w = call.failed() ? nullptr : Find(hwnd);
  if (!w) return call.done(static_cast<PVOID>(nullptr));
  if (index == QWP_PFNWP) return call.done(reinterpret_cast<PVOID>(w->pfnwp));
  // The width is that of a pointer, 8 bytes on a 64-bit platform, so a class must reserve more
  // room for a pointer than for a ULONG.
  if (w->words.holds(index, sizeof(PVOID))) {
    PVOID v;
    w->words.read(index, &v, sizeof v);
    return call.done(v);
  }
  SetError(PMERR_INVALID_PARAMETERS);
  return call.done(static_cast<PVOID>(nullptr));
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  ApiCall call("WinSetWindowULong");
  Window* w = call.failed() ? nullptr : Find(hwnd);
  if (!w) return call.done(FALSE);
  if (index == QWL_STYLE) {
    // The style goes through SetStyle and is followed by a repaint request, unlike window data,
    // which is stored with no visible effect.
    SetStyle(hwnd, ul);
    Invalidate(hwnd);
    return call.done(TRUE);
  }
  if (w->words.holds(index, 4)) {
    w->words.write(index, &ul, 4);
    return call.done(TRUE);
  }
  SetError(PMERR_INVALID_PARAMETERS);
  return call.done(FALSE);
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  ApiCall call("WinSetWindowPtr");
  Window* w = call.failed() ? nullptr : Find(hwnd);
  if (!w) return call.done(FALSE);
  // Replaces the window's procedure. The old one is not returned, so a caller that wants to pass
  // messages on must fetch it first with WinQueryWindowPtr. A null procedure is not stored here
  // and falls through to the window data test.
  if (index == QWP_PFNWP && p) {
    w->pfnwp = reinterpret_cast<PFNWP>(p);
    return call.done(TRUE);
  }
  if (w->words.holds(index, sizeof(PVOID))) {
    w->words.write(index, &p, sizeof p);
    return call.done(TRUE);
  }
  SetError(PMERR_INVALID_PARAMETERS);
  return call.done(FALSE);
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  ApiCall call("WinQueryWindow");
  if (call.failed() || !Initialized()) return call.done(0);
  return call.done(QueryWindow(hwnd, cmd));
}

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  // Frames are marked in the trace so that their moves can be told from those of other windows.
  ApiCall call("WinSetWindowPos", ApiCall::Watched() && IsClass(hwnd, kFrameAtom) ? "frame" : "");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  return call.done(SetWindowPos(hwnd, hwndInsertBehind, x, y, cx, cy, fl) ? TRUE : FALSE);
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  ApiCall call("WinQueryWindowPos");
  Window* w = call.failed() ? nullptr : Find(hwnd);
  if (!w || !pswp) return call.done(FALSE);
  *pswp = SWP{};
  pswp->x = w->rect.x;
  pswp->y = w->rect.y;
  pswp->cx = w->rect.cx;
  pswp->cy = w->rect.cy;
  pswp->hwnd = hwnd;
  // Shown or hidden follows the window's own style bit, so exactly one of the two flags is set;
  // minimized and maximized are added to it.
  pswp->fl = (w->style & WS_VISIBLE ? SWP_SHOW : SWP_HIDE) | (w->minimized ? SWP_MINIMIZE : 0) |
             (w->maximized ? SWP_MAXIMIZE : 0);
  return call.done(TRUE);
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  ApiCall call("WinQueryWindowRect");
  if (call.failed() || !NeedWindow(hwnd) || !prclDest) return call.done(FALSE);
  // The answer is in the window's own coordinates: a window at (30, 40) of 200 by 100 gives 0, 0,
  // 200, 100.
  const Rect r = WindowRect(hwnd);
  *prclDest = {0, 0, r.cx, r.cy};
  return call.done(TRUE);
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  ApiCall call("WinShowWindow");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  // The position, size and order passed as 0 have no effect, because the flags ask for neither
  // moving, sizing nor reordering.
  return call.done(SetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE) ? TRUE : FALSE);
}

BOOL WinIsWindowVisible(HWND hwnd) {
  ApiCall call("WinIsWindowVisible");
  return call.done(!call.failed() && Initialized() && IsVisible(hwnd) ? TRUE : FALSE);
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  ApiCall call("WinEnableWindow");
  if (call.failed() || !NeedWindow(hwnd)) return call.done(FALSE);
  // Any nonzero value enables, not just TRUE.
  EnableWindow(hwnd, fEnable != FALSE);
  return call.done(TRUE);
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  ApiCall call("WinIsWindowEnabled");
  return call.done(!call.failed() && Initialized() && IsEnabled(hwnd) ? TRUE : FALSE);
}

BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
  ApiCall call("WinSetFocus");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  return call.done(SetFocus(hwndNewFocus) ? TRUE : FALSE);
}

HWND WinQueryFocus(HWND) {
  ApiCall call("WinQueryFocus");
  return call.done(call.failed() ? 0 : Focus());
}

HWND WinQueryActiveWindow(HWND) {
  ApiCall call("WinQueryActiveWindow");
  return call.done(call.failed() ? 0 : ActiveFrame());
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
  ApiCall call("WinSetActiveWindow");
  if (call.failed() || !NeedWindow(hwnd)) return call.done(FALSE);
  Activate(hwnd);
  // TRUE tells that the handle named a window and activation was asked for.
  return call.done(TRUE);
}

HPOINTER WinQuerySysPointer(HWND, LONG lIdentifier, BOOL) {
  ApiCall call("WinQuerySysPointer");
  if (call.failed()) return call.done(HPOINTER{0});
  // The request for a copy is not looked at; the system's own pointer handle is returned.
  const HPOINTER hptr = SystemPointer(lIdentifier);
  if (!hptr) SetError(PMERR_INVALID_PARAMETERS);
  return call.done(hptr);
}

BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
  ApiCall call("WinSetPointer");
  if (call.failed()) return call.done(FALSE);
  // A handle that SetPointer refuses is reported as an invalid parameter.
  if (!SetPointer(hptrNew)) {
    SetError(PMERR_INVALID_PARAMETERS);
    return call.done(FALSE);
  }
  return call.done(TRUE);
}

HPOINTER WinQueryPointer(HWND) {
  ApiCall call("WinQueryPointer");
  return call.done(call.failed() ? HPOINTER{0} : CurrentPointer());
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  // A null array is accepted when there are no points to map, and the call then succeeds without
  // doing anything.
  ApiCall call("WinMapWindowPoints");
  if (call.failed() || !NeedWindow(hwndFrom) || !NeedWindow(hwndTo) || (!prgptl && cwpt > 0))
    return call.done(FALSE);
  for (LONG i = 0; i < cwpt; ++i) {
    const Point p = MapPoint(hwndFrom, hwndTo, {prgptl[i].x, prgptl[i].y});
    // Points are replaced in place, so the caller's original coordinates are gone afterwards.
    prgptl[i] = {p.x, p.y};
  }
  return call.done(TRUE);
}

BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords) {
  ApiCall call("WinMapDlgPoints");
  if (call.failed() || !NeedWindow(hwndDlg) || (!prgwptl && cwpt > 0)) return call.done(FALSE);
  // Dialog units are fractions of a character cell, and asking for 4 by 8 of them gives whole
  // numbers to scale with.
  const Size unit = DialogUnitsToPixels({4, 8});  // pixels of four and of eight units
  for (ULONG i = 0; i < cwpt; ++i) {
    if (fCalcWindowCoords) {
      // Multiplies before dividing to keep precision: with 8 pixels for 4 units, 10 units become
      // 80 / 4 = 20 pixels.
      prgwptl[i].x = prgwptl[i].x * unit.cx / 4;
      prgwptl[i].y = prgwptl[i].y * unit.cy / 8;
    } else {
      // Guards against dividing by 0. The division truncates, so mapping there and back can lose
      // one: at 7 pixels for 4 units, 5 units become 8 pixels and those become 4 units.
      prgwptl[i].x = unit.cx ? prgwptl[i].x * 4 / unit.cx : 0;
      prgwptl[i].y = unit.cy ? prgwptl[i].y * 8 / unit.cy : 0;
    }
  }
  return call.done(TRUE);
}

BOOL WinCopyRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc) {
  ApiCall call("WinCopyRect");
  if (call.failed()) return call.done(FALSE);
  // Here a missing rectangle and a wrong anchor block are reported alike, as an invalid parameter.
  if (!ValidHab(hab) || !prclDst || !prclSrc) {
    SetError(PMERR_INVALID_PARAMETERS);
    return call.done(FALSE);
  }
  *prclDst = *prclSrc;
  return call.done(TRUE);
}

BOOL WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
  ApiCall call("WinSetRect");
  if (call.failed() || !prcl) return call.done(FALSE);
  *prcl = {xLeft, yBottom, xRight, yTop};
  return call.done(TRUE);
}

BOOL WinIsRectEmpty(HAB, const RECTL* prcl) {
  ApiCall call("WinIsRectEmpty");
  // A missing rectangle counts as empty, and so does one with its edges reversed or equal: left 10
  // and right 10 enclose nothing.
  return call.done(!prcl || prcl->xRight <= prcl->xLeft || prcl->yTop <= prcl->yBottom ? TRUE : FALSE);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Declared before the call object so that it outlives it, as the function passed below holds a
  // reference to it.
  const std::string name = ApiCall::Watched() ? MessageName(msg) : std::string();
  ApiCall call("WinSendMsg", {}, [&](JsonWriter& json) {
    json.field("msg", std::string_view(name));
    json.field("hwnd", static_cast<uint64_t>(hwnd));
  });
  // Lets the fault plan pick out a single message by its name. It must come before failed() is
  // asked, or the name would play no part in the answer.
  call.alsoMatch(name);
  // A planned failure answers -1 when the plan marks it invalid, and otherwise null, which many
  // messages also give as an ordinary result.
  if (call.failed()) return call.done(call.hit().invalid ? MRFROMLONG(-1) : MRESULT(nullptr));
  if (!Initialized() || !NeedWindow(hwnd)) return call.done(MRESULT(nullptr));
  return call.done(SendMsg(hwnd, msg, mp1, mp2));
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ApiCall call("WinPostMsg");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  return call.done(PostMsg(hwnd, msg, mp1, mp2) ? TRUE : FALSE);
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND, ULONG, ULONG) {
  ApiCall call("WinGetMsg");
  // FALSE ends the usual message loop, so a refused call, a bad argument or a missing queue ends
  // it too. The window and message filters are ignored.
  if (call.failed() || !ValidHab(hab) || !pqmsg || !Sys().hmq) return call.done(FALSE);
  return call.done(GetMsg(*pqmsg) ? TRUE : FALSE);
}

BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND, ULONG, ULONG, ULONG fl) {
  ApiCall call("WinPeekMsg");
  if (call.failed() || !ValidHab(hab) || !pqmsg) return call.done(FALSE);
  // Without PM_REMOVE the message stays in the queue and the next call can see it again.
  return call.done(PeekMsg(*pqmsg, (fl & PM_REMOVE) != 0) ? TRUE : FALSE);
}

MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg) {
  ApiCall call("WinDispatchMsg");
  if (call.failed() || !ValidHab(hab) || !pqmsg) return call.done(MRESULT(nullptr));
  return call.done(DispatchMsg(*pqmsg));
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ApiCall call("WinDefWindowProc");
  if (call.failed() || !Initialized()) return call.done(MRESULT(nullptr));
  return call.done(DefWindowProc(hwnd, msg, mp1, mp2));
}

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  ApiCall call("WinStartTimer");
  if (call.failed() || !Initialized()) return call.done(0u);
  // Success is told by the timer's own identifier, failure by 0.
  return call.done(StartTimer(hwnd, idTimer, dtTimeout) ? idTimer : 0u);
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  ApiCall call("WinStopTimer");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  return call.done(StopTimer(hwnd, idTimer) ? TRUE : FALSE);
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  ApiCall call("WinInvalidateRect");
  if (call.failed() || !NeedWindow(hwnd)) return call.done(FALSE);
  // A missing rectangle means the whole window; a given one is changed from edges to origin and
  // size, so 10, 5, 30, 15 become a 20 by 10 area at (10, 5).
  if (prcl) {
    const Rect r{prcl->xLeft, prcl->yBottom, prcl->xRight - prcl->xLeft, prcl->yTop - prcl->yBottom};
    Invalidate(hwnd, &r, fIncludeChildren != FALSE);
  } else {
    Invalidate(hwnd, nullptr, fIncludeChildren != FALSE);
  }
  return call.done(TRUE);
}

BOOL WinUpdateWindow(HWND hwnd) {
  ApiCall call("WinUpdateWindow");
  if (call.failed() || !NeedWindow(hwnd)) return call.done(FALSE);
  // The window is checked but not passed on: the update is not confined to it.
  UpdateAndPresent();
  return call.done(TRUE);
}

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg,
                PVOID pCreateParams) {
  // The dialog's number, as text, tells one dialog from another in the trace.
  ApiCall call("WinLoadDlg", ApiCall::Watched() ? std::to_string(idDlg) : std::string());
  if (call.failed() || !Initialized()) return call.done(0);
  // Loads the dialog without running it; WinProcessDlg does that, and WinDlgBox joins both steps.
  return call.done(LoadDialog(hwndParent, hwndOwner, pfnDlgProc, idDlg, pCreateParams));
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ApiCall call("WinDefDlgProc");
  if (call.failed() || !Initialized()) return call.done(MRESULT(nullptr));
  return call.done(DefDlgProc(hwndDlg, msg, mp1, mp2));
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  ApiCall call("WinDismissDlg");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  return call.done(DismissDlg(hwndDlg, usResult) ? TRUE : FALSE);
}

ULONG WinProcessDlg(HWND hwndDlg) {
  ApiCall call("WinProcessDlg");
  if (call.failed() || !NeedWindow(hwndDlg)) return call.done(static_cast<ULONG>(DID_ERROR));
  // The dialog is not destroyed here, so its fields can still be read after the result is known
  // and the caller destroys it.
  return call.done(ProcessDlg(hwndDlg));
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE, ULONG idDlg,
                PVOID pCreateParams) {
  ApiCall call("WinDlgBox", ApiCall::Watched() ? std::to_string(idDlg) : std::string());
  if (call.failed() || !Initialized()) return call.done(static_cast<ULONG>(DID_ERROR));
  const HWND dlg = LoadDialog(hwndParent, hwndOwner, pfnDlgProc, idDlg, pCreateParams);
  // A dialog that cannot be loaded gives the same DID_ERROR as a refused call, and there is
  // nothing to destroy.
  if (!dlg) return call.done(static_cast<ULONG>(DID_ERROR));
  const ULONG result = ProcessDlg(dlg);
  // The result is kept first and the window destroyed afterwards, so the caller gets no handle to
  // clean up.
  DestroyWindow(dlg);
  return call.done(result);
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ApiCall call("WinSendDlgItemMsg");
  if (call.failed() || !Initialized()) return call.done(MRESULT(nullptr));
  const HWND item = WindowFromId(hwndDlg, idItem);
  // A missing item gives null, which cannot be told from an item that answers 0.
  return call.done(item ? SendMsg(item, msg, mp1, mp2) : nullptr);
}

BOOL WinAlarm(HWND, ULONG rgfType) {
  ApiCall call("WinAlarm");
  // Asks for the harness and not for Initialized(), so that a program can still sound its alarm
  // after WinInitialize has failed.
  if (call.failed() || !SessionHarness()) return call.done(FALSE);
  Alarm(rgfType);
  return call.done(TRUE);
}

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
  ApiCall call("WinMessageBox");
  // A queue is required besides a running system; without one the answer is MBID_ERROR, as for a
  // planned failure.
  if (call.failed() || !Initialized() || !Sys().hmq) return call.done(static_cast<ULONG>(MBID_ERROR));
  return call.done(
      MessageBox(hwndOwner, pszText ? pszText : "", pszCaption ? pszCaption : "", idWindow, flStyle));
}
