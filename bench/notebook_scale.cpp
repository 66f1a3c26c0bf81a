// notebook_scale N [--presented] [--no-page-windows]: a program, written against
// os2.h like any other, whose frame's client is a notebook of N major-tab pages.
// Every page has a page window (a dialog-like WC_FRAME child of the client holding an
// entry field and a static text), unless --no-page-windows. It turns to every page in
// order with BKM_TURNTOPAGE, running the queue until idle (everything painted) after
// each turn, which the system presents at most once a display frame; with --presented
// it updates the frame (WinUpdateWindow) after each turn, which presents the turn to
// the display before the next one. The frame is 800 x 600, as in other toolkits' runs. Then it closes. It prints how long each phase took, as one line of
// NAME=VALUE pairs; the backend is PM_BACKEND's.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <os2.h>

namespace {

constexpr ULONG kNotebookId = 1;
constexpr ULONG kEntryId = 100;
constexpr ULONG kTextId = 101;
constexpr char kClientClass[] = "ScaleClient";
constexpr LONG kFrameWidth = 800, kFrameHeight = 600;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE) {
    const HWND notebook = WinWindowFromID(hwnd, kNotebookId);
    if (notebook)
      WinSetWindowPos(notebook, 0, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                      SWP_MOVE | SWP_SIZE | SWP_SHOW);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Runs the queue until nothing is left to do (everything painted); `present` then
// puts what was painted on the display at once.
bool RunUntilIdle(HAB hab, HWND frame, bool present) {
  QMSG qmsg;
  while (WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_REMOVE)) {
    if (qmsg.msg == WM_QUIT) return false;
    WinDispatchMsg(hab, &qmsg);
  }
  return !present || WinUpdateWindow(frame);
}

HWND CreatePageWindow(HWND client, ULONG index) {
  char title[32];
  std::snprintf(title, sizeof title, "Page %lu", static_cast<unsigned long>(index));
  const HWND page = WinCreateWindow(client, WC_FRAME, title, 0, 0, 0, 300, 200, client, HWND_TOP,
                                    1000 + index, nullptr, nullptr);
  if (!page) return 0;
  WinCreateWindow(page, WC_STATIC, "Name:", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 10, 150, 80, 20,
                  page, HWND_TOP, kTextId, nullptr, nullptr);
  WinCreateWindow(page, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL, 100, 150, 180,
                  20, page, HWND_TOP, kEntryId, nullptr, nullptr);
  return page;
}

int Fail(const char* what) {
  std::fprintf(stderr, "notebook_scale: %s failed\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const long pages = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  bool presented = false, pageWindows = true, usage = pages < 1;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--presented") == 0)
      presented = true;
    else if (std::strcmp(argv[i], "--no-page-windows") == 0)
      pageWindows = false;
    else
      usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: notebook_scale [PAGES [--presented] [--no-page-windows]]\n");
    return 2;
  }
  const Clock::time_point start = Clock::now();
  const HAB hab = WinInitialize(0);
  if (!hab) return Fail("WinInitialize");
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) return Fail("WinCreateMsgQueue");
  if (!WinRegisterClass(hab, kClientClass, ClientProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0))
    return Fail("WinRegisterClass");
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
  HWND client = 0;
  const HWND frame =
      WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, "Notebook scale", 0, 0, 0, &client);
  if (!frame) return Fail("WinCreateStdWindow");
  const HWND notebook = WinCreateWindow(
      client, WC_NOTEBOOK, nullptr, WS_VISIBLE | BKS_MAJORTABRIGHT | BKS_BACKPAGESBR | BKS_STATUSTEXTCENTER,
      0, 0, 0, 0, client, HWND_TOP, kNotebookId, nullptr, nullptr);
  if (!notebook) return Fail("WinCreateWindow(WC_NOTEBOOK)");
  // The window the other toolkits' scale runs use: 800 x 600.
  WinSetWindowPos(frame, HWND_TOP, 20, 20, kFrameWidth, kFrameHeight, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  const double startup = SecondsSince(start);

  const Clock::time_point insertStart = Clock::now();
  std::vector<ULONG> ids;
  ids.reserve(static_cast<size_t>(pages));
  for (long i = 0; i < pages; ++i) {
    const ULONG id =
        LONGFROMMR(WinSendMsg(notebook, BKM_INSERTPAGE, nullptr,
                              MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
    if (!id) return Fail("BKM_INSERTPAGE");
    char text[64];
    std::snprintf(text, sizeof text, "~%ld", i + 1);
    WinSendMsg(notebook, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(text));
    std::snprintf(text, sizeof text, "Page %ld of %ld", i + 1, pages);
    WinSendMsg(notebook, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(text));
    if (pageWindows) {
      const HWND page = CreatePageWindow(client, static_cast<ULONG>(i));
      if (!page) return Fail("WinCreateWindow(page)");
      if (!WinSendMsg(notebook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page)))
        return Fail("BKM_SETPAGEWINDOWHWND");
    }
    ids.push_back(id);
  }
  if (!RunUntilIdle(hab, frame, true)) return Fail("the first paint");
  const double insert = SecondsSince(insertStart);
  // What the heap holds once every page is in: a second reading of memory per page,
  // beside the peak RSS the driver reads.
  const size_t heapBytes = mallinfo2().uordblks;

  const Clock::time_point turnStart = Clock::now();
  for (ULONG id : ids) {
    if (!WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(id), nullptr)) return Fail("BKM_TURNTOPAGE");
    if (!RunUntilIdle(hab, frame, presented)) return Fail("a turn");
  }
  const double turns = SecondsSince(turnStart);

  const Clock::time_point closeStart = Clock::now();
  WinPostMsg(frame, WM_CLOSE, nullptr, nullptr);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  const double close = SecondsSince(closeStart);

  std::printf(
      "pages=%ld startup_s=%.6f insert_s=%.6f turns_s=%.6f close_s=%.6f total_s=%.6f per_turn_us=%.3f "
      "heap_bytes=%zu\n",
      pages, startup, insert, turns, close, SecondsSince(start), turns / static_cast<double>(pages) * 1e6,
      heapBytes);
  return 0;
}
