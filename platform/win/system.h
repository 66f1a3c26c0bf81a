// The per-process window-system state: the one place where the platform keeps
// globals. Everything else reaches it through Sys().
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <os2.h>

#include "display/display.h"
#include "win/observer.h"
#include "win/presentation_space.h"
#include "win/window.h"
#include "win/wm.h"

namespace pm {

class Harness;

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG periodMs;
  uint32_t dueMs;
};

struct System {
  // First, so that it goes last: everything below may still refer to its surface.
  std::unique_ptr<Display> display;
  std::unique_ptr<Harness> harness;
  // WinInitialize succeeded. A failed start leaves the system down but keeps the
  // harness (and the display, if it opened), so that the program's later calls are
  // still traced and its alarm still sounds.
  bool up = false;
  bool accessible = false;  // PM_A11Y, or the backend's default: serve the accessibility bus
  // The bridge starts once the first frame is out, at the queue's first idle moment:
  // finding the bus and registering must not hold the first frame up.
  bool accessibilityWaiting = false;

  // Anchor block and queue: one thread, so at most one of each.
  HAB hab = 0;
  HMQ hmq = 0;
  ERRORID lastError = 0;

  HandleTable<Window> windows{5};
  HandleTable<PresentationSpace> spaces{1};  // the program's presentation spaces
  std::vector<std::unique_ptr<WindowClass>> classes;

  std::deque<QMSG> posted;          // WinPostMsg, in order
  std::deque<InputEvent> rawInput;  // events from the display or the script, not yet routed
  std::deque<QMSG> input;           // mouse and keyboard messages routed and waiting
  std::vector<Timer> timers;
  bool quitPosted = false;

  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
  bool focusRestoring = false;  // within RestoreFocus
  std::vector<HWND> modal;      // innermost last

  // Desktop areas painted since the last present, by the window owning the canvas
  // (the desktop, or a top-level window with its own).
  std::vector<std::pair<HWND, Rect>> dirty;
  std::chrono::steady_clock::time_point lastPresent;
  int64_t paintSequence = 0;
  size_t invalidCount = 0;  // windows with a non-empty invalid rectangle

  // Mouse state for double clicks and motion.
  Point lastPointer;
  HPOINTER pointer = 0;  // the pointer showing, 0 before any was set
  uint32_t lastClickTime = 0;
  Point lastClickPos;
  int lastClickButton = 0;
  bool buttonDown[4] = {};

  MessageHook hook;
  // The windows whose WM_CREATE runs, innermost last, with the size of their control data.
  std::vector<std::pair<HWND, size_t>> creating;
  int sendDepth = 0;
  HWND handlingHwnd = 0;  // the innermost message a window procedure is handling, for
  ULONG handlingMsg = 0;  // the out-of-memory line

  // Last, so that it goes first, while the display it may watch is still there.
  std::vector<std::unique_ptr<WindowObserver>> observers;
};

System& Sys();
// The system while it is up, else null: one call where Initialized() and Sys() take two.
System* SysIfStarted();
// Whether the window system is up (WinInitialize succeeded and WinTerminate not yet called).
bool Initialized();
// The harness of the session that is up, or whose start failed after its settings were
// read; null before the first WinInitialize, after WinTerminate, or when they were malformed.
Harness* SessionHarness();
// Reads the harness settings for a new session, dropping what an earlier failed start
// left; false with the reason on standard error when a setting is malformed.
bool ReadSettings();
// Opens the display the settings ask for and loads the default font; false, with the
// reason on standard error, when either cannot be had.
bool OpenDisplay();
// Brings the window system up on the open display: the desktop and the predefined classes.
void StartSystem();
// The queue has nothing to do: what waits for the first frame (the accessibility
// bridge) starts, the first time, with that frame sent to the host first.
void StartWhenIdle();
// Takes the system down for good (WinTerminate).
void StopSystem();

}  // namespace pm
