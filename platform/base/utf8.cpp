/*
 * Decodes, checks and encodes UTF-8, and converts between byte and character offsets. DecodeUtf8
 * is the one place that judges a sequence; the validators and the offset functions advance by the
 * length it reports, so they agree on where characters begin even in broken text. That length is
 * at least 1, which keeps their loops moving.
 */
#include "base/utf8.h"

#include <algorithm>

namespace pm {

// Takes the payload bits of the lead byte, then six more from each continuation byte: E2 82 AC
// goes from 0x2 through 0x82 to 0x20AC, length 3.
Utf8Step DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1, true};

  // The well-formed ranges of the second byte exclude overlong forms, surrogates
  // and code points above U+10FFFF.
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) secondMin = 0xA0;
    if (lead == 0xED) secondMax = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) secondMin = 0x90;
    if (lead == 0xF4) secondMax = 0x8F;
  } else {
    // Stray continuation bytes, C0, C1 and F5 upwards can't start a sequence, so each is a broken
    // piece of its own.
    return {kReplacementCharacter, 1, false};
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= text.size()) return {kReplacementCharacter, i, false};
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    const bool inRange = i == 1 ? byte >= secondMin && byte <= secondMax : IsUtf8Continuation(text[pos + i]);
    // The byte that doesn't fit is left out of the length and decoded next: E2 82 41 gives one
    // U+FFFD for two bytes, then 'A'.
    if (!inRange) return {kReplacementCharacter, i, false};
    code = (code << 6) | (byte & 0x3F);
  }
  return {code, length, true};
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Step step = DecodeUtf8(text, pos);
    if (!step.valid) return false;
    pos += step.length;
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Step step = DecodeUtf8(text, pos);
    if (step.valid)
      out.append(text.substr(pos, step.length));
    else
      AppendUtf8(out, kReplacementCharacter);
    pos += step.length;
  }
  return out;
}

std::size_t EncodeUtf8(char32_t code, char (&out)[4]) {
  // Replaced before the length is chosen, so a surrogate comes out as the three bytes of U+FFFD.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = kReplacementCharacter;
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, char32_t code) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(code, bytes));
}

std::size_t NextChar(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  return pos + DecodeUtf8(text, pos).length;
}

std::size_t PrevChar(std::string_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  if (pos == 0) return 0;
  // The lead byte within the last four, if it decodes to exactly the bytes up to pos;
  // otherwise the byte before pos stands alone (as forward decoding treats it).
  std::size_t lead = pos - 1;
  while (lead > 0 && pos - lead < 4 && IsUtf8Continuation(text[lead])) --lead;
  // For 41 82 with pos 2 the scan reaches 41, which decodes to one byte rather than two, so the
  // answer is 1.
  return DecodeUtf8(text, lead).length == pos - lead ? lead : pos - 1;
}

std::size_t CharBoundary(std::string_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  std::size_t lead = pos;
  while (lead > 0 && pos - lead < 3 && lead < text.size() && IsUtf8Continuation(text[lead])) --lead;
  // Moves back only if the character found really spans pos: in E2 82 AC, pos 2 becomes 0, but in
  // 41 82, pos 1 stays.
  return lead < pos && NextChar(text, lead) > pos ? lead : pos;
}

std::size_t CharCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos = NextChar(text, pos)) ++count;
  return count;
}

std::size_t ByteOfChar(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (; index > 0 && pos < text.size(); --index) pos = NextChar(text, pos);
  return pos;
}

// A character that `byte` falls inside is counted too: byte 2 of E2 82 AC gives 1.
std::size_t CharOfByte(std::string_view text, std::size_t byte) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < std::min(byte, text.size()); pos = NextChar(text, pos)) ++count;
  return count;
}

std::string_view CharSlice(std::string_view text, std::size_t start, std::size_t end) {
  if (end <= start) return {};
  const std::size_t from = ByteOfChar(text, start);
  // The second search starts at `from`, so its result is already a length in bytes.
  return text.substr(from, ByteOfChar(text.substr(from), end - start));
}

}  // namespace pm
