// x_probe: input to pixels, measured at the X server as a user would see it. It finds
// the windows of process PID (by _NET_WM_PID), watches them with DAMAGE, sends real
// input through XTEST and reads the region back with GetImage; a time runs from the
// input sent to the reply holding the new pixels. Points and the region are in the
// program's desktop coordinates (y up from the bottom of a desktop DESKTOP_HEIGHT
// high, placed at the screen's top left). Prints the times in ms, one line.
//
//   x_probe clicks PID DESKTOP_HEIGHT COUNT REGION(x y cx cy) A(x y) B(x y)
//     clicks A and B in turn; each time the region must come to show what it showed
//     after the last click at the same place.
//   x_probe keys PID DESKTOP_HEIGHT COUNT REGION(x y cx cy)
//     puts the pointer in the region (the keyboard focus follows it without a window
//     manager), then types "w" and BackSpace in turn; each time the region must come to
//     show what it showed after the last such key.
// Each probe stands alone: it places the pointer itself and learns the two states it
// tells apart by watching each for longer than a caret's blink. Pixels that change
// while nothing is sent (a blinking caret) are left out of every comparison.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

struct Probe {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  int desktopHeight = 0;
  int16_t x = 0, y = 0;  // the region, in root coordinates
  uint16_t cx = 0, cy = 0;
  std::vector<xcb_damage_damage_t> damages;
  uint8_t damageEvent = 0;

  int16_t rootY(int desktopY) const { return static_cast<int16_t>(desktopHeight - 1 - desktopY); }

  std::vector<int16_t> rows;   // the rows that tell the states apart, in root coordinates
  std::vector<uint8_t> mask;   // for those rows' bytes: 1 where a comparison looks

  // The region's pixels, or with `rows` only those rows: one drawing request reaches
  // the screen whole, so a few of the rows it changed show that it has.
  std::vector<uint8_t> image(bool whole = false) {
    std::vector<xcb_get_image_cookie_t> cookies;
    if (whole || rows.empty()) {
      cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, cx, cy, ~0u));
    } else {
      for (int16_t row : rows)
        cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, row, cx, 1, ~0u));
    }
    std::vector<uint8_t> pixels;
    for (xcb_get_image_cookie_t cookie : cookies) {
      Reply<xcb_get_image_reply_t> r(xcb_get_image_reply(c, cookie, nullptr));
      if (!r) return {};
      const uint8_t* data = xcb_get_image_data(r.get());
      pixels.insert(pixels.end(), data, data + xcb_get_image_data_length(r.get()));
    }
    return pixels;
  }

  // The whole region as it stands with nothing sent, and in `noise` (the same size,
  // or empty) every byte that changed meanwhile: watched for 1.2 s, longer than a
  // caret's blink.
  std::vector<uint8_t> steadyImage(std::vector<uint8_t>& noise) {
    const std::vector<uint8_t> first = image(true);
    noise.resize(first.size());
    for (int i = 0; i < 24; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::vector<uint8_t> now = image(true);
      for (size_t k = 0; k < now.size() && k < first.size(); ++k)
        if (now[k] != first[k]) noise[k] = 1;
    }
    return first;
  }

  // Reads from now on only the first, middle and last of the rows where a and b
  // (whole images) differ in bytes that are noise in neither, and compares only those
  // bytes. Answers a and b cut down to those rows.
  std::pair<std::vector<uint8_t>, std::vector<uint8_t>> watchRowsBetween(const std::vector<uint8_t>& a,
                                                                         const std::vector<uint8_t>& b,
                                                                         const std::vector<uint8_t>& noiseA,
                                                                         const std::vector<uint8_t>& noiseB) {
    const size_t stride = a.size() / cy;
    const auto steadyDifference = [&](size_t k) { return a[k] != b[k] && !noiseA[k] && !noiseB[k]; };
    std::vector<uint16_t> differing;
    for (uint16_t row = 0; row < cy && a.size() == b.size() && a.size() == noiseA.size() &&
                           b.size() == noiseB.size();
         ++row)
      for (size_t k = row * stride; k < (row + 1) * stride; ++k)
        if (steadyDifference(k)) {
          differing.push_back(row);
          break;
        }
    rows.clear();
    mask.clear();
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> cut;
    if (differing.empty()) return cut;
    for (size_t i : {size_t{0}, differing.size() / 2, differing.size() - 1}) {
      const uint16_t row = differing[i];
      if (!rows.empty() && rows.back() == static_cast<int16_t>(y + row)) continue;
      rows.push_back(static_cast<int16_t>(y + row));
      for (size_t k = row * stride; k < (row + 1) * stride; ++k) {
        mask.push_back(!noiseA[k] && !noiseB[k]);
        cut.first.push_back(a[k]);
        cut.second.push_back(b[k]);
      }
    }
    return cut;
  }

  // Whether the watched rows show `target`, in the bytes the mask looks at.
  bool shows(const std::vector<uint8_t>& now, const std::vector<uint8_t>& target) const {
    if (now.size() != target.size() || now.size() != mask.size()) return false;
    for (size_t k = 0; k < now.size(); ++k)
      if (mask[k] && now[k] != target[k]) return false;
    return true;
  }

  // Waits for damage, then reads the region, until `done` accepts it; false after 2 s.
  template <typename Done>
  bool awaitPixels(Done done) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
      Reply<xcb_generic_event_t> e(xcb_poll_for_event(c));
      if (!e) {
        if (xcb_connection_has_error(c)) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        continue;
      }
      if ((e->response_type & 0x7F) != damageEvent) continue;
      for (xcb_damage_damage_t d : damages) xcb_damage_subtract(c, d, 0, 0);
      if (done(image())) return true;
    }
    return false;
  }

  void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    while (Reply<xcb_generic_event_t> e{xcb_poll_for_event(c)}) {
    }
    for (xcb_damage_damage_t d : damages) xcb_damage_subtract(c, d, 0, 0);
    xcb_flush(c);
  }

  void click(int px, int py) {
    const int16_t rx = static_cast<int16_t>(px), ry = rootY(py);
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, rx, ry, 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(c);
  }

  // Puts the pointer at a point of the root.
  void point(int rx, int ry) {
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<int16_t>(rx),
                        static_cast<int16_t>(ry), 0);
    xcb_flush(c);
  }

  void key(xcb_keycode_t code) {
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(c);
  }

  xcb_keycode_t keycodeOf(xcb_keysym_t sym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> r(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr));
    if (!r) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
    for (int k = 0; k < count; ++k)
      for (int i = 0; i < r->keysyms_per_keycode; ++i)
        if (syms[k * r->keysyms_per_keycode + i] == sym) return static_cast<xcb_keycode_t>(first + k);
    return 0;
  }
};

uint32_t PidOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t pidAtom) {
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  if (!r || xcb_get_property_value_length(r.get()) != 4) return 0;
  uint32_t pid;
  std::memcpy(&pid, xcb_get_property_value(r.get()), 4);
  return pid;
}

// The mapped top-level windows of the process, waiting up to 10 s for the first.
std::vector<xcb_window_t> WindowsOf(xcb_connection_t* c, xcb_window_t root, uint32_t pid) {
  Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr));
  std::vector<xcb_window_t> found;
  for (int attempt = 0; atom && found.empty() && attempt < 1000; ++attempt) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) break;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      Reply<xcb_get_window_attributes_reply_t> a(
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
      if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && PidOf(c, children[i], atom->atom) == pid)
        found.push_back(children[i]);
    }
    if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return found;
}

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int Usage() {
  std::fprintf(stderr,
               "usage: x_probe clicks PID DESKTOP_HEIGHT COUNT X Y CX CY AX AY BX BY\n"
               "       x_probe keys PID DESKTOP_HEIGHT COUNT X Y CX CY\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 9) return Usage();
  const std::string mode = argv[1];
  const bool clicks = mode == "clicks";
  if ((clicks && argc != 13) || (!clicks && (mode != "keys" || argc != 9))) return Usage();
  std::vector<int> n;
  for (int i = 2; i < argc; ++i) n.push_back(std::atoi(argv[i]));
  Probe p;
  p.c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(p.c)) return 1;
  p.root = xcb_setup_roots_iterator(xcb_get_setup(p.c)).data->root;
  p.desktopHeight = n[1];
  const int count = n[2];
  p.x = static_cast<int16_t>(n[3]);
  p.cx = static_cast<uint16_t>(n[5]), p.cy = static_cast<uint16_t>(n[6]);
  p.y = static_cast<int16_t>(p.rootY(n[4] + n[6] - 1));

  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(p.c, &xcb_damage_id);
  if (!damage || !damage->present) return 1;
  p.damageEvent = static_cast<uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
  Reply<xcb_damage_query_version_reply_t>(
      xcb_damage_query_version_reply(p.c, xcb_damage_query_version(p.c, 1, 1), nullptr));
  for (xcb_window_t w : WindowsOf(p.c, p.root, static_cast<uint32_t>(n[0]))) {
    const xcb_damage_damage_t d = xcb_generate_id(p.c);
    xcb_damage_create(p.c, d, w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    p.damages.push_back(d);
  }
  if (p.damages.empty()) return 1;

  // The two states: what A (or "w") leaves, then what B (or BackSpace) leaves, each
  // watched until steady with its noise.
  std::vector<uint8_t> states[2], noise[2];
  xcb_keycode_t keys[2] = {0, 0};
  const auto send = [&](int side) {
    if (clicks)
      p.click(n[7 + 2 * side], n[8 + 2 * side]);
    else
      p.key(keys[side]);
  };
  if (!clicks) {
    keys[0] = p.keycodeOf('w');
    keys[1] = p.keycodeOf(0xFF08);  // BackSpace
    if (!keys[0] || !keys[1]) return 1;
    p.point(p.x + p.cx / 2, p.y + p.cy / 2);
  }
  for (int side = 0; side < 2; ++side) {
    send(side);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    states[side] = p.steadyImage(noise[side]);
  }
  auto [shows0, shows1] = p.watchRowsBetween(states[0], states[1], noise[0], noise[1]);
  if (p.rows.empty()) return 1;
  size_t noisy = 0;
  for (const std::vector<uint8_t>& n : noise) noisy += static_cast<size_t>(std::count(n.begin(), n.end(), 1));
  std::fprintf(stderr, "x_probe: %zu bytes changed with nothing sent and are left out; watching %zu rows\n", noisy,
               p.rows.size());
  const std::vector<uint8_t> shown[2] = {shows0, shows1};

  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const int side = i % 2;
    p.settle();
    const Clock::time_point start = Clock::now();
    send(side);
    if (!p.awaitPixels([&](const std::vector<uint8_t>& now) { return p.shows(now, shown[side]); })) return 1;
    times.push_back(MsSince(start));
  }
  for (size_t i = 0; i < times.size(); ++i) std::printf("%s%.4f", i ? " " : "", times[i]);
  std::printf("\n");
  return 0;
}
