/*
 * Checks the conversions between UTF-8 bytes and code points, and the stepping through text by
 * whole characters. Two helpers walk a whole string through the single-step functions, so the
 * tests can compare a complete decoding or encoding at once. Broken input comes from a table that
 * pairs bytes with expected code points; well-formed text must come back unchanged. Offsets are
 * counted in bytes or in characters depending on the function, and the last test ties the two
 * together.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pm {
namespace {

// The code points a reader sees, U+FFFD for each ill-formed subpart.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  // The step decides how far to move: a length of zero would leave pos where it is, so each step
  // must consume at least one byte, broken input included.
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Step step = DecodeUtf8(text, pos);
    EXPECT_GE(step.length, 1u);
    out += step.code;
    pos += step.length;
  }
  return out;
}

std::string Encode(std::u32string_view codes) {
  std::string out;
  for (const char32_t code : codes) AppendUtf8(out, code);
  return out;
}

// The views are built from plain literals and so end at the first zero byte; a case containing one
// would need an explicit length.
struct IllFormed {
  const char* what;
  std::string_view in;
  std::u32string_view out;
};

// The examples of U+FFFD substitution that Unicode gives, and one case of each kind.
const IllFormed kIllFormed[] = {
    {"mixed, from the standard", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    {"overlongs, from the standard", "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41",
     U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA"},
    {"surrogates, from the standard", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41",
     U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA"},
    {"past U+10FFFF, from the standard", "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42",
     U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDA\uFFFD\uFFFDB"},
    {"truncated, from the standard", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", U"\uFFFD\uFFFD\uFFFD\uFFFDA"},
    {"a two-byte lead at the end", "x\xC3", U"x\uFFFD"},
    {"a three-byte sequence cut at the end", "\xE2\x82", U"\uFFFD"},
    {"a four-byte sequence cut by a letter", "\xF0\x9F\x98z", U"\uFFFDz"},
    {"a lone continuation byte", "\x80", U"\uFFFD"},
    {"continuation bytes after a whole character", "\xC3\xA9\xA9\xBF", U"\u00E9\uFFFD\uFFFD"},
    {"overlong NUL", "\xC0\x80", U"\uFFFD\uFFFD"},
    {"overlong U+07FF in three bytes", "\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD"},
    {"lead bytes that never start a sequence", "\xF5\xF8\xFC\xFE\xFF", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"U+110000", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"the first surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
};

TEST(Utf8, EachIllFormedSubpartBecomesOneReplacement) {
  for (const IllFormed& c : kIllFormed) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.in), c.out);
    EXPECT_FALSE(IsValidUtf8(c.in));
    // The repaired bytes must equal the expected code points encoded afresh: "x\xC3" becomes x
    // followed by EF BF BD.
    EXPECT_EQ(ValidUtf8(c.in), Encode(c.out));
  }
}

TEST(Utf8, WellFormedTextAtEveryLengthBoundaryRoundTrips) {
  using namespace std::string_literals;
  // The s suffix keeps the literal's length; without it the leading U+0000 would end the string at
  // once.
  const std::u32string codes = U"\u0000\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFD\uFFFF\U00010000\U0010FFFF"s;
  const std::string text = Encode(codes);
  EXPECT_EQ(text.size(), 1 + 1 + 2 + 2 + 3 + 3 + 3 + 3 + 3 + 4 + 4u);
  EXPECT_TRUE(IsValidUtf8(text));
  EXPECT_EQ(Decode(text), codes);
  EXPECT_EQ(ValidUtf8(text), text);
}

TEST(Utf8, CodePointsWithoutAFormEncodeAsTheReplacement) {
  for (const char32_t code : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    char bytes[4];
    ASSERT_EQ(EncodeUtf8(code, bytes), 3u);
    EXPECT_EQ(std::string_view(bytes, 3), "\xEF\xBF\xBD");
  }
}

TEST(Utf8, CharacterOffsetsStepByWholeCharactersEvenThroughBrokenBytes) {
  // Characters start at bytes 0, 1, 3, 6 and 10, and the text ends at 11. The b stands in its own
  // literal because "\x80b" would read as one hex escape.
  const std::string text =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
      "b";  // a é € 😀 b
  EXPECT_EQ(NextChar(text, 0), 1u);
  EXPECT_EQ(NextChar(text, 1), 3u);
  EXPECT_EQ(NextChar(text, 3), 6u);
  EXPECT_EQ(NextChar(text, 6), 10u);
  EXPECT_EQ(NextChar(text, 11), 11u);
  EXPECT_EQ(PrevChar(text, 11), 10u);
  EXPECT_EQ(PrevChar(text, 10), 6u);
  EXPECT_EQ(PrevChar(text, 6), 3u);
  EXPECT_EQ(PrevChar(text, 3), 1u);
  EXPECT_EQ(PrevChar(text, 0), 0u);
  EXPECT_EQ(CharCount(text), 5u);
  EXPECT_EQ(ByteOfChar(text, 3), 6u);
  EXPECT_EQ(ByteOfChar(text, 99), 11u);
  EXPECT_EQ(CharOfByte(text, 6), 3u);
  // Byte 4 lies inside the three bytes of the euro sign, so the boundary is back at 3.
  EXPECT_EQ(CharBoundary(text, 4), 3u);
  EXPECT_EQ(CharBoundary(text, 9), 6u);
  // The end is exclusive: characters 1 and 2 are bytes 1 to 5. Ends past the text are cut to it.
  EXPECT_EQ(CharSlice(text, 1, 3), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(CharSlice(text, 4, 99), "b");
  EXPECT_EQ(CharSlice(text, 3, 3), "");
  EXPECT_EQ(CharSlice(text, 9, 12), "");
  // A truncated sequence and stray continuation bytes are one character each.
  const std::string broken =
      "\xE2\x82"
      "x\x80\x80";
  EXPECT_EQ(CharCount(broken), 4u);
  EXPECT_EQ(PrevChar(broken, 2), 0u);
  EXPECT_EQ(PrevChar(broken, 5), 4u);
  EXPECT_EQ(CharBoundary(broken, 4), 4u);
}

}  // namespace
}  // namespace pm
