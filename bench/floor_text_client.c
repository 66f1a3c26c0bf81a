/* floor_text_client W H X Y [--serve]: the realistic floor. What the bare floor does,
 * plus what any program that shows text must load before its first frame: Cairo
 * drawing on the shared-memory pixels, a FreeType face of the UI font (the file the
 * program opens, at its size), a few strings drawn with it, and the X keymap through
 * xkbcommon. With --serve it answers a button press by painting the whole window with
 * its strings again, and a key press by painting a band of it with one string. */
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>
#include <xkbcommon/xkbcommon-x11.h>

#include "floor_window.h"

static const char kFontFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
static const double kFontPixels = 13.0;
static const char* const kStrings[] = {"Notebook Control Sample", "Page 1", "Page 2", "Page 3",
                                       "Page 1 of 5", "Name:", "OK"};

struct Painter {
  cairo_surface_t* surface;
  cairo_font_face_t* face;
  int inverted;
};

static void Paint(struct FloorWindow* w, struct Painter* p, int rows, size_t strings) {
  cairo_t* cr = cairo_create(p->surface);
  cairo_rectangle(cr, 0, 0, w->width, rows);
  cairo_clip(cr);
  const double grey = p->inverted ? 0.17 : 0.83;
  cairo_set_source_rgb(cr, grey, grey, grey * 0.95);
  cairo_paint(cr);
  cairo_set_font_face(cr, p->face);
  cairo_set_font_size(cr, kFontPixels);
  cairo_set_source_rgb(cr, 1 - grey, 1 - grey, 1 - grey);
  for (size_t i = 0; i < strings; ++i) {
    cairo_move_to(cr, 8, 18 + 18 * (double)i);
    cairo_show_text(cr, kStrings[i]);
  }
  cairo_destroy(cr);
  cairo_surface_flush(p->surface);
  FloorPut(w, (uint16_t)rows);
}

static void Answer(struct FloorWindow* w, int key, void* context) {
  struct Painter* p = context;
  p->inverted = !p->inverted;
  if (key)
    Paint(w, p, w->height / 4, 1);
  else
    Paint(w, p, w->height, sizeof kStrings / sizeof kStrings[0]);
}

int main(int argc, char** argv) {
  struct FloorWindow w;
  int serve = 0;
  const int opened = FloorOpen(&w, argc, argv, &serve);
  if (opened) return opened;

  FT_Library library;
  FT_Face ftFace;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, kFontFile, 0, &ftFace)) {
    fprintf(stderr, "floor_text_client: cannot load %s\n", kFontFile);
    return 1;
  }
  struct Painter painter = {
      cairo_image_surface_create_for_data((unsigned char*)w.pixels, CAIRO_FORMAT_RGB24, w.width, w.height,
                                          w.width * 4),
      cairo_ft_font_face_create_for_ft_face(ftFace, 0), 0};

  uint8_t xkbEvents = 0;
  if (!xkb_x11_setup_xkb_extension(w.c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, NULL, NULL, &xkbEvents, NULL))
    return 1;
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const int32_t device = xkb_x11_get_core_keyboard_device_id(w.c);
  struct xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context, w.c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  struct xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, w.c, device) : NULL;
  if (!state) {
    fputs("floor_text_client: cannot load the keymap\n", stderr);
    return 1;
  }

  FloorAwaitExpose(&w);
  Paint(&w, &painter, w.height, sizeof kStrings / sizeof kStrings[0]);
  FloorServe(&w, serve, Answer, &painter);
  xkb_state_unref(state);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  cairo_font_face_destroy(painter.face);
  cairo_surface_destroy(painter.surface);
  FloorClose(&w);
  return 0;
}
