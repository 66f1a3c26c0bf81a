/*
 * Spells resource type numbers as text through a switch on the RT_ constants.
 */
#include "resource.h"

#include <os2.h>

namespace rc {

std::string TypeName(uint32_t type) {
  switch (type) {
    case RT_POINTER: return "RT_POINTER";
    case RT_BITMAP: return "RT_BITMAP";
    case RT_MENU: return "RT_MENU";
    case RT_DIALOG: return "RT_DIALOG";
    case RT_STRING: return "RT_STRING";
    case RT_DLGINCLUDE: return "RT_DLGINCLUDE";
    // Decimal, so an unlisted 0x1F4 gives "500".
    default: return std::to_string(type);
  }
}

}  // namespace rc
