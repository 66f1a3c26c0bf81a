// The one UTF-8 codec: script text, JSON strings, window texts, typed text, glyph
// lookup and the X server's strings. Ill-formed input becomes U+FFFD, one for each
// maximal ill-formed subpart, as Unicode recommends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pm {

// One step through a UTF-8 string. An ill-formed sequence yields valid == false and
// the length of its maximal subpart (at least 1), so that a reader that replaces it
// with U+FFFD and goes on replaces each broken sequence exactly once.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Step {
  char32_t code;  // the code point; U+FFFD when !valid
  std::size_t length;
  bool valid;
};

// Decodes the sequence starting at text[pos]; pos must be < text.size().
Utf8Step DecodeUtf8(std::string_view text, std::size_t pos);

bool IsValidUtf8(std::string_view text);
// `text` with each ill-formed subpart replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// A byte that continues a sequence rather than starting one.
inline bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Writes the UTF-8 form of a code point into `out` and returns its length, 1 to 4
// (surrogates and values past U+10FFFF become U+FFFD).
std::size_t EncodeUtf8(char32_t code, char (&out)[4]);
void AppendUtf8(std::string& out, char32_t code);

// Character offsets in UTF-8 text, where an ill-formed subpart counts as one character
// as DecodeUtf8 reads it. Byte offsets of the character boundary after / before `pos`
// (clamped to the text).
std::size_t NextChar(std::string_view text, std::size_t pos);
std::size_t PrevChar(std::string_view text, std::size_t pos);
std::size_t CharCount(std::string_view text);
// `pos` moved back to the start of the character it falls in (clamped to the text).
std::size_t CharBoundary(std::string_view text, std::size_t pos);
// Byte offset of character `index`, or the text's length past its end.
std::size_t ByteOfChar(std::string_view text, std::size_t index);
std::size_t CharOfByte(std::string_view text, std::size_t byte);
// The characters [start, end) of the text, as much of them as there is.
std::string_view CharSlice(std::string_view text, std::size_t start, std::size_t end);

}  // namespace pm
