/*
 * Turns arbitrary bytes into a single-quoted piece of a message, walking them one UTF-8 sequence
 * at a time and escaping control characters and ill-formed bytes. Both public functions share one
 * loop and differ only in the input length they allow.
 */
#include "base/quote.h"

#include <cstdio>

#include "base/utf8.h"

namespace pm {

namespace {

constexpr std::size_t kMaxQuotedInputBytes = 60;
constexpr std::size_t kMaxQuotedValueBytes = 1024;

void AppendHexByte(std::string& out, unsigned char byte) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  out += hex;
}

std::string Quote(std::string_view input, std::size_t maxBytes) {
  std::string out = "'";
  std::size_t pos = 0;
  // The limit is tested only between sequences, so a three-byte character starting at byte 59 of a
  // 60-byte limit is still copied whole.
  while (pos < input.size() && pos < maxBytes) {
    const Utf8Step step = DecodeUtf8(input, pos);
    if (!step.valid) {
      for (std::size_t i = 0; i < step.length; ++i)
        AppendHexByte(out, static_cast<unsigned char>(input[pos + i]));
    } else if (step.code < 0x20 || step.code == 0x7F) {
      AppendHexByte(out, static_cast<unsigned char>(step.code));
    } else {
      out.append(input.substr(pos, step.length));
    }
    pos += step.length;
  }
  if (pos < input.size()) out += "...";
  out += "'";
  return out;
}

}  // namespace

std::string QuoteInput(std::string_view input) { return Quote(input, kMaxQuotedInputBytes); }

std::string QuoteValue(std::string_view value) { return Quote(value, kMaxQuotedValueBytes); }

}  // namespace pm
