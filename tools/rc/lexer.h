// Splits preprocessed script text into tokens. The preprocessor's line markers
// (# 12 "folvex.rc") are followed, so every token knows the original file and line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"

namespace rc {

enum class TokenKind {
  kWord,    // a name or keyword; also an unquoted file name such as book.icon.txt
  kNumber,  // as written (12, 0x0C, 12L); checked where it is used
  kString,  // "...": value holds the text with escapes resolved
  kPunct,   // one of , | & + - ~ ( ) { }
  kEnd,     // after the last token
};

struct Token {
  TokenKind kind;
  std::string text;   // as written
  std::string value;  // the text of a string
  Location where;
};

// The tokens, always ending with one kEnd token. `file` names the text until its
// first line marker. Throws ScriptError for an unterminated string or a stray character.
std::vector<Token> Tokenize(std::string_view text, const std::string& file);

}  // namespace rc
