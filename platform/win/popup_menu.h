// A popup menu: a column of items under a point, chosen by mouse or keyboard. The
// choice is posted to its owner as WM_SYSCOMMAND (a system menu) or WM_COMMAND.
#pragma once

#include <string>
#include <vector>

#include <os2.h>

#include "base/geometry.h"
#include "display/display.h"

namespace pm {

struct PopupItem {
  std::string text;   // "~" marks the mnemonic
  USHORT command;
  bool enabled;
  std::string accel;  // shown at the right
};

// Opens the menu on one side of `anchor` (desktop pixels: a point is an empty rectangle
// there), as the display places it relative to the owner's top-level window.
HWND OpenPopupMenu(HWND owner, std::vector<PopupItem> items, const Rect& anchor, PopupRequest::Side side,
                   ULONG commandMsg = WM_SYSCOMMAND);
MRESULT PopupMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm
