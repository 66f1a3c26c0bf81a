/*
 * Converts text by walking it one decoded step or one byte at a time.
 */
#include "display/x11_text.h"

#include "base/utf8.h"

namespace pm::x11 {

char32_t FirstCodePoint(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const Utf8Step step = DecodeUtf8(utf8, 0);
  return step.valid ? step.code : 0;
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, pos);
    out += step.code <= 0xFF ? static_cast<char>(step.code) : '?';
    pos += step.length;
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  // The unsigned cast stops bytes above 0x7F from sign-extending: 0xE9 must reach AppendUtf8 as
  // code point 233, which becomes C3 A9.
  for (const char c : latin1) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace pm::x11
