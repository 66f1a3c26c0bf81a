/*
 * Checks how MleBuffer edits text, with no window involved. Text is held as UTF-8 with "\n" as its
 * line end; anchor and caret are byte offsets into it, while the limit counts characters. The
 * tests set a text, place the caret or a selection, edit, and then compare the text, the offsets
 * and the changed and overflow flags that the edit returns.
 */
#include "controls/mle/mle_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace pm {
namespace {

TEST(MleBuffer, LineEndsBecomeNewlines) {
  EXPECT_EQ(NormaliseLineEnds("a\r\nb\rc\nd\r"), "a\nb\nc\nd\n");
  // The first "\r" stands alone and the second pairs with "\n", so three bytes become two line
  // ends.
  EXPECT_EQ(NormaliseLineEnds("\r\r\n"), "\n\n");
  MleBuffer b;
  b.setText("one\r\ntwo");
  EXPECT_EQ(b.text(), "one\ntwo");
  EXPECT_EQ(b.caret(), 0u);
  b.moveCaret(3, false);
  // The pair shrinks to one byte as it goes in, so the caret moves from 3 to 4, not to 5.
  EXPECT_TRUE(b.replaceSelection("\r\n").changed);
  EXPECT_EQ(b.text(), "one\n\ntwo");
  EXPECT_EQ(b.caret(), 4u);
}

TEST(MleBuffer, InsertionStopsAtTheLimitInWholeCharacters) {
  MleBuffer b;
  b.setLimit(5);
  b.setText("abc");
  b.moveCaret(3, false);
  // Three of the five characters are used, so d and é go in and xyz is dropped. Both flags are
  // set, and the caret lands on byte 6 because é takes two bytes.
  const MleBuffer::Edit e = b.replaceSelection("d\xC3\xA9xyz");  // d é x y z
  EXPECT_TRUE(e.changed);
  EXPECT_TRUE(e.overflow);
  EXPECT_EQ(b.text(), "abcd\xC3\xA9");
  EXPECT_EQ(b.caret(), 6u);
  const MleBuffer::Edit full = b.type('q', false);
  EXPECT_FALSE(full.changed);
  EXPECT_TRUE(full.overflow);
  // Replacing a selection frees its characters first.
  b.select(0, 3);
  EXPECT_FALSE(b.replaceSelection("XYZ").overflow);
  EXPECT_EQ(b.text(), "XYZd\xC3\xA9");
  // Text set by the program is cut to the limit too.
  b.setText("0123456789");
  EXPECT_EQ(b.text(), "01234");
}

TEST(MleBuffer, TypingReplacesTheSelectionOrInOverwriteTheNextCharacter) {
  struct Case {
    const char* name;
    std::string text;
    size_t anchor, caret;
    bool overwrite;
    std::string after;
    size_t caretAfter;
  };
  const Case cases[] = {
      {"insert", "abc", 1, 1, false, "aXbc", 2},
      {"overwrite", "abc", 1, 1, true, "aXc", 2},
      {"overwrite a multi-byte character",
       "a\xE2\x82\xAC"
       "b",
       1, 1, true, "aXb", 2},
      {"overwrite at the end appends", "abc", 3, 3, true, "abcX", 4},
      {"overwrite never eats a line end", "a\nb", 1, 1, true, "aX\nb", 2},
      {"a selection is replaced in either mode", "abcd", 3, 1, true, "aXd", 2},
  };
  for (const Case& c : cases) {
    MleBuffer b;
    b.setText(c.text);
    b.select(c.anchor, c.caret);
    EXPECT_TRUE(b.type('X', c.overwrite).changed) << c.name;
    EXPECT_EQ(b.text(), c.after) << c.name;
    EXPECT_EQ(b.caret(), c.caretAfter) << c.name;
    EXPECT_FALSE(b.hasSelection()) << c.name;
  }
}

TEST(MleBuffer, EraseTakesWholeCharactersOrTheSelection) {
  MleBuffer b;
  b.setText("a\xC3\xA9\n\xE6\x97\xA5");  // a é \n 日
  b.moveCaret(b.text().size(), false);
  EXPECT_TRUE(b.erase(false).changed);
  EXPECT_EQ(b.text(), "a\xC3\xA9\n");
  EXPECT_TRUE(b.erase(false).changed);  // the line end
  EXPECT_TRUE(b.erase(false).changed);
  EXPECT_EQ(b.text(), "a");
  EXPECT_FALSE(b.erase(true).changed);  // nothing after the caret
  b.moveCaret(0, false);
  EXPECT_FALSE(b.erase(false).changed);  // nothing before it
  b.setText("hello world");
  b.select(2, 7);
  EXPECT_TRUE(b.erase(true).changed);
  EXPECT_EQ(b.text(), "heorld");
  EXPECT_EQ(b.caret(), 2u);
}

TEST(MleBuffer, EraseRangeKeepsTheSelectionOnItsText) {
  MleBuffer b;
  b.setText("0123456789");
  b.select(8, 9);
  // Bytes 2 to 4 go, so offsets after the range move back by three: 8 to 5 and 9 to 6.
  EXPECT_TRUE(b.eraseRange(2, 5).changed);
  EXPECT_EQ(b.text(), "0156789");
  EXPECT_EQ(b.anchor(), 5u);
  EXPECT_EQ(b.caret(), 6u);
  b.select(1, 3);  // inside the range: to its start
  b.eraseRange(0, 4);
  EXPECT_EQ(b.text(), "789");
  EXPECT_EQ(b.anchor(), 0u);
  EXPECT_EQ(b.caret(), 0u);
  EXPECT_FALSE(b.eraseRange(2, 1).changed);
}

TEST(MleBuffer, OffsetsSnapToCharacterStarts) {
  MleBuffer b;
  b.setText(
      "\xE2\x82\xAC"
      "a");  // € a
  // Offsets 1 and 2 fall inside the three bytes of €, so both go back to 0.
  b.select(1, 2);
  EXPECT_EQ(b.anchor(), 0u);
  EXPECT_EQ(b.caret(), 0u);
  b.moveCaret(99, false);
  EXPECT_EQ(b.caret(), 4u);
}

}  // namespace
}  // namespace pm
