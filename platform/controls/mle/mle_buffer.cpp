/*
 * Holds editable text with a caret and an anchor, both byte offsets, and turns requests into edits
 * of it. Typing and erasing first widen an empty selection over the character they affect, then go
 * through replaceSelection, which applies the limit and leaves the caret after the insertion.
 * Incoming text passes NormaliseLineEnds, so no "\r" is stored. The returned Edit tells the caller
 * which bytes changed.
 */
#include "controls/mle/mle_buffer.h"

#include <algorithm>

#include "controls/text_edit.h"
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

std::string_view MleBuffer::selectedText() const {
  return std::string_view(text_).substr(selStart(), selEnd() - selStart());
}

size_t MleBuffer::charCount() const { return edit::CharCount(text_); }

size_t MleBuffer::boundary(size_t pos) const { return edit::CharBoundary(text_, pos); }

void MleBuffer::setText(std::string_view text) {
  text_ = NormaliseLineEnds(text);
  text_.resize(edit::ByteOfChar(text_, limit_));
  caret_ = anchor_ = 0;
}

void MleBuffer::moveCaret(size_t to, bool extend) {
  caret_ = boundary(to);
  if (!extend) anchor_ = caret_;
}

void MleBuffer::select(size_t anchor, size_t caret) {
  anchor_ = boundary(anchor);
  caret_ = boundary(caret);
}

MleBuffer::Edit MleBuffer::replaceSelection(std::string_view insert) {
  const std::string normalised = NormaliseLineEnds(insert);
  const size_t from = selStart(), to = selEnd();
  // Counting characters against the limit reads the whole text, and no more bytes
  // than the limit are never more characters than it.
  edit::Replaced r{normalised.size(), true};
  // With a limit of 10, 8 bytes of text, 2 selected and 4 inserted make 10, which passes without
  // counting.
  if (text_.size() - (to - from) + normalised.size() <= limit_)
    text_.replace(from, to - from, normalised);
  else
    r = edit::ReplaceWithin(text_, from, to, normalised, limit_);
  caret_ = anchor_ = from + r.inserted;
  const bool changed = to > from || r.inserted > 0;
  return {changed, !r.fit, changed ? std::optional<Change>({from, to - from, r.inserted}) : std::nullopt};
}

MleBuffer::Edit MleBuffer::type(char32_t chr, bool overwrite) {
  // Selecting the next character makes the edit replace it, which also frees its room under the
  // limit.
  if (overwrite && !hasSelection() && caret_ < text_.size() && text_[caret_] != '\n')
    anchor_ = edit::NextChar(text_, caret_);
  std::string utf8;
  AppendUtf8(utf8, chr);
  return replaceSelection(utf8);
}

MleBuffer::Edit MleBuffer::erase(bool forward) {
  // The anchor stays, so the caret's step selects one character; if the caret does not move, the
  // edit reports no change.
  if (!hasSelection()) caret_ = forward ? edit::NextChar(text_, caret_) : edit::PrevChar(text_, caret_);
  return replaceSelection({});
}

MleBuffer::Edit MleBuffer::eraseRange(size_t from, size_t to) {
  from = boundary(from);
  to = std::max(from, boundary(to));
  if (from == to) return {};
  text_.erase(from, to - from);
  // Erasing [3, 7) moves 9 to 5, pulls 5 back to 3 and leaves 2 alone.
  auto shift = [&](size_t pos) { return pos >= to ? pos - (to - from) : std::min(pos, from); };
  caret_ = shift(caret_);
  anchor_ = shift(anchor_);
  return {true, false, Change{from, to - from, 0}};
}

}  // namespace pm
