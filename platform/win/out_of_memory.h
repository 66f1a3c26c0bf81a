// Running out of memory where no caller can recover: one line and a failing status,
// instead of the C++ runtime's abort.
#pragma once

#include <os2.h>

namespace pm {

// Installs the handler for an uncaught std::bad_alloc: it writes "out of memory while
// ..." naming the message being handled, and ends the process with status 1. Any
// other uncaught exception goes on to the handler that was there before.
void InstallOutOfMemoryReport();

// The message the window procedures are working on, for that line; restores the outer
// one when it goes, unless an exception is leaving through it: then the innermost one
// stays for the handler to name.
class HandlingMessage {
 public:
  HandlingMessage(HWND hwnd, ULONG msg);
  ~HandlingMessage();
  HandlingMessage(const HandlingMessage&) = delete;
  HandlingMessage& operator=(const HandlingMessage&) = delete;

 private:
  HWND outerHwnd_;
  ULONG outerMsg_;
  int exceptionsBefore_;
};

// Where a caller survives a std::bad_alloc that left through window procedures: the
// message being handled as it was when this was made, put back once it is caught.
class HandlingSnapshot {
 public:
  HandlingSnapshot();
  void restore() const;

 private:
  HWND hwnd_;
  ULONG msg_;
};

}  // namespace pm
