// Little-endian byte building and reading, for the binary formats the compiler writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace rc {

// Wider values are built from U8 calls, low byte first, so the result does not depend on the
// host's byte order: U32(0x11223344) appends 44 33 22 11.
class ByteWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) {
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
  }
  void U32(uint32_t value) {
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(value >> 16));
  }
  void Bytes(std::span<const unsigned char> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void ZeroTerminated(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    U8(0);
  }
  size_t size() const { return bytes_.size(); }
  // Moves the buffer out and leaves the writer empty, so call it once the block is finished.
  std::vector<unsigned char> Take() { return std::move(bytes_); }

 private:
  std::vector<unsigned char> bytes_;
};

// Reads little-endian values at offsets; nullopt past the end.
class ByteReader {
 public:
  // Only a view is kept: the bytes must outlive the reader and the spans that Bytes returns.
  explicit ByteReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  std::optional<uint16_t> U16(size_t offset) const {
    // The offset is compared first because the unsigned subtraction would wrap for an offset past
    // the end. With 5 bytes, offset 3 passes and offset 4 leaves one byte, too few.
    if (offset > bytes_.size() || bytes_.size() - offset < 2) return std::nullopt;
    return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
  }
  std::optional<uint32_t> U32(size_t offset) const {
    auto low = U16(offset);
    auto high = U16(offset + 2);
    if (!low || !high) return std::nullopt;
    return static_cast<uint32_t>(*low) | static_cast<uint32_t>(*high) << 16;
  }
  std::optional<std::span<const unsigned char>> Bytes(size_t offset, size_t length) const {
    if (offset > bytes_.size() || bytes_.size() - offset < length) return std::nullopt;
    return bytes_.subspan(offset, length);
  }
  size_t size() const { return bytes_.size(); }

 private:
  std::span<const unsigned char> bytes_;
};

}  // namespace rc
