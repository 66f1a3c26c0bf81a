// WC_STATIC: text and group boxes on the dialog background. Statics never take the
// focus; a mnemonic in one moves the focus to the next tab stop (the dialog manager
// does that on their WM_MATCHMNEMONIC).
#include "controls/controls.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "gpi/style.h"
#include "win/accessible.h"
#include "win/dialog.h"
#include "win/wm.h"

namespace pm {

namespace {

constexpr ULONG kPrimaryStyles = 0x001F;
// The DT_ bits of an SS_TEXT style that place and break the text.
constexpr ULONG kTextLayout = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_MNEMONIC | DT_WORDBREAK;

void Paint(HWND hwnd) {
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Window* w = Find(hwnd);
  if (!w) return;
  const Rect r = WindowRect(hwnd);
  p.fill(r, palette::kFace);
  switch (w->style & kPrimaryStyles) {
    case SS_TEXT: {
      const bool grey = !IsEnabled(hwnd) || (w->style & DT_HALFTONE);
      p.textIn(r, w->text, grey ? palette::kDisabledText : palette::kText, w->style & kTextLayout);
      return;
    }
    case SS_GROUPBOX: style::GroupBox(p, r, w->text); return;
    default: return;
  }
}

// Group box titles always show their mnemonic; text shows it with DT_MNEMONIC.
bool MatchesMnemonic(HWND hwnd, uint32_t chr) {
  const Window* w = Find(hwnd);
  if (!w) return false;
  const ULONG primary = w->style & kPrimaryStyles;
  const bool shows = primary == SS_GROUPBOX || (primary == SS_TEXT && (w->style & DT_MNEMONIC));
  return shows && HasMnemonic(w->text, chr);
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    case WM_MATCHMNEMONIC: return MRFROMLONG(MatchesMnemonic(hwnd, SHORT1FROMMP(mp1)) ? TRUE : FALSE);
    case WM_ENABLE: Invalidate(hwnd); return nullptr;
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

bool IsGroupBox(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w && (w->style & kPrimaryStyles) == SS_GROUPBOX;
}

// Text labels the field beside it; a group box holds the controls within it.
const AccessiblePart kAccessible{
    .role = [](HWND hwnd, int) { return IsGroupBox(hwnd) ? AccessibleRole::Panel : AccessibleRole::Label; },
    .name = AccessibleWindowText,
    .holdsSiblings = IsGroupBox,
};

}  // namespace

void RegisterStaticClass() {
  RegisterPredefinedClass(kStaticAtom, StaticProc, CS_SIZEREDRAW, 0, &kAccessible);
}

}  // namespace pm
