// Decoding of the platform's pointer and icon files (RT_POINTER resources).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pm {

struct Icon {
  int size;                    // width and height in pixels
  std::vector<uint32_t> argb;  // size * size premultiplied ARGB32 pixels, row 0 at the top
};

// The first image of a pointer file: an optional bitmap array header ('BA'), then
// a colour icon or pointer ('CI', 'CP': an AND/XOR mask bitmap of twice the height
// followed by a colour bitmap) or a monochrome one ('IC', 'PT': the mask bitmap
// alone), with 12-byte bitmap info headers, rows bottom-up and padded to 32 bits.
// Where the AND mask is 1 the pixel is transparent (XOR 0) or inverts the screen
// (XOR 1, shown black); elsewhere it takes the colour image (or, for monochrome, black
// or white by the XOR mask). nullopt for anything malformed.
std::optional<Icon> DecodePointer(std::span<const unsigned char> file);

}  // namespace pm
