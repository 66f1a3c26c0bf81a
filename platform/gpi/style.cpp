// The shapes of the platform's look. Everything here is whole pixels in the one
// palette; text goes through the Painter's default font.
#include "gpi/style.h"

#include <algorithm>
#include <cstdint>

#include "gpi/look.h"
#include "gpi/palette.h"
#include "os2.h"

namespace pm::style {

namespace {

using namespace palette;

constexpr int kFocusGap = 2;        // between text and its focus rectangle
constexpr int kIndicatorSize = 13;  // check box square and radio circle
constexpr int kIndicatorGap = 5;    // between the indicator and its text
constexpr int kGroupTitleIndent = 8;
constexpr int kGroupTitlePad = 2;
constexpr int kMinThumb = 8;
constexpr int kTabRadius = 4;
constexpr int kTitleMargin = 4;

// Ring `ring` of a 3D edge inside r (ring 0 outermost), as thick as one pixel of the
// painter's look: `topLeft` along the top and left, `bottomRight` along the
// bottom and right, which own the two corners they share.
void Edge(Painter& p, const Rect& r, Rgb topLeft, Rgb bottomRight, int ring = 0) {
  const Rect band = r.inset(p.look().px(ring));
  const int32_t w = std::min({p.look().px(ring + 1) - p.look().px(ring), band.cx, band.cy});
  if (band.empty() || w <= 0) return;
  p.fill({band.x, band.top() - w, band.cx, w}, topLeft);
  p.fill({band.x, band.y, w, band.cy}, topLeft);
  p.fill({band.x, band.y, band.cx, w}, bottomRight);
  p.fill({band.right() - w, band.y, w, band.cy}, bottomRight);
}

// The face of the small buttons (arrows, frame buttons, scroll thumbs): raised with an
// outline at the bottom right, or pressed flat with a dark rim. Answers the area for
// the glyph, already moved when pressed.
Rect SmallButton(Painter& p, const Rect& r, bool pressed) {
  p.fill(r, kFace);
  if (pressed) {
    Outline(p, r, kDark);
    return r.inset(p.look().px(2)).offset(p.look().line, -p.look().line);
  }
  Edge(p, r, kLight, kOutline);
  Edge(p, r, kFace, kDark, 1);
  return r.inset(p.look().px(2));
}

// The box textIn gives one line of text centred in `area`.
Rect CentredTextBox(const Look& look, const Rect& area, std::string_view text, bool mnemonic) {
  const int32_t width = TextWidth(look, text, mnemonic);
  const int32_t height = look.font.height;
  return {area.x + (area.cx - width) / 2, area.y + (area.cy - height) / 2, width, height};
}

// The box of one line of text at the left of `area`, centred vertically.
Rect LeftTextBox(const Look& look, const Rect& area, std::string_view text) {
  const int32_t height = look.font.height;
  return {area.x, area.y + (area.cy - height) / 2, TextWidth(look, text, true), height};
}

void FocusAround(Painter& p, const Rect& textBox, const Rect& within) {
  const Rect focus = Intersect(textBox.inset(-p.look().px(kFocusGap), -p.look().line), within);
  FocusRect(p, focus);
}

void CheckMark(Painter& p, int32_t left, int32_t top, Rgb c) {
  // Seven columns of three pixels of the look: down to the bottom of the tick, then up.
  constexpr int kFirstRow[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int col = 0; col < 7; ++col) {
    const int32_t x = left + p.look().px(col), y = top + 1 - p.look().px(kFirstRow[col] + 3);
    p.fill({x, y, p.look().px(col + 1) - p.look().px(col), p.look().px(kFirstRow[col] + 3) - p.look().px(kFirstRow[col])}, c);
  }
}

// A triangle of `depth` rows (or columns), one pixel at the point and two more per
// row, pointing in `dir`, centred in r.
void Triangle(Painter& p, const Rect& r, Direction dir, Rgb c) {
  const int32_t depth = std::max(2, std::min(r.cx, r.cy) / 3);
  const int32_t base = 2 * depth - 1;
  const bool vertical = dir == Direction::Up || dir == Direction::Down;
  const int32_t across = vertical ? r.x + (r.cx - base) / 2 : r.y + (r.cy - base) / 2;
  const int32_t along = vertical ? r.y + (r.cy - depth) / 2 : r.x + (r.cx - depth) / 2;
  for (int32_t i = 0; i < depth; ++i) {
    // Row i counts from the base; it loses one pixel at each end per row.
    const int32_t first = across + i, last = across + base - 1 - i;
    switch (dir) {
      case Direction::Up: p.hline(first, last, along + i, c); break;
      case Direction::Down: p.hline(first, last, along + depth - 1 - i, c); break;
      case Direction::Right: p.vline(along + i, first, last, c); break;
      case Direction::Left: p.vline(along + depth - 1 - i, first, last, c); break;
    }
  }
}

// A little window: outline with a heavier top, like the frames it stands for.
void WindowGlyph(Painter& p, const Rect& r) {
  Outline(p, r, kOutline);
  Outline(p, {r.x, r.y, r.cx, r.cy - p.look().line}, kOutline, 0);
}

Rect Square(const Rect& area, int32_t side) {
  return {area.x + (area.cx - side) / 2, area.y + (area.cy - side) / 2, side, side};
}

}  // namespace

void Bevel(Painter& p, const Rect& r, bool raised, int width) {
  const Rgb topLeft = raised ? kLight : kDark, bottomRight = raised ? kDark : kLight;
  for (int i = 0; i < width; ++i) Edge(p, r, topLeft, bottomRight, i);
}

void SunkenBorder(Painter& p, const Rect& r) {
  Edge(p, r, kDark, kLight);
  Edge(p, r, kOutline, kFace, 1);
}

void Outline(Painter& p, const Rect& r, Rgb c, int ring) { Edge(p, r, c, c, ring); }

void FocusRect(Painter& p, const Rect& r) {
  for (int32_t i = 0; i < p.look().line; ++i) p.frame(r.inset(i), kOutline, LineStyle::Dotted);
}

void Arrow(Painter& p, const Rect& r, Direction dir, bool enabled) {
  if (enabled) {
    Triangle(p, r, dir, kOutline);
    return;
  }
  // Greyed: engraved, a light copy below and to the right.
  Triangle(p, r.offset(p.look().line, -p.look().line), dir, kLight);
  Triangle(p, r, dir, kDark);
}

void PushButton(Painter& p, const Rect& r, std::string_view text, bool pressed, bool isDefault, bool focused,
                bool enabled) {
  if (r.empty()) return;
  p.fill(r, kFace);
  // The outline leaves the corner pixels out, which softens the corners.
  const int32_t w = p.look().line;
  p.fill({r.x + w, r.top() - w, r.cx - 2 * w, w}, kOutline);
  p.fill({r.x + w, r.y, r.cx - 2 * w, w}, kOutline);
  p.fill({r.x, r.y + w, w, r.cy - 2 * w}, kOutline);
  p.fill({r.right() - w, r.y + w, w, r.cy - 2 * w}, kOutline);
  if (isDefault) Outline(p, r, kOutline, 1);
  const Rect bevel = r.inset(p.look().px(isDefault ? 2 : 1));
  if (pressed) {
    Edge(p, bevel, kDark, kFace);
  } else {
    Bevel(p, bevel, true, 2);
  }
  const Rect inside = bevel.inset(p.look().px(2));
  const Rect area = pressed ? inside.offset(p.look().line, -p.look().line) : inside;
  p.textIn(area, text, enabled ? kText : kDisabledText, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  if (focused) FocusAround(p, CentredTextBox(p.look(), area, text, true), inside);
}

void ArrowButton(Painter& p, const Rect& r, Direction dir, bool pressed, bool enabled) {
  if (r.empty() || !p.reaches(r)) return;
  Arrow(p, SmallButton(p, r, pressed), dir, enabled);
}

void CheckBox(Painter& p, const Rect& r, std::string_view text, int state, bool focused, bool enabled) {
  const Rect box{r.x, r.y + (r.cy - p.look().px(kIndicatorSize)) / 2, p.look().px(kIndicatorSize),
                 p.look().px(kIndicatorSize)};
  SunkenBorder(p, box);
  const Rect inside = box.inset(p.look().sunkenBorder);
  const bool indeterminate = state == 2;
  p.fill(inside, enabled && !indeterminate ? kField : kFace);
  if (state == 1 || indeterminate) {
    CheckMark(p, inside.x + p.look().line, inside.top() - p.look().px(2),
              enabled && !indeterminate ? kOutline : kDark);
  }
  const int32_t textLeft = box.right() + p.look().px(kIndicatorGap);
  const Rect area{textLeft, r.y, r.right() - textLeft, r.cy};
  p.textIn(area, text, enabled ? kText : kDisabledText, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
  if (focused) FocusAround(p, LeftTextBox(p.look(), area, text), r);
}

void RadioButton(Painter& p, const Rect& r, std::string_view text, bool checked, bool focused, bool enabled) {
  const Rect box{r.x, r.y + (r.cy - p.look().px(kIndicatorSize)) / 2, p.look().px(kIndicatorSize),
                 p.look().px(kIndicatorSize)};
  const Point centre{box.x + p.look().px(kIndicatorSize) / 2, box.y + p.look().px(kIndicatorSize) / 2};
  p.ellipse(box.inset(p.look().px(2)), enabled ? kField : kFace, kFace, true, false);
  // Like the sunken square: dark then outline at the upper left, light at the lower right.
  const double line = p.look().line;
  const double outer = p.look().px(kIndicatorSize) / 2.0 - line / 2, inner = outer - line;
  p.arc(centre, outer, 45, 225, kDark, line);
  p.arc(centre, outer, 225, 405, kLight, line);
  p.arc(centre, inner, 45, 225, kOutline, line);
  p.arc(centre, inner, 225, 405, kFace, line);
  if (checked) p.ellipse(box.inset(p.look().px(4)), enabled ? kOutline : kDark, kOutline, true, false);
  const int32_t textLeft = box.right() + p.look().px(kIndicatorGap);
  const Rect area{textLeft, r.y, r.right() - textLeft, r.cy};
  p.textIn(area, text, enabled ? kText : kDisabledText, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
  if (focused) FocusAround(p, LeftTextBox(p.look(), area, text), r);
}

void GroupBox(Painter& p, const Rect& r, std::string_view title) {
  if (r.empty()) return;
  const FontMetrics& fm = p.look().font;
  // The top line runs through the middle of the title.
  const int32_t line = r.top() - 1 - fm.height / 2;
  const int32_t left = r.x, right = r.right() - 1, bottom = r.y;
  // The title's gap [gapStart, gapEnd) in the top line; none without a title.
  const int32_t gapStart = title.empty() ? left : std::min(left + p.look().px(kGroupTitleIndent), right);
  const int32_t gapEnd =
      title.empty() ? left : std::min(gapStart + TextWidth(p.look(), title, true) + 2 * p.look().px(kGroupTitlePad), right);
  const int32_t w = p.look().line;
  // Columns [from, to] of the rows [top - w + 1, top].
  auto segment = [&](int32_t from, int32_t to, int32_t top, Rgb c) {
    if (from <= to) p.fill({from, top - w + 1, to - from + 1, w}, c);
  };
  // Etched: a dark frame and a light one a line of the look to the lower right.
  auto etch = [&](int32_t d, Rgb c) {
    const int32_t leftX = left + d * w, rightX = right - 2 * w + 1 + d * w;
    const int32_t topY = line - d * w, bottomY = bottom + w - d * w;
    segment(leftX, gapStart - 1, topY, c);
    segment(std::max(gapEnd, leftX), rightX + w - 1, topY, c);
    segment(leftX, rightX + w - 1, bottomY + w - 1, c);
    p.fill({leftX, bottomY, w, topY - bottomY + 1}, c);
    p.fill({rightX, bottomY, w, topY - bottomY + 1}, c);
  };
  etch(0, kDark);
  etch(1, kLight);
  if (title.empty()) return;
  p.pushClip(r);
  p.text(gapStart + p.look().px(kGroupTitlePad), r.top() - fm.height + fm.descent, title, kText, true);
  p.popClip();
}

ScrollBarParts ScrollBarLayout(const Look& look, const Rect& r, bool vertical, int total, int visible, int pos) {
  ScrollBarParts parts;
  if (r.empty()) return parts;
  const int32_t length = vertical ? r.cy : r.cx, thickness = vertical ? r.cx : r.cy;
  const int32_t arrow = std::min(thickness, length / 2);
  const int32_t trackLength = length - 2 * arrow;
  if (vertical) {
    parts.less = {r.x, r.top() - arrow, r.cx, arrow};
    parts.more = {r.x, r.y, r.cx, arrow};
    parts.track = {r.x, r.y + arrow, r.cx, trackLength};
  } else {
    parts.less = {r.x, r.y, arrow, r.cy};
    parts.more = {r.right() - arrow, r.y, arrow, r.cy};
    parts.track = {r.x + arrow, r.y, trackLength, r.cy};
  }
  if (total <= 0 || visible <= 0 || visible >= total || trackLength <= 0) return parts;
  const int64_t proportional = static_cast<int64_t>(trackLength) * visible / total;
  const int32_t thumb =
      static_cast<int32_t>(std::max<int64_t>(std::min(look.px(kMinThumb), trackLength), proportional));
  const int64_t range = static_cast<int64_t>(total) - visible;
  const int64_t at = std::clamp<int64_t>(pos, 0, range);
  const int32_t offset = static_cast<int32_t>((trackLength - thumb) * at / range);
  if (vertical) {
    parts.thumb = {r.x, parts.track.top() - offset - thumb, r.cx, thumb};
  } else {
    parts.thumb = {parts.track.x + offset, r.y, thumb, r.cy};
  }
  return parts;
}

void ScrollBar(Painter& p, const Rect& r, bool vertical, int total, int visible, int pos, bool enabled) {
  const ScrollBarParts parts = ScrollBarLayout(p.look(), r, vertical, total, visible, pos);
  const Rect& t = parts.track;
  // The track: a fine light-on-grey checkerboard.
  p.fill(t, kFace);
  p.checker(t, kLight);
  ArrowButton(p, parts.less, vertical ? Direction::Up : Direction::Left, false, enabled);
  ArrowButton(p, parts.more, vertical ? Direction::Down : Direction::Right, false, enabled);
  if (enabled && !parts.thumb.empty()) SmallButton(p, parts.thumb, false);
}

void FrameBorder(Painter& p, const Rect& r, int width, bool) {
  // Active and inactive frames share the border; the title bar tells them apart.
  if (r.empty() || width <= 0) return;
  p.fill({r.x, r.top() - width, r.cx, width}, kFace);
  p.fill({r.x, r.y, r.cx, width}, kFace);
  p.fill({r.x, r.y, width, r.cy}, kFace);
  p.fill({r.right() - width, r.y, width, r.cy}, kFace);
  Edge(p, r, kLight, kOutline);
  if (width >= p.look().px(2)) Edge(p, r, kFace, kDark, 1);
  if (width >= p.look().px(3)) Edge(p, r.inset(width - p.look().line), kDark, kLight);
}

void TitleBar(Painter& p, const Rect& r, std::string_view title, bool active) {
  p.fill(r, active ? kActiveTitle : kInactiveTitle);
  const Rect area = r.inset(p.look().px(kTitleMargin), 0);
  // A title too long to centre starts at the left, so that its beginning shows.
  const uint32_t align = TextWidth(p.look(), title) > area.cx ? DT_LEFT : DT_CENTER;
  p.textIn(area, title, active ? kActiveTitleText : kInactiveTitleText, align | DT_VCENTER);
}

int32_t IconSide(int32_t room, int32_t iconSize) {
  if (iconSize <= 0 || room < iconSize) return room;
  return room / iconSize * iconSize;
}

void SysMenuButton(Painter& p, const Rect& r, std::span<const uint32_t> icon, int iconSize, bool pressed) {
  if (r.empty()) return;
  const Rect area = SmallButton(p, r, pressed);
  if (iconSize > 0 && icon.size() >= static_cast<size_t>(iconSize) * static_cast<size_t>(iconSize)) {
    p.image(icon, iconSize, iconSize, Square(area, IconSide(std::min(area.cx, area.cy), iconSize)));
    return;
  }
  const int32_t barCy = p.look().px(3);
  const Rect bar{area.x + p.look().line, area.y + (area.cy - barCy) / 2, area.cx - 2 * p.look().line, barCy};
  p.fill(bar, kLight);
  Outline(p, bar, kOutline);
}

void FrameButtonFace(Painter& p, const Rect& r, FrameButton which, bool pressed) {
  if (r.empty()) return;
  const Rect area = SmallButton(p, r, pressed).inset(p.look().line);
  const int32_t side = std::min(area.cx, area.cy);
  switch (which) {
    case FrameButton::Minimize: {
      const int32_t small = std::max(p.look().px(4), side / 2);
      WindowGlyph(p, {area.x + (area.cx - small) / 2, area.y, small, std::max(p.look().px(3), small - p.look().line)});
      break;
    }
    case FrameButton::Maximize: WindowGlyph(p, Square(area, side)); break;
    case FrameButton::Restore: {
      const Rect full = Square(area, side);
      const int32_t part = side * 2 / 3;
      p.fill({full.right() - part, full.top() - part, part, part}, kFace);
      WindowGlyph(p, {full.right() - part, full.top() - part, part, part});
      const Rect front{full.x, full.y, part, part};
      p.fill(front, kFace);
      WindowGlyph(p, front);
      break;
    }
    case FrameButton::Close: {
      // Two diagonals, two pixels thick.
      const Rect cross = Square(area, side).inset(p.look().line);
      const int32_t thick = p.look().px(2);
      for (int32_t i = 0; i + thick - 1 < cross.cx; ++i) {
        p.fill({cross.x + i, cross.top() - 1 - i, thick, 1}, kOutline);
        p.fill({cross.x + i, cross.y + i, thick, 1}, kOutline);
      }
      break;
    }
  }
}

void Tab(Painter& p, const Rect& r, Direction outward, bool rounded, bool front, Rgb faceColour,
         std::string_view text, bool focusCursor) {
  if (r.empty() || !p.reaches(r)) return;
  unsigned corners = 0;
  switch (outward) {
    case Direction::Right: corners = 2 | 4; break;
    case Direction::Left: corners = 1 | 8; break;
    case Direction::Up: corners = 4 | 8; break;
    case Direction::Down: corners = 1 | 2; break;
  }
  const int32_t w = p.look().line;
  p.roundedRect(r, rounded ? p.look().px(kTabRadius) : 0, corners, faceColour, kOutline, w);
  // The front tab opens into the page: no outline on the side that touches it.
  if (front) {
    switch (outward) {
      case Direction::Right: p.fill({r.x, r.y + w, w, r.cy - 2 * w}, faceColour); break;
      case Direction::Left: p.fill({r.right() - w, r.y + w, w, r.cy - 2 * w}, faceColour); break;
      case Direction::Up: p.fill({r.x + w, r.y, r.cx - 2 * w, w}, faceColour); break;
      case Direction::Down: p.fill({r.x + w, r.top() - w, r.cx - 2 * w, w}, faceColour); break;
    }
  }
  const Rect inside = r.inset(p.look().px(2));
  p.textIn(inside, text, kText, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  if (focusCursor) FocusAround(p, CentredTextBox(p.look(), inside, text, true), r.inset(p.look().line));
}

}  // namespace pm::style
