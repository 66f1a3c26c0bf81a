// A set of non-overlapping rectangles: the visible part of a window.
#pragma once

#include <vector>

#include "base/geometry.h"

namespace pm {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) {
    if (!r.empty()) rects_.push_back(r);
  }
  void intersect(const Rect& r) {
    std::vector<Rect> out;
    for (const Rect& a : rects_)
      if (Rect i = Intersect(a, r); !i.empty()) out.push_back(i);
    rects_ = std::move(out);
  }
  void subtract(const Rect& cut) {
    if (cut.empty()) return;
    std::vector<Rect> out;
    for (const Rect& a : rects_) {
      const Rect i = Intersect(a, cut);
      if (i.empty()) {
        out.push_back(a);
        continue;
      }
      // Up to four pieces: below, above, left and right of the cut.
      if (i.y > a.y) out.push_back({a.x, a.y, a.cx, i.y - a.y});
      if (i.top() < a.top()) out.push_back({a.x, i.top(), a.cx, a.top() - i.top()});
      if (i.x > a.x) out.push_back({a.x, i.y, i.x - a.x, i.cy});
      if (i.right() < a.right()) out.push_back({i.right(), i.y, a.right() - i.right(), i.cy});
    }
    rects_ = std::move(out);
  }
  bool empty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  Rect bounds() const {
    Rect b;
    for (const Rect& r : rects_) b = Union(b, r);
    return b;
  }

 private:
  std::vector<Rect> rects_;
};

}  // namespace pm
