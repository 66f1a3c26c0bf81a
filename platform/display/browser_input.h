// What the browser backend makes of the page's DOM input and asks of its CSS: pure
// functions, so that they are the same in the page and in the native tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "display/display.h"

namespace pm {

// A KeyboardEvent as the page saw it: `key` and `code` as the DOM names them.
struct BrowserKey {
  std::string_view key;
  std::string_view code;
  bool up = false;
  bool shift = false, ctrl = false, alt = false;
};

// The platform's key event for a DOM key event; nullopt for one that types nothing by
// itself (a dead key, an unknown name, a key inside a composition).
std::optional<InputEvent> KeyEventFromBrowser(const BrowserKey& key);
// A character the page's text composition (an input method, or a dead key the browser
// composed) produced, as the key event that types it.
InputEvent CharacterEventFromBrowser(char32_t c);
// The platform's button (1 left, 2 right, 3 middle) for MouseEvent.button; 0 for none.
int ButtonFromBrowser(int domButton);
// The CSS cursor for a pointer shape.
std::string_view CssCursorFor(PointerShape shape);

}  // namespace pm
