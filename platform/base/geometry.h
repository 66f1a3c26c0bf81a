// Pixel rectangles and points, origin at the lower left, y growing upwards.
#pragma once

#include <algorithm>
#include <cstdint>

namespace pm {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A width and a height in pixels (or dialog units, where a name says so).
struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle with an exclusive right and top edge: it covers x .. x+cx-1.
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;

  int32_t right() const { return x + cx; }
  int32_t top() const { return y + cy; }
  bool empty() const { return cx <= 0 || cy <= 0; }
  bool contains(Point p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < top(); }
  Rect offset(int32_t dx, int32_t dy) const { return {x + dx, y + dy, cx, cy}; }
  Rect inset(int32_t d) const { return {x + d, y + d, cx - 2 * d, cy - 2 * d}; }
  Rect inset(int32_t dx, int32_t dy) const { return {x + dx, y + dy, cx - 2 * dx, cy - 2 * dy}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect Intersect(const Rect& a, const Rect& b) {
  const int32_t l = std::max(a.x, b.x), r = std::min(a.right(), b.right());
  const int32_t bt = std::max(a.y, b.y), t = std::min(a.top(), b.top());
  if (r <= l || t <= bt) return {};
  return {l, bt, r - l, t - bt};
}

inline Rect Union(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int32_t l = std::min(a.x, b.x), r = std::max(a.right(), b.right());
  const int32_t bt = std::min(a.y, b.y), t = std::max(a.top(), b.top());
  return {l, bt, r - l, t - bt};
}

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace pm
