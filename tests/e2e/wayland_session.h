// What the Wayland end-to-end tests share: the program as a client of a private weston
// (its requests logged by libwayland, WAYLAND_DEBUG), and finding its frame in weston's
// screenshot, where the compositor, not the program, chose the place.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "e2e/desktop_dump.h"
#include "support/run.h"
#include "support/weston.h"

namespace e2e {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

inline Surface LoadPng(const std::string& path) {
  Surface s(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(s.get());
  return s;
}

inline uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  const auto* row =
      cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

// The part of `s` at (x, y) from its top left corner, `w` x `h` pixels.
inline Surface Crop(cairo_surface_t* s, int x, int y, int w, int h) {
  Surface part(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  cairo_t* cr = cairo_create(part.get());
  cairo_set_source_surface(cr, s, -x, -y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(part.get());
  return part;
}

// How many pixels of `part` differ from `whole` at (x, y).
inline int DifferencesAt(cairo_surface_t* whole, int x, int y, cairo_surface_t* part) {
  const int w = cairo_image_surface_get_width(part), h = cairo_image_surface_get_height(part);
  int differing = 0;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) differing += PixelAt(whole, x + col, y + row) != PixelAt(part, col, row);
  return differing;
}

// Where `part` shows in `whole` (its top left corner): the first place where its first
// two rows match exactly and at most `differing` of its pixels do not; nullopt when
// there is none.
inline std::optional<std::pair<int, int>> Locate(cairo_surface_t* whole, cairo_surface_t* part,
                                                 int differing = 60) {
  const int W = cairo_image_surface_get_width(whole), H = cairo_image_surface_get_height(whole);
  const int w = cairo_image_surface_get_width(part), h = cairo_image_surface_get_height(part);
  for (int y = 0; y + h <= H; ++y)
    for (int x = 0; x + w <= W; ++x) {
      bool same = true;
      for (int row = 0; row < 2 && same; ++row)
        for (int col = 0; col < w && same; ++col) same = PixelAt(whole, x + col, y + row) == PixelAt(part, col, row);
      if (same && DifferencesAt(whole, x, y, part) <= differing) return std::pair{x, y};
    }
  return std::nullopt;
}

// The frame's rectangle in a dump, from the top left corner of a desktop `height` high.
struct TopDown {
  int x = 0, y = 0, cx = 0, cy = 0;
};
inline TopDown FrameArea(const json& dump, int height) {
  const json* frame = TopFrame(dump, kTitle);
  if (!frame) return {};
  return {(*frame)["x"], height - ((*frame)["y"].get<int>() + (*frame)["cy"].get<int>()), (*frame)["cx"],
          (*frame)["cy"]};
}

// Where the frame of `dump` shows on a screen, found by the frame as headless draws it
// at the same scale on a desktop of the output's size; the crop is written to `expected`.
inline std::optional<std::pair<int, int>> FrameOnScreen(cairo_surface_t* screen, const json& dump, int width,
                                                        int height, const std::string& scale,
                                                        const std::string& expected) {
  const auto headless = test::Run({.script = {"shot headless.png"},
                                   .desktop = std::to_string(width) + "x" + std::to_string(height),
                                   .env = {"PM_SCALE=" + scale}});
  EXPECT_EQ(headless.exitCode, 0) << headless.stderrText;
  const Surface desktop = LoadPng(headless.path("headless.png"));
  const TopDown f = FrameArea(dump, height);
  if (!desktop || f.cx <= 0) return std::nullopt;
  const Surface crop = Crop(desktop.get(), f.x, f.y, f.cx, f.cy);
  cairo_surface_write_to_png(crop.get(), expected.c_str());
  return Locate(screen, crop.get());
}

// The client's requests as libwayland logs them: "xdg_toplevel@12.set_title(...)".
class WireLog {
 public:
  explicit WireLog(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    text_ = all.str();
  }
  bool has(const std::string& pattern) const { return std::regex_search(text_, std::regex(pattern)); }
  // The id of the xdg_toplevel given this title, 0 for none.
  int toplevelTitled(const std::string& title) const {
    std::smatch m;
    const std::regex re("xdg_toplevel@([0-9]+)\\.set_title\\(\"" + title + "\"\\)");
    return std::regex_search(text_, m, re) ? std::stoi(m[1]) : 0;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace e2e
