// In-process costs of the window system, through os2.h as a program calls it: message
// dispatch (sent, and posted then fetched and dispatched) and a full repaint of the
// desktop holding the notebook program (invalidate everything, paint, present). The
// backend is PM_BACKEND's (headless when it is not set).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <os2.h>

#include "folvex.h"
#include "notebook.h"
#include "shell.h"
#include "sizing.h"

namespace {

constexpr char kCounterClass[] = "BenchCounter";

MRESULT CounterProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) return MRFROMLONG(LONGFROMMP(mp1) + 1);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The window system and the notebook program's frame, made once for all benchmarks.
struct Session {
  HAB hab = 0;
  HMQ hmq = 0;
  HWND counter = 0;
  HWND frame = 0;

  Session() {
    setenv("PM_BACKEND", "headless", 0);
    hab = WinInitialize(0);
    hmq = hab ? WinCreateMsgQueue(hab, 0) : 0;
    if (!hmq) std::abort();
    WinRegisterClass(hab, kCounterClass, CounterProc, 0, 0);
    counter =
        WinCreateWindow(HWND_DESKTOP, kCounterClass, "", 0, 0, 0, 1, 1, 0, HWND_BOTTOM, 1, nullptr, nullptr);
    ULONG flags =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST | FCF_ICON;
    HWND client = 0;
    WinRegisterClass(hab, SZ_CLIENTCLASS, wpClient, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, SZ_CLIENTCLASS, nullptr, 0, 0, ID_RESOURCE, &client);
    if (!counter || !frame || !TurnToFirstPage(client) || !SetFramePos(frame)) std::abort();
    WinSetWindowText(frame, SZ_TITLE);
    WinUpdateWindow(HWND_DESKTOP);
  }
};

Session& TheSession() {
  static Session session;
  return session;
}

void BM_SendMsg(benchmark::State& state) {
  const HWND hwnd = TheSession().counter;
  LONG n = 0;
  for (auto _ : state) n = LONGFROMMR(WinSendMsg(hwnd, WM_USER, MPFROMLONG(n), nullptr));
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMsg);

void BM_PostGetDispatch(benchmark::State& state) {
  Session& s = TheSession();
  QMSG qmsg;
  for (auto _ : state) {
    WinPostMsg(s.counter, WM_USER, nullptr, nullptr);
    WinGetMsg(s.hab, &qmsg, 0, 0, 0);
    WinDispatchMsg(s.hab, &qmsg);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostGetDispatch);

void BM_FullRepaint(benchmark::State& state) {
  TheSession();
  for (auto _ : state) {
    WinInvalidateRect(HWND_DESKTOP, nullptr, TRUE);
    WinUpdateWindow(HWND_DESKTOP);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
