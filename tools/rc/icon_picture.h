// Icons kept as text pictures, turned into the platform's colour-pointer files.
//
// A picture file holds comment lines (starting with #), palette lines
// `colour C rrggbb` that give a character one of at most 16 colours, and 32 rows of
// 32 characters, the top row first: one character per pixel, '.' for transparent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rc {

inline constexpr int kIconSize = 32;

// The colour-pointer file of the picture: a bitmap-array header ('BA'), then two
// colour-pointer headers ('CP', with 12-byte bitmap info headers): the 1-bit AND/XOR
// mask pair, 32 x 64 (the XOR mask in the lower half, the AND mask in the upper
// half), and the 4-bit colour image, 32 x 32, with its 16-colour palette; then the
// bits of both, rows bottom-up, each row padded to 32 bits. Throws ScriptError
// naming the line of `file` that is wrong.
std::vector<unsigned char> PointerFromPicture(std::string_view text, const std::string& file);

}  // namespace rc
