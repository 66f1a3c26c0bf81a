// A presentation space handed to the program (WinGetPS, WinBeginPaint).
#pragma once

#include <memory>

#include <os2.h>

#include "win/wm.h"

namespace pm {

struct PresentationSpace {
  HWND hwnd = 0;
  std::unique_ptr<PaintSession> session;
};

}  // namespace pm
