// Any bytes as a dialog template, loaded under a headless window system: the load
// either fails with an error code and leaves no window, or gives a dialog that can be
// shown, painted, dumped and destroyed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <os2.h>

#include "harness/harness.h"
#include "win/dialog.h"
#include "win/wm.h"

namespace {

size_t DesktopChildren() { return pm::Find(HWND_DESKTOP)->children.size(); }

bool StartHeadless() {
  setenv("PM_BACKEND", "headless", 1);
  setenv("PM_DESKTOP", "640x480", 1);
  unsetenv("PM_SCRIPT");
  unsetenv("PM_TRACE");
  unsetenv("PM_FAULTS");
  const HAB hab = WinInitialize(0);
  return hab && WinCreateMsgQueue(hab, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = StartHeadless();
  if (!started) std::abort();
  const size_t before = DesktopChildren();
  const HWND dlg = pm::LoadDialogFromTemplate(HWND_DESKTOP, 0, nullptr, data, size, nullptr);
  if (!dlg) {
    if (ERRORIDERROR(WinGetLastError(WinQueryAnchorBlock(HWND_DESKTOP))) == 0) std::abort();
    if (DesktopChildren() != before) std::abort();
    return 0;
  }
  pm::SetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
  pm::UpdateAll();
  pm::DumpWindows();
  pm::DestroyWindow(dlg);
  if (DesktopChildren() != before) std::abort();
  return 0;
}
