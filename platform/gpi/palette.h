// The one palette every window and control draws with.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace pm::palette {

inline constexpr Rgb kDesktop{0, 128, 128};
inline constexpr Rgb kFace{204, 204, 204};  // dialogs, frames, buttons, the notebook window
inline constexpr Rgb kField{255, 255, 255};  // entry fields, MLEs, list boxes, containers
inline constexpr Rgb kPage{255, 255, 255};   // the notebook's default page colour
inline constexpr Rgb kLight{255, 255, 255};
inline constexpr Rgb kDark{128, 128, 128};
inline constexpr Rgb kOutline{0, 0, 0};
inline constexpr Rgb kActiveTitle{0, 0, 128};
inline constexpr Rgb kActiveTitleText{255, 255, 255};
inline constexpr Rgb kInactiveTitle{204, 204, 204};
inline constexpr Rgb kInactiveTitleText{64, 64, 64};
inline constexpr Rgb kHighlight{0, 0, 128};
inline constexpr Rgb kHighlightText{255, 255, 255};
inline constexpr Rgb kText{0, 0, 0};
inline constexpr Rgb kDisabledText{128, 128, 128};

// The colour of a SYSCLR_* index or a CLR_* index of the default colour table.
// Unknown indices give kText.
Rgb FromIndex(int32_t lColor);

// The 16 colours of the standard colour table, CLR_BACKGROUND (0) to CLR_PALEGRAY (15).
Rgb StandardColour(int index);

}  // namespace pm::palette
