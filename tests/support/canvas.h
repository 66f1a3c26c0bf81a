// An image surface standing in for the desktop in drawing tests.
#pragma once

#include <cairo.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace pm {

inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "{" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << "}";
}

class Canvas {
 public:
  Canvas(int width, int height, Rgb background = {255, 255, 255})
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr_(cairo_create(surface_)) {
    cairo_set_source_rgb(cr_, background.r / 255.0, background.g / 255.0, background.b / 255.0);
    cairo_paint(cr_);
  }
  ~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  // All of the canvas, as what a Painter may draw on.
  std::vector<Rect> whole() const { return {Rect{0, 0, width(), height()}}; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }

  // The pixel at (x, y), origin at the lower left as everywhere in the platform.
  Rgb at(int x, int y) const {
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) +
                               (height() - 1 - y) * cairo_image_surface_get_stride(surface_);
    const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)};
  }

  bool writePng(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace pm
