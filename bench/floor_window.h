/* The floors' common part: what any program showing a W x H window at X, Y must do, and
 * no more. Connect, create the window (it takes WM_DELETE_WINDOW), map it, wait for it
 * to be exposed, put frames of pixels through MIT-SHM and wait until the server has
 * them; then serve input until the window is closed. */
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <stdint.h>

struct FloorWindow {
  xcb_connection_t* c;
  xcb_window_t window;
  xcb_gcontext_t gc;
  xcb_shm_seg_t segment;
  uint32_t* pixels; /* width x height, 32 bits each, row 0 at the top */
  uint16_t width, height;
  xcb_atom_t protocols, deleteWindow;
};

/* Reads W H X Y [--serve] from the arguments, opens the display and shows the window
 * (unpainted). Answers 0, or 2 for bad arguments, 1 when the display fails; `serve` is
 * set when --serve was given. */
int FloorOpen(struct FloorWindow* w, int argc, char** argv, int* serve);

/* Waits for the window's first exposure. */
void FloorAwaitExpose(struct FloorWindow* w);

/* Puts the first `rows` rows of the pixels on the window and waits for the server. */
void FloorPut(struct FloorWindow* w, uint16_t rows);

/* Answers input until the window is closed: with `serve`, each button press with
 * answer(w, 0, context) and each key press with answer(w, 1, context), which paint and
 * put the frame. */
void FloorServe(struct FloorWindow* w, int serve, void (*answer)(struct FloorWindow*, int key, void*),
                void* context);

/* Lets the pixels go and closes the connection, as a program leaving does. */
void FloorClose(struct FloorWindow* w);
