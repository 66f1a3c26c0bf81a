// The dialog keyboard interface: Tab and Shift+Tab visit the tab stops in child order,
// the arrows move within a group (checking radio buttons on the way), a mnemonic
// activates its control (or, on a static text, the tab stop after it), Escape cancels
// and Enter presses the default push button.
#include "win/dialog_keys.h"

#include <algorithm>

#include "base/utf8.h"
#include "win/dialog.h"
#include "win/input_params.h"
#include "win/wm.h"

namespace pm {

namespace {

ULONG DialogCode(HWND hwnd) { return LONGFROMMR(SendMsg(hwnd, WM_QUERYDLGCODE)); }

ULONG StyleOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w ? w->style : 0;
}

// Its own visibility counts, not its dialog's: a dialog not yet shown still has an order.
bool Usable(HWND hwnd) { return (StyleOf(hwnd) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

bool CanTakeFocus(HWND hwnd) { return Usable(hwnd) && !(DialogCode(hwnd) & DLGC_STATIC); }

bool IsTabStop(HWND hwnd) { return (StyleOf(hwnd) & WS_TABSTOP) && CanTakeFocus(hwnd); }

std::vector<HWND> ItemsOf(HWND dlg) {
  const Window* w = Find(dlg);
  return w ? w->children : std::vector<HWND>{};
}

// The dialog's child that is or holds `hwnd` (a combo box holds its entry field), or 0.
HWND ItemOf(HWND dlg, HWND hwnd) {
  for (const Window* w = Find(hwnd); w; w = Find(w->parent))
    if (w->parent == dlg) return w->hwnd;
  return 0;
}

// The first item after `from` in direction `step` (+1 or -1), wrapping round to `from`
// itself, that `accept` takes; when `from` is none of them, the search starts at the
// first (or last) item. 0 when none is accepted.
template <typename Accept>
HWND Cycle(const std::vector<HWND>& items, HWND from, int step, Accept accept) {
  const auto n = static_cast<long>(items.size());
  const auto it = std::find(items.begin(), items.end(), from);
  const long start = it != items.end() ? it - items.begin() : step > 0 ? -1 : n;
  for (long k = 1; k <= n; ++k) {
    const HWND candidate = items[static_cast<size_t>(((start + step * k) % n + n) % n)];
    if (accept(candidate)) return candidate;
  }
  return 0;
}

bool Tab(HWND dlg, HWND current, int step) {
  if (const HWND next = Cycle(ItemsOf(dlg), current, step, IsTabStop)) SetFocus(next);
  return true;
}

bool Arrow(HWND current, int step) {
  if (!current) return false;
  const HWND next = Cycle(GroupOf(current), current, step, CanTakeFocus);
  if (!next || next == current) return true;
  SetFocus(next);
  if (DialogCode(next) & DLGC_RADIOBUTTON) SendMsg(next, BM_CLICK);
  return true;
}

bool Mnemonic(HWND dlg, HWND current, uint32_t chr) {
  const std::vector<HWND> items = ItemsOf(dlg);
  const HWND match = Cycle(items, current, +1, [chr](HWND h) {
    return Usable(h) && SendMsg(h, WM_MATCHMNEMONIC, MPFROMSHORT(chr)) != nullptr;
  });
  if (!match) return false;
  const ULONG code = DialogCode(match);
  if (code & DLGC_STATIC) {
    if (const HWND next = Cycle(items, match, +1, IsTabStop)) SetFocus(next);
    return true;
  }
  SetFocus(match);
  if (code & DLGC_BUTTON) SendMsg(match, BM_CLICK);
  return true;
}

bool Enter(HWND dlg) {
  const std::vector<HWND> items = ItemsOf(dlg);
  const auto isDefault = [](HWND h) { return Usable(h) && (DialogCode(h) & DLGC_DEFAULT); };
  if (const auto def = std::find_if(items.begin(), items.end(), isDefault); def != items.end()) {
    SendMsg(*def, BM_CLICK);
    return true;
  }
  PostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  return true;
}

}  // namespace

bool DialogKey(HWND dlg, MPARAM mp1, MPARAM mp2) {
  const KeyStroke key = KeyOf(mp1, mp2);
  if (key.up()) return false;
  const USHORT vk = key.vk;
  const uint32_t chr = key.chr;
  const bool alt = key.alt(), ctrl = key.ctrl(), shift = key.shift();
  const HWND current = ItemOf(dlg, Focus());
  if (!alt && !ctrl) {
    switch (vk) {
      case VK_TAB: return Tab(dlg, current, shift ? -1 : +1);
      case VK_BACKTAB: return Tab(dlg, current, -1);
      case VK_UP:
      case VK_LEFT: return Arrow(current, -1);
      case VK_DOWN:
      case VK_RIGHT: return Arrow(current, +1);
      case VK_ESC:
        PostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
      case VK_NEWLINE:
      case VK_ENTER: return Enter(dlg);
      default: break;
    }
  }
  // A mnemonic needs Alt, except while a button has the focus (it types nothing).
  const bool onButton = current && (DialogCode(current) & DLGC_BUTTON);
  if (chr > ' ' && !ctrl && (alt || onButton)) return Mnemonic(dlg, current, chr);
  return false;
}

HWND FirstTabStop(HWND dlg) { return Cycle(ItemsOf(dlg), 0, +1, IsTabStop); }

std::vector<HWND> GroupOf(HWND control) {
  const Window* w = Find(control);
  const Window* parent = w ? Find(w->parent) : nullptr;
  if (!parent) return w ? std::vector<HWND>{control} : std::vector<HWND>{};
  const std::vector<HWND>& kids = parent->children;
  const auto at = std::find(kids.begin(), kids.end(), control);
  if (at == kids.end()) return {control};
  const auto startsGroup = [](HWND h) { return (StyleOf(h) & WS_GROUP) != 0; };
  auto first = at;
  while (first != kids.begin() && !startsGroup(*first)) --first;
  const auto last = std::find_if(at + 1, kids.end(), startsGroup);
  return {first, last};
}

bool HasMnemonic(std::string_view text, uint32_t chr) {
  const size_t tilde = text.find('~');
  if (tilde == std::string_view::npos || tilde + 1 >= text.size() || chr == 0) return false;
  const Utf8Step step = DecodeUtf8(text, tilde + 1);
  const auto fold = [](uint32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return step.valid && fold(static_cast<uint32_t>(step.code)) == fold(chr);
}

}  // namespace pm
