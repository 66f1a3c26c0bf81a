/*
 * Catches a std::bad_alloc at its last stop, the terminate handler. HandlingMessage scopes keep
 * the window and message being worked on in the System, nesting as messages do, and OnTerminate
 * reads that record for its line. HandlingSnapshot puts the record back where the exception was
 * caught after all.
 */
#include "win/out_of_memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#include "win/message_names.h"
#include "win/system.h"
#include "win/wm.h"

namespace pm {

namespace {

// The process's terminate handler is process-wide itself; this is the one it replaced.
std::terminate_handler previousHandler = nullptr;

// An exception_ptr cannot be examined directly, so it is rethrown and sorted by the catch clauses.
bool IsOutOfMemory(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Memory is short: the line is put together in a fixed buffer and written directly.
[[noreturn]] void ReportOutOfMemory() {
  char line[256];
  const System* sys = SysIfStarted();
  const HWND hwnd = sys ? sys->handlingHwnd : 0;
  const ULONG msg = sys ? sys->handlingMsg : 0;
  const Window* w = hwnd ? Find(hwnd) : nullptr;
  const char* msgName = KnownMessageName(msg);
  int length = 0;
  if (w && w->cls) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%04lX", static_cast<unsigned long>(msg));
    length = std::snprintf(line, sizeof line, "out of memory while a %s window handled %s\n",
                           w->cls->name.c_str(), msgName ? msgName : number);
  } else {
    length = std::snprintf(line, sizeof line, "out of memory while the program ran outside any message\n");
  }
  [[maybe_unused]] const ssize_t written =
      length > 0 ? ::write(STDERR_FILENO, line, static_cast<size_t>(length)) : 0;
  // Skips destructors and atexit handlers, which might need memory again.
  std::_Exit(1);
}

[[noreturn]] void OnTerminate() {
  if (IsOutOfMemory(std::current_exception())) ReportOutOfMemory();
  if (previousHandler) previousHandler();
  std::abort();
}

}  // namespace

void InstallOutOfMemoryReport() {
  // ReadSettings may call this repeatedly; a second install would save OnTerminate as its own
  // predecessor and make it call itself.
  if (std::get_terminate() == OnTerminate) return;
  previousHandler = std::set_terminate(OnTerminate);
}

HandlingMessage::HandlingMessage(HWND hwnd, ULONG msg)
    : outerHwnd_(std::exchange(Sys().handlingHwnd, hwnd)),
      outerMsg_(std::exchange(Sys().handlingMsg, msg)),
      exceptionsBefore_(std::uncaught_exceptions()) {}

HandlingMessage::~HandlingMessage() {
  // The count is compared, not tested for zero: a scope opened during unwinding starts at 1 and
  // still restores if it ends at 1.
  if (std::uncaught_exceptions() > exceptionsBefore_) return;
  Sys().handlingHwnd = outerHwnd_;
  Sys().handlingMsg = outerMsg_;
}

HandlingSnapshot::HandlingSnapshot() : hwnd_(Sys().handlingHwnd), msg_(Sys().handlingMsg) {}

void HandlingSnapshot::restore() const {
  Sys().handlingHwnd = hwnd_;
  Sys().handlingMsg = msg_;
}

}  // namespace pm
