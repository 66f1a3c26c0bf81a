// In-process costs of the window system, through os2.h as a program calls it: message
// dispatch (sent, and posted then fetched and dispatched) and a full repaint of the
// desktop holding the notebook program (invalidate everything, paint, present), and a
// key typed into the first page's upper MLE holding 50 000 characters, and the caret
// and the selection moved in it, until painted.
// The backend is PM_BACKEND's (headless when it is not set).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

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

// The first window with this id among the descendants of `parent`, depth first.
HWND FindDescendant(HWND parent, USHORT id) {
  for (HWND child = WinQueryWindow(parent, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT)) {
    if (WinQueryWindowUShort(child, QWS_ID) == id) return child;
    if (HWND found = FindDescendant(child, id)) return found;
  }
  return 0;
}

void SendChar(HWND hwnd, USHORT flags, USHORT chr, USHORT vk) {
  WinSendMsg(hwnd, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(chr, vk));
}

// The first page's upper MLE holding 50 000 characters, as prose (words and spaces, a
// paragraph every 600 or so) or as one word, with the caret in the middle.
HWND MleHolding50000(bool prose) {
  TheSession();
  const HWND mle = FindDescendant(HWND_DESKTOP, MLE_PAGE1_TOP);
  if (!mle) std::abort();
  std::string text;
  const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
  for (size_t i = 0; text.size() < 50000; ++i) {
    text += prose ? words[i % std::size(words)] : "x";
    if (prose) text += i % 97 == 96 ? "\n" : " ";
  }
  text.resize(50000);
  WinSetWindowText(mle, text.c_str());
  WinSetFocus(HWND_DESKTOP, mle);
  WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(25000), MPFROMLONG(25000));
  WinUpdateWindow(HWND_DESKTOP);
  return mle;
}

// A key typed in the middle and taken back again, each painted; the figure is the
// time per key.
void TypeInto(benchmark::State& state, bool prose) {
  const HWND mle = MleHolding50000(prose);
  for (auto _ : state) {
    SendChar(mle, KC_CHAR, 'w', 0);
    WinUpdateWindow(HWND_DESKTOP);
    SendChar(mle, KC_VIRTUALKEY, 0, VK_BACKSPACE);
    WinUpdateWindow(HWND_DESKTOP);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  WinSetWindowText(mle, "");
}

void BM_TypeIntoProse(benchmark::State& state) { TypeInto(state, true); }
BENCHMARK(BM_TypeIntoProse)->Unit(benchmark::kMicrosecond);

void BM_TypeIntoOneWord(benchmark::State& state) { TypeInto(state, false); }
BENCHMARK(BM_TypeIntoOneWord)->Unit(benchmark::kMicrosecond);

// The caret a line down and back up, then the selection a line down with Shift and
// back, each painted; the figure is the time per move.
void BM_CaretMovesIn50000(benchmark::State& state) {
  const HWND mle = MleHolding50000(true);
  for (auto _ : state) {
    for (const USHORT shift : {USHORT{0}, USHORT{KC_SHIFT}}) {
      SendChar(mle, KC_VIRTUALKEY | shift, 0, VK_DOWN);
      WinUpdateWindow(HWND_DESKTOP);
      SendChar(mle, KC_VIRTUALKEY | shift, 0, VK_UP);
      WinUpdateWindow(HWND_DESKTOP);
    }
  }
  state.SetItemsProcessed(state.iterations() * 4);
  WinSetWindowText(mle, "");
}
BENCHMARK(BM_CaretMovesIn50000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
