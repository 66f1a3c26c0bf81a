/*
 * Shows an X window whose pixels lie in memory shared with the server. FloorOpen fills the struct
 * the other functions work from, so it comes first; the caller then awaits exposure, writes the
 * pixels and calls FloorPut. FloorServe passes input to a callback, which can paint and put again.
 * Where the server must have caught up, the code waits for the reply to a cheap focus query.
 */
#include "floor_window.h"

#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

static xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
  const xcb_atom_t atom = r ? r->atom : XCB_NONE;
  free(r);
  return atom;
}

int FloorOpen(struct FloorWindow* w, int argc, char** argv, int* serve) {
  if (argc < 5) return 2;
  memset(w, 0, sizeof *w);
  w->width = (uint16_t)atoi(argv[1]);
  w->height = (uint16_t)atoi(argv[2]);
  const int16_t x = (int16_t)atoi(argv[3]), y = (int16_t)atoi(argv[4]);
  *serve = argc > 5 && strcmp(argv[5], "--serve") == 0;
  /* Tested after the cast to 16 bits, so 65536 wraps to 0 and is refused too. */
  if (w->width == 0 || w->height == 0) return 2;
  w->c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(w->c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(w->c)).data;
  w->window = xcb_generate_id(w->c);
  /* The values must stand in the order of their mask bits: back pixmap, then event mask. */
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                                       XCB_EVENT_MASK_KEY_PRESS};
  xcb_create_window(w->c, XCB_COPY_FROM_PARENT, w->window, screen->root, x, y, w->width, w->height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK,
                    values);
  const xcb_atom_t pidAtom = Atom(w->c, "_NET_WM_PID");
  w->protocols = Atom(w->c, "WM_PROTOCOLS");
  w->deleteWindow = Atom(w->c, "WM_DELETE_WINDOW");
  const uint32_t pid = (uint32_t)getpid();
  xcb_change_property(w->c, XCB_PROP_MODE_REPLACE, w->window, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
  xcb_change_property(w->c, XCB_PROP_MODE_REPLACE, w->window, w->protocols, XCB_ATOM_ATOM, 32, 1,
                      &w->deleteWindow);
  w->gc = xcb_generate_id(w->c);
  xcb_create_gc(w->c, w->gc, w->window, 0, NULL);
  xcb_map_window(w->c, w->window);
  xcb_flush(w->c);

  const int id = shmget(IPC_PRIVATE, (size_t)w->width * w->height * 4, IPC_CREAT | 0600);
  if (id < 0) return 1;
  w->pixels = shmat(id, NULL, 0);
  w->segment = xcb_generate_id(w->c);
  xcb_shm_attach(w->c, w->segment, (uint32_t)id, 0);
  /* The server must have attached before the id is marked for removal below; this reply shows it
     has handled the attach. */
  free(xcb_get_input_focus_reply(w->c, xcb_get_input_focus(w->c), NULL));
  /* The memory now lasts until the last detach, so it goes even if the process is killed. */
  shmctl(id, IPC_RMID, NULL);
  return w->pixels == (void*)-1 ? 1 : 0;
}

void FloorAwaitExpose(struct FloorWindow* w) {
  for (xcb_generic_event_t* e; (e = xcb_wait_for_event(w->c)) != NULL;) {
    const uint8_t type = e->response_type & 0x7F;
    free(e);
    if (type == XCB_EXPOSE) return;
  }
}

void FloorPut(struct FloorWindow* w, uint16_t rows) {
  xcb_shm_put_image(w->c, w->window, w->gc, w->width, w->height, 0, 0, w->width, rows, 0, 0, 24,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, w->segment, 0);
  /* Requests are handled in order, so after this reply the caller may overwrite the pixels. */
  free(xcb_get_input_focus_reply(w->c, xcb_get_input_focus(w->c), NULL));
}

void FloorServe(struct FloorWindow* w, int serve, void (*answer)(struct FloorWindow*, int key, void*),
                void* context) {
  for (xcb_generic_event_t* e; (e = xcb_wait_for_event(w->c)) != NULL;) {
    const uint8_t type = e->response_type & 0x7F;
    /* Worked out before the event is freed, as it reads the message's data. */
    const int closed = type == XCB_CLIENT_MESSAGE &&
                       ((xcb_client_message_event_t*)e)->data.data32[0] == w->deleteWindow;
    free(e);
    if (closed) return;
    /* Without serve, input is dropped but the loop still waits for the close. */
    if (serve && (type == XCB_BUTTON_PRESS || type == XCB_KEY_PRESS)) answer(w, type == XCB_KEY_PRESS, context);
  }
}

void FloorClose(struct FloorWindow* w) {
  if (w->pixels && w->pixels != (void*)-1) shmdt(w->pixels);
  xcb_disconnect(w->c);
}
