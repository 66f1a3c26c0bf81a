// A headless shot taken after the frame moved finds the desktop's background painted
// where the frame stood; a run's first shot, taken late, is what a run that kept its
// picture from the start shows.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/dump.h"
#include "support/run.h"

namespace {

using test::dump::json;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// The pixel at (x, y) of a PNG, rows counted from the bottom as in dumps.
uint32_t PixelAt(const std::string& path, int x, int y) {
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> png(cairo_image_surface_create_from_png(path.c_str()));
  EXPECT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS) << path;
  const unsigned char* data = cairo_image_surface_get_data(png.get());
  const int row = cairo_image_surface_get_height(png.get()) - 1 - y;
  return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(row) * cairo_image_surface_get_stride(png.get()))[x] &
         0xFFFFFF;
}

// A drag of the frame by its title bar well clear of where it stood, so that its old
// place is bare desktop; with the point (desktop pixels) in the middle of that place.
struct ClearDrag {
  std::string command;
  int x = 0, y = 0, frameX = 0;
};

ClearDrag DragClear() {
  const test::RunResult before = test::Run({.script = {"dump before.json"}});
  EXPECT_EQ(before.exitCode, 0) << before.stderrText;
  const json title = test::dump::Get(before.json("before.json"), "WC_TITLEBAR");
  const json frame = test::dump::Get(before.json("before.json"), "WC_FRAME");
  EXPECT_TRUE(title.is_object() && frame.is_object());
  ClearDrag d;
  d.x = frame.value("x", 0) + frame.value("cx", 0) / 2;
  d.y = title.value("y", 0) + title.value("cy", 0) / 2;
  d.frameX = frame.value("x", 0);
  d.command = "drag " + std::to_string(d.x) + " " + std::to_string(d.y) + " " +
              std::to_string(d.x + frame.value("cx", 0) + 20) + " " + std::to_string(d.y);
  return d;
}

TEST(HeadlessDesktop, AShotAfterTheFrameMovedShowsTheDesktopWhereTheFrameWas) {
  const ClearDrag drag = DragClear();
  const test::RunResult moved = test::Run({.script = {drag.command, "shot moved.png", "dump moved.json"}});
  ASSERT_EQ(moved.exitCode, 0) << moved.stderrText;
  ASSERT_NE(test::dump::Get(moved.json("moved.json"), "WC_FRAME").value("x", 0), drag.frameX);
  const uint32_t corner = PixelAt(moved.path("moved.png"), 1, 1);
  EXPECT_NE(corner, 0u) << "the desktop was never painted";
  EXPECT_EQ(PixelAt(moved.path("moved.png"), drag.x, drag.y), corner) << "the frame's old place was not repainted";
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Nothing reads the desktop's picture before a run's first shot, so none is kept until
// then; painted afresh for that shot, it is the same to the byte as a picture kept from
// the start and repainted piece by piece as the frame moved and the page turned.
TEST(HeadlessDesktop, AFirstShotTakenLateIsTheSameAsOneOfAPictureKeptThroughout) {
  const std::vector<std::string> work = {DragClear().command, "key Alt+PageDown", "type Hello"};
  std::vector<std::string> late = work, throughout = {"shot early.png"};
  late.push_back("shot late.png");
  throughout.insert(throughout.end(), work.begin(), work.end());
  throughout.push_back("shot late.png");
  const test::RunResult a = test::Run({.script = late});
  const test::RunResult b = test::Run({.script = throughout});
  ASSERT_EQ(a.exitCode, 0) << a.stderrText;
  ASSERT_EQ(b.exitCode, 0) << b.stderrText;
  const std::string shot = Bytes(a.path("late.png"));
  EXPECT_FALSE(shot.empty());
  EXPECT_TRUE(shot == Bytes(b.path("late.png"))) << "the late first shot differs";
}

}  // namespace
