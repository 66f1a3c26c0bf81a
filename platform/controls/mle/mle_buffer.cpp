#include "controls/mle/mle_buffer.h"

#include <algorithm>

#include "base/utf8.h"

namespace pm {

std::string NormaliseLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      // Skips the "\n" of a pair, so "a\r\nb\r" gives "a\nb\n" without an extra empty line.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

size_t MleBuffer::charCount() const { return CharCount(text_); }

void MleBuffer::setText(std::string_view text) {
  text_ = NormaliseLineEnds(text);
  text_.resize(ByteOfChar(text_, limit_));
  caret_ = anchor_ = 0;
}

void MleBuffer::select(size_t anchor, size_t caret) {
  anchor_ = CharBoundary(text_, anchor);
  caret_ = CharBoundary(text_, caret);
}

edit::Replaced MleBuffer::replace(size_t from, size_t to, std::string_view insert) {
  from = std::min(from, text_.size());
  to = std::clamp(to, from, text_.size());
  // Counting characters against the limit reads the whole text, and no more bytes
  // than the limit are never more characters than it.
  if (text_.size() - (to - from) + insert.size() <= limit_) {
    text_.replace(from, to - from, insert);
    return {insert.size(), true};
  }
  return edit::ReplaceWithin(text_, from, to, insert, limit_);
}

}  // namespace pm
