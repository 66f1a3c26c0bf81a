// The MLE's lines: the text broken at its line ends and, with word wrap, between
// words to fit a width. Measuring goes through a function, so the layout is plain
// arithmetic that tests can drive with made-up widths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace pm {

// The advance of one character, in pixels; a line's width is the sum of its characters'.
using CharAdvance = std::function<int32_t(char32_t)>;

struct MleLine {
  size_t start = 0;      // the line shows text[start, end): byte offsets
  size_t end = 0;        // at a line end ("\n", not shown) or where a wrapped paragraph goes on
  bool wrapped = false;  // the next line continues this paragraph at `end`
  int32_t width = 0;     // pixels of its text, less the blanks left hanging at a wrap
};

class MleLayout {
 public:
  explicit MleLayout(CharAdvance advance) : advance_(std::move(advance)) {}

  // Lays `text` out; with wrapWidth <= 0 lines break only at line ends. Spaces after
  // the last word of a wrapped line stay on it (past the width), as do words wider
  // than the width alone, which are broken between characters.
  void build(std::string_view text, int32_t wrapWidth);
  // The text changed since the last layout: `removed` bytes at `at` gave way to
  // `inserted` bytes. Lays out again from the line before the edited word to where
  // the lines agree with the old ones again; the result is what build() would give.
  void update(std::string_view text, size_t at, size_t removed, size_t inserted);

  size_t lineCount() const { return lines_.size(); }
  const MleLine& line(size_t index) const { return lines_[index]; }
  // The widest line, in pixels.
  int32_t width() const { return width_; }

  // The line showing `offset`. A wrap point ends one line and starts the next;
  // `atLineEnd` chooses the earlier one.
  size_t lineOf(size_t offset, bool atLineEnd = false) const;
  // Pixels from the start of `line` to `offset` (clamped to the line).
  int32_t xOf(std::string_view text, size_t line, size_t offset) const;
  // The character boundary of `line` nearest to x (pixels from the line's start);
  // may be the line's end.
  size_t offsetAt(std::string_view text, size_t line, int32_t x) const;

 private:
  // The one line that starts at `start`: a line's breaks depend on nothing before it.
  MleLine lineFrom(std::string_view text, size_t start) const;
  // Where the line after `l` starts.
  static size_t NextStart(const MleLine& l) { return l.wrapped ? l.end : l.end + 1; }
  void measureWidth();

  CharAdvance advance_;
  int32_t wrapWidth_ = 0;
  std::vector<MleLine> lines_{MleLine{}};
  int32_t width_ = 0;
};

}  // namespace pm
