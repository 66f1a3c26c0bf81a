// Reading dialog templates (DLGTEMPLATE) as the resource compiler lays them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace pm {

struct DialogItemTemplate {
  size_t parent = 0;       // index of the item this one is a child of (the root: itself, 0)
  uint32_t classAtom = 0;  // a predefined class's atom (win/classes.h); 0 when className names it
  std::string className;   // a registered class
  std::string text;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint16_t id = 0;
  std::span<const unsigned char> ctlData;  // into the template's bytes; empty when none
};

struct DialogTemplate {
  uint16_t codepage = 0;
  std::vector<DialogItemTemplate> items;  // the dialog window first, then depth first
  std::optional<size_t> focusItem;        // the item to get the focus first, when named
};

// Reads a template from its bytes with every offset, length and count checked. The
// answer refers into `bytes` (control data), or is a message naming what is out of place.
std::variant<DialogTemplate, std::string> ReadDialogTemplate(std::span<const unsigned char> bytes);

}  // namespace pm
