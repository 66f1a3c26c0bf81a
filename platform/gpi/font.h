// The default font inside the drawing layer: one scaled font that measuring and
// drawing share, so that text lands exactly where it was measured.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gpi/painter.h"

namespace pm {
struct Look;
}  // namespace pm

namespace pm::font {

// The x extent of one laid-out character, [left, right).
struct Span {
  int32_t left = 0;
  int32_t right = 0;
};

// Text laid out on one line, from x = 0 on the baseline (y = 0, device orientation).
struct Line {
  std::vector<cairo_glyph_t> glyphs;
  // Character boundaries: edges[i] is the x where character i starts and offsets[i] its
  // byte offset in the source (a mnemonic `~` belongs to the character it marks); the
  // last entries are the width and the source length.
  std::vector<int32_t> edges;
  std::vector<size_t> offsets;
  int32_t width = 0;
  std::optional<Span> mnemonic;  // the underlined character
};

// In the font at the look's scale; the glyphs draw only in that font.
Line Layout(const Look& look, std::string_view utf8, bool mnemonic);

// A glyph's coverage as the font draws it, its origin the pen position.
using GlyphImage = Coverage;
// Drawn once, the first time it is asked for.
const GlyphImage& ImageOf(const Look& look, unsigned long index);

// The scaled font to draw with at the look's scale; nullptr when no font could be loaded (text then
// measures by the average width and draws nothing).
cairo_scaled_font_t* ScaledFont(const Look& look);

// A laid-out glyph's index names its font too (the UI font or a fallback for
// characters it lacks): the font and the glyph's index in it.
struct FontGlyph {
  cairo_scaled_font_t* font;
  unsigned long index;
};
FontGlyph Resolve(const Look& look, unsigned long index);
// What the default font is looked for as, in order, for the message when none is found.
std::string FontsSearched();

// Rows below the baseline where the mnemonic underline sits.
inline constexpr int32_t kUnderlineDrop = 2;

}  // namespace pm::font
