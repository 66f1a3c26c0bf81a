/*
 * Registers the desktop's class and builds its window directly as a record stored under the fixed
 * handle HWND_DESKTOP. RegisterDesktopClass must run first, since CreateDesktopWindow looks the
 * class up by name.
 */
#include "win/desktop.h"

#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/system.h"

namespace pm {

namespace {

constexpr char kDesktopClass[] = "PM_Desktop";
static_assert(HWND_DESKTOP == kDesktopWindow);

MRESULT DesktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      PaintSession ps(hwnd);
      ps.painter().fill(ps.area(), palette::kDesktop);
      return nullptr;
    }
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void RegisterDesktopClass() { RegisterClass(kDesktopClass, DesktopProc, CS_CLIPCHILDREN, 0); }

void CreateDesktopWindow() {
  System& sys = Sys();
  auto w = std::make_unique<Window>();
  w->cls = FindClass(kDesktopClass);
  w->pfnwp = DesktopProc;
  w->rect = sys.display->size();
  w->style = WS_VISIBLE | WS_CLIPCHILDREN;
  w->created = true;
  // Taken before the move empties w, so the handle can still be written into the record.
  Window* raw = w.get();
  raw->hwnd = sys.windows.addAt(HWND_DESKTOP, std::move(w));
  Invalidate(HWND_DESKTOP);
}

}  // namespace pm
