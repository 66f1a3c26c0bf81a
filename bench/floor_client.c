/* floor_client W H X Y [--serve]: the bare floor. It shows a W x H window at X, Y with
 * one frame of a plain colour, and with --serve answers each button press with a new
 * frame of the whole window and each key press with a band of it, so that
 * input-to-pixels times have a floor measured the same way. It loads no font and no
 * keymap: it is what the X connection and a frame cost alone. */
#include <stddef.h>

#include "floor_window.h"

static uint32_t colour = 0xD4D0C8;

static void Fill(struct FloorWindow* w, uint16_t rows) {
  for (size_t i = 0; i < (size_t)w->width * rows; ++i) w->pixels[i] = colour;
  FloorPut(w, rows);
}

static void Answer(struct FloorWindow* w, int key, void* context) {
  (void)context;
  colour ^= 0x00FFFFFF;
  Fill(w, key ? (uint16_t)(w->height / 4) : w->height);
}

int main(int argc, char** argv) {
  struct FloorWindow w;
  int serve = 0;
  const int opened = FloorOpen(&w, argc, argv, &serve);
  if (opened) return opened;
  FloorAwaitExpose(&w);
  Fill(&w, w.height);
  FloorServe(&w, serve, Answer, NULL);
  FloorClose(&w);
  return 0;
}
