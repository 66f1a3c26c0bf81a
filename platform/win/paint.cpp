// Invalidation and painting: windows paint into the desktop surface through a
// presentation space clipped to what is visible of them.
#include <algorithm>

#include <cairo.h>

#include "gpi/painter.h"
#include "win/paint_internal.h"
#include "win/region.h"
#include "win/system.h"

namespace pm {

namespace {

// The part of a window not covered by windows above it or by its children, in desktop pixels.
Region VisibleRegion(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !IsVisible(hwnd)) return {};
  const Rect own = DesktopRect(hwnd);
  Region region(own);
  for (HWND cur = hwnd; cur != HWND_DESKTOP;) {
    Window* c = Find(cur);
    Window* p = Find(c->parent);
    if (!p) break;
    if (p->hwnd != HWND_DESKTOP) region.intersect(DesktopRect(p->hwnd));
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
  if (sys.dirty.empty()) return;
  const Rect r = sys.dirty;
  sys.dirty = {};
  sys.display->present(r);
}

void Invalidate(HWND hwnd, const Rect* r, bool children) {
  Window* w = Find(hwnd);
  if (!w || !IsVisible(hwnd)) return;
  InvalidateTree(*w, r ? *r : Rect{0, 0, w->rect.cx, w->rect.cy}, children);
}

void InvalidateDesktop(const Rect& r) {
  if (Window* desktop = Find(HWND_DESKTOP)) InvalidateTree(*desktop, r, true);
}

void UpdateAll() {
  while (HWND h = NextWindowToPaint()) {
    QMSG q{};
    q.hwnd = h;
    q.msg = WM_PAINT;
    DispatchMsg(q);
  }
  PresentDirty();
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
  const Region visible = VisibleRegion(hwnd);
  Rect painted;
  const int32_t height = sys.display->size().cy;
  cr_ = cairo_create(sys.display->surface());
  cairo_new_path(cr_);
  for (const Rect& part : parts) {
    Region piece = visible;
    piece.intersect(part.offset(desktop.x, desktop.y));
    for (const Rect& r : piece.rects()) cairo_rectangle(cr_, r.x, height - r.top(), r.cx, r.cy);
    painted = Union(painted, piece.bounds());
  }
  cairo_clip(cr_);
  sys.dirty = Union(sys.dirty, painted);
  painter_ = std::make_unique<Painter>(cr_, Point{desktop.x, desktop.y}, height);
  painter_->limitTo(std::move(parts));
}

PaintSession::~PaintSession() {
  painter_.reset();
  if (cr_) cairo_destroy(cr_);
}

Painter& PaintSession::painter() { return *painter_; }

}  // namespace pm
