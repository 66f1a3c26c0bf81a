// The Painter: rectangles and text go straight into the desktop's pixels, every other
// shape through Cairo. Window pixels (origin lower left, y up) are turned into desktop
// pixels (origin top left, y down) here and nowhere else.
#include "gpi/painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>
#include <numbers>
#include <span>

#include "gpi/blend.h"
#include "gpi/font.h"
#include "gpi/look.h"
#include "os2.h"

namespace pm {

namespace {

// Where window pixel edges lie on the desktop surface.
struct Flip {
  // The window's lower-left corner in desktop pixels, y up, so a window coordinate is added to it
  // before the flip. With desktopHeight 600 and origin.y 100, row 10 has its bottom edge at
  // surface y 490 and fills surface row 489.
  Point origin;
  int32_t desktopHeight;

  // The left edge of column x.
  double x(int32_t wx) const { return origin.x + wx; }
  // The bottom edge of row y (y up), which is the top edge of row y - 1.
  double y(int32_t wy) const { return desktopHeight - (origin.y + wy); }
  double centreX(int32_t wx) const { return x(wx) + 0.5; }
  double centreY(int32_t wy) const { return y(wy) - 0.5; }
};

void SetColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void AddRect(cairo_t* cr, const Flip& f, const Rect& r) {
  cairo_rectangle(cr, f.x(r.x), f.y(r.top()), r.cx, r.cy);
}

// Narrows the clip to the union of `rects` (desktop pixels, y up).
void ClipTo(cairo_t* cr, std::span<const Rect> rects, int32_t desktopHeight) {
  cairo_new_path(cr);
  for (const Rect& r : rects) cairo_rectangle(cr, r.x, desktopHeight - r.top(), r.cx, r.cy);
  cairo_clip(cr);
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The phase is tied to window coordinates, not to where a line starts, so dotted lines that meet
// at a corner agree on the shared pixel.
bool OnDot(int32_t x, int32_t y) { return ((x + y) & 1) == 0; }

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// Text without line breaks as WrapText gives it: one line without its trailing spaces,
// or none when empty.
std::vector<std::string_view> OneLine(std::string_view utf8) {
  // No text gives no line, but text of spaces alone gives one empty line, which textIn still
  // counts as a row. The carriage return goes first because it hides the spaces before it.
  if (utf8.empty()) return {};
  if (utf8.back() == '\r') utf8.remove_suffix(1);
  while (!utf8.empty() && utf8.back() == ' ') utf8.remove_suffix(1);
  return {utf8};
}

// Icons and bitmaps are small; anything beyond this is malformed input.
constexpr int32_t kMaxImageSide = 4096;

}  // namespace

// The target is borrowed: the destructor destroys only the context made on it. `visible` is in
// desktop pixels with y up, and a given `look` must outlive the painter, which keeps the pointer.
Painter::Painter(cairo_surface_t* target, Point origin, int32_t desktopHeight, std::vector<Rect> visible,
                 const Look* look)
    : target_(target), look_(look ? look : &UnscaledLook()), origin_(origin), desktopHeight_(desktopHeight) {
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32) {
    cairo_surface_flush(target);
    pixels_ = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target));
    rowPixels_ = cairo_image_surface_get_stride(target) / 4;
    // fillPixels and blend check no bounds except the clip, so the clip must not reach past the
    // buffer. The height comes from desktopHeight, which therefore has to match the image's own.
    const Rect surface{0, 0, cairo_image_surface_get_width(target), desktopHeight};
    for (Rect& r : visible) r = Intersect(r, surface);
  }
  clipRects_ = std::move(visible);
  // clipLevels_ holds the index in clipRects_ at which each nested clip starts, and the last one
  // runs to the end. Level 0 is the visible area and is never popped.
  clipLevels_.push_back(0);
}

Painter::~Painter() {
  if (cr_) {
    for (size_t i = 1; i < clipLevels_.size(); ++i) cairo_restore(cr_);
    cairo_destroy(cr_);
  }
  if (wrotePixels_) cairo_surface_mark_dirty(target_);
}

// Most windows draw only rectangles and text, which go straight into the pixels; a
// Cairo context, clipped like them, is made for the first shape that needs one.
cairo_t* Painter::context() {
  if (cr_) return cr_;
  cr_ = cairo_create(target_);
  // Replays the nested clips with a save before each inner one, so that a later popClip can
  // restore its way out. With levels {0, 3} and five rectangles, level 0 clips to rectangles 0 to
  // 2 and level 1 to 3 and 4.
  for (size_t level = 0; level < clipLevels_.size(); ++level) {
    if (level > 0) cairo_save(cr_);
    const size_t end = level + 1 < clipLevels_.size() ? clipLevels_[level + 1] : clipRects_.size();
    ClipTo(cr_, std::span(clipRects_).subspan(clipLevels_[level], end - clipLevels_[level]), desktopHeight_);
  }
  return cr_;
}

// An empty parts_ means no limit. Otherwise a shape is left out only when its bounds, in window
// pixels, touch none of the parts; touching one is enough to draw it whole.
bool Painter::skipped(const Rect& bounds) const {
  return !parts_.empty() && std::none_of(parts_.begin(), parts_.end(),
                                         [&](const Rect& p) { return !Intersect(p, bounds).empty(); });
}

void Painter::fill(const Rect& r, Rgb c) {
  if (r.empty()) return;
  if (pixels_) {
    fillPixels(r, c);
    return;
  }
  cairo_t* const cr = context();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColour(cr, c);
  AddRect(cr, Flip{origin_, desktopHeight_}, r);
  cairo_fill(cr);
}

// Windows are mostly solid rectangles, filled here a row at a time: the C library's
// wide fill of 32-bit values outruns pixman's, and a path through Cairo's compositing
// costs thousands of instructions more.
void Painter::fillPixels(const Rect& r, Rgb c) {
  static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wmemset fills 32-bit pixels");
  const uint32_t pixel = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  const Rect onDesktop = r.offset(origin_.x, origin_.y);
  for (const Rect& clip : currentClip()) {
    const Rect part = Intersect(onDesktop, clip);
    if (part.empty()) continue;
    wrotePixels_ = true;
    // Starts at the uppermost row and walks down: with desktopHeight 600, a part whose top() is
    // 120 begins at surface row 480. The cast keeps the product from overflowing 32 bits.
    uint32_t* row = pixels_ + static_cast<ptrdiff_t>(desktopHeight_ - part.top()) * rowPixels_ + part.x;
    constexpr int32_t kNarrow = 8;  // below this a call costs more than the stores
    for (int32_t i = 0; i < part.cy; ++i, row += rowPixels_) {
      if (part.cx > kNarrow)
        std::wmemset(reinterpret_cast<wchar_t*>(row), static_cast<wchar_t>(pixel),
                     static_cast<size_t>(part.cx));
      else
        std::fill_n(row, part.cx, pixel);
    }
  }
}

void Painter::hline(int32_t x1, int32_t x2, int32_t y, Rgb c, LineStyle s) {
  // Both ends are drawn, in either order: from 5 to 2 covers columns 2 to 5, a width of 4.
  if (x1 > x2) std::swap(x1, x2);
  if (s == LineStyle::Solid) {
    fill({x1, y, x2 - x1 + 1, 1}, c);
    return;
  }
  const Flip f{origin_, desktopHeight_};
  cairo_t* const cr = context();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColour(cr, c);
  for (int32_t x = x1; x <= x2; ++x) {
    if (OnDot(x, y)) AddRect(cr, f, {x, y, 1, 1});
  }
  cairo_fill(cr);
}

void Painter::checker(const Rect& r, Rgb c) {
  if (r.empty()) return;
  // One 2 x 2 tile repeated from the surface's origin. A window pixel (x, y) is on the
  // checkerboard when x + y is even; on the surface that is column + row + k even.
  const int64_t k = static_cast<int64_t>(desktopHeight_) - 1 - origin_.x - origin_.y;
  const bool diagonal = (k & 1) == 0;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> tile(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2));
  auto* data = cairo_image_surface_get_data(tile.get());
  const int stride = cairo_image_surface_get_stride(tile.get());
  const uint32_t on = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      reinterpret_cast<uint32_t*>(data + row * stride)[col] = (((row + col) & 1) == 0) == diagonal ? on : 0;
  cairo_surface_mark_dirty(tile.get());
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile.get());
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_t* const cr = context();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source(cr, pattern);
  AddRect(cr, Flip{origin_, desktopHeight_}, r);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
}

void Painter::vline(int32_t x, int32_t y1, int32_t y2, Rgb c, LineStyle s) {
  if (y1 > y2) std::swap(y1, y2);
  if (s == LineStyle::Solid) {
    fill({x, y1, 1, y2 - y1 + 1}, c);
    return;
  }
  const Flip f{origin_, desktopHeight_};
  cairo_t* const cr = context();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColour(cr, c);
  for (int32_t y = y1; y <= y2; ++y) {
    if (OnDot(x, y)) AddRect(cr, f, {x, y, 1, 1});
  }
  cairo_fill(cr);
}

void Painter::line(Point a, Point b, Rgb c, double width) {
  // Thin horizontal and vertical lines go to hline and vline, which need no Cairo context on an
  // image surface. Equal points take this branch and draw one pixel.
  if (width <= 1.0 && a.y == b.y) {
    hline(a.x, b.x, a.y, c);
  } else if (width <= 1.0 && a.x == b.x) {
    vline(a.x, a.y, b.y, c);
  } else {
    const Point pts[] = {a, b};
    polyline(pts, c, width);
  }
}

void Painter::frame(const Rect& r, Rgb c, LineStyle s) {
  if (r.empty()) return;
  // right() and top() lie one past the last column and row: a 10 by 5 rectangle at (0, 0) is
  // framed on columns 0 and 9 and rows 0 and 4.
  hline(r.x, r.right() - 1, r.top() - 1, c, s);
  hline(r.x, r.right() - 1, r.y, c, s);
  vline(r.x, r.y, r.top() - 1, c, s);
  vline(r.right() - 1, r.y, r.top() - 1, c, s);
}

void Painter::polyline(std::span<const Point> pts, Rgb c, double width) {
  if (pts.empty()) return;
  const Flip f{origin_, desktopHeight_};
  cairo_t* const cr = context();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColour(cr, c);
  cairo_set_line_width(cr, width);
  // Square caps carry each end half a line width past the centre of its pixel, so the end pixels
  // are not cut in half.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_new_path(cr);
  for (const Point& p : pts) cairo_line_to(cr, f.centreX(p.x), f.centreY(p.y));
  cairo_stroke(cr);
}

void Painter::roundedRect(const Rect& r, int32_t radius, unsigned corners, Rgb fillColour, Rgb outline,
                          int32_t lineWidth) {
  if (r.empty() || skipped(r)) return;
  // At least 1 and at most half the shorter side: a 20 by 10 rectangle takes up to 5. The inner
  // max keeps the upper bound from falling below 1 for a rectangle one pixel thin, where
  // std::clamp would be undefined.
  const int32_t w = std::clamp(lineWidth, 1, std::max(1, std::min(r.cx, r.cy) / 2));
  if (radius <= 0 || corners == 0) {
    fill(r, fillColour);
    fill({r.x, r.y, r.cx, w}, outline);
    fill({r.x, r.top() - w, r.cx, w}, outline);
    fill({r.x, r.y, w, r.cy}, outline);
    fill({r.right() - w, r.y, w, r.cy}, outline);
    return;
  }
  const Flip f{origin_, desktopHeight_};
  // The outline runs through the middle of the edge pixels.
  const double half = w / 2.0;
  // Inset by half the width, the stroke's outer edge falls exactly on r. These are surface
  // coordinates, so the top is the smaller y and moves down by adding.
  const double left = f.x(r.x) + half, right = f.x(r.right()) - half;
  const double top = f.y(r.top()) + half, bottom = f.y(r.y) - half;
  const double rad = std::clamp<double>(radius, 0.0, std::min(right - left, bottom - top) / 2);
  auto cornerRadius = [&](unsigned bit) { return (corners & bit) ? rad : 0.0; };
  // Corner bits are 1 bottom left, 2 bottom right, 4 top right and 8 top left. A corner without
  // its bit gets radius 0, and its arc shrinks to a point, which leaves a square corner.
  const double bl = cornerRadius(1), br = cornerRadius(2), tr = cornerRadius(4), tl = cornerRadius(8);
  const double pi = std::numbers::pi;
  cairo_t* const cr = context();
  cairo_new_path(cr);
  // The arcs run clockwise on the surface from the left side over the top, and Cairo joins each to
  // the one before with a straight side, so their order matters.
  cairo_arc(cr, left + tl, top + tl, tl, pi, 1.5 * pi);
  cairo_arc(cr, right - tr, top + tr, tr, 1.5 * pi, 2 * pi);
  cairo_arc(cr, right - br, bottom - br, br, 0, 0.5 * pi);
  cairo_arc(cr, left + bl, bottom - bl, bl, 0.5 * pi, pi);
  cairo_close_path(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  SetColour(cr, fillColour);
  cairo_fill_preserve(cr);
  SetColour(cr, outline);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

namespace {

// The path of the ellipse in r: through the centres of its edge pixels for an outline,
// along r's edges for a plain fill.
void EllipsePath(cairo_t* cr, const Flip& f, const Rect& r, bool outlined) {
  const double cx = f.x(r.x) + r.cx / 2.0, cy = f.y(r.top()) + r.cy / 2.0;
  const double inset = outlined ? 0.5 : 0.0;
  // The floor of 0.25 matters for thin outlined ellipses: one pixel wide gives 0.5 - 0.5 = 0, and
  // scaling by zero would put the context into an error state that stops its later drawing.
  const double rx = std::max(r.cx / 2.0 - inset, 0.25), ry = std::max(r.cy / 2.0 - inset, 0.25);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_new_path(cr);
  // The scale applies only while the path is built. It is undone before the caller strokes, since
  // the pen would otherwise be stretched with the ellipse.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr);
}

void ArcPath(cairo_t* cr, const Flip& f, Point centre, double radius, double angle1, double angle2,
             double width) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_new_path(cr);
  // Counter-clockwise with y up is clockwise on the surface, whose y runs down.
  cairo_arc_negative(cr, f.centreX(centre.x), f.centreY(centre.y), radius, -Radians(angle1),
                     -Radians(angle2));
}

// What `draw` covers, drawn with Flip{{0, 0}, 0}: pixel (0, 0) is the anchor, and the
// mask's origin its lower-left corner. `reach` bounds the shape around the anchor.
template <typename Draw>
Stamp Record(int32_t reach, Rgb c, Draw draw) {
  Coverage m;
  // The mask reaches `reach` pixels from the anchor on every side: a reach of 3 gives 7 by 7 with
  // offsets of -3. The translation below brings the negative coordinates inside it.
  m.left = m.top = -reach;
  m.width = m.height = 2 * reach + 1;
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> mask(
      cairo_image_surface_create(CAIRO_FORMAT_A8, m.width, m.height));
  cairo_t* const cr = cairo_create(mask.get());
  cairo_translate(cr, -m.left, -m.top);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  draw(cr, Flip{{0, 0}, 0});
  cairo_destroy(cr);
  cairo_surface_flush(mask.get());
  const unsigned char* data = cairo_image_surface_get_data(mask.get());
  // On failure the stamp has no coverage, and Painter::stamp draws nothing for it.
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS || !data) return Stamp{};
  const int stride = cairo_image_surface_get_stride(mask.get());
  m.coverage.resize(static_cast<size_t>(m.width) * m.height);
  for (int32_t row = 0; row < m.height; ++row)
    std::copy_n(data + static_cast<ptrdiff_t>(row) * stride, m.width,
                m.coverage.begin() + static_cast<ptrdiff_t>(row) * m.width);
  return {std::move(m), c};
}

}  // namespace

std::vector<Stamp> EllipseStamps(const Rect& r, Rgb fill, Rgb outline, bool filled, bool outlined) {
  // The farthest edge from the anchor, plus 2 pixels of margin for the outline and its soft rim.
  // For r at (-5, -5) sized 11 by 11 the farthest is 6, so reach is 8 and the mask 17 wide.
  const int32_t reach = std::max({std::abs(r.x), std::abs(r.right()), std::abs(r.y), std::abs(r.top())}) + 2;
  std::vector<Stamp> stamps;
  if (r.empty()) return stamps;
  // The fill comes first, so stamping in the vector's order puts the outline on top.
  if (filled)
    stamps.push_back(Record(reach, fill, [&](cairo_t* cr, const Flip& f) {
      EllipsePath(cr, f, r, outlined);
      cairo_fill(cr);
    }));
  if (outlined)
    stamps.push_back(Record(reach, outline, [&](cairo_t* cr, const Flip& f) {
      EllipsePath(cr, f, r, outlined);
      cairo_set_line_width(cr, 1.0);
      cairo_stroke(cr);
    }));
  return stamps;
}

Stamp ArcStamp(Point centre, double radius, double angle1, double angle2, Rgb c, double width) {
  // The cast drops the fraction, which the margin of 2 makes up for: centre (3, -4), radius 5.5
  // and width 1 give 4 + 6 + 2 = 12.
  const int32_t reach =
      std::max(std::abs(centre.x), std::abs(centre.y)) + static_cast<int32_t>(radius + width) + 2;
  return Record(reach, c, [&](cairo_t* cr, const Flip& f) {
    ArcPath(cr, f, centre, radius, angle1, angle2, width);
    cairo_stroke(cr);
  });
}

void Painter::stamp(const Stamp& s, Point anchor) {
  const Coverage& m = s.mask;
  // The mask's offsets run down while window y runs up, so its lower edge is anchor.y - top -
  // height. With top -3 and height 7 the box spans anchor.y - 4 up to anchor.y + 3.
  if (m.coverage.empty() || skipped({anchor.x + m.left, anchor.y - m.top - m.height, m.width, m.height}))
    return;
  const Flip f{origin_, desktopHeight_};
  const auto x = static_cast<int32_t>(f.x(anchor.x)), y = static_cast<int32_t>(f.y(anchor.y));
  if (pixels_) {
    blend(m, x, y, s.colour);
    return;
  }
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> mask(
      cairo_image_surface_create(CAIRO_FORMAT_A8, m.width, m.height));
  unsigned char* data = cairo_image_surface_get_data(mask.get());
  if (!data) return;
  const int stride = cairo_image_surface_get_stride(mask.get());
  for (int32_t row = 0; row < m.height; ++row)
    std::copy_n(m.coverage.begin() + static_cast<ptrdiff_t>(row) * m.width, m.width,
                data + static_cast<ptrdiff_t>(row) * stride);
  cairo_surface_mark_dirty(mask.get());
  cairo_t* const cr = context();
  SetColour(cr, s.colour);
  cairo_mask_surface(cr, mask.get(), x + m.left, y + m.top);
}

void Painter::ellipse(const Rect& r, Rgb fillColour, Rgb outline, bool filled, bool outlined) {
  if (r.empty() || (!filled && !outlined) || skipped(r.inset(-1))) return;
  const Flip f{origin_, desktopHeight_};
  cairo_t* const cr = context();
  // An outline runs through the centres of the edge pixels; a plain fill covers r.
  EllipsePath(cr, f, r, outlined);
  if (filled) {
    SetColour(cr, fillColour);
    cairo_fill_preserve(cr);
  }
  if (outlined) {
    SetColour(cr, outline);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke_preserve(cr);
  }
  // Both draws above preserve the path, so it is dropped here. The Cairo branch of fill() adds its
  // rectangle without starting a new path and would paint this ellipse along with it.
  cairo_new_path(cr);
}

void Painter::arc(Point centre, double radius, double angle1, double angle2, Rgb c, double width) {
  const auto reach = static_cast<int32_t>(radius + width) + 1;
  if (skipped({centre.x - reach, centre.y - reach, 2 * reach + 1, 2 * reach + 1})) return;
  cairo_t* const cr = context();
  SetColour(cr, c);
  ArcPath(cr, Flip{origin_, desktopHeight_}, centre, radius, angle1, angle2, width);
  cairo_stroke(cr);
}

void Painter::text(int32_t x, int32_t baseline, std::string_view utf8, Rgb c, bool mnemonic) {
  drawLine(x, baseline, font::Layout(*look_, utf8, mnemonic), c);
}

void Painter::drawLine(int32_t x, int32_t baseline, const font::Line& line, Rgb c) {
  const FontMetrics& fm = look_->font;
  // Widened by maxCharWidth on each side, because a glyph's ink can hang over the measured ends of
  // the line.
  if (skipped({x - fm.maxCharWidth, baseline - fm.descent, line.width + 2 * fm.maxCharWidth, fm.height}))
    return;
  if (cairo_scaled_font_t* scaled = font::ScaledFont(*look_); scaled && !line.glyphs.empty()) {
    const Flip f{origin_, desktopHeight_};
    if (pixels_) {
      for (const cairo_glyph_t& g : line.glyphs)
        blend(font::ImageOf(*look_, g.index), static_cast<int32_t>(std::lround(f.x(x) + g.x)),
              static_cast<int32_t>(std::lround(f.y(baseline) + g.y)), c);
    } else {
      cairo_t* const cr = context();
      SetColour(cr, c);
      // Each run of glyphs from one font (the UI font or a fallback) goes out at once.
      for (size_t from = 0; from < line.glyphs.size();) {
        // Resolve also turns the laid-out index into the font's own, which is the one Cairo needs.
        // The inner loop accepts at least the glyph that set `first`, so `from` advances; fonts A,
        // A, B, A go out as three runs.
        const font::FontGlyph first = font::Resolve(*look_, line.glyphs[from].index);
        std::vector<cairo_glyph_t> run;
        for (; from < line.glyphs.size(); ++from) {
          const font::FontGlyph g = font::Resolve(*look_, line.glyphs[from].index);
          if (g.font != first.font) break;
          run.push_back({g.index, line.glyphs[from].x + f.x(x), line.glyphs[from].y + f.y(baseline)});
        }
        cairo_set_scaled_font(cr, first.font);
        cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
      }
    }
  }
  // The span's right end is exclusive but hline draws both ends, hence the - 1: [8, 15) at x 100
  // underlines columns 108 to 114. It is drawn even when no font is loaded.
  if (line.mnemonic && line.mnemonic->right > line.mnemonic->left) {
    hline(x + line.mnemonic->left, x + line.mnemonic->right - 1, baseline - font::kUnderlineDrop, c);
  }
}

// Takes the pen position in surface pixels, y down, and may be called only when pixels_ is set.
// The clip's rectangles must not overlap, since a pixel in two of them would be blended twice.
void Painter::blend(const Coverage& g, int32_t x, int32_t y, Rgb c) {
  if (g.coverage.empty()) return;
  const int32_t left = x + g.left, top = y + g.top, width = g.width, height = g.height;
  const uint32_t colour = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  for (const Rect& clip : currentClip()) {
    const int32_t x0 = std::max(left, clip.x), x1 = std::min(left + width, clip.right());
    // Turns the clip's y-up edges into surface rows: with desktopHeight 600, a clip at y 100 and
    // 50 high covers rows 450 up to but not including 500.
    const int32_t y0 = std::max(top, desktopHeight_ - clip.top()),
                  y1 = std::min(top + height, desktopHeight_ - clip.y);
    if (x0 >= x1 || y0 >= y1) continue;
    for (int32_t row = y0; row < y1; ++row)
      BlendCoverage(pixels_ + static_cast<ptrdiff_t>(row) * rowPixels_ + x0,
                    g.coverage.data() + static_cast<size_t>(row - top) * width + (x0 - left), x1 - x0,
                    colour);
    wrotePixels_ = true;
  }
}

int32_t Painter::textIn(const Rect& r, std::string_view utf8, Rgb c, uint32_t dtFlags) {
  const bool mnemonic = (dtFlags & DT_MNEMONIC) != 0;
  const int32_t wrapWidth = (dtFlags & DT_WORDBREAK) ? r.cx : std::numeric_limits<int32_t>::max();
  // One line needs no wrapping pass (each pass lays the text out again).
  const bool oneLine = !(dtFlags & DT_WORDBREAK) && utf8.find('\n') == std::string_view::npos;
  const std::vector<std::string_view> lines = oneLine ? OneLine(utf8) : WrapText(*look_, utf8, wrapWidth, mnemonic);
  const FontMetrics& fm = look_->font;
  const int32_t used = static_cast<int32_t>(lines.size()) * fm.height;
  int32_t top = r.top();
  if (dtFlags & DT_BOTTOM) {
    top = r.y + used;
  } else if (dtFlags & DT_VCENTER) {
    // The gap is split evenly: r.y 0, height 40 and 20 used give a top of 30, so the text fills 10
    // to 30. Text taller than r makes the gap negative and loses rows at both ends to the clip.
    top = r.y + (r.cy - used) / 2 + used;
  }
  // The height is returned even when nothing is drawn.
  if (skipped(r)) return used;
  pushClip(r);
  for (size_t i = 0; i < lines.size(); ++i) {
    const font::Line line = font::Layout(*look_, lines[i], mnemonic);
    int32_t x = r.x;
    if (dtFlags & DT_RIGHT) {
      x = r.right() - line.width;
    } else if (dtFlags & DT_CENTER) {
      x = r.x + (r.cx - line.width) / 2;
    }
    // Lines stack downwards from `top`: with top 30, height 16 and descent 4, the first baseline
    // is 30 - 16 + 4 = 18 and the second 2.
    const int32_t baseline = top - static_cast<int32_t>(i + 1) * fm.height + fm.descent;
    drawLine(x, baseline, line, c);
  }
  popClip();
  return used;
}

void Painter::image(std::span<const uint32_t> argb, int32_t width, int32_t height, const Rect& r) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || r.empty()) return;
  // A buffer that is too short draws nothing; extra pixels are ignored. The words are copied
  // unchanged into an ARGB32 surface, so they must already have their colours premultiplied by
  // alpha, top row first.
  if (argb.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> source(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS) return;
  cairo_surface_flush(source.get());
  unsigned char* data = cairo_image_surface_get_data(source.get());
  const int stride = cairo_image_surface_get_stride(source.get());
  for (int32_t row = 0; row < height; ++row) {
    std::copy_n(argb.data() + static_cast<size_t>(row) * width, width,
                reinterpret_cast<uint32_t*>(data + static_cast<size_t>(row) * stride));
  }
  cairo_surface_mark_dirty(source.get());

  const Flip f{origin_, desktopHeight_};
  cairo_t* const cr = context();
  cairo_save(cr);
  AddRect(cr, f, r);
  cairo_clip(cr);
  cairo_translate(cr, f.x(r.x), f.y(r.top()));
  cairo_scale(cr, static_cast<double>(r.cx) / width, static_cast<double>(r.cy) / height);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  // The filter belongs to the current source pattern, so it has to be set after
  // cairo_set_source_surface has installed it.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
}

void Painter::pushClip(const Rect& r) {
  // A negative size becomes zero, which gives an empty clip and hides everything until the
  // matching popClip.
  const Rect onDesktop = Rect{r.x, r.y, std::max(r.cx, 0), std::max(r.cy, 0)}.offset(origin_.x, origin_.y);
  const size_t from = clipLevels_.back(), to = clipRects_.size();
  clipLevels_.push_back(to);
  // The bound `to` is fixed before the loop appends, so only the outer level's rectangles are
  // read. Cutting them all by one rectangle keeps them disjoint if they were, as blend requires.
  for (size_t i = from; i < to; ++i)
    if (const Rect piece = Intersect(clipRects_[i], onDesktop); !piece.empty()) clipRects_.push_back(piece);
  // Without a context there is nothing to mirror yet; context() replays this level if one is made
  // later.
  if (cr_) {
    cairo_save(cr_);
    ClipTo(cr_, currentClip(), desktopHeight_);
  }
}

void Painter::popClip() {
  if (clipLevels_.size() <= 1) return;
  if (cr_) cairo_restore(cr_);
  // The last entry of clipLevels_ is where this level's rectangles start, so it must be read
  // before it is popped.
  clipRects_.resize(clipLevels_.back());
  clipLevels_.pop_back();
}

}  // namespace pm
