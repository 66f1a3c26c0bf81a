// Writes the program's icon (RT_POINTER 1 of its resources) as a PNG for the desktop
// menu, scaled by a whole factor so the pixel art stays crisp.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <os2.h>

#include "dos/pointer.h"
#include "dos/resource_table.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_png OUT.png SCALE\n");
    return 2;
  }
  const int scale = std::atoi(argv[2]);
  const pm::ResourceEntry* res = pm::FindResource(RT_POINTER, 1);
  const auto icon = res ? pm::DecodePointer({res->data, res->size}) : std::nullopt;
  if (!icon || scale < 1 || scale > 16) {
    std::fprintf(stderr, "icon_png: no usable icon resource\n");
    return 1;
  }
  const int side = icon->size * scale;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(out));
  const int stride = cairo_image_surface_get_stride(out) / 4;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) pixels[y * stride + x] = icon->argb[(y / scale) * icon->size + x / scale];
  cairo_surface_mark_dirty(out);
  const bool ok = cairo_surface_write_to_png(out, argv[1]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  if (!ok) std::fprintf(stderr, "icon_png: cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
