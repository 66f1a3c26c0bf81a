#include "controls/mle/mle_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace pm {
namespace {

TEST(MleBuffer, LineEndsBecomeNewlines) {
  EXPECT_EQ(NormaliseLineEnds("a\r\nb\rc\nd\r"), "a\nb\nc\nd\n");
  EXPECT_EQ(NormaliseLineEnds("\r\r\n"), "\n\n");
  MleBuffer b;
  b.setText("one\r\ntwo");
  EXPECT_EQ(b.text(), "one\ntwo");
  EXPECT_EQ(b.caret(), 0u);
}

TEST(MleBuffer, ReplacingStopsAtTheLimitInWholeCharacters) {
  MleBuffer b;
  b.setLimit(5);
  b.setText("abc");
  const edit::Replaced r = b.replace(3, 3, "d\xC3\xA9xyz");  // d é x y z
  EXPECT_EQ(r.inserted, 3u);
  EXPECT_FALSE(r.fit);
  EXPECT_EQ(b.text(), "abcd\xC3\xA9");
  const edit::Replaced full = b.replace(6, 6, "q");
  EXPECT_EQ(full.inserted, 0u);
  EXPECT_FALSE(full.fit);
  // Replacing a range frees its characters first.
  EXPECT_TRUE(b.replace(0, 3, "XYZ").fit);
  EXPECT_EQ(b.text(), "XYZd\xC3\xA9");
  // Text set by the program is cut to the limit too.
  b.setText("0123456789");
  EXPECT_EQ(b.text(), "01234");
}

TEST(MleBuffer, OffsetsSnapToCharacterStarts) {
  MleBuffer b;
  b.setText(
      "\xE2\x82\xAC"
      "a");  // € a
  b.select(1, 2);
  EXPECT_EQ(b.anchor(), 0u);
  EXPECT_EQ(b.caret(), 0u);
  b.select(99, 99);
  EXPECT_EQ(b.caret(), 4u);
}

}  // namespace
}  // namespace pm
