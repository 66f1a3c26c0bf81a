/*
 * Places a base character and its marks by running them through HarfBuzz on the FreeType face
 * behind a Cairo scaled font. ShapeCluster goes through one shared table of HarfBuzz functions,
 * filled on its first call, and returns no glyphs when that table is unusable. The range test for
 * marks stands apart and needs no library.
 */
#include "gpi/shaping.h"

#include <cairo-ft.h>
#include <dlfcn.h>
#include <hb-ft.h>
#include <hb.h>

namespace pm::font {

namespace {

// The few HarfBuzz functions shaping needs, looked up in the library once.
struct HarfBuzz {
  decltype(&hb_buffer_create) bufferCreate = nullptr;
  decltype(&hb_buffer_destroy) bufferDestroy = nullptr;
  decltype(&hb_buffer_add_utf8) bufferAddUtf8 = nullptr;
  decltype(&hb_buffer_guess_segment_properties) guessProperties = nullptr;
  decltype(&hb_buffer_get_glyph_infos) glyphInfos = nullptr;
  decltype(&hb_buffer_get_glyph_positions) glyphPositions = nullptr;
  decltype(&hb_ft_font_create_referenced) ftFontCreate = nullptr;
  decltype(&hb_font_destroy) fontDestroy = nullptr;
  decltype(&hb_shape) shape = nullptr;

  // Open clears shape if any lookup failed, so this one pointer answers for the whole table.
  bool ok() const { return shape != nullptr; }

  static const HarfBuzz& Get() {
    // Initialised once, so a failed load is remembered and not tried again.
    static const HarfBuzz hb = Open();
    return hb;
  }

 private:
  static HarfBuzz Open() {
    HarfBuzz hb;
#if defined(__EMSCRIPTEN__)
    // WebAssembly loads no libraries at run time: the web build links HarfBuzz in.
    hb = {&hb_buffer_create, &hb_buffer_destroy, &hb_buffer_add_utf8, &hb_buffer_guess_segment_properties,
          &hb_buffer_get_glyph_infos, &hb_buffer_get_glyph_positions, &hb_ft_font_create_referenced,
          &hb_font_destroy, &hb_shape};
    return hb;
#endif
    void* lib = dlopen("libharfbuzz.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return hb;
    bool all = true;
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      all = all && fn;
    };
    find(hb.bufferCreate, "hb_buffer_create");
    find(hb.bufferDestroy, "hb_buffer_destroy");
    find(hb.bufferAddUtf8, "hb_buffer_add_utf8");
    find(hb.guessProperties, "hb_buffer_guess_segment_properties");
    find(hb.glyphInfos, "hb_buffer_get_glyph_infos");
    find(hb.glyphPositions, "hb_buffer_get_glyph_positions");
    find(hb.ftFontCreate, "hb_ft_font_create_referenced");
    find(hb.fontDestroy, "hb_font_destroy");
    find(hb.shape, "hb_shape");
    if (!all) hb.shape = nullptr;  // the library stays open: its code may be in use
    return hb;
  }
};

}  // namespace

bool IsCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

std::vector<PlacedGlyph> ShapeCluster(cairo_scaled_font_t* font, std::string_view cluster) {
  const HarfBuzz& hb = HarfBuzz::Get();
  std::vector<PlacedGlyph> out;
  if (!hb.ok() || !font || cluster.empty()) return out;
  // The face is locked at the scaled font's size, so HarfBuzz measures in its pixels.
  FT_Face face = cairo_ft_scaled_font_lock_face(font);
  // Past this point the face is locked: a new early return would have to unlock it and release the
  // font and buffer.
  if (!face) return out;
  hb_font_t* hbFont = hb.ftFontCreate(face);
  hb_buffer_t* buffer = hb.bufferCreate();
  hb.bufferAddUtf8(buffer, cluster.data(), static_cast<int>(cluster.size()), 0,
                   static_cast<int>(cluster.size()));
  // Sets direction, script and language from the text; hb_shape needs a direction.
  hb.guessProperties(buffer);
  hb.shape(hbFont, buffer, nullptr, 0);
  unsigned count = 0;
  // Both arrays belong to the buffer, so they are read before it is destroyed. After shaping,
  // codepoint holds a glyph index, not a character.
  const hb_glyph_info_t* infos = hb.glyphInfos(buffer, &count);
  const hb_glyph_position_t* positions = hb.glyphPositions(buffer, &count);
  constexpr double kUnit = 64.0;  // HarfBuzz over FreeType counts 26.6 fixed point
  double penX = 0;
  for (unsigned i = 0; i < count; ++i) {
    // Offsets shift this glyph alone, while advances move the pen for the next. The y sign flips
    // because HarfBuzz counts upwards: a y_offset of 128 gives y = -2.
    out.push_back({infos[i].codepoint, penX + positions[i].x_offset / kUnit, -positions[i].y_offset / kUnit});
    penX += positions[i].x_advance / kUnit;
  }
  hb.bufferDestroy(buffer);
  // The font holds a reference to the face, so it goes before the unlock.
  hb.fontDestroy(hbFont);
  cairo_ft_scaled_font_unlock_face(font);
  return out;
}

}  // namespace pm::font
