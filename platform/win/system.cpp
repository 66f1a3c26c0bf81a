#include "win/system.h"

#include <cstdio>
#include <cstdlib>

#include "a11y/bridge.h"
#include "controls/controls.h"
#include "display/browser.h"
#include "gpi/font.h"
#include "gpi/scale.h"
#include "harness/harness.h"
#include "win/desktop.h"
#include "win/frame.h"
#include "win/msgbox.h"
#include "win/out_of_memory.h"

namespace pm {

namespace {
// The density at which the look is drawn at its own pixel sizes.
constexpr double kBaseDpi = 96.0;
// Constant-initialised, so that reaching it needs no check that it was set up.
std::unique_ptr<System> instance;
}  // namespace

System& Sys() { return *instance; }
System* SysIfStarted() { return instance && instance->up ? instance.get() : nullptr; }
bool Initialized() { return instance && instance->up; }
Harness* SessionHarness() { return instance ? instance->harness.get() : nullptr; }

bool ReadSettings() {
  InstallOutOfMemoryReport();
  instance.reset();
  SetScaleQuarters(kQuartersPerUnit);
  std::string problem;
  auto harness = Harness::FromEnvironment(problem);
  if (!harness) {
    std::fputs((problem + "\n").c_str(), stderr);
    return false;
  }
  // On by default where a user sits at a real display (X11, Wayland).
  const Backend backend = harness->backend();
  const auto accessible = a11y::Wanted(backend == Backend::Headless || backend == Backend::Browser, problem);
  if (!accessible) {
    std::fputs((problem + "\n").c_str(), stderr);
    return false;
  }
  instance = std::make_unique<System>();
  instance->harness = std::move(harness);
  instance->accessible = *accessible;
  return true;
}

bool OpenDisplay() {
  System& sys = Sys();
  const Size size = sys.harness->desktopSize();
  if (sys.harness->backend() == Backend::Headless) {
    sys.display = MakeHeadlessDisplay(size.cx, size.cy);
  } else if (sys.harness->backend() == Backend::Wayland) {
    // The compositor sizes the windows; a desktop size has no host window to take it.
    sys.display = MakeWaylandDisplay();
    if (!sys.display && sys.harness->backendChosen()) {
      std::fputs("Wayland display: trying X11 instead\n", stderr);
      sys.display = MakeX11Display(0, 0);
    }
  } else if (sys.harness->backend() == Backend::Browser) {
    const bool given = sys.harness->desktopSizeGiven();
    sys.display = MakeBrowserDisplay(given ? size.cx : 0, given ? size.cy : 0);
  } else {
    const bool virtualDesktop = sys.harness->desktopSizeGiven();
    sys.display = MakeX11Display(virtualDesktop ? size.cx : 0, virtualDesktop ? size.cy : 0);
  }
  if (!sys.display) return false;
  // The font is loaded below at the session's scale: PM_SCALE, else the host's Xft.dpi
  // (96 is 1) or the Wayland outputs' scale. The headless desktop stays at 1 unless
  // told, so its pictures keep their pixels.
  int quarters = kQuartersPerUnit;
  if (const std::optional<int> asked = sys.harness->scaleQuarters()) {
    quarters = *asked;
  } else if (sys.harness->backend() == Backend::X11) {
    if (const std::optional<double> dpi = sys.display->hostDpi()) quarters = NearestScaleQuarters(*dpi / kBaseDpi);
  } else if (sys.harness->backend() == Backend::Browser) {
    quarters = NearestScaleQuarters(BrowserPixelRatio());
  } else if (const std::optional<double> host = sys.display->hostScale()) {
    quarters = NearestScaleQuarters(*host);
  }
  SetScaleQuarters(quarters);
  sys.display->useScale(quarters);
  // Without a font every text would be invisible: better to say so and not start.
  if (!font::ScaledFont()) {
    std::fputs(("No usable font: looked for " + font::FontsSearched() + "\n").c_str(), stderr);
    return false;
  }
  return true;
}

void StartSystem() {
  System& sys = Sys();
  sys.up = true;
  const Rect desktop = sys.display->size();
  sys.harness->recorder().begin({desktop.cx, desktop.cy}, NowMs());
  RegisterDesktopClass();
  RegisterFrameClasses();
  RegisterControlClasses();
  RegisterMessageBoxClass();
  CreateDesktopWindow();
  sys.accessibilityWaiting = sys.accessible;
}

void StartWhenIdle() {
  System& sys = Sys();
  if (!sys.accessibilityWaiting) return;
  sys.accessibilityWaiting = false;
  sys.display->flush();
  a11y::Start();
}

void StopSystem() {
  if (!instance) return;
  Sys().harness->finish();
  instance.reset();
  SetScaleQuarters(kQuartersPerUnit);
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
