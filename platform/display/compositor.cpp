/*
 * Keeps an image layer for each top-level and, where wanted, one for the desktop, and redraws only
 * the marked areas of a host's canvas from them. Windows paint into the surface canvas() hands
 * out; show, sync, forget and resize mark areas in changed_, and flush takes that list and
 * composes each area, bottom to top. A top-level has a layer only once sync has listed it, and
 * flush leaves that layer out until show has been called for it.
 */
#include "display/compositor.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>

namespace pm {

namespace {

// A zeroed ARGB32 layer with rows DesktopStride apart, which paints faster than rows a
// power of two apart would.
cairo_surface_t* MakeLayer(const Rect& size) {
  // An empty rectangle still gets a layer of one pixel, so the allocation and the surface never
  // have a zero size.
  const int cx = std::max(1, size.cx), cy = std::max(1, size.cy);
  const int stride = DesktopStride(cx);
  auto* pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(stride), static_cast<size_t>(cy)));
  if (!pixels) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
  cairo_surface_t* s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, cx, cy, stride);
  // Cairo does not own pixels handed to it; tied to the surface this way, they are freed when the
  // surface is destroyed.
  static const cairo_user_data_key_t kPixels{};
  if (cairo_surface_set_user_data(s, &kPixels, pixels, std::free) != CAIRO_STATUS_SUCCESS) std::free(pixels);
  return s;
}

}  // namespace

void ComposeLayers(cairo_surface_t* target, const Rect& targetArea, const Rect& area,
                   const std::vector<Layer>& layers) {
  const Rect clip = Intersect(area, targetArea);
  if (clip.empty() || !target) return;
  cairo_t* cr = cairo_create(target);
  const auto x = [&](const Rect& r) { return r.x - targetArea.x; };
  // Desktop y grows upwards, surface rows downwards: a window at y 50 and 150 high has its top at
  // 200, so in a target 600 high it starts at row 400.
  const auto y = [&](const Rect& r) { return targetArea.top() - r.top(); };
  cairo_rectangle(cr, x(clip), y(clip), clip.cx, clip.cy);
  cairo_clip(cr);
  for (const Layer& layer : layers) {
    if (!layer.surface || Intersect(layer.area, clip).empty()) continue;
    cairo_surface_flush(layer.surface);
    cairo_set_source_surface(cr, layer.surface, x(layer.area), y(layer.area));
    cairo_rectangle(cr, x(layer.area), y(layer.area), layer.area.cx, layer.area.cy);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_mark_dirty(target);
}

Compositor::Compositor(uint32_t desktop, const Rect& size, DesktopLayer layer)
    : desktopWindow_(desktop),
      size_(size),
      desktop_(layer == DesktopLayer::Kept ? MakeLayer(size) : nullptr),
      nowhere_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)) {}

Compositor::~Compositor() {
  if (desktop_) cairo_surface_destroy(desktop_);
  cairo_surface_destroy(nowhere_);
  for (Top& t : tops_) cairo_surface_destroy(t.surface);
}

Compositor::Top* Compositor::find(uint32_t window) {
  for (Top& t : tops_)
    if (t.window == window) return &t;
  return nullptr;
}

void Compositor::changed(const Rect& r) {
  if (r.empty()) return;
  // A few separate areas are kept apart; beyond that their bounds will do.
  constexpr size_t kMaxAreas = 8;
  if (changed_.size() < kMaxAreas) {
    changed_.push_back(r);
    return;
  }
  // The ninth area is folded with the eight before it into one rectangle, which may take in
  // unchanged ground but costs a single pass.
  Rect all = r;
  for (const Rect& c : changed_) all = Union(all, c);
  changed_ = {all};
}

WindowSurface Compositor::canvas(uint32_t window) {
  if (window == desktopWindow_) return desktop_ ? WindowSurface{desktop_, size_} : WindowSurface{nowhere_, {}};
  const Top* t = find(window);
  return t ? WindowSurface{t->surface, t->area} : WindowSurface{nowhere_, {}};
}

void Compositor::show(uint32_t window, const Rect& r) {
  if (window == desktopWindow_) {
    if (desktop_) changed(Intersect(r, size_));
    return;
  }
  Top* t = find(window);
  if (!t) return;
  if (!t->ready) {
    // Until now the layer was left out: all of it shows.
    t->ready = true;
    if (t->shown) changed(t->area);
  }
  if (t->shown) changed(Intersect(r, t->area));
}

void Compositor::sync(const std::vector<TopLevel>& windows) {
  std::vector<uint32_t> before;  // the shown ones in their old order
  for (const Top& t : tops_)
    if (t.shown) before.push_back(t.window);
  std::vector<Top> next;
  next.reserve(std::max(windows.size(), tops_.size()));
  for (const TopLevel& w : windows) {
    Top top;
    if (Top* old = find(w.window)) {
      top = *old;
      // The layer now belongs to the new entry. Clearing the old one keeps the loop over tops_
      // below from taking it for a hidden window.
      old->window = 0, old->surface = nullptr;
    }
    top.window = w.window;
    // A mere move keeps the layer and its picture; a new size gets a blank layer, left out until
    // the window is shown again.
    if (!top.surface || top.area.cx != w.rect.cx || top.area.cy != w.rect.cy) {
      if (top.surface) cairo_surface_destroy(top.surface);
      top.surface = MakeLayer(w.rect);
      top.ready = false;
    }
    if (top.shown && top.area != w.rect) changed(top.area);
    // A layer that is not ready marks nothing here, as its first show marks the whole area.
    if ((!top.shown || top.area != w.rect) && top.ready) changed(w.rect);
    top.area = w.rect;
    top.shown = true;
    next.push_back(top);
  }
  for (Top& t : tops_) {
    if (!t.window) continue;
    // A window that hides keeps its layer, so it can come back at the same size without painting
    // again.
    if (t.shown) changed(t.area);
    t.shown = false;
    next.push_back(t);
  }
  tops_ = std::move(next);
  // Windows that changed places show differently where they overlap.
  std::vector<uint32_t> after;
  for (const Top& t : tops_)
    if (t.shown && std::find(before.begin(), before.end(), t.window) != before.end()) after.push_back(t.window);
  // Both lists now hold the same windows and can be compared place by place: {1, 2, 3} against {2,
  // 1, 3} differs in the first two places, which marks windows 2 and 1.
  std::erase_if(before, [&](uint32_t w) { return std::find(after.begin(), after.end(), w) == after.end(); });
  for (size_t i = 0; i < after.size(); ++i)
    if (before[i] != after[i]) changed(find(after[i])->area);
}

void Compositor::forget(uint32_t window) {
  const auto it = std::find_if(tops_.begin(), tops_.end(), [&](const Top& t) { return t.window == window; });
  if (it == tops_.end()) return;
  if (it->shown) changed(it->area);
  cairo_surface_destroy(it->surface);
  tops_.erase(it);
}

void Compositor::resize(const Rect& size) {
  if (size == size_) return;
  size_ = size;
  if (!desktop_) return;
  cairo_surface_destroy(desktop_);
  desktop_ = MakeLayer(size);
  // The whole desktop stands in for the areas noted so far.
  changed_ = {size_};
}

bool Compositor::keepDesktop() {
  if (desktop_) return false;
  desktop_ = MakeLayer(size_);
  changed_ = {size_};
  return true;
}

std::vector<Rect> Compositor::flush(cairo_surface_t* target) {
  std::vector<Rect> areas = std::move(changed_);
  changed_.clear();
  if (areas.empty()) return areas;
  // The desktop's surface is null while it is not kept; ComposeLayers passes over such a layer.
  std::vector<Layer> layers{{desktop_, size_}};
  for (const Top& t : tops_)
    if (t.shown && t.ready) layers.push_back({t.surface, t.area});
  for (const Rect& r : areas) ComposeLayers(target, size_, r, layers);
  // The areas are not cut to the desktop, as a window may reach beyond it; the browser display
  // clips them before copying.
  return areas;
}

}  // namespace pm
