// A headless shot taken after the frame moved finds the desktop's background painted
// where the frame stood.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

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

TEST(HeadlessDesktop, AShotAfterTheFrameMovedShowsTheDesktopWhereTheFrameWas) {
  const test::RunResult before = test::Run({.script = {"dump before.json"}});
  ASSERT_EQ(before.exitCode, 0) << before.stderrText;
  const json title = test::dump::Get(before.json("before.json"), "WC_TITLEBAR");
  const json frame = test::dump::Get(before.json("before.json"), "WC_FRAME");
  ASSERT_TRUE(title.is_object() && frame.is_object());
  const int x = frame.value("x", 0) + frame.value("cx", 0) / 2, y = title.value("y", 0) + title.value("cy", 0) / 2;
  // Dragged well clear of where it stood, so that its old place is bare desktop.
  const std::string drag = "drag " + std::to_string(x) + " " + std::to_string(y) + " " +
                           std::to_string(x + frame.value("cx", 0) + 20) + " " + std::to_string(y);
  const test::RunResult moved = test::Run({.script = {drag, "shot moved.png", "dump moved.json"}});
  ASSERT_EQ(moved.exitCode, 0) << moved.stderrText;
  ASSERT_NE(test::dump::Get(moved.json("moved.json"), "WC_FRAME").value("x", 0), frame.value("x", 0));
  const uint32_t corner = PixelAt(moved.path("moved.png"), 1, 1);
  EXPECT_NE(corner, 0u) << "the desktop was never painted";
  EXPECT_EQ(PixelAt(moved.path("moved.png"), x, y), corner) << "the frame's old place was not repainted";
}

}  // namespace
