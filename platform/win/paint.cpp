// Invalidation and painting: windows paint into their canvas (the surface of their
// top-level window, or the desktop's) through a presentation space clipped to what is
// visible of them.
#include <algorithm>
#include <cstring>

#include <cairo.h>

#include "gpi/painter.h"
#include "win/host_windows.h"
#include "win/look_of.h"
#include "win/paint_internal.h"
#include "win/region.h"
#include "win/system.h"

namespace pm {

namespace {

// The window whose canvas a window paints into: its top-level window, or the desktop.
HWND CanvasOwner(HWND hwnd) {
  const HWND top = TopFrameOf(hwnd);
  return top ? top : HWND_DESKTOP;
}

// The canvas of a window's top-level, made or resized first when the display has not
// caught up with the window yet.
WindowSurface CanvasOf(HWND owner) {
  Display& display = *Sys().display;
  WindowSurface canvas = display.canvas(owner);
  if (owner != HWND_DESKTOP && canvas.area != DesktopRect(owner)) {
    SyncTopLevels();
    canvas = display.canvas(owner);
  }
  return canvas;
}

void AddDirty(HWND owner, const Rect& r) {
  if (r.empty()) return;
  auto& dirty = Sys().dirty;
  for (auto& [canvas, area] : dirty)
    if (canvas == owner) {
      area = Union(area, r);
      return;
    }
  dirty.push_back({owner, r});
}

// The part of a window not covered by windows above it or by its children, in desktop
// pixels. Top-level windows have canvases of their own: they do not cover one another,
// nor the desktop's.
Region VisibleRegion(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !IsVisible(hwnd)) return {};
  const Rect own = DesktopRect(hwnd);
  Region region(own);
  if (hwnd == HWND_DESKTOP) return region;
  for (HWND cur = hwnd; cur != HWND_DESKTOP;) {
    Window* c = Find(cur);
    Window* p = Find(c->parent);
    if (!p || p->hwnd == HWND_DESKTOP) break;
    region.intersect(DesktopRect(p->hwnd));
    const auto& shown = p->shown;
    for (auto sib = std::find(shown.begin(), shown.end(), cur); sib != shown.end(); ++sib) {
      if (*sib == cur) continue;
      const Rect sr = DesktopRect(*sib);
      if (!Intersect(sr, own).empty()) region.subtract(sr);
    }
    cur = p->hwnd;
  }
  for (HWND child : w->shown) region.subtract(DesktopRect(child));
  return region;
}

// Marks r (w's pixels) invalid in w and, with `children`, in the visible children it
// reaches, top-most first. A child that covers all of what is left hides it from the
// windows below: neither its lower siblings nor w need to paint it.
void InvalidateTree(Window& w, const Rect& r, bool children) {
  if (!(w.style & WS_VISIBLE)) return;
  const Rect mine = Intersect(r, {0, 0, w.rect.cx, w.rect.cy});
  if (mine.empty()) return;
  if (children) {
    for (auto it = w.shown.rbegin(); it != w.shown.rend(); ++it) {
      Window* c = Find(*it);
      if (!c) continue;
      InvalidateTree(*c, mine.offset(-c->rect.x, -c->rect.y), true);
      if (Intersect(c->rect, mine) == mine) return;
    }
  }
  MarkInvalid(w, mine);
}

HWND FirstInvalid(Window& w) {
  if (!(w.style & WS_VISIBLE)) return 0;
  if (!w.invalid.empty()) return w.hwnd;
  for (HWND child : w.shown)
    if (Window* c = Find(child))
      if (HWND h = FirstInvalid(*c)) return h;
  return 0;
}

}  // namespace

void MarkInvalid(Window& w, const Rect& r) {
  if (r.empty()) return;
  if (w.invalid.empty()) Sys().invalidCount++;
  w.invalid = Union(w.invalid, r);
  // A few separate pieces are kept apart; beyond that the bounding box will do.
  constexpr size_t kMaxParts = 8;
  auto& parts = w.invalidParts;
  if (std::any_of(parts.begin(), parts.end(), [&](const Rect& p) { return Intersect(p, r) == r; })) return;
  if (parts.size() < kMaxParts)
    parts.push_back(r);
  else
    parts = {w.invalid};
}

void MarkValid(Window& w) {
  if (w.invalid.empty()) return;
  w.invalid = {};
  w.invalidParts.clear();
  Sys().invalidCount--;
}

HWND NextWindowToPaint() {
  if (Sys().invalidCount == 0) return 0;
  Window* desktop = Find(HWND_DESKTOP);
  return desktop ? FirstInvalid(*desktop) : 0;
}

void PresentDirty() {
  System& sys = Sys();
  SyncTopLevels();
  if (sys.dirty.empty()) return;
  const auto dirty = std::move(sys.dirty);
  sys.dirty.clear();
  for (const auto& [canvas, area] : dirty) sys.display->present(canvas, area);
  sys.lastPresent = std::chrono::steady_clock::now();
}

void PresentDirtyWhenDue() {
  constexpr std::chrono::milliseconds kFrame{16};
  System& sys = Sys();
  if (!sys.dirty.empty() && std::chrono::steady_clock::now() - sys.lastPresent >= kFrame) PresentDirty();
}

void Invalidate(HWND hwnd, const Rect* r, bool children) {
  Window* w = Find(hwnd);
  if (!w || !IsVisible(hwnd)) return;
  InvalidateTree(*w, r ? *r : Rect{0, 0, w->rect.cx, w->rect.cy}, children);
}

void InvalidateUnder(HWND parent, const Rect& area) {
  if (parent == HWND_DESKTOP) return;
  const Rect at = DesktopRect(parent);
  const Rect mine = area.offset(-at.x, -at.y);
  Invalidate(parent, &mine, true);
}

void UpdateAll() {
  while (HWND h = NextWindowToPaint()) {
    QMSG q{};
    q.hwnd = h;
    q.msg = WM_PAINT;
    DispatchMsg(q);
  }
  PresentDirtyWhenDue();
}

void UpdateAndPresent() {
  UpdateAll();
  PresentDirty();
}

bool ScrollPixels(HWND hwnd, const Rect& area, int32_t dx, int32_t dy) {
  System& sys = Sys();
  Window* w = Find(hwnd);
  if (!w || !IsVisible(hwnd)) return false;
  const Rect mine = Intersect(area, {0, 0, w->rect.cx, w->rect.cy});
  if (mine.empty() || mine != area) return false;
  for (const Rect& part : w->invalidParts)
    if (!Intersect(part, mine).empty()) return false;
  const Rect desktop = DesktopRect(hwnd);
  const Rect onDesktop = mine.offset(desktop.x, desktop.y);
  Region shown = VisibleRegion(hwnd);
  shown.intersect(onDesktop);
  int64_t shownPixels = 0;
  for (const Rect& r : shown.rects()) shownPixels += int64_t{r.cx} * r.cy;
  if (shownPixels != int64_t{onDesktop.cx} * onDesktop.cy) return false;
  const HWND owner = CanvasOwner(hwnd);
  const WindowSurface canvas = CanvasOf(owner);
  cairo_surface_t* surface = canvas.surface;
  if (!surface || Intersect(onDesktop, canvas.area) != onDesktop) return false;
  sys.display->willDraw();
  // The pixels that stay inside the area, before and after the move.
  const Rect target = Intersect(onDesktop, onDesktop.offset(dx, dy));
  if (target.empty()) return true;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (!data) return false;
  const Rect& covered = canvas.area;
  auto row = [&](int32_t y, int32_t x) {
    return data + static_cast<ptrdiff_t>(covered.top() - 1 - y) * stride + (x - covered.x) * 4;
  };
  const size_t bytes = static_cast<size_t>(target.cx) * 4;
  // Rows are copied in the order that reads each source row before it is overwritten.
  if (dy > 0) {
    for (int32_t y = target.top() - 1; y >= target.y; --y)
      std::memmove(row(y, target.x), row(y - dy, target.x - dx), bytes);
  } else {
    for (int32_t y = target.y; y < target.top(); ++y)
      std::memmove(row(y, target.x), row(y - dy, target.x - dx), bytes);
  }
  cairo_surface_mark_dirty(surface);
  AddDirty(owner, onDesktop);
  return true;
}

PaintSession::PaintSession(HWND hwnd, Mode mode) {
  System& sys = Sys();
  Window* w = Find(hwnd);
  const Rect whole = WindowRect(hwnd);
  std::vector<Rect> parts;
  if (w && mode == Mode::Paint) {
    area_ = Intersect(w->invalid, whole);
    for (const Rect& p : w->invalidParts)
      if (Rect r = Intersect(p, whole); !r.empty()) parts.push_back(r);
    MarkValid(*w);
  } else {
    area_ = whole;
    parts = {whole};
  }
  const Rect desktop = DesktopRect(hwnd);
  const HWND owner = CanvasOwner(hwnd);
  const WindowSurface canvas = CanvasOf(owner);
  Region visible = VisibleRegion(hwnd);
  visible.intersect(canvas.area);
  Rect painted;
  sys.display->willDraw();
  // The pieces may overlap; the clip must not, as text blended twice comes out darker.
  // The pieces are kept apart in desktop pixels, and handed to the painter in the
  // canvas's own.
  std::vector<Rect> clip;
  for (const Rect& part : parts) {
    Region piece = visible;
    piece.intersect(part.offset(desktop.x, desktop.y));
    for (const Rect& earlier : clip) piece.subtract(earlier);
    for (const Rect& r : piece.rects()) clip.push_back(r);
    painted = Union(painted, piece.bounds());
  }
  for (Rect& r : clip) r = r.offset(-canvas.area.x, -canvas.area.y);
  AddDirty(owner, painted);
  // The painter works in the canvas's own pixels.
  const Point origin{desktop.x - canvas.area.x, desktop.y - canvas.area.y};
  painter_ = std::make_unique<Painter>(canvas.surface, origin, canvas.area.cy, std::move(clip), &LookOf(hwnd));
  painter_->limitTo(std::move(parts));
}

PaintSession::~PaintSession() = default;

Painter& PaintSession::painter() { return *painter_; }

}  // namespace pm
