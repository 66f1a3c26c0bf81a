// At every scale the look comes in, each tab and push button is hit where it is
// painted: its outline lies on the edges of the rectangle the layout gives it, and a
// click at its centre reaches it (the tab's page comes to the top, the button takes the
// focus).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/dump.h"
#include "support/picture.h"
#include "support/run.h"

namespace {

using test::Picture;
using test::dump::json;
using test::dump::Point;

constexpr uint32_t kOutline = 0x000000;

struct Target {
  std::string name;
  int x, y, cx, cy;  // desktop pixels
  std::string page;  // the page a tab brings to the top; "" for a button
  unsigned hwnd = 0;  // the button
  bool major = false;  // a major tab opens into the page on its left, a minor one on its top
};

// The tabs shown and the push buttons of the top page.
std::vector<Target> Targets(const json& dump) {
  std::vector<Target> out;
  // The buttons first: a tab's click turns their page away.
  for (const json* w : test::dump::AllWindows(dump))
    if ((*w)["class"] == "WC_BUTTON" && (*w)["visible"] == true && (*w)["text"].get<std::string>().find('~') == 0)
      out.push_back({"button " + (*w)["text"].get<std::string>(), (*w)["x"], (*w)["y"], (*w)["cx"], (*w)["cy"], "",
                     (*w)["hwnd"]});
  const json notebook = test::dump::Get(dump, "WC_NOTEBOOK");
  for (const json& p : notebook.at("pages")) {
    const json& r = p.at("tabrect");
    if (r.is_null()) continue;
    out.push_back({"tab " + p.at("status").get<std::string>(), r.at(0), r.at(1), r.at(2), r.at(3),
                   p.at("status"), 0, p.at("major").get<bool>()});
  }
  return out;
}

struct ScaleCase {
  const char* scale;
  const char* desktop;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "scale " << c.scale; }

class ScaleHitTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleHitTest, EachTabAndButtonIsHitWhereItIsPainted) {
  const ScaleCase& c = GetParam();
  // Page 1, and Page 2A with the minor tabs.
  const std::vector<std::string> views[] = {{}, {"key Alt+PageDown"}};
  for (size_t v = 0; v < std::size(views); ++v) {
    SCOPED_TRACE("view " + std::to_string(v));
    std::vector<std::string> look = views[v];
    look.insert(look.end(), {"dump look.json", "shot look.png"});
    const auto first = test::Run({.script = look, .desktop = c.desktop, .env = {std::string("PM_SCALE=") + c.scale}});
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    const json dump = first.json("look.json");
    const Picture picture(first.path("look.png"));
    ASSERT_TRUE(picture.ok());
    const std::vector<Target> targets = Targets(dump);
    ASSERT_GE(targets.size(), 4u);

    std::vector<std::string> clicks = views[v];
    for (size_t i = 0; i < targets.size(); ++i) {
      const Target& t = targets[i];
      SCOPED_TRACE(t.name);
      const int midX = t.x + t.cx / 2, midY = t.y + t.cy / 2;
      const bool tab = !t.page.empty();
      EXPECT_EQ(picture.at(t.x + t.cx - 1, midY), kOutline) << "the right edge";
      if (!tab || !t.major) {
        EXPECT_EQ(picture.at(t.x, midY), kOutline) << "the left edge";
        EXPECT_EQ(picture.at(midX, t.y), kOutline) << "the bottom edge";
      }
      if (!tab || t.major) {
        EXPECT_EQ(picture.at(midX, t.y + t.cy - 1), kOutline) << "the top edge";
      }
      clicks.push_back(test::dump::At("click", {midX, midY}));
      clicks.push_back("dump click" + std::to_string(i) + ".json");
    }
    const auto second = test::Run({.script = clicks, .desktop = c.desktop, .env = {std::string("PM_SCALE=") + c.scale}});
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    for (size_t i = 0; i < targets.size(); ++i) {
      const Target& t = targets[i];
      SCOPED_TRACE(t.name);
      const json after = second.json("click" + std::to_string(i) + ".json");
      if (!t.page.empty()) {
        // A major tab with minor ones brings its first minor page up.
        EXPECT_EQ(test::dump::TopPage(test::dump::Get(after, "WC_NOTEBOOK")).rfind(t.page, 0), 0u);
      } else {
        EXPECT_EQ(after.at("focus").get<unsigned>(), t.hwnd);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaleHitTest,
                         ::testing::Values(ScaleCase{"1", "640x480"}, ScaleCase{"1.25", "800x600"},
                                           ScaleCase{"1.5", "960x720"}, ScaleCase{"2", "1280x960"}),
                         [](const auto& info) { return test::Identifier(std::string("x") + info.param.scale); });

}  // namespace
