// The drawing interface every window draws through. Coordinates are pixels of the
// window being painted, origin at its lower left. No control sees Cairo.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace pm {

namespace font {
struct Line;
}  // namespace font

struct Look;

struct FontMetrics {
  int32_t ascent = 0;   // pixels above the baseline
  int32_t descent = 0;  // pixels below the baseline
  int32_t height = 0;   // the character cell: ascent + descent (the baseline extent)
  int32_t aveCharWidth = 0;
  int32_t maxCharWidth = 0;
  int32_t emHeight = 0;

  friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

enum class LineStyle { Solid, Dotted };

// Antialiased coverage placed by an origin on a pixel corner: `left` and `top` place
// the first column and row relative to the origin (x right, y down).
struct Coverage {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> coverage;  // width * height, row by row
};

// A shape in one colour as Cairo covers it, taken once and laid down again wherever
// the same shape recurs: a decoration repeated along an edge costs one drawing and a
// blend of its pixels each time after. Its origin is an anchor pixel's lower-left corner.
struct Stamp {
  Coverage mask;
  Rgb colour;
};
// As Painter::ellipse and Painter::arc draw them, with points relative to the anchor
// (an ellipse is its inside then its outline, as far as each is drawn).
std::vector<Stamp> EllipseStamps(const Rect& r, Rgb fill, Rgb outline, bool filled, bool outlined);
Stamp ArcStamp(Point centre, double radius, double angle1, double angle2, Rgb c, double width = 1.0);

class Painter {
 public:
  // Draws into `target`, the desktop surface (origin top left), only inside `visible`
  // (desktop pixels, y up); `origin` is the window's lower-left corner in desktop
  // pixels and `desktopHeight` flips the axis. It draws the look of the window's
  // top-level (its lengths and its font); a painter for no window draws at scale 1.
  Painter(cairo_surface_t* target, Point origin, int32_t desktopHeight, std::vector<Rect> visible,
          const Look* look = nullptr);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void fill(const Rect& r, Rgb c);
  // One-pixel lines from (x1, y1) to (x2, y2), both ends included.
  void hline(int32_t x1, int32_t x2, int32_t y, Rgb c, LineStyle s = LineStyle::Solid);
  void vline(int32_t x, int32_t y1, int32_t y2, Rgb c, LineStyle s = LineStyle::Solid);
  void line(Point a, Point b, Rgb c, double width = 1.0);
  // Every other pixel of r in c, on the same checkerboard as dotted lines (a halftone).
  void checker(const Rect& r, Rgb c);
  // The outline of r, one pixel wide, inside r.
  void frame(const Rect& r, Rgb c, LineStyle s = LineStyle::Solid);
  // Through the centres of the pixels named by pts.
  void polyline(std::span<const Point> pts, Rgb c, double width = 1.0);
  // A rectangle with rounded corners; `corners` is a mask: 1 bottom-left, 2 bottom-right,
  // 4 top-right, 8 top-left. The outline is `lineWidth` pixels wide, inside r.
  void roundedRect(const Rect& r, int32_t radius, unsigned corners, Rgb fill, Rgb outline,
                   int32_t lineWidth = 1);
  void ellipse(const Rect& r, Rgb fill, Rgb outline, bool filled, bool outlined);
  // Angles in degrees, counter-clockwise from the positive x axis; centre is a pixel's centre.
  void arc(Point centre, double radius, double angle1, double angle2, Rgb c, double width = 1.0);
  // The stamp with its anchor at pixel `anchor`.
  void stamp(const Stamp& s, Point anchor);

  // The look this painter draws: the style painter's and the text's lengths and font.
  const Look& look() const { return *look_; }

  // Text in the default font, baseline at y (row y holds the bottom of letters without
  // descenders). `~` marks a mnemonic when `mnemonic` is set: the `~` is not drawn and
  // the next character is underlined.
  void text(int32_t x, int32_t baseline, std::string_view utf8, Rgb c, bool mnemonic = false);
  // Text placed inside r by DT_* alignment flags (DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM,
  // DT_MNEMONIC, DT_WORDBREAK), clipped to r; a newline always starts a new line.
  // Answers the height used.
  int32_t textIn(const Rect& r, std::string_view utf8, Rgb c, uint32_t dtFlags);

  // 32-bit premultiplied ARGB pixels, row 0 at the top, scaled into r.
  void image(std::span<const uint32_t> argb, int32_t width, int32_t height, const Rect& r);

  // The only parts of the window that will show (the pieces being repainted): shapes
  // wholly outside them are skipped without being drawn. Empty: no limit.
  void limitTo(std::vector<Rect> parts) { parts_ = std::move(parts); }
  // Whether anything drawn inside r can show, so that composite drawings can skip work.
  bool reaches(const Rect& r) const { return !skipped(r); }

  // Clipping narrows until the matching pop.
  void pushClip(const Rect& r);
  void popClip();

 private:
  cairo_surface_t* target_;
  const Look* look_;
  cairo_t* cr_ = nullptr;  // made on first use, by context()
  Point origin_;
  int32_t desktopHeight_;
  // The visible pieces, and after them those of each pushClip, narrowed in turn; each
  // level starts at its entry of clipLevels_.
  std::vector<Rect> clipRects_;
  std::vector<size_t> clipLevels_;
  std::span<const Rect> currentClip() const { return std::span(clipRects_).subspan(clipLevels_.back()); }
  std::vector<Rect> parts_;
  // The desktop surface's pixels when it is an image in memory, else null.
  uint32_t* pixels_ = nullptr;
  int32_t rowPixels_ = 0;
  bool wrotePixels_ = false;

  bool skipped(const Rect& bounds) const;
  cairo_t* context();
  void drawLine(int32_t x, int32_t baseline, const font::Line& line, Rgb c);
  // The coverage in colour c over what is there, its origin at (x, y) on the surface.
  void blend(const Coverage& g, int32_t x, int32_t y, Rgb c);
  void fillPixels(const Rect& r, Rgb c);
};

// Text measurement in the default font (the font every window draws with) at a look's
// scale; a look holds its metrics (Look::font), which come from here.
FontMetrics FontMetricsAt(int quarters);
// Horizontal advance of the text; with `mnemonic`, the `~` markers are left out.
int32_t TextWidth(const Look& look, std::string_view utf8, bool mnemonic = false);
// Horizontal advance of one character (none for control characters): text is as
// wide as the sum of its characters' advances.
int32_t GlyphAdvance(const Look& look, char32_t code);
// Byte offset in `utf8` of the character boundary nearest to pixel x (for carets and hits).
size_t TextOffsetAt(const Look& look, std::string_view utf8, int32_t x);
// The lines of the text as textIn lays them out with DT_WORDBREAK: broken at newlines,
// then between words (or within a word wider than `width`). Empty text has no lines.
std::vector<std::string_view> WrapText(const Look& look, std::string_view utf8, int32_t width,
                                       bool mnemonic = false);

}  // namespace pm
