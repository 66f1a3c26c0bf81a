#include "controls/mle/mle_layout.h"

#include <algorithm>

#include "base/utf8.h"

namespace pm {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsWordChar(char c) { return !IsBlank(c) && c != '\n'; }

// Most text is ASCII: its characters need no decoding.
Utf8Step StepAt(std::string_view text, size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  return byte < 0x80 ? Utf8Step{byte, 1, true} : DecodeUtf8(text, pos);
}

}  // namespace

void MleLayout::build(std::string_view text, int32_t wrapWidth) {
  wrapWidth_ = wrapWidth;
  lines_.clear();
  for (size_t start = 0;;) {
    const MleLine& l = lines_.emplace_back(lineFrom(text, start));
    if (!l.wrapped && l.end >= text.size()) break;
    start = NextStart(l);
  }
  measureWidth();
}

void MleLayout::update(std::string_view text, size_t at, size_t removed, size_t inserted) {
  at = std::min(at, text.size());
  // The lines before the one holding the edited word's start break as before, all
  // but the last of them: the edited word may now fit on it, or no longer. A line
  // that ends in a word char was cut inside the word that goes on at the next one.
  size_t first = lineOf(at);
  while (first > 0 && lines_[first - 1].wrapped && IsWordChar(text[lines_[first - 1].end - 1])) --first;
  if (first > 0 && lines_[first - 1].wrapped) --first;

  // From there on lines are laid out afresh until one starts in the text after the
  // edit where an old line started: from a line's start on, everything agrees.
  const size_t editEnd = at + inserted;
  const auto shift = static_cast<ptrdiff_t>(inserted) - static_cast<ptrdiff_t>(removed);
  std::vector<MleLine> fresh;
  size_t agreeing = lines_.size();  // the first old line that is kept
  for (size_t start = lines_[first].start;;) {
    const MleLine& l = fresh.emplace_back(lineFrom(text, start));
    if (!l.wrapped && l.end >= text.size()) break;
    start = NextStart(l);
    if (start < editEnd) continue;
    const size_t oldStart = static_cast<size_t>(static_cast<ptrdiff_t>(start) - shift);
    const auto old = std::lower_bound(lines_.begin() + static_cast<ptrdiff_t>(first), lines_.end(), oldStart,
                                      [](const MleLine& o, size_t value) { return o.start < value; });
    if (old != lines_.end() && old->start == oldStart) {
      agreeing = static_cast<size_t>(old - lines_.begin());
      break;
    }
  }
  for (size_t i = agreeing; i < lines_.size(); ++i) {
    lines_[i].start = static_cast<size_t>(static_cast<ptrdiff_t>(lines_[i].start) + shift);
    lines_[i].end = static_cast<size_t>(static_cast<ptrdiff_t>(lines_[i].end) + shift);
  }
  lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(first),
               lines_.begin() + static_cast<ptrdiff_t>(agreeing));
  lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(first), fresh.begin(), fresh.end());
  measureWidth();
}

// Greedy: words go on the line while they fit; blanks never break a line. A word is
// measured only as far as it fits, so a word longer than the line costs no more than
// its length over all the lines it takes.
MleLine MleLayout::lineFrom(std::string_view text, size_t start) const {
  const bool wraps = wrapWidth_ > 0;
  size_t pos = start;
  int32_t width = 0;     // of the line so far
  int32_t wordsEnd = 0;  // of the line up to the end of its last word
  while (pos < text.size() && text[pos] != '\n') {
    if (IsBlank(text[pos])) {
      width += advance_(static_cast<char32_t>(text[pos]));
      ++pos;
      continue;
    }
    const size_t wordStart = pos;
    int32_t word = 0;
    while (pos < text.size() && IsWordChar(text[pos])) {
      const Utf8Step step = StepAt(text, pos);
      const int32_t w = advance_(step.code);
      if (wraps && width + word + w > wrapWidth_) {
        // The word starts the next line, or, wider than the line alone, is cut after
        // as many characters as fit; the line's first character stays, however wide.
        if (wordStart > start) return {start, wordStart, true, wordsEnd};
        if (pos > wordStart) return {start, pos, true, word};
      }
      word += w;
      pos += step.length;
    }
    width += word;
    wordsEnd = width;
  }
  return {start, pos, false, width};
}

void MleLayout::measureWidth() {
  width_ = 0;
  for (const MleLine& l : lines_) width_ = std::max(width_, l.width);
}

size_t MleLayout::lineOf(size_t offset, bool atLineEnd) const {
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                      [](size_t value, const MleLine& l) { return value < l.start; });
  size_t index = after == lines_.begin() ? 0 : static_cast<size_t>(after - lines_.begin()) - 1;
  if (atLineEnd && index > 0 && lines_[index - 1].wrapped && lines_[index - 1].end == offset) --index;
  return index;
}

int32_t MleLayout::xOf(std::string_view text, size_t line, size_t offset) const {
  const MleLine& l = lines_[std::min(line, lines_.size() - 1)];
  const size_t at = std::clamp(offset, l.start, l.end);
  int32_t x = 0;
  for (size_t pos = l.start; pos < at;) {
    const Utf8Step step = StepAt(text, pos);
    x += advance_(step.code);
    pos += step.length;
  }
  return x;
}

size_t MleLayout::offsetAt(std::string_view text, size_t line, int32_t x) const {
  const MleLine& l = lines_[std::min(line, lines_.size() - 1)];
  int32_t left = 0;
  for (size_t pos = l.start; pos < l.end;) {
    const Utf8Step step = StepAt(text, pos);
    const int32_t w = advance_(step.code);
    if (x < left + (w + 1) / 2) return pos;
    left += w;
    pos += step.length;
  }
  return l.end;
}

}  // namespace pm
