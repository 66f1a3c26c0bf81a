// Combining marks placed on the character they belong to. Each character is measured
// alone (its advance), but a mark drawn at its own pen position lands beside its base
// instead of over or under it: a base with its marks is shaped by HarfBuzz, which
// places the marks as the font says. HarfBuzz is opened only when the first mark is
// met, so that text without marks never loads it.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pm::font {

// Whether the character is a combining mark drawn over or under the one before it.
bool IsCombiningMark(char32_t code);

struct PlacedGlyph {
  unsigned long index = 0;  // in the font shaped with
  double x = 0;             // from the cluster's start, device orientation (y down)
  double y = 0;
};

// The glyphs of `cluster` (a base character and its marks) in `font`, as HarfBuzz
// places them; empty when HarfBuzz is not there or cannot shape it.
std::vector<PlacedGlyph> ShapeCluster(cairo_scaled_font_t* font, std::string_view cluster);

}  // namespace pm::font
