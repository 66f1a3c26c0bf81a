#include "win/system.h"

#include <cstdio>
#include <cstdlib>

#include "a11y/bridge.h"
#include "controls/controls.h"
#include "harness/harness.h"
#include "win/desktop.h"
#include "win/frame.h"
#include "win/msgbox.h"

namespace pm {

namespace {
// Constant-initialised, so that reaching it needs no check that it was set up.
std::unique_ptr<System> instance;
}  // namespace

System& Sys() { return *instance; }
System* SysIfStarted() { return instance.get(); }
bool Initialized() { return instance != nullptr; }

bool StartSystem() {
  auto sys = std::make_unique<System>();
  std::string problem;
  auto harness = Harness::FromEnvironment(problem);
  if (!harness) {
    std::fputs((problem + "\n").c_str(), stderr);
    return false;
  }
  const auto accessible = a11y::Wanted(harness->backend() == Backend::Headless, problem);
  if (!accessible) {
    std::fputs((problem + "\n").c_str(), stderr);
    return false;
  }
  const DesktopSize size = harness->desktopSize();
  if (harness->backend() == Backend::Headless) {
    sys->display = MakeHeadlessDisplay(size.width, size.height);
  } else {
    sys->display = MakeX11Display(size.width, size.height);
  }
  if (!sys->display) return false;
  sys->harness = std::move(harness);
  instance = std::move(sys);
  RegisterDesktopClass();
  RegisterFrameClasses();
  RegisterControlClasses();
  RegisterMessageBoxClass();
  CreateDesktopWindow();
  if (*accessible) a11y::Start();
  return true;
}

void StopSystem() {
  if (!instance) return;
  Sys().harness->finish();
  instance.reset();
}

void SetError(USHORT error, USHORT severity) {
  if (Initialized()) Sys().lastError = (static_cast<ERRORID>(severity) << 16) | error;
}

void ClearError() {
  if (Initialized()) Sys().lastError = 0;
}

KeepError::KeepError() : saved_(Initialized() ? Sys().lastError : 0) {}
KeepError::~KeepError() {
  if (Initialized()) Sys().lastError = saved_;
}

Display& TheDisplay() { return *Sys().display; }

}  // namespace pm
