#include "win/system.h"

#include <utility>

namespace pm {

namespace {
// Constant-initialised, so that reaching it needs no check that it was set up.
std::unique_ptr<System> instance;
}  // namespace

System& Sys() { return *instance; }
System* SysIfStarted() { return instance && instance->up ? instance.get() : nullptr; }
bool Initialized() { return instance && instance->up; }
System* SessionSystem() { return instance.get(); }

System& NewSystem() {
  instance = std::make_unique<System>();
  return *instance;
}

void DropSystem() { instance.reset(); }

void RunFirstIdle() {
  if (const auto run = std::exchange(Sys().firstIdle, nullptr)) run();
}

void SetError(USHORT error, USHORT severity) {
  if (Initialized()) Sys().lastError = (static_cast<ERRORID>(severity) << 16) | error;
}

KeepError::KeepError() : saved_(Initialized() ? Sys().lastError : 0) {}
KeepError::~KeepError() {
  if (Initialized()) Sys().lastError = saved_;
}

Display& TheDisplay() { return *Sys().display; }

}  // namespace pm
