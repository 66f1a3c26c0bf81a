// The accessible part the entry field and the multi-line field share: a text named by
// its label, editable unless read-only, whose caret and selection each reads through
// its own messages (`text`).
#pragma once

#include "win/accessible.h"

namespace pm {

template <bool MultiLine>
void TextFieldStates(HWND hwnd, int, AccessibleStates& states) {
  const AccessibleText* text = AccessiblePartOf(hwnd).text;
  if (text && text->editable && text->editable(hwnd)) states.push_back(AccessibleState::Editable);
  states.push_back(MultiLine ? AccessibleState::MultiLine : AccessibleState::SingleLine);
}

template <bool MultiLine>
constexpr AccessiblePart TextFieldPart(const AccessibleText* text) {
  return {.role = [](HWND, int) { return AccessibleRole::Text; },
          .labelled = true,
          .focusable = true,
          .states = TextFieldStates<MultiLine>,
          .text = text};
}

}  // namespace pm
