// PM_SCALE: the same session at scale 2 draws everything twice as large, the lines as
// whole blocks of pixels and the text at the larger size, never a picture enlarged.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/dump.h"
#include "support/picture.h"
#include "support/program_dialogs.h"
#include "support/run.h"

namespace {

using test::Picture;
using test::dump::json;

struct Session {
  test::RunResult run;
  json frame, titleBar;
};

Session PageOne(const std::string& scale, const std::string& desktop) {
  test::RunOptions options{.script = {"shot page1.png", "dump page1.json"}, .desktop = desktop};
  if (!scale.empty()) options.env = {"PM_SCALE=" + scale};
  Session s{test::Run(options)};
  const json dump = s.run.json("page1.json");
  s.frame = test::dump::Get(dump, "WC_FRAME");
  s.titleBar = test::dump::Get(dump, "WC_TITLEBAR");
  return s;
}

int Field(const json& w, const char* name) { return w.is_object() ? w.value(name, 0) : 0; }

TEST(Scale, PageOneAtTwoIsTwiceAsLargeWithCrispLinesAndText) {
  const Session one = PageOne("", "640x480");
  const Session two = PageOne("2", "1280x960");
  ASSERT_EQ(one.run.exitCode, 0) << one.run.stderrText;
  ASSERT_EQ(two.run.exitCode, 0) << two.run.stderrText;
  ASSERT_TRUE(one.frame.is_object() && two.frame.is_object());

  // The frame the program computes from its page dialog doubles; the font's average
  // width rounds at each size on its own, which may move each dialog unit by a pixel.
  EXPECT_LE(std::abs(Field(two.frame, "cx") - 2 * Field(one.frame, "cx")), test::kPageDialogCx);
  EXPECT_LE(std::abs(Field(two.frame, "cy") - 2 * Field(one.frame, "cy")), test::kPageDialogCy);
  // The parts in the look's own pixels double exactly: the title bar is the font's
  // height and a margin.
  EXPECT_GE(Field(two.titleBar, "cy"), 2 * Field(one.titleBar, "cy") - 1);
  EXPECT_LE(Field(two.titleBar, "cy"), 2 * Field(one.titleBar, "cy") + 1);

  const Picture small(one.run.path("page1.png")), large(two.run.path("page1.png"));
  ASSERT_TRUE(small.ok() && large.ok());
  EXPECT_EQ(large.width(), 2 * small.width());
  EXPECT_EQ(large.height(), 2 * small.height());

  // Crisp lines: across the sizing border, half-way up the frame, each column of the
  // border at 1 is two columns of the same colour at 2.
  const int border = 4;
  const int y1 = Field(one.frame, "y") + Field(one.frame, "cy") / 2;
  const int y2 = Field(two.frame, "y") + Field(two.frame, "cy") / 2;
  for (int i = 0; i < border; ++i) {
    const uint32_t expected = small.at(Field(one.frame, "x") + i, y1);
    EXPECT_EQ(large.at(Field(two.frame, "x") + 2 * i, y2), expected) << "border column " << i;
    EXPECT_EQ(large.at(Field(two.frame, "x") + 2 * i + 1, y2), expected) << "border column " << i;
  }

  // Crisp text: the title is drawn at the larger size, so its pixels do not come in the
  // two-by-two blocks of an enlarged picture.
  const json& bar = two.titleBar;
  int blocksWithDetail = 0;
  for (int y = Field(bar, "y"); y + 1 < Field(bar, "y") + Field(bar, "cy"); y += 2)
    for (int x = Field(bar, "x"); x + 1 < Field(bar, "x") + Field(bar, "cx"); x += 2) {
      const uint32_t c = large.at(x, y);
      if (large.at(x + 1, y) != c || large.at(x, y + 1) != c || large.at(x + 1, y + 1) != c)
        ++blocksWithDetail;
    }
  EXPECT_GT(blocksWithDetail, 100);
}

}  // namespace
