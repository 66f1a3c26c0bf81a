// Dialog templates: the items a script describes, and their DLGTEMPLATE bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace rc {

// A predefined class by the low word of its class value, or a registered class by name.
using WindowClass = std::variant<uint16_t, std::string>;

struct DialogItem {
  WindowClass windowClass;
  std::string text;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  std::vector<unsigned char> controlData;
  // PRESPARAM entries (ULONG id, ULONG cb, cb bytes each), without the block's length.
  std::vector<unsigned char> presParams;
  std::vector<DialogItem> children;
};

struct DialogTemplate {
  uint16_t codepage = 437;
  DialogItem root;
};

// The template's bytes, or nullopt when it does not fit the 16-bit offsets of the format.
std::optional<std::vector<unsigned char>> WriteTemplate(const DialogTemplate& dialog);

// A template read back from its bytes, item by item in stored order.
struct TemplateHeader {
  uint16_t cbTemplate, type, codepage, offadlgti, fsTemplateStatus, iItemFocus, coffPresParams;
};

struct TemplateItem {
  int depth;  // 0 for the root item, 1 for its children, ...
  uint16_t fsItemStatus, cChildren;
  WindowClass windowClass;
  std::string text;
  uint32_t style;
  int16_t x, y, cx, cy;
  uint16_t id;
  std::vector<unsigned char> controlData;
  std::vector<unsigned char> presParams;  // the whole block, its length included
};

struct ReadBackTemplate {
  TemplateHeader header;
  std::vector<TemplateItem> items;
};

// nullopt when any field, offset or length of the template is out of place.
std::optional<ReadBackTemplate> ReadTemplate(std::span<const unsigned char> bytes);

}  // namespace rc
