// The MLE's text and its selection. The text is UTF-8 with "\n" line ends; offsets
// are bytes at character boundaries; the limit counts characters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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
  size_t selStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  size_t selEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  bool hasSelection() const { return caret_ != anchor_; }
  std::string_view selectedText() const;
  size_t charCount() const;
  size_t limit() const { return limit_; }
  void setLimit(size_t chars) { limit_ = chars; }

  // Replaces the whole text, cut to the limit; the caret goes to the start.
  void setText(std::string_view text);
  // Moves the caret; without `extend` the anchor follows (no selection).
  void moveCaret(size_t to, bool extend);
  void select(size_t anchor, size_t caret);

  // Where an edit changed the text: `removed` bytes at `at` became `inserted` bytes.
  struct Change {
    size_t at = 0;
    size_t removed = 0;
    size_t inserted = 0;
  };
  struct Edit {
    bool changed = false;
    bool overflow = false;         // the limit cut the insertion short
    std::optional<Change> change;  // unknown: anything may have changed
  };
  // Replaces the selection with `insert` (line ends normalised), as far as the limit allows.
  Edit replaceSelection(std::string_view insert);
  // A typed character. In overwrite mode it replaces the character after the caret,
  // but never a line end.
  Edit type(char32_t chr, bool overwrite);
  // Backspace (`forward` false) and Delete: the selection, or one character.
  Edit erase(bool forward);
  // Removes [from, to) wherever the selection is.
  Edit eraseRange(size_t from, size_t to);

 private:
  size_t boundary(size_t pos) const;

  std::string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  size_t limit_ = kDefaultLimit;
};

}  // namespace pm
