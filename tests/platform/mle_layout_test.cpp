#include "controls/mle/mle_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/text_edit.h"

namespace pm {
namespace {

// Every character is 10 pixels wide, whatever its bytes.
MleLayout TenPixelLayout() {
  return MleLayout([](std::string_view s) { return static_cast<int32_t>(edit::CharCount(s)) * 10; });
}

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
  const Case cases[] = {
      {0, -20, 0}, {0, 4, 0},   {0, 5, 1}, {0, 14, 1}, {0, 24, 2}, {0, 25, 4},  // é is bytes 2..3
      {0, 49, 6},  {0, 500, 6}, {1, 0, 7}, {1, 16, 9}, {1, 99, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(layout.offsetAt(text, c.line, c.x), c.offset) << c.line << " " << c.x;
}

}  // namespace
}  // namespace pm
