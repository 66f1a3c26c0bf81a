// The MLE's text and its selection: the store its editor works on. The text is UTF-8
// with "\n" line ends; offsets are bytes at character boundaries; the limit counts
// characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "controls/text_edit.h"

namespace pm {

// "\r\n" and lone "\r" become "\n".
std::string NormaliseLineEnds(std::string_view text);

class MleBuffer {
 public:
  // No practical limit for a dialog's notes, and still a bound on memory.
  static constexpr size_t kDefaultLimit = 65535;

  const std::string& text() const { return text_; }
  size_t caret() const { return caret_; }
  size_t anchor() const { return anchor_; }
  size_t charCount() const;
  size_t limit() const { return limit_; }
  void setLimit(size_t chars) { limit_ = chars; }

  // Replaces the whole text (line ends normalised), cut to the limit; the caret goes
  // to the start.
  void setText(std::string_view text);
  void select(size_t anchor, size_t caret);
  // Replaces [from, to) with as much of `insert` as the limit allows, whole characters;
  // the selection is left to the caller. `insert` has "\n" line ends.
  edit::Replaced replace(size_t from, size_t to, std::string_view insert);

 private:
  std::string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  size_t limit_ = kDefaultLimit;
};

}  // namespace pm
