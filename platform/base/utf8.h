// UTF-8 decoding and encoding: script text, JSON strings, window texts, typed text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pm {

// One step through a UTF-8 string. An ill-formed sequence yields valid == false and
// the length of its maximal subpart (at least 1), so that a reader that replaces it
// with U+FFFD and goes on replaces each broken sequence exactly once.
struct Utf8Step {
  char32_t code;  // the code point; U+FFFD when !valid
  std::size_t length;
  bool valid;
};

// Decodes the sequence starting at text[pos]; pos must be < text.size().
Utf8Step DecodeUtf8(std::string_view text, std::size_t pos);

bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (surrogates and values past U+10FFFF become U+FFFD).
void AppendUtf8(std::string& out, char32_t code);

}  // namespace pm
