// The alarm and the beep: what the user hears, traced either way.
#include "gpi/painter.h"
#include "win/look_of.h"
#include "win/system.h"

namespace pm {

// Also after a failed start, which may have left no display to ring.
void Alarm(ULONG style) {
  Sys().harness->alarm(style);
  if (Sys().display) Sys().display->alarm(static_cast<int>(style));
}

void Beep(ULONG hz, ULONG ms) {
  Sys().harness->beep(hz, ms);
  Sys().display->beep(hz, ms);
}

Size DialogUnitsToPixels(HWND hwnd, Size du) {
  const FontMetrics& fm = LookOf(hwnd).font;
  return {du.cx * fm.aveCharWidth / 4, du.cy * fm.height / 8};
}

}  // namespace pm
