#include "dos/pointer.h"

namespace pm {

namespace {

constexpr uint16_t Tag(char first, char second) {
  return static_cast<uint16_t>(static_cast<unsigned char>(first) | static_cast<unsigned char>(second) << 8);
}
constexpr uint16_t kBitmapArray = Tag('B', 'A');
constexpr uint16_t kColourIcon = Tag('C', 'I');
constexpr uint16_t kColourPointer = Tag('C', 'P');
constexpr uint16_t kIcon = Tag('I', 'C');
constexpr uint16_t kPointer = Tag('P', 'T');
constexpr size_t kArrayHeaderSize = 14;  // before the first file header
constexpr size_t kFileHeaderSize = 14;   // before the info header
constexpr uint32_t kInfoHeaderSize = 12;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr int kMaxSize = 256;

// Bounded little-endian reads: every access is checked against the file.
class Reader {
 public:
  explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  bool Has(size_t offset, size_t length) const {
    return offset <= bytes_.size() && bytes_.size() - offset >= length;
  }
  std::optional<uint16_t> U16(size_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
  }
  std::optional<uint32_t> U32(size_t offset) const {
    auto low = U16(offset), high = U16(offset + 2);
    if (!low || !high) return std::nullopt;
    return *low | static_cast<uint32_t>(*high) << 16;
  }
  unsigned char At(size_t offset) const { return bytes_[offset]; }  // after Has()

 private:
  std::span<const unsigned char> bytes_;
};

// One bitmap of the file: its header fields, palette and bits, all checked.
struct Bitmap {
  uint16_t type;
  int cx, cy, bitCount;
  size_t palette;  // offset of the 3-byte (blue, green, red) entries
  size_t bits;     // offset of the rows, bottom row first
  size_t stride;
  size_t end;  // offset just past the header and palette: where a next header starts

  // The value of pixel (x, row) with row 0 at the bottom.
  unsigned Pixel(const Reader& in, int x, int row) const {
    const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bitCount);
    const unsigned char byte = in.At(bits + static_cast<size_t>(row) * stride + bit / 8);
    return (byte >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
  }

  uint32_t Colour(const Reader& in, unsigned index) const {
    const size_t entry = palette + 3 * size_t{index};
    return kOpaqueBlack | static_cast<uint32_t>(in.At(entry + 2)) << 16 |
           static_cast<uint32_t>(in.At(entry + 1)) << 8 | in.At(entry);
  }
};

std::optional<Bitmap> ReadBitmap(const Reader& in, size_t header) {
  auto type = in.U16(header);
  auto offBits = in.U32(header + 10);
  auto cbFix = in.U32(header + kFileHeaderSize);
  auto cx = in.U16(header + kFileHeaderSize + 4), cy = in.U16(header + kFileHeaderSize + 6);
  auto planes = in.U16(header + kFileHeaderSize + 8), bitCount = in.U16(header + kFileHeaderSize + 10);
  if (!type || !offBits || !cbFix || !cx || !cy || !planes || !bitCount) return std::nullopt;
  if (*cbFix != kInfoHeaderSize || *planes != 1) return std::nullopt;
  if (*bitCount != 1 && *bitCount != 4 && *bitCount != 8) return std::nullopt;
  if (*cx == 0 || *cy == 0 || *cx > 2 * kMaxSize || *cy > 2 * kMaxSize) return std::nullopt;
  Bitmap bitmap{*type, *cx, *cy, *bitCount, 0, *offBits, 0, 0};
  bitmap.palette = header + kFileHeaderSize + kInfoHeaderSize;
  const size_t paletteSize = 3 * (size_t{1} << bitmap.bitCount);
  bitmap.end = bitmap.palette + paletteSize;
  bitmap.stride = (static_cast<size_t>(bitmap.cx) * static_cast<size_t>(bitmap.bitCount) + 31) / 32 * 4;
  if (!in.Has(bitmap.palette, paletteSize) ||
      !in.Has(bitmap.bits, bitmap.stride * static_cast<size_t>(bitmap.cy))) {
    return std::nullopt;
  }
  return bitmap;
}

}  // namespace

std::optional<Icon> DecodePointer(std::span<const unsigned char> file) {
  const Reader in(file);
  auto first = in.U16(0);
  if (!first) return std::nullopt;
  const size_t header = *first == kBitmapArray ? kArrayHeaderSize : 0;
  auto mask = ReadBitmap(in, header);
  if (!mask) return std::nullopt;
  const bool colour = mask->type == kColourIcon || mask->type == kColourPointer;
  if (!colour && mask->type != kIcon && mask->type != kPointer) return std::nullopt;
  const int size = mask->cx;
  if (mask->bitCount != 1 || mask->cy != 2 * size || size > kMaxSize) return std::nullopt;

  std::optional<Bitmap> image;
  if (colour) {
    image = ReadBitmap(in, mask->end);
    if (!image || image->type != mask->type || image->cx != size || image->cy != size) return std::nullopt;
  }

  Icon icon{size, std::vector<uint32_t>(static_cast<size_t>(size) * static_cast<size_t>(size))};
  for (int y = 0; y < size; ++y) {
    const int row = size - 1 - y;  // the files store the bottom row first
    for (int x = 0; x < size; ++x) {
      // The XOR mask fills the lower half of the mask bitmap, the AND mask the upper.
      const bool andBit = mask->Pixel(in, x, size + row) != 0;
      const bool xorBit = mask->Pixel(in, x, row) != 0;
      uint32_t pixel = 0;
      if (andBit) {
        pixel = xorBit ? kOpaqueBlack : 0;
      } else if (image) {
        pixel = image->Colour(in, image->Pixel(in, x, row));
      } else {
        pixel = xorBit ? 0xFFFFFFFF : kOpaqueBlack;
      }
      icon.argb[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = pixel;
    }
  }
  return icon;
}

}  // namespace pm
