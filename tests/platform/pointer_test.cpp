// Decoding pointer files: the program's icon as built from its text picture, and
// damaged files, which must never be read out of bounds.
#include "dos/pointer.h"

#include <cairo.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <os2.h>

#include "dos/resource_table.h"

namespace pm {
namespace {

constexpr uint32_t kTransparent = 0;
constexpr size_t kXorMaskBits = 120;  // the icon file's mask bits; its XOR half comes first
constexpr size_t kColourHeader = 46;

std::vector<unsigned char> IconFile() {
  const ResourceEntry* entry = FindResource(RT_POINTER, 1);
  if (!entry) return {};
  return {entry->data, entry->data + entry->size};
}

// The picture the icon is built from, as ARGB: every pixel of resources/book.icon.txt.
std::vector<uint32_t> PictureArgb() {
  std::ifstream in(std::string(SOURCE_DIR) + "/resources/book.icon.txt");
  std::map<char, uint32_t> colours{{'.', kTransparent}};
  std::vector<uint32_t> pixels;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("colour ")) {
      colours[line[7]] = 0xFF000000 | std::stoul(line.substr(9), nullptr, 16);
    } else if (line.size() == 32) {
      for (char c : line) pixels.push_back(colours.at(c));
    }
  }
  return pixels;
}

// Writes the icon scaled 8 times over a desktop-coloured background, for people to look at.
void WritePng(const Icon& icon, const std::string& path) {
  constexpr int kScale = 8;
  const int size = icon.size * kScale;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0.5, 0.5);
  cairo_paint(cr);
  std::vector<uint32_t> pixels = icon.argb;
  cairo_surface_t* image =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                          CAIRO_FORMAT_ARGB32, icon.size, icon.size, icon.size * 4);
  cairo_scale(cr, kScale, kScale);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(image);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(DecodePointer, TheProgramsIconIsTheBookPicture) {
  const std::vector<unsigned char> file = IconFile();
  ASSERT_FALSE(file.empty());
  auto icon = DecodePointer(file);
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->size, 32);
  ASSERT_EQ(icon->argb.size(), 32u * 32u);
  WritePng(*icon, std::string(BINARY_DIR) + "/icon.png");

  for (size_t corner : {0u, 31u, 31u * 32u, 32u * 32u - 1u})
    EXPECT_EQ(icon->argb[corner], kTransparent) << corner;
  EXPECT_EQ(icon->argb[16 * 32 + 16] >> 24, 0xFFu) << "the centre is opaque";
  const std::vector<uint32_t> picture = PictureArgb();
  ASSERT_EQ(picture.size(), 32u * 32u);
  for (size_t i = 0; i < picture.size(); ++i) {
    ASSERT_EQ(icon->argb[i], picture[i]) << "pixel " << i % 32 << ", " << i / 32 << " from the top";
  }
}

TEST(DecodePointer, MaskHalvesAndMonochrome) {
  std::vector<unsigned char> file = IconFile();
  ASSERT_EQ(file.size(), 888u);
  // The top-left pixel is the leftmost bit of the top row, stored last in the XOR half:
  // with its AND bit set, XOR 1 inverts the screen, shown black.
  std::vector<unsigned char> inverted = file;
  inverted[kXorMaskBits + 31 * 4] |= 0x80;
  auto icon = DecodePointer(inverted);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->argb[0], 0xFF000000u);
  EXPECT_EQ(icon->argb[1], kTransparent);

  // As a monochrome icon only the masks count: opaque pixels are black where XOR is 0.
  std::vector<unsigned char> mono = file;
  mono[14] = 'I';
  mono[15] = 'C';
  auto monoIcon = DecodePointer(mono);
  ASSERT_TRUE(monoIcon);
  EXPECT_EQ(monoIcon->argb[0], kTransparent);
  EXPECT_EQ(monoIcon->argb[16 * 32 + 16], 0xFF000000u);
}

TEST(DecodePointer, WithoutTheArrayHeader) {
  const std::vector<unsigned char> file = IconFile();
  ASSERT_EQ(file.size(), 888u);
  // A lone colour pointer: the same headers at offset 0, the bit offsets moved by 14.
  std::vector<unsigned char> lone(file.begin() + 14, file.end());
  for (size_t offBits : {size_t{10}, kColourHeader - 14 + 10}) {
    const unsigned value = lone[offBits] | lone[offBits + 1] << 8;
    lone[offBits] = static_cast<unsigned char>(value - 14);
    lone[offBits + 1] = static_cast<unsigned char>((value - 14) >> 8);
  }
  auto icon = DecodePointer(lone);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->argb, DecodePointer(file)->argb);
}

TEST(DecodePointer, RejectsTruncatedFiles) {
  const std::vector<unsigned char> file = IconFile();
  ASSERT_EQ(file.size(), 888u);
  for (size_t length = 0; length < file.size(); ++length) {
    EXPECT_FALSE(DecodePointer(std::span(file).first(length))) << "cut at " << length;
  }
}

TEST(DecodePointer, RejectsDamagedHeaders) {
  const std::vector<unsigned char> file = IconFile();
  ASSERT_EQ(file.size(), 888u);
  struct Damage {
    const char* what;
    size_t offset;
    unsigned char value;
  };
  const Damage damages[] = {
      {"unknown type", 14, 'X'},
      {"colour header of another type", kColourHeader + 1, 'I'},
      {"info header size", 28, 40},
      {"two planes", 36, 2},
      {"mask of 3 bits", 38, 3},
      {"mask not twice as high", 34, 33},
      {"zero width", 32, 0},
      {"colour image of another width", kColourHeader + 18, 16},
      {"mask bits past the end", 25, 0x10},
      {"colour bits past the end", kColourHeader + 11, 0x10},
  };
  for (const Damage& damage : damages) {
    std::vector<unsigned char> damaged = file;
    damaged[damage.offset] = damage.value;
    EXPECT_FALSE(DecodePointer(damaged)) << damage.what;
  }
  // Any other single damaged byte decodes to something or nothing, never out of bounds.
  for (size_t at = 0; at < kXorMaskBits; ++at) {
    for (unsigned char value : {0x00, 0x01, 0x7F, 0xFF}) {
      std::vector<unsigned char> damaged = file;
      damaged[at] = value;
      (void)DecodePointer(damaged);
    }
  }
}

}  // namespace
}  // namespace pm
