// floor_client W H X Y [--serve]: what any program showing a W x H window at X, Y must do, and no
// more: connect, create and map the window, wait for it to be exposed, put one frame
// of pixels through MIT-SHM and wait until the server has it. The start-up figures
// set the program beside this. With --serve it stays, and answers each button press
// and each key press with a new frame (the whole window, or a band of it), so that
// input-to-pixels times have a floor measured the same way.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Frame {
  xcb_connection_t* c;
  xcb_window_t window;
  xcb_gcontext_t gc;
  xcb_shm_seg_t segment;
  uint32_t* pixels;
  uint16_t width, height;

  void put(uint16_t rows, uint32_t colour) {
    for (size_t i = 0; i < static_cast<size_t>(width) * rows; ++i) pixels[i] = colour;
    xcb_shm_put_image(c, window, gc, width, height, 0, 0, width, rows, 0, 0, 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      segment, 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const auto width = static_cast<uint16_t>(std::atoi(argv[1]));
  const auto height = static_cast<uint16_t>(std::atoi(argv[2]));
  const auto x = static_cast<int16_t>(std::atoi(argv[3]));
  const auto y = static_cast<int16_t>(std::atoi(argv[4]));
  const bool serve = argc > 5 && std::string(argv[5]) == "--serve";
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {
      XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
  xcb_intern_atom_reply_t* pidAtom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  if (pidAtom)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
  free(pidAtom);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, window, 0, nullptr);
  xcb_map_window(c, window);
  xcb_flush(c);

  const int id = shmget(IPC_PRIVATE, static_cast<size_t>(width) * height * 4, IPC_CREAT | 0600);
  auto* pixels = static_cast<uint32_t*>(shmat(id, nullptr, 0));
  const xcb_shm_seg_t segment = xcb_generate_id(c);
  xcb_shm_attach(c, segment, static_cast<uint32_t>(id), 0);
  Frame frame{c, window, gc, segment, pixels, width, height};
  uint32_t colour = 0xD4D0C8;
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    const uint8_t type = e->response_type & 0x7F;
    free(e);
    if (type == XCB_EXPOSE) break;
  }
  frame.put(height, colour);
  shmctl(id, IPC_RMID, nullptr);
  if (!serve) return 0;
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    const uint8_t type = e->response_type & 0x7F;
    free(e);
    colour ^= 0x00FFFFFF;
    if (type == XCB_BUTTON_PRESS) frame.put(height, colour);
    if (type == XCB_KEY_PRESS) frame.put(static_cast<uint16_t>(height / 4), colour);
  }
  return 0;
}
