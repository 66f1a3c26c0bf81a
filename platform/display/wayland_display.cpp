// The Wayland backend. Each top-level window of the platform's is an xdg_toplevel (a
// menu an xdg_popup of the window below it), painted into a canvas of its own and shown
// through wl_shm buffers. The compositor tells sizes, never positions: every window
// keeps the desktop origin the platform gave it, and input is placed from it.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string_view>
#include <utility>

#include <cairo.h>
#include <wayland-client.h>
#include <fractional-scale-v1-client-protocol.h>
#include <primary-selection-unstable-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include "display/display.h"
#include "display/wayland_buffers.h"
#include "display/wayland_clipboard.h"
#include "display/wayland_input.h"
#include "display/wayland_scaling.h"
#include "display/wayland_surface_state.h"
#include "display/keymap.h"

namespace pm {
namespace {

using namespace wl;

// What size() falls back on when no output has reported a current mode.
constexpr int kDefaultWidth = 1024, kDefaultHeight = 768;  // logical, until an output tells its own
constexpr const char* kAppId = "folvex";                  // as WM_CLASS names the program
// Differs from 0, the "no owner" value, so that describe() sees a change and sends the parent even
// for a window without one.
constexpr uint32_t kNoOwnerYet = ~0u;                     // no parent told yet, not even none
constexpr auto kAnswerTime = std::chrono::seconds(5);     // for the compositor to answer at start-up

// One monitor as the compositor reports it. Width and height stay 0 until its current mode
// arrives, which size() checks for before it divides.
struct Output {
  wl_output* output = nullptr;
  uint32_t name = 0;
  int scale = 1;
  int width = 0, height = 0;  // its current mode, output pixels
};

class WaylandDisplay;

// A top-level window and its Wayland objects (while it is shown).
struct Hosted {
  // Created on the first sync that names the window and kept until forget(). The Wayland objects
  // below come and go with show() and hide(); the buffers stay.
  Hosted(WaylandDisplay* d, wl_shm* shm) : display(d), buffers(shm) {}
  WaylandDisplay* display;
  uint32_t window = 0;
  // The state last taken from the platform. describe() compares against it to send just the
  // differences, and its rect places both painting and input.
  TopLevel shown;
  SurfaceBuffers buffers;
  SurfaceState state;
  wl_surface* surface = nullptr;
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  xdg_popup* popup = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  // Set between a commit and the compositor's frame callback; while it is set, flush() holds back
  // further commits.
  wl_callback* frame = nullptr;
  Scaling scaling;
  bool minimizedAsked = false;  // set_minimized sent: only the compositor can bring it back
  const Hosted* popupOf = nullptr;  // the window a popup opened from
};

class WaylandDisplay final : public Display {
 public:
  explicit WaylandDisplay(wl_display* d) : display_(d) {}
  ~WaylandDisplay() override;
  bool connect();

  cairo_surface_t* surface() override { return nullptr; }
  Rect size() const override;
  WindowSurface canvas(uint32_t window) override;
  void present(uint32_t window, const Rect& r) override;
  void flush() override { wl_display_flush(display_); }
  void syncTopLevels(const std::vector<TopLevel>& windows) override;
  void forget(uint32_t window) override;
  // The compositor says nothing of where windows are: the platform keeps its own origin.
  Placement place(uint32_t, const PlaceRequest& request) override { return {request.wanted, false}; }
  bool positionsKnown() const override { return false; }
  bool takesDrags(uint32_t window) override;
  bool hostDrag(uint32_t window, unsigned edges, Point at) override;
  std::vector<InputEvent> wait(int timeoutMs) override;
  void setPointer(uint32_t window, PointerShape shape) override;
  std::optional<double> hostScale() override;
  void useScale(int quarters) override { quarters_ = quarters; }
  void setClipboard(const std::string& utf8) override;
  std::string clipboard() override { return clipboard_ ? clipboard_->get() : Display::clipboard(); }
  void setPrimary(const std::string& utf8) override;
  std::string primary() override { return primary_ ? primary_->get() : Display::primary(); }
  bool interactive() const override { return true; }

 private:
  // The pointer stays valid until forget() removes that window, because list nodes do not move.
  Hosted* find(uint32_t window);
  Hosted* findSurface(wl_surface* s);
  void show(Hosted& h, const TopLevel& t, const std::vector<TopLevel>& windows);
  void hide(Hosted& h);
  void describe(Hosted& h, const TopLevel& t);
  void flush(Hosted& h);
  void applyScaling(Hosted& h, const Scaling& s);
  void configured(Hosted& h, uint32_t serial);
  Point toDesktop(const Hosted& h, wl_fixed_t x, wl_fixed_t y) const;
  void push(InputEvent e) { events_.push_back(std::move(e)); }
  InputEvent pointerEvent(InputEvent::Kind kind) const;
  void key(uint32_t key, bool up, uint32_t time);
  void repeatKeys();
  void ended();

  // The listeners' targets.
  static void Global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t version);
  static void GlobalRemove(void* data, wl_registry* r, uint32_t name);
  void seatCapabilities(uint32_t caps);
  void pointerEnter(uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y);
  void pointerMotion(uint32_t time, wl_fixed_t x, wl_fixed_t y);
  void pointerButton(uint32_t serial, uint32_t time, uint32_t button, uint32_t state);
  void pointerAxis(uint32_t axis, wl_fixed_t value);
  void pointerAxisDiscrete(uint32_t axis, int32_t discrete);
  void pointerFrame();
  void keymap(uint32_t format, int fd, uint32_t size);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_data_device_manager* dataManager_ = nullptr;
  zwp_primary_selection_device_manager_v1* primaryManager_ = nullptr;
  zxdg_decoration_manager_v1* decorationManager_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager_ = nullptr;
  std::list<Output> outputs_;  // lists: the listeners hold their addresses
  std::list<Hosted> hosted_;
  int quarters_ = kQuartersPerUnit;
  cairo_surface_t* nowhere_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  // Filled by the listeners during dispatch and handed over whole by wait().
  std::vector<InputEvent> events_;

  std::unique_ptr<Keymap> keys_;
  KeyRepeat repeat_;
  std::optional<Cursors> cursors_;
  std::unique_ptr<Selection> clipboard_;
  std::unique_ptr<Selection> primary_;
  uint32_t inputSerial_ = 0;   // of the last press: what move, resize, a popup's grab and selections need
  uint32_t enterSerial_ = 0;   // of the pointer's entry: what a pointer shape needs
  // Not owned: both point into hosted_, and hide() clears them before an element can be removed.
  Hosted* pointerIn_ = nullptr;
  Hosted* keyboardIn_ = nullptr;
  Point pointerAt_;
  // The shape on screen now, or empty when it is unknown, as after each entry; setPointer() skips
  // a shape that is already shown.
  std::optional<PointerShape> shapeShown_;
  std::vector<std::pair<uint32_t, PointerShape>> shapes_;  // asked for, per window
  // What the axis events of one pointer frame add up to. wheelValue_ may carry a rest into the
  // next frame; the other two start afresh each time.
  int wheelDiscrete_ = 0;
  double wheelValue_ = 0;
  bool wheelHadDiscrete_ = false;
};

// Tears down in order of dependence: windows, then the helpers that use the seat, managers or shm,
// then the globals, and the connection last because each earlier step sends through it. It also
// runs after a failed connect(), when many members are still null, hence the checks.
WaylandDisplay::~WaylandDisplay() {
  for (Hosted& h : hosted_) hide(h);
  hosted_.clear();
  clipboard_.reset();
  primary_.reset();
  cursors_.reset();
  keys_.reset();
  if (pointer_) wl_pointer_release(pointer_);
  if (keyboard_) wl_keyboard_release(keyboard_);
  if (seat_) wl_seat_release(seat_);
  for (Output& o : outputs_) wl_output_release(o.output);
  if (fractionalManager_) wp_fractional_scale_manager_v1_destroy(fractionalManager_);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (decorationManager_) zxdg_decoration_manager_v1_destroy(decorationManager_);
  if (primaryManager_) zwp_primary_selection_device_manager_v1_destroy(primaryManager_);
  if (dataManager_) wl_data_device_manager_destroy(dataManager_);
  if (wmBase_) xdg_wm_base_destroy(wmBase_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  cairo_surface_destroy(nowhere_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// ---- Connection and globals ----

void WaylandDisplay::Global(void* data, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
  auto* self = static_cast<WaylandDisplay*>(data);
  const std::string_view i = iface;
  // Binds no higher than the listeners here were written for, and no higher than the compositor
  // offers: a global at version 7 bound with most = 5 gives 5, one at 3 gives 3. A higher version
  // could send events that the tables have no handler for.
  const auto bind = [&](const wl_interface* interface, uint32_t most) {
    return wl_registry_bind(r, name, interface, std::min(version, most));
  };
  if (i == wl_compositor_interface.name) {
    self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (i == wl_shm_interface.name) {
    self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (i == xdg_wm_base_interface.name) {
    self->wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
    // An unanswered ping makes the compositor treat the program as hanging. The pong is sent from
    // dispatch, so the program must keep calling wait().
    static const xdg_wm_base_listener kListener{
        .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};
    xdg_wm_base_add_listener(self->wmBase_, &kListener, self);
  } else if (i == wl_seat_interface.name && !self->seat_) {
    self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    static const wl_seat_listener kListener{
        .capabilities = [](void* d, wl_seat*, uint32_t caps) { static_cast<WaylandDisplay*>(d)->seatCapabilities(caps); },
        .name = [](void*, wl_seat*, const char*) {},
    };
    wl_seat_add_listener(self->seat_, &kListener, self);
  } else if (i == wl_output_interface.name) {
    // The address of the list element becomes the listener's data, so the Output must be in the
    // list before the listener is added.
    Output& o = self->outputs_.emplace_back();
    o.name = name;
    o.output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
    static const wl_output_listener kListener{
        .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                       int32_t) {},
        .mode =
            [](void* d, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
              // An output may list several modes; just the one in use gives the size.
              if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
              static_cast<Output*>(d)->width = w;
              static_cast<Output*>(d)->height = h;
            },
        .done = [](void*, wl_output*) {},
        .scale = [](void* d, wl_output*, int32_t scale) { static_cast<Output*>(d)->scale = std::max(1, scale); },
    };
    wl_output_add_listener(o.output, &kListener, &o);
  } else if (i == wl_data_device_manager_interface.name) {
    self->dataManager_ = static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
  } else if (i == zwp_primary_selection_device_manager_v1_interface.name) {
    self->primaryManager_ = static_cast<zwp_primary_selection_device_manager_v1*>(
        bind(&zwp_primary_selection_device_manager_v1_interface, 1));
  } else if (i == zxdg_decoration_manager_v1_interface.name) {
    self->decorationManager_ =
        static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
  } else if (i == wp_viewporter_interface.name) {
    self->viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (i == wp_fractional_scale_manager_v1_interface.name) {
    self->fractionalManager_ =
        static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
  }
}

// Acts on outputs alone; a name that matches none is ignored. When the first output goes, the next
// in the list becomes the desktop that size() reports.
void WaylandDisplay::GlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* self = static_cast<WaylandDisplay*>(data);
  for (auto o = self->outputs_.begin(); o != self->outputs_.end(); ++o) {
    if (o->name != name) continue;
    wl_output_release(o->output);
    self->outputs_.erase(o);
    return;
  }
}

// Waits until the compositor has answered everything asked so far, dispatching what
// it sends meanwhile; false when it does not within the time, or the connection fails.
bool Roundtrip(wl_display* d, std::chrono::milliseconds within) {
  bool done = false;
  // The compositor answers requests in order, so the answer to this sync proves that it has dealt
  // with everything sent before it.
  wl_callback* sync = wl_display_sync(d);
  static const wl_callback_listener kDone{
      .done = [](void* answered, wl_callback*, uint32_t) { *static_cast<bool*>(answered) = true; }};
  wl_callback_add_listener(sync, &kDone, &done);
  const auto deadline = Clock::now() + within;
  while (!done) {
    // prepare_read refuses while events are still queued, so those are dispatched first. Once it
    // succeeds, it must be matched by read_events or cancel_read, which is why each early exit
    // below it cancels.
    if (wl_display_prepare_read(d) != 0) {
      if (wl_display_dispatch_pending(d) < 0) break;
      continue;
    }
    // EAGAIN means that the socket is full for now, not that the connection failed.
    if (wl_display_flush(d) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(d);
      break;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{wl_display_get_fd(d), POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
      wl_display_cancel_read(d);
      break;
    }
    if (wl_display_read_events(d) < 0 || wl_display_dispatch_pending(d) < 0) break;
  }
  // Also on failure: `done` lives on this stack frame, and a late answer to a surviving callback
  // would write into it.
  wl_callback_destroy(sync);
  return done;
}

// Leaves the object half set up when it fails; the caller discards it and the destructor frees
// what was bound.
bool WaylandDisplay::connect() {
  registry_ = wl_display_get_registry(display_);
  static const wl_registry_listener kListener{Global, GlobalRemove};
  wl_registry_add_listener(registry_, &kListener, this);
  // Twice: the globals first, then what they tell of themselves (output modes and scales,
  // the seat's capabilities).
  if (!Roundtrip(display_, kAnswerTime) || !Roundtrip(display_, kAnswerTime)) {
    std::fputs(wl_display_get_error(display_)
                   ? "Wayland display: the compositor closed the connection while it was set up\n"
                   : "Wayland display: the compositor did not answer within 5 seconds\n",
               stderr);
    return false;
  }
  // These three are indispensable: surfaces, shared-memory buffers and window roles. The other
  // globals are optional and are checked where they are used.
  const char* missing = !compositor_ ? "wl_compositor" : !shm_ ? "wl_shm" : !wmBase_ ? "xdg_wm_base" : nullptr;
  if (missing) {
    std::fprintf(stderr, "Wayland display: the compositor offers no %s\n", missing);
    return false;
  }
  // Waits until here because it needs the compositor and shm globals.
  cursors_.emplace(compositor_, shm_);
  return true;
}

// The largest scale among the outputs, so 1 and 2 give 2. With no output there is no answer.
std::optional<double> WaylandDisplay::hostScale() {
  int most = 0;
  for (const Output& o : outputs_) most = std::max(most, o.scale);
  if (most == 0) return std::nullopt;
  return most;
}

// The desktop is the first output, in the session's device pixels.
Rect WaylandDisplay::size() const {
  int cx = kDefaultWidth, cy = kDefaultHeight;
  if (!outputs_.empty() && outputs_.front().width > 0 && outputs_.front().height > 0) {
    const Output& o = outputs_.front();
    // From mode pixels to logical units: a 3840x2160 mode at scale 2 gives 1920x1080, which
    // ToDevice then brings to the session's scale.
    cx = o.width / o.scale, cy = o.height / o.scale;
  }
  return {0, 0, ToDevice(cx, quarters_), ToDevice(cy, quarters_)};
}

// ---- Top-levels ----

Hosted* WaylandDisplay::find(uint32_t window) {
  for (Hosted& h : hosted_)
    if (h.window == window) return &h;
  return nullptr;
}

Hosted* WaylandDisplay::findSurface(wl_surface* s) {
  // Hidden windows have a null surface, so without this check a null argument would match the
  // first of them.
  if (!s) return nullptr;
  for (Hosted& h : hosted_)
    if (h.surface == s) return &h;
  return nullptr;
}

WindowSurface WaylandDisplay::canvas(uint32_t window) {
  if (Hosted* h = find(window); h && h->buffers.canvas()) return {h->buffers.canvas(), h->shown.rect};
  return {nowhere_, {}};
}

void WaylandDisplay::present(uint32_t window, const Rect& r) {
  Hosted* h = find(window);
  if (!h) return;
  const Rect area = h->shown.rect;
  const Rect visible = Intersect(r, area);
  if (visible.empty()) return;
  // From desktop coordinates, y up, to the canvas's own, y down from its top. With the window at x
  // 100 and top 700, an area at x 130 with top 650 starts at (30, 50).
  h->buffers.damage({visible.x - area.x, area.top() - visible.top(), visible.cx, visible.cy});
  flush(*h);
}

// Shows what was painted, once the compositor has configured the surface and shown the
// last frame (its frame callback): repaints in between gather into the next one.
void WaylandDisplay::flush(Hosted& h) {
  // Returning here loses nothing: the damage stays recorded, and wait() calls again for each
  // window after it has dispatched events.
  if (!h.surface || h.frame || !h.buffers.damaged() || !h.state.mayCommit(h.buffers.width(), h.buffers.height()))
    return;
  const Scaling scaling = ScalingFor(h.buffers.width(), h.buffers.height(), quarters_, viewporter_ != nullptr,
                                     h.state.preferred120 != 0);
  Rect changed;
  wl_buffer* buffer = h.buffers.take(changed, scaling.padTo);
  if (!buffer) return;  // both buffers still on screen: the release brings another try
  // Scale and viewport are pending surface state like the buffer, so they must be set before the
  // commit; all of it then takes effect in one step.
  applyScaling(h, scaling);
  wl_surface_attach(h.surface, buffer, 0, 0);
  wl_surface_damage_buffer(h.surface, changed.x, changed.y, changed.cx, changed.cy);
  // A frame callback belongs to the next commit, so it has to be asked for before it. Until it
  // fires, `h.frame` keeps further commits back and limits drawing to the compositor's pace.
  h.frame = wl_surface_frame(h.surface);
  // Just clears the way. The next flush is left to wait(), which tries every window once dispatch
  // is over.
  static const wl_callback_listener kListener{.done = [](void* d, wl_callback* cb, uint32_t) {
    auto* hosted = static_cast<Hosted*>(d);
    wl_callback_destroy(cb);
    hosted->frame = nullptr;
  }};
  wl_callback_add_listener(h.frame, &kListener, &h);
  wl_surface_commit(h.surface);
}

// Sends the parts that differ from what the surface has now. h.scaling must therefore match the
// surface, which is why show() resets it for a new one.
void WaylandDisplay::applyScaling(Hosted& h, const Scaling& s) {
  if (s == h.scaling) return;
  if (s.bufferScale != h.scaling.bufferScale) wl_surface_set_buffer_scale(h.surface, s.bufferScale);
  // Created the first time a scaling needs it and kept for the surface's life, because a surface
  // may have one viewport at most.
  if (s.viewportCx && !h.viewport && viewporter_) h.viewport = wp_viewporter_get_viewport(viewporter_, h.surface);
  // A destination of -1 by -1 removes the override, so the buffer's own size and scale decide
  // again.
  if (h.viewport) {
    if (s.viewportCx)
      wp_viewport_set_destination(h.viewport, s.viewportCx, s.viewportCy);
    else
      wp_viewport_set_destination(h.viewport, -1, -1);
  }
  h.scaling = s;
}

void WaylandDisplay::configured(Hosted& h, uint32_t serial) {
  // The acknowledgement has to come before the commit that answers the configure, which flush()
  // below may make.
  xdg_surface_ack_configure(h.xdg, serial);
  // The state turns the collected configure into platform events such as a restore. They are
  // queued for wait(), and the platform answers them later with a new sync.
  for (InputEvent& e : h.state.apply(h.window, h.shown.rect, quarters_, h.minimizedAsked, size())) {
    if (e.kind == InputEvent::Kind::Restored) h.minimizedAsked = false;
    push(std::move(e));
  }
  // Everything counts as changed, so that a commit follows even if nothing was painted: a new
  // surface appears only once a buffer is attached after its first configure.
  h.buffers.damage({0, 0, h.buffers.width(), h.buffers.height()});
  flush(h);
}

// Creates the surface and its role, popup or toplevel, and leaves it waiting for the first
// configure. Nothing is visible yet: configured() makes the first commit with a buffer. Called
// with no live surface in `h`.
void WaylandDisplay::show(Hosted& h, const TopLevel& t, const std::vector<TopLevel>& windows) {
  h.surface = wl_compositor_create_surface(compositor_);
  if (fractionalManager_) {
    // Optional: the scale it reports is stored in the state, and flush() reads it when it picks
    // the scaling for the next buffer.
    h.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalManager_, h.surface);
    static const wp_fractional_scale_v1_listener kListener{.preferred_scale = [](void* d, wp_fractional_scale_v1*,
                                                                                 uint32_t scale) {
      static_cast<Hosted*>(d)->state.preferredScale(scale);
    }};
    wp_fractional_scale_v1_add_listener(h.fractional, &kListener, &h);
  }
  h.xdg = xdg_wm_base_get_xdg_surface(wmBase_, h.surface);
  static const xdg_surface_listener kXdgListener{.configure = [](void* d, xdg_surface*, uint32_t serial) {
    auto* hosted = static_cast<Hosted*>(d);
    hosted->display->configured(*hosted, serial);
  }};
  // A fresh surface has been told nothing and has told nothing, so what the last one left behind
  // must not count.
  h.state = {};
  h.scaling = {};
  h.minimizedAsked = false;
  // A menu opens as a popup of the window just below it: its owner, or the menu it cascades from.
  const Hosted* parent = nullptr;
  // The list runs from bottom to top, and the last match before the menu wins: in frame, menu,
  // submenu, the submenu gets the menu as parent. Windows further down were synced first, so they
  // already have an xdg surface. A menu without a parent becomes a toplevel.
  if (t.kind == TopLevel::Kind::Menu) {
    for (const TopLevel& other : windows) {
      if (other.window == t.window) break;
      if (const Hosted* p = find(other.window); p && p->xdg) parent = p;
    }
  }
  if (parent) {
    xdg_positioner* positioner = xdg_wm_base_create_positioner(wmBase_);
    const Rect from = parent->shown.rect;
    xdg_positioner_set_size(positioner, ToLogical(t.rect.cx, quarters_), ToLogical(t.rect.cy, quarters_));
    // Offsets from the parent's top left corner, with y turned to grow downward: a parent top of
    // 700 and a menu top of 680 give dy = 20.
    const int dx = t.rect.x - from.x, dy = from.top() - t.rect.top();
    // The positioner works in logical units, so device pixels are divided by the session's scale:
    // at a scale of 2, dx = 300 becomes 150.
    xdg_positioner_set_anchor_rect(positioner, dx * kQuartersPerUnit / quarters_, dy * kQuartersPerUnit / quarters_,
                                   1, 1);
    // Anchor and gravity together put the menu's top left corner on that one-unit rectangle,
    // growing right and down.
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    // If the menu would not fit on the output, the compositor may shift it along either axis or
    // flip it upward.
    xdg_positioner_set_constraint_adjustment(
        positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y |
                        XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y);
    h.popup = xdg_surface_get_popup(h.xdg, parent->xdg, positioner);
    h.popupOf = parent;
    // The popup took the positioner's values when it was created, so the object is no longer
    // needed.
    xdg_positioner_destroy(positioner);
    static const xdg_popup_listener kListener{
        .configure = [](void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) {},
        .popup_done =
            [](void* d, xdg_popup*) {
              // Dismissal by the compositor only asks the platform to close. The objects stay
              // until the window drops out of the synced list or is forgotten.
              auto* hosted = static_cast<Hosted*>(d);
              InputEvent close;
              close.kind = InputEvent::Kind::CloseRequest;
              close.window = hosted->window;
              hosted->display->push(close);
            },
    };
    xdg_popup_add_listener(h.popup, &kListener, &h);
    // The menu has the pointer and keyboard while it is open; a click elsewhere closes it.
    if (seat_ && inputSerial_) xdg_popup_grab(h.popup, seat_, inputSerial_);
  } else {
    h.toplevel = xdg_surface_get_toplevel(h.xdg);
    static const xdg_toplevel_listener kListener{
        .configure =
            [](void* d, xdg_toplevel*, int32_t w, int32_t hgt, wl_array* states) {
              bool activated = false, maximized = false;
              // The states come as a raw array of 32-bit values, its size in bytes: 8 bytes are
              // two states.
              const auto* s = static_cast<const uint32_t*>(states->data);
              for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
                activated |= s[i] == XDG_TOPLEVEL_STATE_ACTIVATED;
                maximized |= s[i] == XDG_TOPLEVEL_STATE_MAXIMIZED;
              }
              // Collects the size and states only. They take effect in configured(), when the
              // xdg_surface configure that ends the sequence arrives.
              static_cast<Hosted*>(d)->state.toplevelConfigure(w, hgt, activated, maximized);
            },
        .close =
            [](void* d, xdg_toplevel*) {
              auto* hosted = static_cast<Hosted*>(d);
              InputEvent close;
              close.kind = InputEvent::Kind::CloseRequest;
              close.window = hosted->window;
              hosted->display->push(close);
            },
    };
    xdg_toplevel_add_listener(h.toplevel, &kListener, &h);
    xdg_toplevel_set_app_id(h.toplevel, kAppId);
    if (decorationManager_) {
      // The frame draws its own title bar and border.
      h.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager_, h.toplevel);
      static const zxdg_toplevel_decoration_v1_listener kListener{
          .configure = [](void*, zxdg_toplevel_decoration_v1*, uint32_t) {}};
      zxdg_toplevel_decoration_v1_add_listener(h.decoration, &kListener, &h);
      // Asks for client-side decoration, so that the compositor does not add a second title bar
      // around the one the frame draws.
      zxdg_toplevel_decoration_v1_set_mode(h.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    // A new toplevel is told everything.
    h.shown = {};
    // A default owner would equal that of a window without one, and set_parent would be skipped.
    h.shown.owner = kNoOwnerYet;
    describe(h, t);
  }
  xdg_surface_add_listener(h.xdg, &kXdgListener, &h);
  // The first commit must carry no buffer: it asks the compositor for the initial configure, and
  // xdg-shell makes attaching one before that an error.
  wl_surface_commit(h.surface);
}

// Tells the compositor what changed of a top-level's title, owner, least size and state.
void WaylandDisplay::describe(Hosted& h, const TopLevel& t) {
  // Popups have no toplevel, so for them there is nothing to describe.
  if (!h.toplevel) return;
  // A reference, not a copy: h.shown.owner may be overwritten only after the owner comparison
  // below.
  const TopLevel& was = h.shown;
  if (t.title != was.title) xdg_toplevel_set_title(h.toplevel, t.title.c_str());
  // A dialog stays with its frame; the Window List, which belongs to none, with the first.
  uint32_t owner = t.owner;
  if (t.kind == TopLevel::Kind::Dialog && !owner)
    for (const Hosted& other : hosted_)
      if (other.toplevel && other.shown.kind == TopLevel::Kind::Normal && other.window != t.window) {
        owner = other.window;
        break;
      }
  if (owner != was.owner) {
    const Hosted* parent = find(owner);
    xdg_toplevel_set_parent(h.toplevel, parent && parent->toplevel ? parent->toplevel : nullptr);
  }
  // The resolved owner is stored, not t.owner, so a dialog with owner 0 that was given a frame
  // does not send its parent again on each sync.
  h.shown.owner = owner;
  // A limit of 0 goes through unconverted, as xdg-shell reads it as "no minimum".
  if (t.minCx != was.minCx || t.minCy != was.minCy)
    xdg_toplevel_set_min_size(h.toplevel, t.minCx ? ToLogical(t.minCx, quarters_) : 0,
                              t.minCy ? ToLogical(t.minCy, quarters_) : 0);
  if (t.maximized != was.maximized) {
    if (t.maximized)
      xdg_toplevel_set_maximized(h.toplevel);
    else
      xdg_toplevel_unset_maximized(h.toplevel);
    // Lets the state know that the next configure may be the answer to our own request.
    h.state.askedForState();
  }
  // Asked once, as xdg-shell has no request that undoes it. The flag falls when a configure yields
  // Restored, or when show() makes a new surface.
  if (t.minimized && !h.minimizedAsked) {
    xdg_toplevel_set_minimized(h.toplevel);
    h.minimizedAsked = true;
  }
}

void WaylandDisplay::hide(Hosted& h) {
  // Popups go before the window they opened from, the topmost first, as xdg-shell wants.
  for (Hosted& popup : hosted_)
    if (popup.popupOf == &h && popup.surface) hide(popup);
  // Cleared so that a later hide() of the former parent does not reach this window through an old
  // link.
  h.popupOf = nullptr;
  // Events that follow must not find a window without a surface, nor one that forget() is about to
  // remove.
  if (pointerIn_ == &h) pointerIn_ = nullptr;
  if (keyboardIn_ == &h) keyboardIn_ = nullptr;
  // The pending callback holds the address of `h`; left alive, it could fire after the element is
  // gone.
  if (h.frame) wl_callback_destroy(h.frame);
  // The order matters to the protocols: the decoration before its toplevel, the role object before
  // its xdg_surface, and the wl_surface last.
  if (h.decoration) zxdg_toplevel_decoration_v1_destroy(h.decoration);
  if (h.toplevel) xdg_toplevel_destroy(h.toplevel);
  if (h.popup) xdg_popup_destroy(h.popup);
  if (h.xdg) xdg_surface_destroy(h.xdg);
  if (h.viewport) wp_viewport_destroy(h.viewport);
  if (h.fractional) wp_fractional_scale_v1_destroy(h.fractional);
  if (h.surface) wl_surface_destroy(h.surface);
  // Null marks the window as hidden, and makes a second hide() harmless.
  h.frame = nullptr, h.decoration = nullptr, h.toplevel = nullptr, h.popup = nullptr, h.xdg = nullptr;
  h.viewport = nullptr, h.fractional = nullptr, h.surface = nullptr;
}

// Brings the Wayland windows in line with the platform's list, which runs from bottom to top. New
// or hidden windows are shown, live ones get the differences, and those no longer listed are
// hidden but keep their entry and canvas until forget(). Positions are recorded for input and
// painting and never sent.
void WaylandDisplay::syncTopLevels(const std::vector<TopLevel>& windows) {
  for (const TopLevel& t : windows) {
    Hosted* h = find(t.window);
    if (!h) {
      h = &hosted_.emplace_back(this, shm_);
      h->window = t.window;
      h->shown.kind = t.kind;
    }
    // Without buffers of the new size the window is left as it was, and the rest of the list still
    // goes through.
    if (!h->buffers.resize(t.rect.cx, t.rect.cy)) continue;
    // The program bringing back a window it minimised: only a new surface shows it again.
    if (h->surface && h->minimizedAsked && !t.minimized) hide(*h);
    if (!h->surface) {
      h->shown.rect = t.rect;
      show(*h, t, windows);
    } else {
      describe(*h, t);
    }
    // Saved across the assignment, because t.owner may be 0 where describe() picked a frame. The
    // next comparison needs the resolved value.
    const uint32_t owner = h->shown.owner;  // as describe resolved it
    h->shown = t;
    h->shown.owner = owner;
  }
  for (Hosted& h : hosted_) {
    const bool listed =
        std::any_of(windows.begin(), windows.end(), [&](const TopLevel& t) { return t.window == h.window; });
    if (!listed && h.surface) hide(h);
  }
  wl_display_flush(display_);
}

// The final goodbye, unlike hide(): entry, buffers and remembered pointer shape all go. hide()
// must come first, since it clears the pointers into the list and destroys the listeners' objects.
void WaylandDisplay::forget(uint32_t window) {
  Hosted* h = find(window);
  if (!h) return;
  hide(*h);
  hosted_.remove_if([&](const Hosted& other) { return other.window == window; });
  std::erase_if(shapes_, [&](const auto& s) { return s.first == window; });
  wl_display_flush(display_);
}

// The compositor moves and sizes its windows itself: a frame cannot place itself.
bool WaylandDisplay::takesDrags(uint32_t window) {
  const Hosted* h = find(window);
  return h && h->toplevel && seat_ && pointer_;
}

// Hands the drag over to the compositor: no edges means a move, otherwise a resize by those edges.
// The point is not needed, as the compositor follows its own pointer. The request must carry the
// serial of the input that began it, so without one it returns false.
bool WaylandDisplay::hostDrag(uint32_t window, unsigned edges, Point) {
  Hosted* h = find(window);
  if (!h || !h->toplevel || !seat_ || !inputSerial_) return false;
  if (edges == 0)
    xdg_toplevel_move(h->toplevel, seat_, inputSerial_);
  else
    xdg_toplevel_resize(h->toplevel, seat_, inputSerial_, ResizeEdge(edges));
  wl_display_flush(display_);
  return true;
}

// ---- Input ----

void WaylandDisplay::seatCapabilities(uint32_t caps) {
  // The compositor may announce capabilities more than once; the null check keeps a second object
  // from being made.
  if ((caps & WL_SEAT_CAPABILITY_POINTER) && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    static const wl_pointer_listener kListener{
        .enter = [](void* d, wl_pointer*, uint32_t serial, wl_surface* s, wl_fixed_t x,
                    wl_fixed_t y) { static_cast<WaylandDisplay*>(d)->pointerEnter(serial, s, x, y); },
        .leave =
            [](void* d, wl_pointer*, uint32_t, wl_surface*) {
              auto* self = static_cast<WaylandDisplay*>(d);
              // The shape is forgotten too, because the cursor belongs to someone else once the
              // pointer has left.
              self->pointerIn_ = nullptr;
              self->shapeShown_.reset();
            },
        .motion = [](void* d, wl_pointer*, uint32_t time, wl_fixed_t x,
                     wl_fixed_t y) { static_cast<WaylandDisplay*>(d)->pointerMotion(time, x, y); },
        .button = [](void* d, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button,
                     uint32_t state) { static_cast<WaylandDisplay*>(d)->pointerButton(serial, time, button, state); },
        .axis = [](void* d, wl_pointer*, uint32_t, uint32_t axis,
                   wl_fixed_t value) { static_cast<WaylandDisplay*>(d)->pointerAxis(axis, value); },
        .frame = [](void* d, wl_pointer*) { static_cast<WaylandDisplay*>(d)->pointerFrame(); },
        .axis_source = [](void*, wl_pointer*, uint32_t) {},
        .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
        .axis_discrete = [](void* d, wl_pointer*, uint32_t axis,
                            int32_t discrete) { static_cast<WaylandDisplay*>(d)->pointerAxisDiscrete(axis, discrete); },
    };
    wl_pointer_add_listener(pointer_, &kListener, this);
  }
  if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    static const wl_keyboard_listener kListener{
        .keymap = [](void* d, wl_keyboard*, uint32_t format, int fd,
                     uint32_t size) { static_cast<WaylandDisplay*>(d)->keymap(format, fd, size); },
        .enter =
            [](void* d, wl_keyboard*, uint32_t serial, wl_surface* s, wl_array*) {
              auto* self = static_cast<WaylandDisplay*>(d);
              self->keyboardIn_ = self->findSurface(s);
              self->inputSerial_ = serial;
            },
        .leave =
            [](void* d, wl_keyboard*, uint32_t, wl_surface*) {
              auto* self = static_cast<WaylandDisplay*>(d);
              self->keyboardIn_ = nullptr;
              // Releases that happen after the focus is gone are not reported, so a held key would
              // repeat without end and a held modifier would stick.
              self->repeat_.stop();
              if (self->keys_) self->keys_->reset();
            },
        .key = [](void* d, wl_keyboard*, uint32_t serial, uint32_t time, uint32_t key, uint32_t state) {
          auto* self = static_cast<WaylandDisplay*>(d);
          self->inputSerial_ = serial;
          self->key(key, state == WL_KEYBOARD_KEY_STATE_RELEASED, time);
        },
        .modifiers =
            [](void* d, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
               uint32_t group) {
              auto* self = static_cast<WaylandDisplay*>(d);
              // Modifiers come from the compositor as masks, which also covers keys pressed while
              // another client had the focus. The two zeros are the latched and locked layouts,
              // which it does not report separately.
              if (self->keys_) self->keys_->updateMask(depressed, latched, locked, 0, 0, group);
            },
        .repeat_info = [](void* d, wl_keyboard*, int32_t rate,
                          int32_t delay) { static_cast<WaylandDisplay*>(d)->repeat_.setRate(rate, delay); },
    };
    wl_keyboard_add_listener(keyboard_, &kListener, this);
  }
  // Made here because a selection needs both the seat and its manager. At start-up capabilities
  // arrive in connect()'s second round, when the globals of the first are all bound.
  if (seat_ && dataManager_ && !clipboard_) clipboard_ = MakeClipboard(display_, dataManager_, seat_);
  if (seat_ && primaryManager_ && !primary_) primary_ = MakePrimarySelection(display_, primaryManager_, seat_);
}

// The compositor's keymap, in a file it maps for us; a keymap that will not compile
// keeps the one before.
void WaylandDisplay::keymap(uint32_t format, int fd, uint32_t size) {
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    // A private read-only mapping: the file may be shared with other clients, so it is not ours to
    // change.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      if (!keys_) keys_ = Keymap::Create();
      // The compositor's text may end in a NUL, which the parser does not want.
      std::string_view keymap(static_cast<const char*>(text), size);
      while (!keymap.empty() && keymap.back() == '\0') keymap.remove_suffix(1);
      if (keys_) keys_->useText(keymap);
      // The view passed to useText points into this mapping and ends with it.
      munmap(text, size);
    }
  }
  // The descriptor is ours whatever the format, so each path must close it.
  close(fd);
}

// Surface-local logical coordinates to the desktop's: device pixels from the window's
// top left corner, y up.
Point WaylandDisplay::toDesktop(const Hosted& h, wl_fixed_t x, wl_fixed_t y) const {
  const double factor = static_cast<double>(quarters_) / kQuartersPerUnit;
  const int dx = static_cast<int>(wl_fixed_to_double(x) * factor);
  const int dy = static_cast<int>(wl_fixed_to_double(y) * factor);
  // top() lies one past the highest row, hence the -1. With x 100, top 700 and a scale of 1, a
  // pointer at (10.5, 20.25) gives (110, 679), and a pointer at y 0 lands on row 699.
  return {h.shown.rect.x + dx, h.shown.rect.top() - 1 - dy};
}

// Fills in what pointer events share: window, position and the modifiers held. The time is left to
// callers that have one.
InputEvent WaylandDisplay::pointerEvent(InputEvent::Kind kind) const {
  InputEvent event;
  event.kind = kind;
  event.window = pointerIn_ ? pointerIn_->window : 0;
  event.pos = pointerAt_;
  if (keys_) {
    const Modifiers m = keys_->modifiers();
    event.shift = m.shift, event.ctrl = m.ctrl, event.alt = m.alt;
  }
  return event;
}

void WaylandDisplay::pointerEnter(uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
  // Stored before setPointer() below, which hands it to the cursor: the compositor ignores a shape
  // sent with an outdated entry serial.
  enterSerial_ = serial;
  pointerIn_ = findSurface(s);
  // After an entry the cursor image is undefined, so the shape must be sent again even if it is
  // the same as before.
  shapeShown_.reset();
  if (!pointerIn_) return;
  pointerAt_ = toDesktop(*pointerIn_, x, y);
  // The arrow serves windows that have not asked for a shape.
  PointerShape shape = PointerShape::Arrow;
  for (const auto& [window, asked] : shapes_)
    if (window == pointerIn_->window) shape = asked;
  setPointer(pointerIn_->window, shape);
  push(pointerEvent(InputEvent::Kind::Motion));
}

// Updates the position and queues one Motion. It replaces a Motion at the end of the queue but
// never passes another event: motion, press, motion stays three events, so the press keeps its
// place.
void WaylandDisplay::pointerMotion(uint32_t time, wl_fixed_t x, wl_fixed_t y) {
  if (!pointerIn_) return;
  pointerAt_ = toDesktop(*pointerIn_, x, y);
  InputEvent event = pointerEvent(InputEvent::Kind::Motion);
  event.timeMs = time;
  // Only where the pointer went matters, not every step on the way.
  if (!events_.empty() && events_.back().kind == InputEvent::Kind::Motion)
    events_.back() = event;
  else
    push(event);
}

void WaylandDisplay::pointerButton(uint32_t serial, uint32_t time, uint32_t button, uint32_t state) {
  const int platformButton = PlatformButton(button);
  // Buttons that PlatformButton does not know come back as 0 and are dropped, as are clicks
  // outside our windows.
  if (!platformButton || !pointerIn_) return;
  const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
  // Presses alone count: move, resize and popup grabs refer to the press that started them, and a
  // release's serial would overwrite it.
  if (down) inputSerial_ = serial;
  InputEvent event = pointerEvent(down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp);
  event.button = platformButton;
  event.timeMs = time;
  push(event);
}

// Only adds up vertical scrolling; pointerFrame() decides what it amounts to once the group of
// events is complete.
void WaylandDisplay::pointerAxis(uint32_t axis, wl_fixed_t value) {
  if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) wheelValue_ += wl_fixed_to_double(value);
}

void WaylandDisplay::pointerAxisDiscrete(uint32_t axis, int32_t discrete) {
  if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  wheelDiscrete_ += discrete;
  wheelHadDiscrete_ = true;
}

// The wheel's notches of one frame as one turn each: a wheel says how many, a touchpad
// scrolls by distance (10 units a notch, as a wheel's notch is).
void WaylandDisplay::pointerFrame() {
  constexpr double kUnitsPerNotch = 10;
  int notches = 0;
  // A wheel reports both steps and distance for one turn. The steps win and the distance is
  // dropped, or the turn would count twice.
  if (wheelHadDiscrete_) {
    notches = wheelDiscrete_;
    wheelValue_ = 0;
  } else if (std::abs(wheelValue_) >= kUnitsPerNotch) {
    // Whole notches are taken and the rest is kept for later frames: 25 units give 2 notches and
    // leave 5, and -25 gives -2 and leaves -5.
    notches = static_cast<int>(wheelValue_ / kUnitsPerNotch);
    wheelValue_ -= notches * kUnitsPerNotch;
  }
  wheelDiscrete_ = 0;
  wheelHadDiscrete_ = false;
  // After the counters are reset, so that steps made outside our windows do not show up in the
  // next one.
  if (!pointerIn_) return;
  // Wayland's axis grows toward the user; the platform's delta away from the user.
  for (int i = 0; i < std::abs(notches); ++i) {
    InputEvent wheel = pointerEvent(InputEvent::Kind::Wheel);
    wheel.delta = notches > 0 ? -1 : 1;
    push(wheel);
  }
}

// Handles a press or release from the compositor. Without a loaded keymap a key has no meaning and
// is dropped. Some keys may translate to no event, but the repeat state is updated before that is
// known.
void WaylandDisplay::key(uint32_t key, bool up, uint32_t time) {
  if (!keys_ || !keys_->loaded()) return;
  // The fixed offset between the two numberings: evdev's 30, the A key, becomes 38.
  const xkb_keycode_t code = key + 8;  // evdev codes, as X numbers them
  if (up)
    repeat_.released(code);
  else
    repeat_.pressed(code, keys_->repeats(code), Clock::now());
  auto event = keys_->translate(code, up);
  if (!event) return;
  event->window = keyboardIn_ ? keyboardIn_->window : 0;
  event->pos = pointerAt_;
  event->timeMs = time;
  push(*event);
}

// Wayland leaves key repeat to the client. Sends at most one repeat per call, as a further press
// without a release between; wait() calls it before and after it sleeps.
void WaylandDisplay::repeatKeys() {
  if (!keys_ || !keys_->loaded()) return;
  if (const auto code = repeat_.due(Clock::now())) {
    auto event = keys_->translate(*code, false);
    if (!event) return;
    event->window = keyboardIn_ ? keyboardIn_->window : 0;
    event->pos = pointerAt_;
    push(*event);
  }
}

// Remembers the wish for each window, and shows it at once only if the pointer is in that window.
// For other windows pointerEnter() applies it later.
void WaylandDisplay::setPointer(uint32_t window, PointerShape shape) {
  auto asked = std::find_if(shapes_.begin(), shapes_.end(), [&](const auto& s) { return s.first == window; });
  if (asked == shapes_.end())
    shapes_.emplace_back(window, shape);
  else
    asked->second = shape;
  if (!pointerIn_ || pointerIn_->window != window || shapeShown_ == shape || !cursors_) return;
  shapeShown_ = shape;
  // The cursor's scale is a whole number, rounded up so that it is not drawn too coarse: a session
  // scale of 1.5 asks for 2.
  cursors_->show(pointer_, enterSerial_, shape, std::max(1, (quarters_ + kQuartersPerUnit - 1) / kQuartersPerUnit));
  wl_display_flush(display_);
}

// Without a clipboard protocol or a seat, the base class takes the text instead, and clipboard()
// falls back the same way.
void WaylandDisplay::setClipboard(const std::string& utf8) {
  if (clipboard_)
    clipboard_->set(utf8, inputSerial_);
  else
    Display::setClipboard(utf8);
}

void WaylandDisplay::setPrimary(const std::string& utf8) {
  if (primary_)
    primary_->set(utf8, inputSerial_);
  else
    Display::setPrimary(utf8);
}

// ---- Waiting ----

// Losing the compositor ends the program, as losing the X server does.
void WaylandDisplay::ended() {
  const int error = wl_display_get_error(display_);
  std::fprintf(stderr, "Wayland display: the connection to the compositor was lost (%s)\n",
               error ? std::strerror(error) : "it closed it");
  // _Exit runs no destructors and flushes no streams, so the message is pushed out by hand.
  // Nothing may use the dead connection after this, not even to tear down.
  std::fflush(stderr);
  std::_Exit(1);
}

// Runs the connection: sends, dispatches, repeats keys, commits repaints and sleeps until an
// event, a watch or the timeout. A negative timeout waits without limit; 0 makes one pass. The
// result may be empty, after a timeout or a watch.
std::vector<InputEvent> WaylandDisplay::wait(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    // Dispatches queued events until the read can be prepared. From there each path must end in
    // one read_events or cancel_read before the loop comes round.
    while (wl_display_prepare_read(display_) != 0)
      if (wl_display_dispatch_pending(display_) < 0) ended();
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display_);
      ended();
    }
    repeatKeys();
    for (Hosted& h : hosted_) flush(h);
    // Dispatch above or a repeat may already have brought events, in which case sleeping would
    // only delay them.
    if (!events_.empty()) {
      wl_display_cancel_read(display_);
      wl_display_flush(display_);
      break;
    }
    int wait = -1;
    // Rounded up: with 0.4 ms left a timeout of 0 would spin until the deadline, while 1 sleeps
    // past it.
    if (timeoutMs >= 0)
      wait = static_cast<int>(std::max<int64_t>(
          0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    // A held key must wake the loop in time: with 500 ms left and a repeat due in 30, it sleeps
    // 30. With no timeout at all the repeat alone sets the limit.
    if (const int repeatIn = repeat_.msUntilDue(Clock::now()); repeatIn >= 0)
      wait = wait < 0 ? repeatIn : std::min(wait, repeatIn);
    const Woke woke = PollWithWatches(wl_display_get_fd(display_), wait, watches_);
    if (woke == Woke::Own) {
      if (wl_display_read_events(display_) < 0) ended();
    } else {
      wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) ended();
    // The sleep may have ended because a repeat fell due, so it is turned into an event before the
    // queue is looked at.
    repeatKeys();
    // The events just dispatched may include frame callbacks and configures, so repaints held back
    // until now get their chance.
    for (Hosted& h : hosted_) flush(h);
    wl_display_flush(display_);
    // A watch ends the wait even without input, so that its owner can act on it.
    if (!events_.empty() || woke == Woke::Watch) break;
    if (timeoutMs >= 0 && Clock::now() >= deadline) break;
  }
  // Hands the queue over and leaves an empty one for the next call.
  return std::exchange(events_, {});
}

}  // namespace

std::unique_ptr<Display> MakeWaylandDisplay() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // A null name makes libwayland choose the socket from WAYLAND_DISPLAY, or "wayland-0" when it is
  // unset; the message below names the same choice.
  wl_display* d = wl_display_connect(nullptr);
  if (!d) {
    std::fprintf(stderr, "Wayland display: cannot connect to %s: %s\n", name && *name ? name : "wayland-0",
                 std::strerror(errno));
    return nullptr;
  }
  // Takes over the connection, so when connect() fails the destructor closes it and there is
  // nothing more to clean up here.
  auto display = std::make_unique<WaylandDisplay>(d);
  if (!display->connect()) return nullptr;
  return display;
}

}  // namespace pm
