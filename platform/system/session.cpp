#include "system/session.h"

#include <cstdio>
#include <cstdlib>

#include "a11y/bridge.h"
#include "controls/controls.h"
#include "display/browser.h"
#include "gpi/font.h"
#include "gpi/look.h"
#include "gpi/scale.h"
#include "harness/harness.h"
#include "win/desktop.h"
#include "win/frame.h"
#include "win/msgbox.h"
#include "win/out_of_memory.h"
#include "win/system.h"

namespace pm {

bool ReadSettings() {
  InstallOutOfMemoryReport();
  DropSystem();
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
  System& sys = NewSystem();
  sys.harness = std::move(harness);
  sys.accessible = *accessible;
  return true;
}

bool OpenDisplay() {
  System& sys = Sys();
  const Harness& harness = *SessionHarness();
  const Size size = harness.desktopSize();
  if (harness.backend() == Backend::Headless) {
    sys.display = MakeHeadlessDisplay(size.cx, size.cy);
  } else if (harness.backend() == Backend::Wayland) {
    // The compositor sizes the windows; a desktop size has no host window to take it.
    sys.display = MakeWaylandDisplay();
    if (!sys.display && harness.backendChosen()) {
      std::fputs("Wayland display: trying X11 instead\n", stderr);
      sys.display = MakeX11Display(0, 0);
    }
  } else if (harness.backend() == Backend::Browser) {
    const bool given = harness.desktopSizeGiven();
    sys.display = MakeBrowserDisplay(given ? size.cx : 0, given ? size.cy : 0);
  } else {
    const bool virtualDesktop = harness.desktopSizeGiven();
    sys.display = MakeX11Display(virtualDesktop ? size.cx : 0, virtualDesktop ? size.cy : 0);
  }
  if (!sys.display) return false;
  // The font is loaded below at the session's scale: PM_SCALE, else the host's Xft.dpi
  // (96 is 1) or the Wayland outputs' scale. The headless desktop stays at 1 unless
  // told, so its pictures keep their pixels.
  int quarters = kQuartersPerUnit;
  if (const std::optional<int> asked = harness.scaleQuarters()) {
    quarters = *asked;
  } else if (harness.backend() == Backend::X11) {
    if (const std::optional<double> dpi = sys.display->hostDpi()) quarters = NearestScaleQuarters(*dpi / kBaseDpi);
  } else if (harness.backend() == Backend::Browser) {
    quarters = NearestScaleQuarters(BrowserPixelRatio());
  } else if (const std::optional<double> host = sys.display->hostScale()) {
    quarters = NearestScaleQuarters(*host);
  }
  sys.scaleQuarters = quarters;
  sys.display->useScale(quarters);
  // Without a font every text would be invisible: better to say so and not start.
  if (!font::ScaledFont(LookAt(quarters))) {
    std::fputs(("No usable font: looked for " + font::FontsSearched() + "\n").c_str(), stderr);
    return false;
  }
  return true;
}

void StartSystem() {
  System& sys = Sys();
  sys.up = true;
  const Rect desktop = sys.display->size();
  SessionHarness()->recorder().begin({desktop.cx, desktop.cy}, sys.scaleQuarters, NowMs());
  RegisterDesktopClass();
  RegisterFrameClasses();
  RegisterControlClasses();
  RegisterMessageBoxClass();
  CreateDesktopWindow();
  if (sys.accessible) {
    sys.firstIdle = [] {
      Sys().display->flush();  // what was painted goes out before the bus is looked for
      a11y::Start();
    };
  }
}

void StopSystem() {
  if (!SessionSystem()) return;
  SessionHarness()->finish();
  DropSystem();
}

}  // namespace pm
