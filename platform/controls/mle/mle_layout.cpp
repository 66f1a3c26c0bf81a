#include "controls/mle/mle_layout.h"

#include <algorithm>

#include "controls/text_edit.h"

namespace pm {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void MleLayout::build(std::string_view text, int32_t wrapWidth) {
  lines_.clear();
  width_ = 0;
  for (size_t from = 0;;) {
    const size_t newline = text.find('\n', from);
    const size_t to = newline == std::string_view::npos ? text.size() : newline;
    wrapParagraph(text, from, to, wrapWidth);
    if (newline == std::string_view::npos) break;
    from = newline + 1;
  }
  for (const MleLine& l : lines_) width_ = std::max(width_, l.width);
}

// Greedy: words go on the line while they fit; blanks never break a line.
void MleLayout::wrapParagraph(std::string_view text, size_t from, size_t to, int32_t wrapWidth) {
  size_t lineStart = from, pos = from;
  int32_t width = 0;     // of the line so far
  int32_t wordsEnd = 0;  // of the line up to the end of its last word
  while (pos < to) {
    const bool blank = IsBlank(text[pos]);
    size_t segmentEnd = pos;
    while (segmentEnd < to && IsBlank(text[segmentEnd]) == blank)
      segmentEnd = edit::NextChar(text, segmentEnd);
    const int32_t segmentWidth = measure_(text.substr(pos, segmentEnd - pos));
    if (blank || wrapWidth <= 0 || width + segmentWidth <= wrapWidth) {
      width += segmentWidth;
      if (!blank) wordsEnd = width;
      pos = segmentEnd;
      continue;
    }
    if (pos > lineStart) {
      // The word starts the next line.
      lines_.push_back({lineStart, pos, true, wordsEnd});
      lineStart = pos;
      width = wordsEnd = 0;
      continue;
    }
    // A word wider than the line alone: as many characters as fit, at least one.
    size_t cut = pos;
    int32_t cutWidth = 0;
    while (cut < segmentEnd) {
      const size_t next = edit::NextChar(text, cut);
      const int32_t w = measure_(text.substr(cut, next - cut));
      if (cut > pos && cutWidth + w > wrapWidth) break;
      cutWidth += w;
      cut = next;
    }
    if (cut == segmentEnd) {  // it fitted after all, measured piece by piece
      width = wordsEnd = cutWidth;
      pos = cut;
      continue;
    }
    lines_.push_back({lineStart, cut, true, cutWidth});
    lineStart = pos = cut;
    width = wordsEnd = 0;
  }
  lines_.push_back({lineStart, to, false, width});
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
  return measure_(text.substr(l.start, at - l.start));
}

size_t MleLayout::offsetAt(std::string_view text, size_t line, int32_t x) const {
  const MleLine& l = lines_[std::min(line, lines_.size() - 1)];
  int32_t left = 0;
  for (size_t pos = l.start; pos < l.end;) {
    const size_t next = edit::NextChar(text, pos);
    const int32_t w = measure_(text.substr(pos, next - pos));
    if (x < left + (w + 1) / 2) return pos;
    left += w;
    pos = next;
  }
  return l.end;
}

}  // namespace pm
