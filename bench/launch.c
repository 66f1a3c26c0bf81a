/* launch [--until-exit] PROGRAM [ARGS...]: starts a program showing a window on $DISPLAY and times, at
 * the X server, how long it takes to show its first frame, then how long it takes to
 * leave once asked to close. It is small and in C so that the figures it reads of the
 * program are the program's own: the child is forked before anything else is loaded,
 * and Linux carries a parent's peak RSS into a child that it forks later.
 *
 * The program's windows are the root's children made by a client other than the window
 * manager. Without a window manager, a frame is the first damage on the root that falls
 * in one of them once it is mapped (damage on the root reports drawing into any window,
 * and is in place before the program runs); under one, whose MapRequest gives time to
 * watch the window first, it is the first damage of the window itself. Then the launcher
 * sends WM_DELETE_WINDOW to that window, as a window manager's close does, and waits for
 * the program to end. Prints one line:
 *
 *   frame_ms=F map_ms=M teardown_ms=T cpu_ms=C rss_kib=R hwm_kib=H
 *
 * F from the start to the first frame, M from the window's map to it, T from the close
 * to the program's end, C its CPU time, R its peak RSS (wait4), H the peak RSS its /proc
 * entry gave just before the close (a second reading of R's figure). Exits 1 when the
 * program shows no frame within 10 s or fails.
 *
 * With --until-exit it needs no display: it times the program from its start to its
 * end, and prints exit_ms=E cpu_ms=C rss_kib=R. */
#define _GNU_SOURCE
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

enum { kMaxWindows = 64, kTimeoutMs = 10000 };

struct Watched {
  xcb_window_t window;
  int16_t x, y;
  uint16_t width, height;
  int mapped;
};

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
  const xcb_atom_t atom = r ? r->atom : XCB_NONE;
  free(r);
  return atom;
}

/* The window manager's check window, whose id carries the manager's client bits; none
 * when no window manager runs. */
static xcb_window_t WindowManagerCheck(xcb_connection_t* c, xcb_window_t root) {
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), NULL);
  xcb_window_t window = XCB_NONE;
  if (r && xcb_get_property_value_length(r) == 4) memcpy(&window, xcb_get_property_value(r), 4);
  free(r);
  return window;
}

static long HighWaterKib(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  long kib = -1;
  while (f && fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kib = atol(line + 6);
  if (f) fclose(f);
  return kib;
}

static int Overlaps(const struct Watched* w, const xcb_rectangle_t* r) {
  return w->mapped && r->x < w->x + w->width && w->x < r->x + r->width && r->y < w->y + w->height &&
         w->y < r->y + r->height;
}

static double CpuMs(const struct rusage* usage) {
  return (double)(usage->ru_utime.tv_sec + usage->ru_stime.tv_sec) * 1e3 +
         (double)(usage->ru_utime.tv_usec + usage->ru_stime.tv_usec) / 1e3;
}

static int Failed(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  fprintf(stderr, "launch: the program failed (status %d)\n", status);
  return 1;
}

int main(int argc, char** argv) {
  const int untilExit = argc > 1 && strcmp(argv[1], "--until-exit") == 0;
  if (untilExit) ++argv, --argc;
  if (argc < 2) {
    fputs("usage: launch [--until-exit] PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  int go[2];
  if (pipe(go) != 0) return 1;
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    char byte;
    close(go[1]);
    if (read(go[0], &byte, 1) != 1) _exit(127);
    close(go[0]);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  close(go[0]);
  if (untilExit) {
    int status = 0;
    struct rusage usage;
    const double start = NowMs();
    if (write(go[1], "x", 1) != 1 || wait4(child, &status, 0, &usage) != child) return 1;
    const double exitMs = NowMs() - start;
    if (Failed(status)) return 1;
    printf("exit_ms=%.4f cpu_ms=%.4f rss_kib=%ld\n", exitMs, CpuMs(&usage), usage.ru_maxrss);
    return 0;
  }

  xcb_connection_t* c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(c)) {
    fputs("launch: cannot open the display\n", stderr);
    kill(child, SIGKILL);
    return 1;
  }
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
  const uint32_t clientBits = ~setup->resource_id_mask;
  const uint32_t ownBits = xcb_generate_id(c) & clientBits;
  const xcb_window_t wmCheck = WindowManagerCheck(c, root);
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
  if (!damage || !damage->present) {
    fputs("launch: the server has no DAMAGE extension\n", stderr);
    kill(child, SIGKILL);
    xcb_disconnect(c);
    return 1;
  }
  free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
  const uint8_t damageNotify = (uint8_t)(damage->first_event + XCB_DAMAGE_NOTIFY);
  const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), deleteWindow = Atom(c, "WM_DELETE_WINDOW");
  const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
  if (!wmCheck) xcb_damage_create(c, xcb_generate_id(c), root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));

  struct Watched watched[kMaxWindows];
  int count = 0;
  double mapMs = -1, frameMs = -1;
  xcb_window_t shown = XCB_NONE;
  const double start = NowMs();
  if (write(go[1], "x", 1) != 1) return 1;
  close(go[1]);

  struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
  while (frameMs < 0 && NowMs() - start < kTimeoutMs) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      if (xcb_connection_has_error(c) || waitpid(child, NULL, WNOHANG) == child) break;
      poll(&fd, 1, 100);
      continue;
    }
    const double at = NowMs();
    const uint8_t type = e->response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
      const xcb_create_notify_event_t* n = (const xcb_create_notify_event_t*)e;
      const uint32_t owner = n->window & clientBits;
      if (n->parent == root && count < kMaxWindows && owner != ownBits &&
          (!wmCheck || owner != (wmCheck & clientBits))) {
        watched[count++] = (struct Watched){n->window, n->x, n->y, n->width, n->height, 0};
        if (wmCheck) {
          const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
          xcb_change_window_attributes(c, n->window, XCB_CW_EVENT_MASK, &events);
          xcb_damage_create(c, xcb_generate_id(c), n->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
          xcb_flush(c);
        }
      }
    } else if (type == XCB_CONFIGURE_NOTIFY || type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY) {
      const xcb_window_t window = type == XCB_CONFIGURE_NOTIFY ? ((xcb_configure_notify_event_t*)e)->window
                                  : type == XCB_MAP_NOTIFY     ? ((xcb_map_notify_event_t*)e)->window
                                                               : ((xcb_unmap_notify_event_t*)e)->window;
      for (int i = 0; i < count; ++i) {
        struct Watched* w = &watched[i];
        if (w->window != window) continue;
        if (type == XCB_CONFIGURE_NOTIFY) {
          const xcb_configure_notify_event_t* n = (const xcb_configure_notify_event_t*)e;
          w->x = n->x, w->y = n->y, w->width = n->width, w->height = n->height;
        } else {
          w->mapped = type == XCB_MAP_NOTIFY;
          if (w->mapped && mapMs < 0) mapMs = at - start;
        }
      }
    } else if (type == damageNotify) {
      const xcb_damage_notify_event_t* n = (const xcb_damage_notify_event_t*)e;
      for (int i = 0; i < count && frameMs < 0; ++i) {
        const int hit = wmCheck ? n->drawable == watched[i].window : Overlaps(&watched[i], &n->area);
        if (hit) frameMs = at - start, shown = watched[i].window;
      }
    }
    free(e);
  }
  if (frameMs < 0) {
    fputs("launch: the program showed no frame\n", stderr);
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    xcb_disconnect(c);
    return 1;
  }
  const long hwm = HighWaterKib(child);
  xcb_client_message_event_t close = {.response_type = XCB_CLIENT_MESSAGE,
                                      .format = 32,
                                      .window = shown,
                                      .type = protocols,
                                      .data.data32 = {deleteWindow, XCB_CURRENT_TIME}};
  const double closeAt = NowMs();
  xcb_send_event(c, 0, shown, XCB_EVENT_MASK_NO_EVENT, (const char*)&close);
  xcb_flush(c);
  int status = 0;
  struct rusage usage;
  const pid_t ended = wait4(child, &status, 0, &usage);
  const double teardown = NowMs() - closeAt;
  xcb_disconnect(c);
  if (ended != child || Failed(status)) return 1;
  printf("frame_ms=%.4f map_ms=%.4f teardown_ms=%.4f cpu_ms=%.4f rss_kib=%ld hwm_kib=%ld\n", frameMs,
         frameMs - mapMs, teardown, CpuMs(&usage), usage.ru_maxrss, hwm);
  return 0;
}
