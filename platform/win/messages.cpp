// Sending, posting, the queue and default processing: the one dispatch point.
#include <algorithm>
#include <cstdio>

#include "harness/harness.h"
#include "win/frame.h"
#include "win/input.h"
#include "win/message_names.h"
#include "win/paint_internal.h"
#include "win/pointer_shape.h"
#include "win/out_of_memory.h"
#include "win/system.h"

namespace pm {

namespace {

// Carries messages from their sources to window procedures. SendMsg calls the procedure at once,
// while posted messages and display input wait in System's queues until GetMsg or PeekMsg takes
// them. TakeQueued sets the order: posted messages, input, due timers, then painting. The
// program's loop, or ModalLoop nested in it, hands what it took to DispatchMsg, and both routes
// end in Call, where the hook sees the message before the procedure does.
QMSG MakeMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QMSG q{};
  q.hwnd = hwnd;
  q.msg = msg;
  q.mp1 = mp1;
  q.mp2 = mp2;
  q.time = NowMs();
  q.ptl = {Sys().lastPointer.x, Sys().lastPointer.y};
  return q;
}

MRESULT Call(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MessageHook::How how) {
  Window* w = Find(hwnd);
  if (!w || !w->pfnwp) {
    SetError(PMERR_INVALID_HWND);
    return nullptr;
  }
  System& sys = Sys();
  if (sys.hook.onEnter) sys.hook.onEnter(hwnd, msg, mp1, mp2, how);
  PFNWP pfnwp = w->pfnwp;
  const HandlingMessage handling(hwnd, msg);
  sys.sendDepth++;
  MRESULT result = pfnwp(hwnd, msg, mp1, mp2);
  sys.sendDepth--;
  return result;
}

// Takes one thing to do from the queue; answers false when there is nothing.
bool TakeQueued(QMSG& qmsg, bool remove) {
  System& sys = Sys();
  if (!sys.posted.empty()) {
    qmsg = sys.posted.front();
    if (remove) sys.posted.pop_front();
    return true;
  }
  // Events are routed one at a time, and only once earlier input is taken, because RouteInput
  // picks the target from the capture and focus of that moment: a key typed after a click goes to
  // the window the click gave the focus.
  while (sys.input.empty() && !sys.rawInput.empty()) {
    const InputEvent ev = sys.rawInput.front();
    sys.rawInput.pop_front();
    RouteInput(ev);
    if (!sys.posted.empty()) return TakeQueued(qmsg, remove);
  }
  if (!sys.input.empty()) {
    qmsg = sys.input.front();
    if (remove) sys.input.pop_front();
    return true;
  }
  const uint32_t now = NowMs();
  for (Timer& t : sys.timers) {
    // The signed difference survives the wrap of the 32-bit clock: with now at 5 and the due time
    // at 0xFFFFFFFB it is 10, so the timer is due.
    if (static_cast<int32_t>(now - t.dueMs) >= 0) {
      qmsg = MakeMsg(t.hwnd, WM_TIMER, MPFROMSHORT(t.id), nullptr);
      // Counted from now, so missed periods are not made up: a timer due at 1000 with a period of
      // 100, taken at 1350, is next due at 1450.
      if (remove) t.dueMs = now + t.periodMs;
      return true;
    }
  }
  // WM_PAINT is not queued but made afresh on each call, for as long as a window needs painting.
  if (HWND h = NextWindowToPaint()) {
    qmsg = MakeMsg(h, WM_PAINT, nullptr, nullptr);
    return true;
  }
  return false;
}

int NextTimerWait() {
  System& sys = Sys();
  int wait = -1;
  const uint32_t now = NowMs();
  for (const Timer& t : sys.timers) {
    const int32_t left = static_cast<int32_t>(t.dueMs - now);
    const int ms = std::max(0, static_cast<int>(left));
    wait = wait < 0 ? ms : std::min(wait, ms);
  }
  return wait;
}

// Collects input from the display, waiting up to `timeoutMs`.
void PollDisplay(int timeoutMs) {
  System& sys = Sys();
  for (const InputEvent& ev : sys.display->wait(timeoutMs)) sys.rawInput.push_back(ev);
}

}  // namespace

void SetMessageHook(MessageHook hook) { Sys().hook = std::move(hook); }

MRESULT SendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return Call(hwnd, msg, mp1, mp2, MessageHook::How::Sent);
}

bool PostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Window 0 is allowed for messages to the loop itself, such as WM_QUIT; DispatchMsg drops them.
  if (hwnd != 0 && !Find(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return false;
  }
  Sys().posted.push_back(MakeMsg(hwnd, msg, mp1, mp2));
  return true;
}

bool PeekMsg(QMSG& qmsg, bool remove) {
  PollDisplay(0);
  if (TakeQueued(qmsg, remove)) return true;
  PresentDirtyWhenDue();
  if (Sys().dirty.empty()) StartWhenIdle();  // what was painted is out
  return false;
}

bool GetMsg(QMSG& qmsg) {
  System& sys = Sys();
  for (;;) {
    if (sys.rawInput.empty() && sys.input.empty()) PollDisplay(0);
    if (TakeQueued(qmsg, true)) return qmsg.msg != WM_QUIT;
    PresentDirty();
    StartWhenIdle();
    if (sys.harness->idle()) continue;
    int wait = NextTimerWait();
    const int harnessWait = sys.harness->waitMs();
    // A negative value sets no limit: 40 from the timers and 15 from the harness give 15, and so
    // do -1 and 15.
    if (harnessWait >= 0) wait = wait < 0 ? harnessWait : std::min(wait, harnessWait);
    PollDisplay(wait);
  }
}

MRESULT DispatchMsg(const QMSG& qmsg) {
  if (qmsg.hwnd == 0) return nullptr;
  Window* w = Find(qmsg.hwnd);
  if (!w) return nullptr;
  if (qmsg.msg == WM_PAINT) {
    EraseClientBackground(qmsg.hwnd);
    // If the area is still the same after the call, the window is marked valid, or TakeQueued
    // would offer its WM_PAINT again and again.
    const Rect before = w->invalid;
    MRESULT r = Call(qmsg.hwnd, WM_PAINT, qmsg.mp1, qmsg.mp2, MessageHook::How::Posted);
    // A procedure that painted nothing still leaves the window valid.
    if (Window* after = Find(qmsg.hwnd); after && after->invalid == before) MarkValid(*after);
    return r;
  }
  if (qmsg.msg == WM_MOUSEMOVE)
    ShowDefaultPointer(
        qmsg.hwnd, {static_cast<SHORT>(SHORT1FROMMP(qmsg.mp1)), static_cast<SHORT>(SHORT2FROMMP(qmsg.mp1))});
  if (qmsg.msg == WM_TIMER) {
    // The timer may have been stopped after its WM_TIMER was taken; the message is then dropped.
    const bool live = std::any_of(Sys().timers.begin(), Sys().timers.end(), [&](const Timer& t) {
      return t.hwnd == qmsg.hwnd && t.id == SHORT1FROMMP(qmsg.mp1);
    });
    if (!live) return nullptr;
  }
  return Call(qmsg.hwnd, qmsg.msg, qmsg.mp1, qmsg.mp2, MessageHook::How::Posted);
}

MRESULT NotifyOwner(HWND hwnd, USHORT code, MPARAM data) {
  Window* w = Find(hwnd);
  if (!w || !w->owner) return nullptr;
  return SendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), data);
}

void ModalLoop(const std::function<bool()>& done) {
  QMSG qmsg;
  // The condition is asked between messages only, so the change it waits for has to come with a
  // message.
  while (!done()) {
    if (!GetMsg(qmsg)) {
      Sys().posted.push_front(qmsg);  // leave WM_QUIT for the program's own loop
      return;
    }
    DispatchMsg(qmsg);
  }
}

void PushModal(HWND hwnd) { Sys().modal.push_back(hwnd); }
// Erased by handle and not from the end, so modal windows may finish in any order; the last one
// left in the list is the one that blocks.
void PopModal(HWND hwnd) { std::erase(Sys().modal, hwnd); }
bool BlockedByModal(HWND target) {
  const auto& modal = Sys().modal;
  return !modal.empty() && !IsDescendant(target, modal.back());
}

std::string MessageName(ULONG msg) {
  if (const char* name = KnownMessageName(msg)) return name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(msg));
  return buf;
}

MRESULT DefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  switch (msg) {
    case WM_CLOSE: PostMsg(0, WM_QUIT); return nullptr;
    case WM_PAINT: {
      PaintSession ps(hwnd);
      return nullptr;
    }
    case WM_CHAR:
      // Keys a window does not use travel on: to the window it hands them to, or else
      // to its owner.
      if (w->keysTo && Find(w->keysTo)) return SendMsg(w->keysTo, msg, mp1, mp2);
      // Each owner's procedure gets its turn at the key, until a window has no owner or the
      // desktop as its owner.
      if (w->owner && w->owner != HWND_DESKTOP) return SendMsg(w->owner, msg, mp1, mp2);
      return nullptr;
    case WM_CONTROLPOINTER: return mp2;  // the control's own pointer will do
    case WM_SYSCOMMAND:
      // The test against hwnd keeps a frame from sending the message to itself without end.
      if (HWND frame = TopFrameOf(hwnd); frame && frame != hwnd) return SendMsg(frame, msg, mp1, mp2);
      return nullptr;
    case WM_MOUSEWHEEL:
      // A wheel turned over a part that does not scroll (the field of a spin button,
      // the label of a list) scrolls what holds it.
      if (w->parent != HWND_DESKTOP && Find(w->parent)) return SendMsg(w->parent, msg, mp1, mp2);
      return nullptr;
    default: return nullptr;
  }
}

}  // namespace pm
