/*
 * Cuts the script into tokens in one pass from left to right, choosing a token's kind by its first
 * character and copying the current place into it. That place moves on at newlines and is reset by
 * line markers, so tokens and errors carry the file and line a marker names. Words and numbers are
 * only delimited here; their meaning is left to the parser. A stray character, an unterminated
 * string or a bad marker ends the pass with a ScriptError.
 */
#include "lexer.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace rc {

namespace {

// The cast matters because the <cctype> functions are undefined for a negative char, which a
// non-ASCII byte can be.
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '\\';
}
bool IsNumberChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
// '\n' is left out on purpose: Run() has to see it to count lines.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

constexpr std::string_view kPunctuation = ",|&+-~(){}";

class Lexer {
 public:
  Lexer(std::string_view text, const std::string& file) : text_(text), where_{file, 1} {}

  std::vector<Token> Run() {
    bool lineStart = true;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++pos_;
        // A line marker can set the line close to the int limit, so the count stops there instead
        // of overflowing.
        if (where_.line < std::numeric_limits<int>::max()) ++where_.line;
        lineStart = true;
        continue;
      }
      if (IsSpace(c)) {
        ++pos_;
        continue;
      }
      // Blanks leave lineStart set, so an indented '#' still starts a directive; after a token on
      // the same line it is an unexpected character.
      if (c == '#' && lineStart) {
        Directive();
        continue;
      }
      lineStart = false;
      if (c == '"') {
        String();
      } else if (IsWordStart(c)) {
        Run(TokenKind::kWord, IsWordChar);
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        Run(TokenKind::kNumber, IsNumberChar);
      } else if (kPunctuation.find(c) != std::string_view::npos) {
        tokens_.push_back({TokenKind::kPunct, std::string(1, c), {}, where_});
        ++pos_;
      } else {
        throw ScriptError(where_, "unexpected character " + Quoted(c));
      }
    }
    // The end is reported where the last token is, not on a trailing blank line.
    tokens_.push_back({TokenKind::kEnd, "end of file", {}, tokens_.empty() ? where_ : tokens_.back().where});
    return std::move(tokens_);
  }

 private:
  static std::string Quoted(char c) {
    if (std::isprint(static_cast<unsigned char>(c))) return std::string("'") + c + "'";
    static constexpr char kHex[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    // High digit first: byte 0x07 gives 0x07 from 7 >> 4 = 0 and 7 & 15 = 7.
    return std::string("0x") + kHex[byte >> 4] + kHex[byte & 15];
  }

  // Stops on the newline without consuming it, so that Run() counts it; on a last line without
  // one, pos_ ends at the end of the text.
  std::string_view RestOfLine() {
    const size_t end = std::min(text_.find('\n', pos_), text_.size());
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end;
    return line;
  }

  // `# 12 "file" flags`, `#line 12 "file"`: the next line is line 12 of file.
  // Other directives left by the preprocessor (#pragma, #ident) carry nothing for us.
  void Directive() {
    const Location here = where_;
    std::string_view line = RestOfLine().substr(1);
    auto skipSpace = [&line] {
      while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
    };
    skipSpace();
    if (line.starts_with("line")) {
      line.remove_prefix(4);
      skipSpace();
    }
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line.front()))) {
      if (line.starts_with("pragma") || line.starts_with("ident")) return;
      throw ScriptError(here, "unexpected preprocessor line");
    }
    int number = 0;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (error != std::errc() || number < 0) throw ScriptError(here, "bad line marker");
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    skipSpace();
    if (!line.empty() && line.front() == '"') {
      std::string file;
      size_t i = 1;
      for (; i < line.size() && line[i] != '"'; ++i) {
        // A backslash makes the next character literal, so an escaped quote does not end the name.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        file += line[i];
      }
      if (i >= line.size()) throw ScriptError(here, "bad line marker");
      where_.file = std::move(file);
    }
    // The newline that ends the marker moves on to `number`.
    where_.line = number - 1;
  }

  // The caller has tested the first character, and partOf accepts that one too, so the token has
  // at least one character and pos_ moves on.
  void Run(TokenKind kind, bool (*partOf)(char)) {
    const size_t start = pos_;
    while (pos_ < text_.size() && partOf(text_[pos_])) ++pos_;
    tokens_.push_back({kind, std::string(text_.substr(start, pos_ - start)), {}, where_});
  }

  // Strings: "" and \" stand for a quote, \\ for a backslash, \n and \t as in C.
  void String() {
    // Starts at the opening quote, so the token's text keeps both quotes while its value has
    // neither.
    const size_t start = pos_++;
    std::string value;
    while (true) {
      if (pos_ >= text_.size() || text_[pos_] == '\n') throw ScriptError(where_, "unterminated string");
      const char c = text_[pos_++];
      if (c == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          value += '"';
          ++pos_;
          continue;
        }
        break;
      }
      // A backslash right before the line end is kept as it is; the next round then reports the
      // string as unterminated.
      if (c == '\\' && pos_ < text_.size() && text_[pos_] != '\n') {
        const char escaped = text_[pos_++];
        // Any other escaped character stands for itself and loses its backslash: \q gives q.
        value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        continue;
      }
      value += c;
    }
    tokens_.push_back(
        {TokenKind::kString, std::string(text_.substr(start, pos_ - start)), std::move(value), where_});
  }

  std::string_view text_;
  size_t pos_ = 0;
  Location where_;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view text, const std::string& file) {
  return Lexer(text, file).Run();
}

}  // namespace rc
