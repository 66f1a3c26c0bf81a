/*
 * Checks how MleLayout splits text into lines and maps between byte offsets, lines and pixels. The
 * layout measures through a function passed to its constructor, so fixed advances replace a real
 * font and the expected widths can be worked out by hand. build() lays out a whole text, and
 * update() repairs an existing layout after one edit. The layout is handed the text again for each
 * pixel query, so callers must pass the same text it was last laid out with.
 */
#include "controls/mle/mle_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pm {
namespace {

// Every character is 10 pixels wide, whatever its bytes.
MleLayout TenPixelLayout() {
  return MleLayout([](char32_t) { return 10; });
}

// One laid-out line as a half-open byte range. A "\n" lies outside the range, as in "ab\ncd",
// where the lines are [0,2) and [3,5). Blanks at a wrap lie inside it but add nothing to the
// width: "aaa " wrapped is [0,4) and 30 wide. wrapped is false when a line end or the end of the
// text closes the line.
struct Expected {
  size_t start, end;
  bool wrapped;
  int32_t width;
};

std::vector<Expected> LinesOf(const MleLayout& layout) {
  std::vector<Expected> out;
  for (size_t i = 0; i < layout.lineCount(); ++i) {
    const MleLine& l = layout.line(i);
    out.push_back({l.start, l.end, l.wrapped, l.width});
  }
  return out;
}

bool operator==(const Expected& a, const Expected& b) {
  return a.start == b.start && a.end == b.end && a.wrapped == b.wrapped && a.width == b.width;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Expected; without it a failed comparison would print raw bytes.
void PrintTo(const Expected& e, std::ostream* os) {
  *os << "[" << e.start << "," << e.end << (e.wrapped ? " wrapped " : " ") << e.width << "]";
}

TEST(MleLayout, BreaksAtLineEndsAndWrapsBetweenWords) {
  struct Case {
    const char* name;
    std::string text;
    int32_t wrapWidth;
    std::vector<Expected> lines;
  };
  // Blanks alone never force a wrap, so "ab  " stays one line of 40 at width 30. A word too wide
  // for a line starts on a fresh one and is cut there; its last piece is then filled like any
  // other line. "abcdefg h ijklmn" at 50 thus gives "abcde", "fg h ", "ijklm" and "n".
  const Case cases[] = {
      {"empty text has one empty line", "", 50, {{0, 0, false, 0}}},
      {"blanks at the end of the text are its own", "ab  ", 30, {{0, 4, false, 40}}},
      {"line ends only", "ab\ncd\n", 0, {{0, 2, false, 20}, {3, 5, false, 20}, {6, 6, false, 0}}},
      {"no wrap keeps long lines", "aaa bbb ccc", 0, {{0, 11, false, 110}}},
      {"words move to the next line",
       "aaa bbb ccc",
       50,
       {{0, 4, true, 30}, {4, 8, true, 30}, {8, 11, false, 30}}},
      {"a word that fits exactly stays", "aaaaa b", 50, {{0, 6, true, 50}, {6, 7, false, 10}}},
      {"spaces hang past the width", "aaaa      bb", 50, {{0, 10, true, 40}, {10, 12, false, 20}}},
      {"a word wider than the line is cut",
       "abcdefghijkl",
       50,
       {{0, 5, true, 50}, {5, 10, true, 50}, {10, 12, false, 20}}},
      {"a long word after a short one",
       "a bcdefghij",
       50,
       {{0, 2, true, 10}, {2, 7, true, 50}, {7, 11, false, 40}}},
      {"narrower than one character: one per line",
       "abc",
       5,
       {{0, 1, true, 10}, {1, 2, true, 10}, {2, 3, false, 10}}},
      {"a character wider than the line keeps its blanks and wraps the next word",
       "a b",
       5,
       {{0, 2, true, 10}, {2, 3, false, 10}}},
      {"a long word after blanks at the paragraph's start",
       "  abcdefg",
       50,
       {{0, 2, true, 0}, {2, 7, true, 50}, {7, 9, false, 20}}},
      {"a long word's last piece takes the words after it",
       "abcdefg h ijklmn",
       50,
       {{0, 5, true, 50}, {5, 10, true, 40}, {10, 15, true, 50}, {15, 16, false, 10}}},
      {"paragraphs wrap separately",
       "aaa bbb\ncc",
       50,
       {{0, 4, true, 30}, {4, 7, false, 30}, {8, 10, false, 20}}},
      {"multi-byte characters count whole",
       "\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5",
       20,
       {{0, 5, true, 20}, {5, 8, false, 10}}},
  };
  for (const Case& c : cases) {
    MleLayout layout = TenPixelLayout();
    layout.build(c.text, c.wrapWidth);
    EXPECT_EQ(LinesOf(layout), c.lines) << c.name;
  }
}

TEST(MleLayout, WidthIsTheWidestLine) {
  MleLayout layout = TenPixelLayout();
  layout.build("ab\nabcdef\nabc", 0);
  EXPECT_EQ(layout.width(), 60);
  layout.build("", 0);
  EXPECT_EQ(layout.width(), 0);
}

TEST(MleLayout, WrapPointBelongsToTheNextLineUnlessAtLineEnd) {
  MleLayout layout = TenPixelLayout();
  layout.build("aaa bbb\ncc", 50);  // [0,4) wrapped, [4,7), [8,10)
  EXPECT_EQ(layout.lineOf(0), 0u);
  EXPECT_EQ(layout.lineOf(3), 0u);
  EXPECT_EQ(layout.lineOf(4), 1u);
  EXPECT_EQ(layout.lineOf(4, true), 0u);
  EXPECT_EQ(layout.lineOf(7), 1u);
  EXPECT_EQ(layout.lineOf(7, true), 1u);  // a real line end has no earlier line to show at
  EXPECT_EQ(layout.lineOf(8), 2u);
  EXPECT_EQ(layout.lineOf(100), 2u);
}

TEST(MleLayout, MapsBetweenOffsetsAndPixels) {
  MleLayout layout = TenPixelLayout();
  const std::string text =
      "ab\xC3\xA9"
      "cd\nxy";  // line 0: a b é c d (bytes 0..6)
  layout.build(text, 0);
  EXPECT_EQ(layout.xOf(text, 0, 0), 0);
  EXPECT_EQ(layout.xOf(text, 0, 4), 30);   // after the é
  EXPECT_EQ(layout.xOf(text, 0, 99), 50);  // clamped to the line
  EXPECT_EQ(layout.xOf(text, 1, 7), 0);
  EXPECT_EQ(layout.xOf(text, 1, 8), 10);
  struct Case {
    size_t line;
    int32_t x;
    size_t offset;
  };
  // A position goes to the nearer edge of its character, and the midpoint goes to the right. é
  // covers 20 to 30, so 24 gives its start, 2, and 25 gives its end, 4.
  const Case cases[] = {
      {0, -20, 0}, {0, 4, 0},   {0, 5, 1}, {0, 14, 1}, {0, 24, 2}, {0, 25, 4},  // é is bytes 2..3
      {0, 49, 6},  {0, 500, 6}, {1, 0, 7}, {1, 16, 9}, {1, 99, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(layout.offsetAt(text, c.line, c.x), c.offset) << c.line << " " << c.x;
}

// Narrow and wide letters, so that breaks fall at many different places.
int32_t MixedAdvance(char32_t c) {
  switch (c) {
    case 'i': return 3;
    case 'm': return 12;
    case ' ': return 4;
    default: return c < 0x80 ? 7 : 9;
  }
}

// Any edit laid out incrementally gives exactly the lines of a layout from scratch.
TEST(MleLayout, UpdateAfterAnEditMatchesAFullLayout) {
  // The blank is listed twice so that it is drawn twice as often. The last entry is 240 pixels
  // wide, more than any wrap width below, so it must be cut.
  const std::string alphabet[] = {"a", "i", "m", "e", " ", " ", "\n", "\xC3\xA9", "mmmmmmmmmmmmmmmmmmmm"};
  // The fixed seed repeats the same edits on each run, so a reported step can be reproduced.
  std::mt19937 random(14);
  // 0 turns wrapping off, and 1 is narrower than any character.
  for (const int32_t wrapWidth : {0, 1, 40, 90}) {
    std::string text = "lorem ipsum dolor sit amet\nmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm consectetur";
    MleLayout incremental(MixedAdvance);
    incremental.build(text, wrapWidth);
    for (int step = 0; step < 600; ++step) {
      // Whole characters only: cut and paste at boundaries, as the buffer does.
      std::vector<size_t> boundaries;
      // Bytes of the form 10xxxxxx continue a character and are skipped. The end of the text
      // counts as a boundary, which allows appending and keeps the list from being empty when the
      // text is.
      for (size_t pos = 0; pos <= text.size(); ++pos)
        if (pos == text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80)
          boundaries.push_back(pos);
      const size_t at = boundaries[random() % boundaries.size()];
      size_t to = at;
      if (random() % 3 == 0) {
        // at is itself a boundary, so the search finds it and the modulo below is never by zero.
        // Drawing at again means nothing is deleted.
        const auto later = std::lower_bound(boundaries.begin(), boundaries.end(), at);
        to = *(later + static_cast<ptrdiff_t>(random() % static_cast<size_t>(boundaries.end() - later)));
        if (to - at > 30) to = at;
      }
      std::string insert;
      for (int n = static_cast<int>(random() % 3); n > 0; --n)
        insert += alphabet[random() % std::size(alphabet)];
      if (text.size() > 400) to = std::min(text.size(), at + 40), insert.clear();
      text.replace(at, to - at, insert);
      // update() takes the text after the edit, with the bytes removed and inserted at that
      // offset. The layout is not rebuilt between steps, so a wrong line would carry over into
      // later ones.
      incremental.update(text, at, to - at, insert.size());
      MleLayout full(MixedAdvance);
      full.build(text, wrapWidth);
      ASSERT_EQ(LinesOf(incremental), LinesOf(full))
          << "width " << wrapWidth << ", step " << step << ", text \"" << text << "\"";
      ASSERT_EQ(incremental.width(), full.width());
    }
  }
}

// A word longer than many lines: typing at its start moves every piece, deleting
// most of it lets it fit on the line before again.
TEST(MleLayout, UpdateOfAWordLongerThanTheLine) {
  std::string text = "ab " + std::string(200, 'x');
  MleLayout layout = TenPixelLayout();
  layout.build(text, 50);
  // "ab " takes one line and 200 characters at five per line take 40. The insertion below makes
  // 201, which needs one more line for the last character.
  EXPECT_EQ(layout.lineCount(), 41u);
  text.insert(3, "y");
  layout.update(text, 3, 0, 1);
  EXPECT_EQ(layout.lineCount(), 42u);
  EXPECT_EQ(layout.line(1).start, 3u);
  EXPECT_EQ(layout.line(41).end, text.size());
  // "ab y" is left, 40 pixels wide, so the word returns to the first line.
  text.erase(4, 200);
  layout.update(text, 4, 200, 0);
  EXPECT_EQ(LinesOf(layout), (std::vector<Expected>{{0, 4, false, 40}}));

  // Cut down to the piece on its first line, the word fits after the "i " before it.
  MleLayout mixed(MixedAdvance);
  text = "i aaaaim";
  mixed.build(text, 40);
  // The word is 43 pixels wide (four a at 7, i at 3, m at 12), so it is cut after 31.
  EXPECT_EQ(LinesOf(mixed), (std::vector<Expected>{{0, 2, true, 3}, {2, 7, true, 31}, {7, 8, false, 12}}));
  text.erase(7);
  // The edit touches only the last line, yet the first one changes: "i " is 7 and "aaaai" is 31,
  // and 38 fits in 40. An update therefore has to look further back than the line it edits.
  mixed.update(text, 7, 1, 0);
  EXPECT_EQ(LinesOf(mixed), (std::vector<Expected>{{0, 7, false, 38}}));
}

}  // namespace
}  // namespace pm
