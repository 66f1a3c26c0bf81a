/*
 * Draws shapes, images and text through a Painter onto small Canvas surfaces, then reads single
 * pixels or the bounding box from InkOf to check what landed. Coordinates count from the lower
 * left, and a Rect is written as x, y, width, height. Each Painter sits in its own block, so it is
 * destroyed before its canvas is read. Text measuring, wrapping and hit-testing are checked
 * against UnscaledLook, because the drawing tests rely on the same widths. The last tests pin
 * colour indices to exact RGB values.
 */
#include "gpi/painter.h"
#include "gpi/look.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpi/palette.h"
#include "os2.h"
#include "support/canvas.h"

namespace pm {
namespace {

// White doubles as "untouched": InkOf skips it and the tests expect it wherever nothing was drawn,
// so they rely on a new Canvas being white.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};

// The columns (or rows) of the canvas that hold anything but white.
struct Ink {
  // The extremes are inclusive pixel positions and stay at -1 when the area holds no ink. Their
  // order matters, because InkOf fills the struct by position.
  int left = -1, right = -1, bottom = -1, top = -1;
  int pixels = 0;
};

// Scans the area row by row from the bottom and widens the box at each pixel that isn't white.
// Shapes drawn in white leave no ink, so they can only be checked with canvas.at.
Ink InkOf(const Canvas& canvas, const Rect& area) {
  Ink ink;
  for (int y = area.y; y < area.top(); ++y) {
    for (int x = area.x; x < area.right(); ++x) {
      if (canvas.at(x, y) == kWhite) continue;
      // The first hit replaces all the -1 values with this pixel and sets the count to 1. Without
      // it, std::min would keep left and bottom at -1 for good.
      if (ink.pixels++ == 0) ink = {x, x, y, y, 1};
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.bottom = std::min(ink.bottom, y), ink.top = std::max(ink.top, y);
    }
  }
  return ink;
}

Ink InkOf(const Canvas& canvas) { return InkOf(canvas, {0, 0, canvas.width(), canvas.height()}); }

TEST(Painter, WindowOriginIsLowerLeftOfTheWindow) {
  Canvas canvas(40, 30);
  {
    Painter p(canvas.surface(), {10, 5}, canvas.height(), canvas.whole());
    // The 3 by 2 fill at window (0, 0) moves by the origin (10, 5), giving columns 10 to 12 and
    // rows 5 to 6, six pixels in all.
    p.fill({0, 0, 3, 2}, kRed);
  }
  // Window pixel (0, 0) is desktop pixel (10, 5): the bottom rows of the surface.
  const Ink ink = InkOf(canvas);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 12);
  EXPECT_EQ(ink.bottom, 5);
  EXPECT_EQ(ink.top, 6);
  EXPECT_EQ(ink.pixels, 6);
  EXPECT_EQ(canvas.at(10, 5), kRed);
}

TEST(Painter, LinesAreOnePixelAndCrisp) {
  Canvas canvas(20, 20);
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    // Both ends of a line are painted: 0 to 19 covers all 20 rows, 8 to 12 gives five pixels, and
    // rows 10 to 15 give six.
    p.vline(5, 0, 19, kBlack);
    p.hline(8, 12, 3, kBlack);
    p.line({14, 10}, {14, 15}, kBlack);
  }
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(canvas.at(5, y), kBlack) << y;
    EXPECT_EQ(canvas.at(4, y), kWhite) << y;
    EXPECT_EQ(canvas.at(6, y), kWhite) << y;
  }
  // This area spans columns 7 to 12, which leaves out the vertical lines at 5 and 14, so only the
  // horizontal line is counted.
  const Ink row = InkOf(canvas, {7, 0, 6, 20});
  EXPECT_EQ(row.pixels, 5);  // both ends included, nothing blurred
  EXPECT_EQ(row.bottom, 3);
  EXPECT_EQ(row.top, 3);
  const Ink column = InkOf(canvas, {13, 0, 7, 20});
  EXPECT_EQ(column.pixels, 6);
  EXPECT_EQ(column.left, 14);
}

TEST(Painter, DottedLinesAlternatePixels) {
  Canvas canvas(12, 4);
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    // A dotted pixel is painted where x + y is even. On row 0 that means even columns; on row 1 of
    // the frame it means odd ones, so (1, 1) is black and (2, 1) is white.
    p.hline(0, 9, 0, kBlack, LineStyle::Dotted);
    p.frame({0, 1, 12, 3}, kBlack, LineStyle::Dotted);
  }
  for (int x = 0; x < 10; ++x) EXPECT_EQ(canvas.at(x, 0), x % 2 == 0 ? kBlack : kWhite) << x;
  EXPECT_EQ(canvas.at(1, 1), kBlack);
  EXPECT_EQ(canvas.at(2, 1), kWhite);
  EXPECT_EQ(canvas.at(0, 2), kBlack);  // the left side keeps the same checkerboard
  EXPECT_EQ(canvas.at(5, 2), kWhite);  // a frame is only its outline
}

// A halftone fill lies on exactly the pixels dotted lines use, wherever the window is.
TEST(Painter, CheckerMatchesDottedLines) {
  // Three of the four origins have an odd x + y, so a halftone that took its phase from a
  // different point than the dotted lines would come out inverted for some of them.
  for (const Point origin : {Point{0, 0}, Point{3, 0}, Point{0, 5}, Point{7, 2}}) {
    Canvas dotted(24, 20), checker(24, 20);
    {
      Painter p(dotted.surface(), origin, dotted.height(), dotted.whole());
      for (int y = 1; y < 9; ++y) p.hline(2, 12, y, kBlack, LineStyle::Dotted);
    }
    {
      Painter p(checker.surface(), origin, checker.height(), checker.whole());
      // Covers the same pixels as the dotted lines above: columns 2 to 12 are 11 wide, and rows 1
      // to 8 are 8 high.
      p.checker({2, 1, 11, 8}, kBlack);
    }
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) ASSERT_EQ(dotted.at(x, y), checker.at(x, y)) << x << "," << y;
  }
}

TEST(Painter, FrameIsInsideItsRectangle) {
  Canvas canvas(20, 20);
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    p.frame({2, 3, 10, 6}, kBlack);
  }
  const Ink ink = InkOf(canvas);
  EXPECT_EQ(ink.left, 2);
  EXPECT_EQ(ink.right, 11);
  EXPECT_EQ(ink.bottom, 3);
  EXPECT_EQ(ink.top, 8);
  // Two full rows of 10, plus the two sides on the 4 rows between them, make 28. The corners
  // belong to the rows and are counted once.
  EXPECT_EQ(ink.pixels, 2 * 10 + 2 * 4);
}

TEST(Painter, ClipsNestAndTheDestructorDropsLeftoverClips) {
  Canvas canvas(20, 20);
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    p.pushClip({2, 2, 10, 10});
    // Clips intersect: 2 to 11 and 6 to 15 leave 6 to 11 on both axes. That is why (11, 11) turns
    // red while (12, 12), inside the inner clip alone, stays white.
    p.pushClip({6, 6, 10, 10});
    p.fill({0, 0, 20, 20}, kRed);
    p.popClip();
    // After one pop the outer clip applies again, so a fill of 0 to 3 reaches only 2 to 3: (2, 2)
    // is black and (1, 1) stays white.
    p.fill({0, 0, 4, 4}, kBlack);
    p.pushClip({0, 0, 1, 1});  // left pushed on purpose
  }
  EXPECT_EQ(canvas.at(6, 6), kRed);
  EXPECT_EQ(canvas.at(11, 11), kRed);
  EXPECT_EQ(canvas.at(12, 12), kWhite);
  EXPECT_EQ(canvas.at(5, 8), kWhite);
  EXPECT_EQ(canvas.at(2, 2), kBlack);
  EXPECT_EQ(canvas.at(1, 1), kWhite);
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    // A second painter on the same surface must reach all 20 x 20 = 400 pixels. Either clip the
    // first one still held would cut this fill down.
    p.fill({0, 0, 20, 20}, kRed);
  }
  EXPECT_EQ(InkOf(canvas).pixels, 400);
}

TEST(Painter, RoundedCornersFollowTheMaskAndArcsRunCounterClockwise) {
  Canvas canvas(40, 20);
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    // The corners missing from the mask stay square, so (0, 0) and (0, 19) carry the black
    // outline. The rounded ones leave (19, 0) and (19, 19) outside the shape, still white.
    p.roundedRect({0, 0, 20, 20}, 6, 4 | 2, kWhite, kBlack);  // right corners rounded
    p.arc({30, 10}, 6, 0, 90, kBlack);                        // the upper right quarter
  }
  EXPECT_EQ(canvas.at(0, 19), kBlack);
  EXPECT_EQ(canvas.at(0, 0), kBlack);
  EXPECT_EQ(canvas.at(19, 19), kWhite);
  EXPECT_EQ(canvas.at(19, 0), kWhite);
  EXPECT_EQ(canvas.at(19, 10), kBlack);
  const Ink arc = InkOf(canvas, {21, 0, 19, 20});
  // Angles start at the right and run counter-clockwise, so 0 to 90 stays at or above and to the
  // right of the centre (30, 10). Run clockwise, the arc would dip below row 10. The upper limit
  // of 17 allows one row beyond the radius of 6.
  EXPECT_GE(arc.left, 30);
  EXPECT_GE(arc.bottom, 10);
  EXPECT_LE(arc.top, 17);
}

// A stamp lays down exactly what drawing the shape there gives, clipped alike, at
// anchors all over the surface and over a patterned background.
TEST(Painter, StampsMatchTheShapesTheyWereTakenFrom) {
  // Stamps are taken relative to an anchor at (0, 0), hence the negative coordinates. The direct
  // drawing below adds the anchor to the same numbers, so the two must agree.
  const Point centre{-9, 3};
  const std::vector<Stamp> ring = EllipseStamps({-2, -2, 5, 5}, kBlack, kRed, true, true);
  const std::vector<Stamp> arc = {ArcStamp(centre, 9.5, -18, 215, Rgb{64, 64, 64}, 2.0)};
  // The clip keeps rows 6 to 25, and the anchors are chosen around it: (20, 15) lies well inside,
  // (13, 4) leaves just the ring's top row, (31, 25) has the ring cut at the clip's upper edge,
  // and (2, 1) puts the ring wholly below it with the arc running off the left side.
  const Rect clip{0, 6, 40, 20};
  for (const Point anchor : {Point{20, 15}, Point{13, 4}, Point{31, 25}, Point{2, 1}}) {
    Canvas drawn(40, 30), stamped(40, 30);
    for (Canvas* canvas : {&drawn, &stamped}) {
      Painter p(canvas->surface(), {0, 0}, canvas->height(), canvas->whole());
      // The pattern goes down before the clip is pushed, so it covers the whole canvas. A stamp
      // that brought along a background of its own would show up against it.
      p.checker({0, 0, 40, 30}, kRed);
      p.pushClip(clip);
      if (canvas == &drawn) {
        p.ellipse({anchor.x - 2, anchor.y - 2, 5, 5}, kBlack, kRed, true, true);
        p.arc({anchor.x + centre.x, anchor.y + centre.y}, 9.5, -18, 215, Rgb{64, 64, 64}, 2.0);
      } else {
        for (const std::vector<Stamp>* stamps : {&ring, &arc})
          for (const Stamp& s : *stamps) p.stamp(s, anchor);
      }
      p.popClip();
    }
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(drawn.at(x, y), stamped.at(x, y))
            << "anchor " << anchor.x << "," << anchor.y << " at " << x << "," << y;
    if (clip.contains(anchor)) {
      // Both background colours have a red value of 255 and the arc has 64, so a value below 64
      // can only come from the ring. This keeps the comparison from passing on two canvases where
      // nothing was drawn.
      EXPECT_LT(stamped.at(anchor.x, anchor.y).r, 64) << "the dark hole";
    }
  }
}

TEST(Painter, ImageScalesWithNearestPixelsAndRefusesShortData) {
  Canvas canvas(20, 10);
  // A checkerboard of two by two: red and black above, black and red below. Scaled to 8 by 8, each
  // source pixel becomes a block of 4 by 4, so red ends at (3, 4) and black begins at (4, 4).
  const std::vector<uint32_t> argb{0xFFFF0000, 0xFF000000, 0xFF000000, 0xFFFF0000};  // row 0 is the top
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    p.image(argb, 2, 2, {0, 0, 8, 8});
    // Three values can't fill a 2 by 2 picture, and the next call has a negative width. Both aim
    // at columns 10 to 17, which must stay white.
    p.image(std::span(argb).first(3), 2, 2, {10, 0, 8, 8});
    p.image(argb, -2, 2, {10, 0, 8, 8});
  }
  EXPECT_EQ(canvas.at(0, 7), kRed);
  EXPECT_EQ(canvas.at(3, 4), kRed);
  EXPECT_EQ(canvas.at(4, 4), kBlack);
  EXPECT_EQ(canvas.at(0, 3), kBlack);
  EXPECT_EQ(canvas.at(7, 0), kRed);
  EXPECT_EQ(InkOf(canvas, {8, 0, 12, 10}).pixels, 0);
}

TEST(Font, MetricsDescribeASmallSansCell) {
  const FontMetrics fm = UnscaledLook().font;
  EXPECT_GE(fm.height, 13);
  EXPECT_LE(fm.height, 17);
  EXPECT_EQ(fm.height, fm.ascent + fm.descent);
  EXPECT_GE(fm.aveCharWidth, 5);
  EXPECT_LE(fm.aveCharWidth, 7);
  EXPECT_GT(fm.maxCharWidth, fm.aveCharWidth);
  EXPECT_GT(fm.emHeight, 0);
}

TEST(Font, WidthsAddUpAndMnemonicMarkersTakeNoRoom) {
  EXPECT_EQ(TextWidth(UnscaledLook(), "~Undo", true), TextWidth(UnscaledLook(), "Undo"));
  EXPECT_GT(TextWidth(UnscaledLook(), "~Undo", false), TextWidth(UnscaledLook(), "Undo"));
  EXPECT_EQ(TextWidth(UnscaledLook(), "Page 2~A", true), TextWidth(UnscaledLook(), "Page 2A"));
  // Widths are additive, with no adjustment where two pieces meet.
  EXPECT_EQ(TextWidth(UnscaledLook(), "Notebook"), TextWidth(UnscaledLook(), "Note") + TextWidth(UnscaledLook(), "book"));
  EXPECT_EQ(TextWidth(UnscaledLook(), ""), 0);
  EXPECT_GT(TextWidth(UnscaledLook(), "\xff\xfe"), 0);  // broken UTF-8 measures as replacement characters
}

TEST(Font, OffsetsAreNearestCharacterBoundaries) {
  // The literal is split because b is a hex digit: joined to the line before, it would be read as
  // part of the \xac escape.
  const std::string text =
      "a\xc3\xa9\xe2\x82\xac"
      "b";  // a é € b: bytes 0, 1, 3, 6, 7
  const size_t offsets[] = {0, 1, 3, 6, 7};
  for (size_t i = 0; i + 1 < std::size(offsets); ++i) {
    const int32_t left = TextWidth(UnscaledLook(), text.substr(0, offsets[i]));
    const int32_t right = TextWidth(UnscaledLook(), text.substr(0, offsets[i + 1]));
    // A character must be at least 3 wide for the checks below: then left + 1 is 1 away from the
    // left boundary and at least 2 from the right, and right - 1 the other way round.
    ASSERT_GT(right - left, 2) << i;
    EXPECT_EQ(TextOffsetAt(UnscaledLook(), text, left), offsets[i]) << i;
    EXPECT_EQ(TextOffsetAt(UnscaledLook(), text, left + 1), offsets[i]) << i;
    EXPECT_EQ(TextOffsetAt(UnscaledLook(), text, right - 1), offsets[i + 1]) << i;
  }
  // Positions before the text give offset 0 and positions past it give its length in bytes, so the
  // result is a valid offset for any x.
  EXPECT_EQ(TextOffsetAt(UnscaledLook(), text, -50), 0u);
  EXPECT_EQ(TextOffsetAt(UnscaledLook(), text, 10000), text.size());
  EXPECT_EQ(TextOffsetAt(UnscaledLook(), "", 5), 0u);
  EXPECT_LE(TextOffsetAt(UnscaledLook(), "\xe2\x82", 100), 2u);  // a cut-off sequence still ends at the end
}

TEST(Font, WrapBreaksBetweenWordsThenWithinLongWords) {
  const int32_t width = TextWidth(UnscaledLook(), "one two");
  // A line exactly as wide as the limit still fits, and the space at the break belongs to neither
  // line.
  EXPECT_EQ(WrapText(UnscaledLook(), "one two three", width), (std::vector<std::string_view>{"one two", "three"}));
  EXPECT_EQ(WrapText(UnscaledLook(), "one\ntwo three", 1000), (std::vector<std::string_view>{"one", "two three"}));
  // A carriage return with its line feed counts as one break, and an empty line between two breaks
  // is kept.
  EXPECT_EQ(WrapText(UnscaledLook(), "a\r\n\nb", 1000), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_TRUE(WrapText(UnscaledLook(), "", 100).empty());
  const std::vector<std::string_view> broken = WrapText(UnscaledLook(), "abcdefghij", TextWidth(UnscaledLook(), "abcd"));
  ASSERT_GE(broken.size(), 3u);
  EXPECT_EQ(broken[0], "abcd");
  std::string joined;
  for (std::string_view line : broken) joined += line;
  // Breaking inside a word neither drops a character nor adds a hyphen.
  EXPECT_EQ(joined, "abcdefghij");
  EXPECT_EQ(WrapText(UnscaledLook(), "ab", 0).size(), 2u);  // no room at all: a character per line
}

TEST(Text, DrawnInkStaysWithinTheMeasuredWidth) {
  for (std::string_view sample : {"Wolf", "Notebook Control", "Page ~1", "\xc3\xa9t\xc3\xa9"}) {
    Canvas canvas(200, 30);
    {
      Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
      p.text(10, 10, sample, kBlack);
    }
    const FontMetrics fm = UnscaledLook().font;
    const Ink ink = InkOf(canvas);
    const int32_t width = TextWidth(UnscaledLook(), sample);
    // Ink may start one pixel left of the pen position, but it must end inside the measured width
    // and within its last few columns, so a width that is much too large fails as well.
    EXPECT_GE(ink.left, 9) << sample;
    EXPECT_LT(ink.right, 10 + width) << sample;
    EXPECT_GT(ink.right, 10 + width - 4) << sample;
    // The y given to text is the baseline: ink may fill the ascent rows from 10 upwards and the
    // descent rows from 9 downwards.
    EXPECT_LT(ink.top, 10 + fm.ascent) << sample;
    EXPECT_GE(ink.bottom, 10 - fm.descent) << sample;
  }
}

// A base with a combining mark takes the base's room, and the mark is drawn on it
// (shaped), just as the precomposed character is drawn.
TEST(Text, CombiningMarksSitOnTheirBaseAsPrecomposedCharactersDo) {
  // Each pair holds a letter followed by a combining mark, then the single character for the same
  // thing: é, ç, ä and ñ. The cedilla hangs below its letter while the others sit above, so both
  // the top and the bottom of the ink are tested.
  const std::pair<std::string_view, std::string_view> pairs[] = {{"e\xcc\x81", "\xc3\xa9"},
                                                                 {"c\xcc\xa7", "\xc3\xa7"},
                                                                 {"a\xcc\x88", "\xc3\xa4"},
                                                                 {"n\xcc\x83", "\xc3\xb1"}};
  for (const auto& [decomposed, precomposed] : pairs) {
    EXPECT_EQ(TextWidth(UnscaledLook(), decomposed), TextWidth(UnscaledLook(), precomposed)) << precomposed;
    Canvas marked(60, 30), whole(60, 30);
    {
      Painter p(marked.surface(), {0, 0}, marked.height(), marked.whole());
      p.text(10, 10, decomposed, kBlack);
    }
    {
      Painter p(whole.surface(), {0, 0}, whole.height(), whole.whole());
      p.text(10, 10, precomposed, kBlack);
    }
    const Ink a = InkOf(marked), b = InkOf(whole);
    // Edges may differ by one pixel, as a mark placed by shaping need not land exactly where the
    // ready-made character has it.
    EXPECT_NEAR(a.left, b.left, 1) << precomposed;
    EXPECT_NEAR(a.right, b.right, 1) << precomposed;
    EXPECT_NEAR(a.top, b.top, 1) << precomposed;
    EXPECT_NEAR(a.bottom, b.bottom, 1) << precomposed;
  }
}

TEST(Text, MnemonicIsUnderlinedAndItsMarkerNotDrawn) {
  Canvas plain(100, 30), marked(100, 30);
  {
    Painter p(plain.surface(), {0, 0}, plain.height(), plain.whole());
    p.text(10, 10, "Undo", kBlack);
  }
  {
    Painter p(marked.surface(), {0, 0}, marked.height(), marked.whole());
    p.text(10, 10, "~Undo", kBlack, true);
  }
  // Above the baseline the two are the same pixels; below it only the U is underlined.
  for (int y = 10; y < 30; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(plain.at(x, y), marked.at(x, y)) << x << "," << y;
  // "Undo" has no descenders, so rows 0 to 9 are empty without the marker and any ink there in the
  // marked canvas is the underline.
  EXPECT_EQ(InkOf(plain, {0, 0, 100, 10}).pixels, 0);
  const Ink underline = InkOf(marked, {0, 0, 100, 10});
  EXPECT_EQ(underline.bottom, underline.top);
  EXPECT_EQ(underline.left, 10);
  EXPECT_EQ(underline.right, 10 + TextWidth(UnscaledLook(), "U") - 1);
}

TEST(Text, TextInAlignsClipsAndAnswersItsHeight) {
  const FontMetrics fm = UnscaledLook().font;
  ASSERT_EQ(fm.height, 15) << "not the default font";
  ASSERT_EQ(TextWidth(UnscaledLook(), "Hello"), 29) << "not the default font";
  struct Case {
    uint32_t flags;
    // Right: 20 + 100 - 29 = 91. Top: 10 + 40 - 15 = 35. Centred: 20 + 71 / 2 = 55 and 10 + 25 / 2
    // = 22, with the halves rounded down.
    int left, bottom;  // where the line's box starts, from the rectangle {20, 10, 100, 40}
  };
  const Case cases[] = {
      {DT_LEFT | DT_TOP, 20, 35},
      {DT_RIGHT | DT_BOTTOM, 91, 10},
      {DT_CENTER | DT_VCENTER, 55, 22},
  };
  for (const Case& c : cases) {
    Canvas canvas(140, 60);
    int32_t used = 0;
    {
      Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
      used = p.textIn({20, 10, 100, 40}, "Hello", kBlack, c.flags);
    }
    EXPECT_EQ(used, 15);
    const Ink ink = InkOf(canvas);
    EXPECT_NEAR(ink.left, c.left, 1) << c.flags;
    EXPECT_GE(ink.bottom, c.bottom) << c.flags;
    EXPECT_LT(ink.top, c.bottom + 15) << c.flags;
  }

  Canvas canvas(140, 60);
  {
    Painter p(canvas.surface(), {0, 0}, canvas.height(), canvas.whole());
    // The rectangle is just wide enough for "one two", so "three" wraps and the answer is two
    // lines of 15.
    EXPECT_EQ(p.textIn({20, 10, TextWidth(UnscaledLook(), "one two"), 40}, "one two three", kBlack, DT_WORDBREAK), 30);
    p.textIn({0, 0, 15, 8}, "Clipped text", kBlack, DT_LEFT | DT_BOTTOM);
  }
  // The wrapped text starts at column 20 and row 10, so this corner holds only the clipped text,
  // which must keep to columns 0 to 14 and rows 0 to 7 although a line is 15 high.
  const Ink clipped = InkOf(canvas, {0, 0, 20, 10});
  EXPECT_LT(clipped.right, 15);
  EXPECT_LT(clipped.top, 8);
}

// System colours and plain CLR_ colours go through the same lookup. An index that names neither,
// such as 16, just past the standard table, gives the text colour instead of failing.
TEST(Palette, IndicesMapOntoThePalette) {
  using namespace palette;
  struct Case {
    int32_t index;
    Rgb colour;
  };
  const Case cases[] = {
      {SYSCLR_FIELDBACKGROUND, {204, 204, 204}},
      {SYSCLR_PAGEBACKGROUND, {255, 255, 255}},
      {SYSCLR_DIALOGBACKGROUND, kFace},
      {SYSCLR_BUTTONMIDDLE, kFace},
      {SYSCLR_MENU, kFace},
      {SYSCLR_WINDOW, kField},
      {SYSCLR_ENTRYFIELD, kField},
      {SYSCLR_BACKGROUND, {0, 128, 128}},
      {SYSCLR_ACTIVETITLE, {0, 0, 128}},
      {SYSCLR_ACTIVETITLETEXT, {255, 255, 255}},
      {SYSCLR_INACTIVETITLE, {204, 204, 204}},
      {SYSCLR_INACTIVETITLETEXT, {64, 64, 64}},
      {SYSCLR_HILITEBACKGROUND, kHighlight},
      {SYSCLR_HILITEFOREGROUND, kHighlightText},
      {SYSCLR_BUTTONLIGHT, kLight},
      {SYSCLR_BUTTONDARK, kDark},
      {SYSCLR_WINDOWTEXT, kText},
      {SYSCLR_MENUDISABLEDTEXT, kDisabledText},
      {SYSCLR_SHADOWHILITEBGND, kHighlight},
      {SYSCLR_HELPHILITE, kHighlight},
      {CLR_WHITE, {255, 255, 255}},
      {CLR_BLACK, {0, 0, 0}},
      {CLR_BACKGROUND, {255, 255, 255}},
      {CLR_BLUE, {0, 0, 255}},
      {CLR_NEUTRAL, {0, 0, 0}},
      {CLR_DARKCYAN, {0, 128, 128}},
      {CLR_BROWN, {128, 128, 0}},
      {CLR_PALEGRAY, {204, 204, 204}},
      {CLR_DEFAULT, kText},
      {-51, kText},
      {16, kText},
      {0x7FFFFFFF, kText},
  };
  for (const Case& c : cases) EXPECT_EQ(FromIndex(c.index), c.colour) << c.index;
}

TEST(Palette, StandardTableInOrder) {
  const Rgb expected[16] = {{255, 255, 255}, {0, 0, 255},   {255, 0, 0},   {255, 0, 255},
                            {0, 255, 0},     {0, 255, 255}, {255, 255, 0}, {0, 0, 0},
                            {128, 128, 128}, {0, 0, 128},   {128, 0, 0},   {128, 0, 128},
                            {0, 128, 0},     {0, 128, 128}, {128, 128, 0}, {204, 204, 204}};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(palette::StandardColour(i), expected[i]) << i;
  // The table answers for 0 to 15 only; the neighbours on either side fall back to the text
  // colour.
  EXPECT_EQ(palette::StandardColour(-1), palette::kText);
  EXPECT_EQ(palette::StandardColour(16), palette::kText);
}

}  // namespace
}  // namespace pm
