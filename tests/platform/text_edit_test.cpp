/*
 * Checks the pm::edit text helpers as plain functions over strings and key messages, with no
 * window or control made. The word functions take a byte offset and give offsets back, while
 * ReplaceWithin edits the string in place and reports whether the whole insert fitted. ReadKey
 * turns the two WM_CHAR parameters into an EditKey. JoinSurrogates filters a stream of such keys,
 * with a SurrogatePair holding a waiting half between calls.
 */
#include "controls/text_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm::edit {
namespace {

TEST(TextEdit, WordsForCtrlArrowsAndDoubleClicks) {
  // Byte offsets: "one" is 0 to 3, the two blanks 3 to 5, "two" 5 to 8, the line end 8 and "three"
  // 9 to 14. Word starts skip blanks and the line end alike, but WordAround on a blank gives the
  // run of blanks.
  const std::string text = "one  two\nthree";
  EXPECT_EQ(NextWordStart(text, 0), 5u);
  EXPECT_EQ(NextWordStart(text, 5), 9u);
  EXPECT_EQ(PrevWordStart(text, 9), 5u);
  EXPECT_EQ(PrevWordStart(text, 5), 0u);
  EXPECT_EQ(WordAround(text, 1), (std::pair<size_t, size_t>{0, 3}));
  EXPECT_EQ(WordAround(text, 4), (std::pair<size_t, size_t>{3, 5}));
  EXPECT_EQ(WordAround(text, 8), (std::pair<size_t, size_t>{5, 8}));  // at a line end: the word before
  EXPECT_EQ(WordAround(text, 14), (std::pair<size_t, size_t>{9, 14}));
  EXPECT_EQ(WordAround("", 0), (std::pair<size_t, size_t>{0, 0}));
}

TEST(TextEdit, ReplaceWithinKeepsTheLimit) {
  std::string text = "abcd";
  // The limit counts characters, not bytes: a, three two-byte é and d are 5 characters in 8 bytes,
  // so everything fits.
  const Replaced r = ReplaceWithin(text, 1, 3, "\xC3\xA9\xC3\xA9\xC3\xA9", 5);
  EXPECT_EQ(text,
            "a\xC3\xA9\xC3\xA9\xC3\xA9"
            "d");
  EXPECT_TRUE(r.fit);
  // Byte 5 lies after the second é. With 5 characters in the text and a limit of 6, only x goes
  // in.
  const Replaced cut = ReplaceWithin(text, 5, 5, "xyz", 6);
  EXPECT_EQ(cut.inserted, 1u);
  EXPECT_FALSE(cut.fit);
  EXPECT_EQ(text,
            "a\xC3\xA9\xC3\xA9"
            "x"
            "\xC3\xA9"
            "d");
}

TEST(TextEdit, ReadsEditingKeys) {
  struct Case {
    USHORT fs;
    USHORT chr, vk;
    Action action;
  };
  // Ctrl letters match in either case, and 0x7F types nothing although it comes flagged as a
  // character.
  const Case cases[] = {
      {KC_CHAR, 'a', 0, Action::Type},
      {KC_CHAR, 0x20AC, 0, Action::Type},
      {KC_CHAR | KC_VIRTUALKEY, ' ', VK_SPACE, Action::Type},
      {KC_CHAR | KC_CTRL, 'c', 0, Action::Copy},
      {KC_CHAR | KC_CTRL, 'X', 0, Action::Cut},
      {KC_CHAR | KC_CTRL, 'v', 0, Action::Paste},
      {KC_CHAR | KC_CTRL, 'b', 0, Action::None},
      {KC_CHAR | KC_ALT, 'u', 0, Action::None},
      {KC_VIRTUALKEY | KC_SHIFT, 0, VK_DELETE, Action::Cut},
      {KC_VIRTUALKEY | KC_CTRL, 0, VK_INSERT, Action::Copy},
      {KC_VIRTUALKEY | KC_SHIFT, 0, VK_INSERT, Action::Paste},
      {KC_VIRTUALKEY, 0, VK_INSERT, Action::ToggleInsert},
      {KC_VIRTUALKEY, 0, VK_DELETE, Action::Delete},
      {KC_VIRTUALKEY | KC_CHAR, 8, VK_BACKSPACE, Action::Backspace},
      {KC_VIRTUALKEY | KC_CHAR, 13, VK_NEWLINE, Action::NewLine},
      {KC_VIRTUALKEY, 0, VK_ENTER, Action::NewLine},
      {KC_VIRTUALKEY, 0, VK_TAB, Action::None},
      {KC_VIRTUALKEY, 0, VK_BACKTAB, Action::None},
      {KC_VIRTUALKEY, 0, VK_ESC, Action::None},
      {KC_VIRTUALKEY, 0, VK_F1, Action::None},
      {KC_VIRTUALKEY | KC_ALT, 0, VK_LEFT, Action::None},
      {KC_VIRTUALKEY, 0, VK_HOME, Action::Home},
      {KC_VIRTUALKEY, 0, VK_PAGEDOWN, Action::PageDown},
      {KC_CHAR, 0x7F, 0, Action::None},
  };
  for (const Case& c : cases) {
    const EditKey key = ReadKey(MPFROMSH2CH(c.fs, 1, 0), MPFROM2SHORT(c.chr, c.vk));
    EXPECT_EQ(key.action, c.action) << std::hex << c.fs << " " << c.chr << " " << c.vk;
  }
  // A release is decoded like a press, so the action alone does not tell them apart; up does.
  const EditKey up =
      ReadKey(MPFROMSH2CH(KC_VIRTUALKEY | KC_SHIFT | KC_KEYUP, 1, 0), MPFROM2SHORT(0, VK_LEFT));
  EXPECT_TRUE(up.up);
  EXPECT_TRUE(up.shift);
  EXPECT_EQ(up.action, Action::Left);
}

// The halves of a surrogate pair come as two typed keys; anything between them, or a
// second half alone, drops the half that waited.
TEST(TextEdit, JoinsSurrogatePairsAndDropsStrayHalves) {
  const auto typed = [](char32_t chr) { return EditKey{.action = Action::Type, .chr = chr}; };
  const struct {
    std::vector<EditKey> keys;
    std::vector<char32_t> passed;  // chr of each key let through (0 for non-typing keys)
  } cases[] = {
      {{typed(0xD83D), typed(0xDE00)}, {0x1F600}},
      {{typed(0xD840), typed(0xDC0B), typed('a')}, {0x2000B, 'a'}},
      {{typed(0xDE00), typed('b')}, {'b'}},
      {{typed(0xD83D), EditKey{.action = Action::Left}, typed(0xDE00)}, {0}},
      {{typed(0xD83D), EditKey{.action = Action::Type, .chr = 0xD83D, .up = true}, typed(0xDE00)},
       {0xD83D, 0x1F600}},
  };
  for (const auto& c : cases) {
    SurrogatePair pending;
    std::vector<char32_t> passed;
    // Each key is copied because JoinSurrogates writes the joined character into the key it gets:
    // 0xD83D is held back, then 0xDE00 comes through as 0x1F600. A key release passes unchanged
    // and leaves the waiting half in place.
    for (EditKey key : c.keys)
      if (JoinSurrogates(pending, key)) passed.push_back(key.chr);
    EXPECT_EQ(passed, c.passed);
  }
}

}  // namespace
}  // namespace pm::edit
