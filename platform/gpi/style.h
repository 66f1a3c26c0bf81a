// The style painter: the shapes of the platform's look, over the Painter.
// Every window and control draws its bevels, frames, arrows and focus marks here,
// so that the whole desktop keeps one look.
#pragma once

#include <span>
#include <string_view>

#include "gpi/painter.h"

namespace pm::style {

enum class Direction { Left, Right, Up, Down };

// A 3D edge of `width` pixels inside r: raised (light top-left) or sunken.
void Bevel(Painter& p, const Rect& r, bool raised, int width = 1);
// The sunken border of fields (entry field margin, MLE, list box, container): a dark
// and an outline edge at top-left, light at bottom-right. Two pixels inside r.
void SunkenBorder(Painter& p, const Rect& r);
inline constexpr int kSunkenBorderWidth = 2;
// A frame as thick as one pixel of the painter's look, ring `ring` of r
// (ring 0 the outermost).
void Outline(Painter& p, const Rect& r, Rgb c, int ring = 0);
// A dotted focus rectangle inside r.
void FocusRect(Painter& p, const Rect& r);
// A filled triangle pointing in `dir`, centred in r.
void Arrow(Painter& p, const Rect& r, Direction dir, bool enabled);
// A push button: face, outline, raised or pressed bevel, default outline, text centred
// (offset one pixel when pressed), focus rectangle round the text when focused.
void PushButton(Painter& p, const Rect& r, std::string_view text, bool pressed, bool isDefault, bool focused,
                bool enabled);
// A small button with an arrow (scroll bars, spin buttons, page buttons).
void ArrowButton(Painter& p, const Rect& r, Direction dir, bool pressed, bool enabled);
// A check box square / radio circle left of text within r; `state` 0, 1 or 2 (indeterminate).
void CheckBox(Painter& p, const Rect& r, std::string_view text, int state, bool focused, bool enabled);
void RadioButton(Painter& p, const Rect& r, std::string_view text, bool checked, bool focused, bool enabled);
// An etched group frame with its title set into the top line at the left.
void GroupBox(Painter& p, const Rect& r, std::string_view title);
// A vertical or horizontal scroll bar: two arrow buttons and a thumb proportional to
// visible / total at position pos (0 .. total - visible).
void ScrollBar(Painter& p, const Rect& r, bool vertical, int total, int visible, int pos, bool enabled);
inline constexpr int kScrollBarWidth = 16;
// Where the parts of a scroll bar lie at a look, for hit-testing with the same numbers.
struct ScrollBarParts {
  Rect less;   // left or bottom... for vertical bars: the up arrow at the top
  Rect more;   // the down / right arrow
  Rect track;  // between the arrows
  Rect thumb;  // empty when everything is visible
};
ScrollBarParts ScrollBarLayout(const Look& look, const Rect& r, bool vertical, int total, int visible, int pos);

// Frames.
inline constexpr int kSizeBorder = 4;
inline constexpr int kDlgBorder = 3;
void FrameBorder(Painter& p, const Rect& r, int width, bool active);
void TitleBar(Painter& p, const Rect& r, std::string_view title, bool active);
// The system-menu button showing an icon (premultiplied ARGB, row 0 at the top), or a
// plain bar when there is no icon.
void SysMenuButton(Painter& p, const Rect& r, std::span<const uint32_t> icon, int iconSize, bool pressed);
// The side to draw a pixel-art icon of `iconSize` at in `room` pixels: shrunk to fit, or
// its own size times the largest whole factor that fits, so that it never blurs.
int32_t IconSide(int32_t room, int32_t iconSize);
enum class FrameButton { Minimize, Maximize, Restore, Close };
void FrameButtonFace(Painter& p, const Rect& r, FrameButton which, bool pressed);

// Notebook tab shapes: a tab touching the page (`front`) or behind it, with rounded
// outer corners on the side `outward` (the side away from the page).
void Tab(Painter& p, const Rect& r, Direction outward, bool rounded, bool front, Rgb faceColour,
         std::string_view text, bool focusCursor);

}  // namespace pm::style
