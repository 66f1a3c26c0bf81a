// Colour indices onto the one palette.
#include "gpi/palette.h"

#include <array>

#include "os2.h"

namespace pm::palette {

namespace {

constexpr std::array<Rgb, 16> kStandardTable{{
    {255, 255, 255},  // CLR_BACKGROUND
    {0, 0, 255},      // CLR_BLUE
    {255, 0, 0},      // CLR_RED
    {255, 0, 255},    // CLR_PINK
    {0, 255, 0},      // CLR_GREEN
    {0, 255, 255},    // CLR_CYAN
    {255, 255, 0},    // CLR_YELLOW
    {0, 0, 0},        // CLR_NEUTRAL
    {128, 128, 128},  // CLR_DARKGRAY
    {0, 0, 128},      // CLR_DARKBLUE
    {128, 0, 0},      // CLR_DARKRED
    {128, 0, 128},    // CLR_DARKPINK
    {0, 128, 0},      // CLR_DARKGREEN
    {0, 128, 128},    // CLR_DARKCYAN
    {128, 128, 0},    // CLR_BROWN
    {204, 204, 204},  // CLR_PALEGRAY
}};

// The system colours, SYSCLR_SHADOWHILITEBGND (-50) to SYSCLR_HELPHILITE (-10).
constexpr int32_t kFirstSystemColour = SYSCLR_SHADOWHILITEBGND;
constexpr std::array<Rgb, 41> kSystemTable{{
    kHighlight,          // SYSCLR_SHADOWHILITEBGND
    kHighlightText,      // SYSCLR_SHADOWHILITEFGND
    kDark,               // SYSCLR_SHADOWTEXT
    kField,              // SYSCLR_ENTRYFIELD
    kDisabledText,       // SYSCLR_MENUDISABLEDTEXT
    kHighlightText,      // SYSCLR_MENUHILITE
    kHighlight,          // SYSCLR_MENUHILITEBGND
    kPage,               // SYSCLR_PAGEBACKGROUND
    kFace,               // SYSCLR_FIELDBACKGROUND
    kLight,              // SYSCLR_BUTTONLIGHT
    kFace,               // SYSCLR_BUTTONMIDDLE
    kDark,               // SYSCLR_BUTTONDARK
    kOutline,            // SYSCLR_BUTTONDEFAULT
    kDark,               // SYSCLR_TITLEBOTTOM
    kDark,               // SYSCLR_SHADOW
    kLight,              // SYSCLR_ICONTEXT: on the desktop
    kFace,               // SYSCLR_DIALOGBACKGROUND
    kHighlightText,      // SYSCLR_HILITEFOREGROUND
    kHighlight,          // SYSCLR_HILITEBACKGROUND
    kInactiveTitle,      // SYSCLR_INACTIVETITLETEXTBGND
    kActiveTitle,        // SYSCLR_ACTIVETITLETEXTBGND
    kInactiveTitleText,  // SYSCLR_INACTIVETITLETEXT
    kActiveTitleText,    // SYSCLR_ACTIVETITLETEXT
    kText,               // SYSCLR_OUTPUTTEXT
    kText,               // SYSCLR_WINDOWSTATICTEXT
    kFace,               // SYSCLR_SCROLLBAR
    kDesktop,            // SYSCLR_BACKGROUND
    kActiveTitle,        // SYSCLR_ACTIVETITLE
    kInactiveTitle,      // SYSCLR_INACTIVETITLE
    kFace,               // SYSCLR_MENU
    kField,              // SYSCLR_WINDOW
    kOutline,            // SYSCLR_WINDOWFRAME
    kText,               // SYSCLR_MENUTEXT
    kText,               // SYSCLR_WINDOWTEXT
    kActiveTitleText,    // SYSCLR_TITLETEXT
    kFace,               // SYSCLR_ACTIVEBORDER
    kFace,               // SYSCLR_INACTIVEBORDER
    kFace,               // SYSCLR_APPWORKSPACE
    kField,              // SYSCLR_HELPBACKGROUND
    kText,               // SYSCLR_HELPTEXT
    kHighlight,          // SYSCLR_HELPHILITE
}};
static_assert(kFirstSystemColour + static_cast<int32_t>(kSystemTable.size()) - 1 == SYSCLR_HELPHILITE);

}  // namespace

Rgb FromIndex(int32_t lColor) {
  if (lColor >= kFirstSystemColour && lColor <= SYSCLR_HELPHILITE)
    return kSystemTable[lColor - kFirstSystemColour];
  if (lColor == CLR_WHITE) return {255, 255, 255};
  if (lColor == CLR_BLACK) return {0, 0, 0};
  if (lColor >= CLR_BACKGROUND && lColor <= CLR_PALEGRAY) return StandardColour(lColor);
  return kText;
}

Rgb StandardColour(int index) {
  if (index < 0 || index >= static_cast<int>(kStandardTable.size())) return kText;
  return kStandardTable[index];
}

}  // namespace pm::palette
