/*
 * Turns a text drawing into the bytes of a colour icon. ReadPicture checks the text and collects
 * palette and rows, Pixels turns the rows into palette indexes, and PointerFromPicture writes a
 * bitmap array holding a mask bitmap and a 4-bit colour bitmap. All headers and colour tables come
 * before the pixel data, so the offsets are computed beforehand and must match the order of the
 * writes. Mistakes in the drawing are thrown as ScriptError.
 */
#include "icon_picture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "byte_writer.h"
#include "diagnostic.h"

namespace rc {

namespace {

constexpr char kTransparent = '.';
constexpr size_t kMaxColours = 16;
// Written low byte first, so the file shows the letters in reading order: B, then A.
constexpr uint16_t kBitmapArray = 'B' | 'A' << 8;
constexpr uint16_t kColourPointer = 'C' | 'P' << 8;
constexpr uint32_t kInfoHeaderSize = 12;
constexpr uint32_t kFileHeaderSize = 14 + kInfoHeaderSize;
constexpr uint32_t kArrayHeaderSize = 14 + kFileHeaderSize;
constexpr uint32_t kMaskStride = kIconSize / 8;

struct Rgb {
  uint8_t red, green, blue;
};

struct Picture {
  std::vector<std::pair<char, Rgb>> palette;
  std::vector<std::pair<std::string, int>> rows;  // text and line number
};

// Takes exactly six hex digits: ff8000 gives red 255, green 128, blue 0. The end check refuses
// text that is only partly hex.
std::optional<Rgb> ParseRgb(std::string_view hex) {
  uint32_t value = 0;
  if (hex.size() != 6) return std::nullopt;
  auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  if (error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
  return Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value)};
}

Picture ReadPicture(std::string_view text, const std::string& file) {
  Picture picture;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    // Without a final newline, find gives npos and the line runs to the end of the text; the min
    // two lines down likewise keeps remove_prefix within it.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const Location where{file, lineNumber};
    // Skipped lines have been counted already, so later messages still give the right line number.
    if (line.empty() || line.front() == '#') continue;
    if (line.starts_with("colour ")) {
      // colour C rrggbb
      if (line.size() != 15 || line[8] != ' ') throw ScriptError(where, "expected 'colour C rrggbb'");
      const char symbol = line[7];
      auto rgb = ParseRgb(line.substr(9));
      if (!rgb) throw ScriptError(where, "bad colour '" + std::string(line.substr(9)) + "'");
      if (symbol == kTransparent || symbol == ' ') throw ScriptError(where, "'.' and ' ' cannot be colours");
      for (const auto& [defined, unused] : picture.palette) {
        if (defined == symbol) throw ScriptError(where, std::string("colour '") + symbol + "' defined twice");
      }
      if (picture.palette.size() == kMaxColours) throw ScriptError(where, "more than 16 colours");
      picture.palette.emplace_back(symbol, *rgb);
      continue;
    }
    if (picture.rows.size() == kIconSize) throw ScriptError(where, "more than 32 rows");
    if (line.size() != kIconSize) {
      throw ScriptError(where, "a row has 32 pixels, this one " + std::to_string(line.size()));
    }
    picture.rows.emplace_back(std::string(line), lineNumber);
  }
  if (picture.rows.size() != kIconSize) {
    throw ScriptError({file, 0}, "the picture has " + std::to_string(picture.rows.size()) + " rows, not 32");
  }
  return picture;
}

// Palette index per pixel, -1 for transparent; row 0 at the top.
std::vector<int> Pixels(const Picture& picture, const std::string& file) {
  std::vector<int> pixels;
  for (const auto& [row, lineNumber] : picture.rows) {
    for (char c : row) {
      if (c == kTransparent) {
        pixels.push_back(-1);
        continue;
      }
      int index = -1;
      for (size_t i = 0; i < picture.palette.size(); ++i) {
        // The whole text has been read by now, so a colour may be defined below the rows that use
        // it.
        if (picture.palette[i].first == c) index = static_cast<int>(i);
      }
      if (index < 0) throw ScriptError({file, lineNumber}, std::string("no colour for '") + c + "'");
      pixels.push_back(index);
    }
  }
  return pixels;
}

// offBits counts from the start of the whole output, not from this header.
void FileHeader(ByteWriter& out, uint32_t offBits, uint16_t cy, uint16_t bitCount) {
  out.U16(kColourPointer);
  out.U32(kFileHeaderSize);
  out.U16(0);  // hot spot: unused by icons
  out.U16(0);
  out.U32(offBits);
  out.U32(kInfoHeaderSize);
  out.U16(kIconSize);
  out.U16(cy);
  out.U16(1);
  out.U16(bitCount);
}

void Colour(ByteWriter& out, Rgb rgb) {
  out.U8(rgb.blue);
  out.U8(rgb.green);
  out.U8(rgb.red);
}

}  // namespace

std::vector<unsigned char> PointerFromPicture(std::string_view text, const std::string& file) {
  const Picture picture = ReadPicture(text, file);
  const std::vector<int> pixels = Pixels(picture, file);
  auto pixel = [&pixels](int x, int rowFromBottom) {
    // Bitmap rows are stored bottom up while pixels starts at the top: rowFromBottom 0 picks row
    // 31, at index 992 + x.
    return pixels[(kIconSize - 1 - rowFromBottom) * kIconSize + x];
  };

  // The array header ends at 40, the two mask colours add 6, the second file header 26 and its 16
  // colours 48, so the masks start at 120. Two masks of 32 rows by 4 bytes put the colour pixels
  // at 376. A change to what is written below must be matched here.
  constexpr uint32_t kMaskBits = kArrayHeaderSize + 2 * 3 + kFileHeaderSize + kMaxColours * 3;
  constexpr uint32_t kColourBits = kMaskBits + 2 * kIconSize * kMaskStride;
  ByteWriter out;
  out.U16(kBitmapArray);
  out.U32(kArrayHeaderSize);
  out.U32(0);  // no next pointer in the array
  out.U16(0);  // for any display
  out.U16(0);
  // The height is doubled because the XOR and AND masks are stacked in one bitmap.
  FileHeader(out, kMaskBits, 2 * kIconSize, 1);
  Colour(out, {0, 0, 0});
  Colour(out, {255, 255, 255});
  FileHeader(out, kColourBits, kIconSize, 4);
  // The table always has 16 entries, as kColourBits assumes; unused ones are black.
  for (size_t i = 0; i < kMaxColours; ++i)
    Colour(out, i < picture.palette.size() ? picture.palette[i].second : Rgb{});

  // XOR mask (all zero: no inverted pixels), then the AND mask: 1 where transparent.
  for (int row = 0; row < kIconSize; ++row) out.U32(0);
  for (int row = 0; row < kIconSize; ++row) {
    std::array<uint8_t, kMaskStride> bits{};
    for (int x = 0; x < kIconSize; ++x) {
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (pixel(x, row) < 0) bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.Bytes(bits);
  }
  for (int row = 0; row < kIconSize; ++row) {
    for (int x = 0; x < kIconSize; x += 2) {
      // Transparent pixels are -1, which would set every bit of the byte, so they become index 0.
      // Two pixels share a byte, the left one in the high half: indexes 3 and 10 give 0x3A.
      const int left = std::max(pixel(x, row), 0), right = std::max(pixel(x + 1, row), 0);
      out.U8(static_cast<uint8_t>(left << 4 | right));
    }
  }
  return out.Take();
}

}  // namespace rc
