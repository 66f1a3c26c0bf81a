// Starting with no display to show the window on: the real window fails plainly, and
// the headless demo that run.sh falls back to still works.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/run.h"

namespace {

TEST(X11Startup, WithoutADisplaySaysSoAndEnds) {
  const struct {
    const char* why;
    test::RunOptions options;
  } rows[] = {
      {"DISPLAY unset", {.backend = "x11", .unset = {"DISPLAY"}}},
      {"no server there", {.backend = "x11", .env = {"DISPLAY=:64999"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const auto r = test::Run(row.options);
    EXPECT_EQ(r.stderrText, "WinInitialize failed!");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.calls("WinCreateMsgQueue").empty());
    // No display to ring, but the program's alarm is still traced.
    EXPECT_EQ(r.events("alarm").size(), 1u);
  }
}

// What run.sh does when there is no display: the demo script, headless, from the top
// of the tree, one screenshot per page under build/shots.
TEST(X11Startup, HeadlessDemoWritesAShotOfEveryPage) {
  const std::string top = test::FreshDir("demo");
  std::filesystem::create_directories(top + "/build/shots");
  const auto r = test::Run({.backend = "headless",
                            .env = {"PM_SCRIPT=" + std::string(SOURCE_DIR) + "/tools/demo/visit-pages.txt"},
                            .unset = {"DISPLAY"},
                            .dir = top});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::set<std::string> pictures;
  for (const char* page : {"page-1", "page-2a", "page-2b", "page-3"}) {
    const std::string path = top + "/build/shots/" + page + ".png";
    cairo_surface_t* shot = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS) << path;
    EXPECT_EQ(cairo_image_surface_get_width(shot), 1024) << path;
    cairo_surface_destroy(shot);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pictures.insert(bytes.str());
  }
  EXPECT_EQ(pictures.size(), 4u) << "every page looks different";
}

}  // namespace
