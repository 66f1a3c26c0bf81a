#include "display/x11_screen.h"

#include <algorithm>
#include <vector>

#include <xcb/randr.h>

#include "display/x11_connection.h"

namespace pm::x11 {
namespace {

// Areas that merely touch do not overlap: {0, 0, 1920, 1080} and {1920, 0, 1920, 1080} give all
// zeros.
XArea Intersect(const XArea& a, const XArea& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

// The primary monitor's area, or nothing when RandR cannot say.
XArea PrimaryMonitor(xcb_connection_t* c, xcb_window_t root) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
  // xcb shuts the connection down on a request for an extension the server lacks, so this has to
  // come first.
  if (!ext || !ext->present) return {};
  const Reply<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
  if (!primary || primary->output == XCB_NONE) return {};
  const Reply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
      c, xcb_randr_get_output_info(c, primary->output, XCB_CURRENT_TIME), nullptr));
  // An output without a CRTC is not showing anything and has no position.
  if (!output || output->crtc == XCB_NONE) return {};
  const Reply<xcb_randr_get_crtc_info_reply_t> crtc(
      xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, output->crtc, XCB_CURRENT_TIME), nullptr));
  if (!crtc || crtc->width == 0 || crtc->height == 0) return {};
  return {crtc->x, crtc->y, crtc->width, crtc->height};
}

}  // namespace

// A missing property, a failed request and a wrong type or format all give an empty vector, so
// callers check only the size.
std::vector<uint32_t> ReadCardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                    xcb_atom_t type) {
  constexpr uint32_t kMaxWords = 1024;
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, kMaxWords), nullptr));
  if (!reply || reply->format != 32 || reply->type != type) return {};
  const auto* words = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes, so a quarter of it is the number of words.
  return {words, words + xcb_get_property_value_length(reply.get()) / 4};
}

HostScreen ReadHostScreen(Connection& conn, const Atoms& atoms) {
  xcb_connection_t* c = conn.get();
  const xcb_screen_t& screen = conn.screen();
  HostScreen host;
  XArea root{0, 0, screen.width_in_pixels, screen.height_in_pixels};
  if (const Reply<xcb_get_geometry_reply_t> geometry(
          xcb_get_geometry_reply(c, xcb_get_geometry(c, screen.root), nullptr));
      geometry)
    root = {0, 0, geometry->width, geometry->height};
  XArea area = root;
  if (const XArea monitor = Intersect(PrimaryMonitor(c, screen.root), root); monitor.width > 0)
    area = monitor;

  // A window manager that follows EWMH names its check window on the root and on itself.
  const auto check = ReadCardinals(c, screen.root, atoms.netSupportingWmCheck, XCB_ATOM_WINDOW);
  if (!check.empty() && check[0] != XCB_NONE) {
    const auto self = ReadCardinals(c, check[0], atoms.netSupportingWmCheck, XCB_ATOM_WINDOW);
    host.windowManager = !self.empty() && self[0] == check[0];
  }
  if (host.windowManager) {
    bool vert = false, horz = false;
    for (const uint32_t atom : ReadCardinals(c, screen.root, atoms.netSupported, XCB_ATOM_ATOM)) {
      host.moveResize |= atom == atoms.netWmMoveresize;
      host.activeWindow |= atom == atoms.netActiveWindow;
      vert |= atom == atoms.netWmStateMaximizedVert;
      horz |= atom == atoms.netWmStateMaximizedHorz;
    }
    host.maximize = vert && horz;
    const auto work = ReadCardinals(c, screen.root, atoms.netWorkarea, XCB_ATOM_CARDINAL);
    if (work.size() >= 4) {
      const XArea wmArea{static_cast<int>(work[0]), static_cast<int>(work[1]), static_cast<int>(work[2]),
                         static_cast<int>(work[3])};
      if (const XArea both = Intersect(area, wmArea); both.width > 0) area = both;
    }
  }
  host.workArea = area;
  return host;
}

}  // namespace pm::x11
