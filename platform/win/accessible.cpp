/*
 * Finds the accessible part registered with a window's class, falling back to a plain panel, and
 * supplies ready-made name, role and message helpers that parts can use.
 */
#include "win/accessible.h"

#include "win/wm.h"

namespace pm {

const AccessiblePart kPlainAccessiblePart{.role = [](HWND, int) { return AccessibleRole::Panel; }};

const AccessiblePart& AccessiblePartOf(HWND hwnd) {
  const Window* w = Find(hwnd);
  return w && w->cls && w->cls->accessible ? *w->cls->accessible : kPlainAccessiblePart;
}

std::string TextWithoutMnemonic(std::string text) {
  // Only the first tilde goes: "~Save ~as" becomes "Save ~as".
  if (const size_t tilde = text.find('~'); tilde != std::string::npos) text.erase(tilde, 1);
  return text;
}

std::string AccessibleWindowText(HWND hwnd, int) { return TextWithoutMnemonic(WindowText(hwnd)); }

AccessibleRole ListRole(HWND, int item) { return item < 0 ? AccessibleRole::List : AccessibleRole::ListItem; }

LONG AnswerOf(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return LONGFROMMR(SendMsg(hwnd, msg, mp1, mp2));
}

}  // namespace pm
