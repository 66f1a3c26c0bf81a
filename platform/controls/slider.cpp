// WC_SLIDER, horizontal, home at the left: a sunken shaft across the control and a
// raised arm on it. The arm rests on one of the increments of the primary scale
// (0 .. increments - 1); while it is dragged it follows the pointer pixel by pixel
// and snaps to the nearest increment when released.
//
//   +----------------------------------------------+  focus: dotted, round it all
//   |        +--+                                  |
//   |========|  |==================================|  shaft, arm at increment 8
//   |        +--+                                  |
//   +----------------------------------------------+
//    ^ shaft.x   the arm's left edge travels 0 .. range pixels
#include <algorithm>
#include <cstring>
#include <memory>

#include "win/input_params.h"
#include "controls/controls.h"
#include "controls/scroll_input.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/look_of.h"
#include "gpi/style.h"
#include "base/json.h"
#include "win/accessible.h"
#include "win/part_queries.h"
#include "win/wm.h"

namespace pm {

namespace {

constexpr int32_t kMargin = 2;  // round the shaft and arm, for the focus rectangle
constexpr int32_t kShaftHeight = 8;
constexpr int32_t kArmWidth = 14;
constexpr int32_t kMaxArmHeight = 24;

struct Slider : ControlState {
  int increments = 1;  // positions of the arm
  int value = 0;       // the increment the arm rests on
  bool dragging = false;
  int32_t dragPixel = 0;  // the arm's pixel position while dragged
  int32_t grab = 0;       // pointer x minus the arm's left edge
  int dragStart = 0;      // the value when the drag began

  void dump(JsonWriter& json) const override { json.field("value", value); }
};

// The shaft and where the arm can be, from the window's size alone.
struct Geometry {
  Rect shaft;
  int32_t armHeight = 0;
  int32_t range = 0;  // pixels the arm's left edge travels
  int32_t armWidth = 0;

  Rect arm(int32_t pixel) const {
    return {shaft.x + pixel, shaft.y + (shaft.cy - armHeight) / 2, armWidth, armHeight};
  }
};

Geometry GeometryOf(HWND hwnd) {
  const Look& look = LookOf(hwnd);
  const Rect r = WindowRect(hwnd);
  Geometry g;
  const int32_t shaftHeight = std::min(look.px(kShaftHeight), std::max(0, r.cy - 2 * look.px(kMargin)));
  g.shaft = {look.px(kMargin), (r.cy - shaftHeight) / 2, std::max(0, r.cx - 2 * look.px(kMargin)), shaftHeight};
  g.armHeight = std::clamp(r.cy - 2 * look.px(kMargin), shaftHeight, look.px(kMaxArmHeight));
  g.armWidth = look.px(kArmWidth);
  g.range = std::max(0, g.shaft.cx - g.armWidth);
  return g;
}

int32_t PixelOf(const Slider& s, int32_t range, int value) {
  if (s.increments <= 1) return 0;
  return static_cast<int32_t>((static_cast<int64_t>(value) * range + (s.increments - 1) / 2) /
                              (s.increments - 1));
}

int NearestIncrement(const Slider& s, int32_t range, int32_t pixel) {
  if (range <= 0) return 0;
  const int64_t steps = s.increments - 1;
  return static_cast<int>((std::clamp(pixel, 0, range) * steps + range / 2) / range);
}

int32_t ArmPixel(HWND hwnd, const Slider& s) {
  return s.dragging ? s.dragPixel : PixelOf(s, GeometryOf(hwnd).range, s.value);
}

// Moves the arm to an increment; tells the owner when it moved.
void MoveTo(HWND hwnd, Slider& s, int value) {
  value = std::clamp(value, 0, s.increments - 1);
  if (value == s.value) return;
  s.value = value;
  Invalidate(hwnd);
  TellObserver(hwnd, Change::Value);
  NotifyOwner(hwnd, SLN_CHANGE, MPFROMLONG(ArmPixel(hwnd, s)));
}

// ---------------------------------------------------------------- messages

MRESULT OnCreate(HWND hwnd, const void* ctlData) {
  auto s = std::make_unique<Slider>();
  const Window* w = Find(hwnd);
  if (ctlData && CreationDataSize(hwnd) >= sizeof(SLDCDATA)) {
    SLDCDATA data;
    std::memcpy(&data, ctlData, sizeof data);
    const USHORT increments =
        (w->style & SLS_PRIMARYSCALE2) ? data.usScale2Increments : data.usScale1Increments;
    s->increments = std::max<int>(1, increments);
  }
  SetState(hwnd, std::move(s));
  return nullptr;
}

// SLM_QUERYSLIDERINFO: the arm's position as an increment, or in pixels with the range.
MRESULT OnQueryInfo(HWND hwnd, const Slider& s, USHORT what, USHORT unit) {
  const Geometry g = GeometryOf(hwnd);
  const Rect arm = g.arm(ArmPixel(hwnd, s));
  switch (what) {
    case SMA_SLIDERARMPOSITION:
      if (unit == SMA_INCREMENTVALUE) return MRFROMLONG(s.value);
      return MRFROM2SHORT(ArmPixel(hwnd, s), g.range);
    case SMA_SHAFTDIMENSIONS: return MRFROM2SHORT(g.shaft.cx, g.shaft.cy);
    case SMA_SHAFTPOSITION: return MRFROM2SHORT(g.shaft.x, g.shaft.y);
    case SMA_SLIDERARMDIMENSIONS: return MRFROM2SHORT(arm.cx, arm.cy);
    default: return MRFROMLONG(0);
  }
}

MRESULT OnSetInfo(HWND hwnd, Slider& s, USHORT what, USHORT unit, LONG position) {
  if (what != SMA_SLIDERARMPOSITION) return MRFROMLONG(FALSE);
  const int value =
      unit == SMA_INCREMENTVALUE ? position : NearestIncrement(s, GeometryOf(hwnd).range, position);
  if (value < 0 || value >= s.increments) return MRFROMLONG(FALSE);
  MoveTo(hwnd, s, value);
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------- input

MRESULT OnButtonDown(HWND hwnd, Slider& s, Point p) {
  SetFocus(hwnd);
  const Geometry g = GeometryOf(hwnd);
  const Rect arm = g.arm(ArmPixel(hwnd, s));
  if (arm.contains(p)) {
    s.dragging = true;
    s.dragPixel = ArmPixel(hwnd, s);
    s.grab = p.x - arm.x;
    s.dragStart = s.value;
    SetCapture(hwnd);
    return MRFROMLONG(TRUE);
  }
  // Elsewhere on the shaft: one increment towards the pointer.
  MoveTo(hwnd, s, s.value + (p.x < arm.x ? -1 : 1));
  return MRFROMLONG(TRUE);
}

MRESULT OnMouseMove(HWND hwnd, Slider& s, Point p, MPARAM mp1, MPARAM mp2) {
  if (!s.dragging) return DefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
  const Geometry g = GeometryOf(hwnd);
  const int32_t pixel = std::clamp(p.x - s.grab - g.shaft.x, 0, g.range);
  if (pixel == s.dragPixel) return MRFROMLONG(TRUE);
  s.dragPixel = pixel;
  s.value = NearestIncrement(s, g.range, pixel);
  Invalidate(hwnd);
  TellObserver(hwnd, Change::Value);
  NotifyOwner(hwnd, SLN_SLIDERTRACK, MPFROMLONG(pixel));
  return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(HWND hwnd, Slider& s) {
  if (!s.dragging) return MRFROMLONG(TRUE);
  s.dragging = false;
  SetCapture(0);
  Invalidate(hwnd);
  if (s.value != s.dragStart) NotifyOwner(hwnd, SLN_CHANGE, MPFROMLONG(ArmPixel(hwnd, s)));
  return MRFROMLONG(TRUE);
}

MRESULT OnChar(HWND hwnd, Slider& s, MPARAM mp1, MPARAM mp2) {
  const KeyStroke k = KeyOf(mp1, mp2);
  int target = 0;
  if (k.is(VK_LEFT))
    target = s.value - 1;
  else if (k.is(VK_RIGHT))
    target = s.value + 1;
  else if (k.is(VK_HOME))
    target = 0;
  else if (k.is(VK_END))
    target = s.increments - 1;
  else
    return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if (!k.up() && !s.dragging) MoveTo(hwnd, s, target);
  return MRFROMLONG(TRUE);
}

// A wheel notch moves the arm one increment: away from the user to the right.
MRESULT OnWheel(HWND hwnd, Slider& s, MPARAM mp2) {
  if (!s.dragging) MoveTo(hwnd, s, s.value + WheelNotches(mp2));
  return MRFROMLONG(TRUE);
}

MRESULT OnSetFocus(HWND hwnd, bool gaining) {
  Invalidate(hwnd);
  NotifyOwner(hwnd, gaining ? SLN_SETFOCUS : SLN_KILLFOCUS, MPFROMHWND(hwnd));
  return nullptr;
}

// The arm: a small raised button with a groove down its middle.
void PaintArm(Painter& p, const Rect& arm) {
  const Look& look = p.look();
  p.fill(arm, palette::kFace);
  style::Outline(p, arm, palette::kOutline);
  style::Bevel(p, arm.inset(look.line), true, 2);
  const int32_t mid = arm.x + arm.cx / 2, groove = look.line;
  const int32_t bottom = arm.y + look.px(4), height = arm.cy - look.px(8);
  p.fill({mid - groove, bottom, groove, height}, palette::kDark);
  p.fill({mid, bottom, groove, height}, palette::kLight);
}

void Paint(HWND hwnd, const Slider& s) {
  const Look& look = LookOf(hwnd);
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  const Rect r = WindowRect(hwnd);
  const Geometry g = GeometryOf(hwnd);
  p.fill(r, palette::kFace);
  style::SunkenBorder(p, g.shaft);
  p.fill(g.shaft.inset(look.sunkenBorder), palette::kDark);
  PaintArm(p, g.arm(ArmPixel(hwnd, s)));
  if (Focus() == hwnd) style::FocusRect(p, r);
}

MRESULT SliderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd, mp1);
  Slider* s = State<Slider>(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: Paint(hwnd, *s); return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return OnButtonDown(hwnd, *s, MouseAt(mp1));
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *s, MouseAt(mp1), mp1, mp2);
    case WM_BUTTON1UP: return OnButtonUp(hwnd, *s);
    case WM_CHAR: return OnChar(hwnd, *s, mp1, mp2);
    case WM_MOUSEWHEEL: return OnWheel(hwnd, *s, mp2);
    case WM_SETFOCUS: return OnSetFocus(hwnd, SHORT1FROMMP(mp2) != 0);
    case SLM_QUERYSLIDERINFO: return OnQueryInfo(hwnd, *s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_QUERYINCREMENTS: return MRFROMLONG(s->increments);
    case SLM_SETSLIDERINFO:
      return OnSetInfo(hwnd, *s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), static_cast<LONG>(LONGFROMMP(mp2)));
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Its value is the arm's increment on the primary scale.
const AccessibleValue kAccessibleValue{
    .range =
        [](HWND hwnd) {
          const LONG arm =
              AnswerOf(hwnd, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE));
          const LONG increments = std::max<LONG>(1, AnswerOf(hwnd, WM_QUERYINCREMENTS));
          return AccessibleRange{0, static_cast<double>(increments - 1), static_cast<double>(arm), 1};
        },
    .set =
        [](HWND hwnd, LONG value) {
          SendMsg(hwnd, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                  MPFROMLONG(value));
        },
};

const AccessiblePart kAccessible{
    .role = [](HWND, int) { return AccessibleRole::Slider; },
    .labelled = true,
    .focusable = true,
    .states =
        [](HWND hwnd, int, AccessibleStates& states) {
          const Window* w = Find(hwnd);
          const bool vertical = w && (w->style & SLS_VERTICAL);
          states.push_back(vertical ? AccessibleState::Vertical : AccessibleState::Horizontal);
        },
    .value = &kAccessibleValue,
};

}  // namespace

void RegisterSliderClass() { RegisterPredefinedClass(kSliderAtom, SliderProc, 0, 0, &kAccessible); }

}  // namespace pm
