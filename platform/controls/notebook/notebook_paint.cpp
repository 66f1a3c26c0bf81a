// Drawing the notebook: back to front, so that the top page and its tabs cover what is
// behind them. Only the tabs that are shown are visited, and only the parts that reach
// into the area being painted are drawn: a page turn repaints a few tabs, not the coils.
#include <cmath>
#include <numbers>

#include "controls/notebook/notebook_state.h"
#include "gpi/painter.h"
#include "gpi/look.h"
#include "gpi/style.h"
#include "win/wm.h"

namespace pm::notebook {

namespace {

using style::Direction;

constexpr int32_t kHoleSize = 5;
constexpr int32_t kCoilOutside = 2;    // the loop's centre, left of the page's edge
constexpr int32_t kCoilRise = 3;       // and above its hole
constexpr double kCoilEndAngle = 215;  // where the wire goes behind the page
constexpr int32_t kCoilHeadroom = 8;   // the top loop stays this far below the page's top
constexpr double kCoilWidth = 2.0;
constexpr Rgb kCoil{64, 64, 64};
constexpr Rgb kCoilShine{160, 160, 160};

// A loop of wire from the hole over the page's edge and round behind it: an arc whose
// right end lies in the hole, centred just outside the edge. Relative to the hole's
// centre pixel, kHoleInset inside the page's edge.
Point CoilCentre(const Look& look) { return {-look.px(kHoleInset + kCoilOutside), look.px(kCoilRise)}; }

double CoilRadius(const Look& look) {
  const Point centre = CoilCentre(look);
  const double dx = -centre.x, dy = -centre.y;
  return std::sqrt(dx * dx + dy * dy);
}

double CoilWidth(const Look& look) { return kCoilWidth * look.factor; }

// The hole with its rim, the wire and its shine, in the order they are drawn.
std::vector<Stamp> CoilStamps(const Look& look) {
  const Point centre = CoilCentre(look);
  const double holeAngle = std::atan2(-centre.y, -centre.x) * 180.0 / std::numbers::pi;
  std::vector<Stamp> stamps =
      EllipseStamps({-look.px(kHoleSize) / 2, -look.px(kHoleSize) / 2, look.px(kHoleSize), look.px(kHoleSize)},
                    palette::kDark, palette::kOutline, true, true);
  stamps.push_back(ArcStamp(centre, CoilRadius(look), holeAngle, kCoilEndAngle, kCoil, CoilWidth(look)));
  stamps.push_back(
      ArcStamp(centre, CoilRadius(look) - look.factor, holeAngle + 30, 150, kCoilShine, look.factor));
  return stamps;
}

void DrawSheet(Painter& p, const Rect& r, Rgb fill) {
  p.fill(r, fill);
  style::Outline(p, r, palette::kOutline);
}

void DrawBridge(Painter& p, const Rect& bridge, bool vertical, Rgb fill) {
  if (bridge.empty()) return;
  p.fill(bridge, fill);
  const int32_t w = p.look().px(kOutline);
  if (vertical) {
    p.fill({bridge.x, bridge.y, w, bridge.cy}, palette::kOutline);
    p.fill({bridge.right() - w, bridge.y, w, bridge.cy}, palette::kOutline);
  } else {
    p.fill({bridge.x, bridge.y, bridge.cx, w}, palette::kOutline);
    p.fill({bridge.x, bridge.top() - w, bridge.cx, w}, palette::kOutline);
  }
}

struct TabPaint {
  const TabStrip& strip;
  bool major;
  PageId (*pageAt)(const NotebookState&, int32_t);
  Rgb colour;
};

class NotebookPainter {
 public:
  NotebookPainter(Painter& p, const NotebookState& st, const Rect& area)
      : p_(p),
        st_(st),
        area_(area),
        layout_(LayoutOf(st)),
        focused_(Focus() == st.hwnd),
        rounded_(windowStyle() & BKS_ROUNDEDTABS) {}

  void draw() {
    p_.fill(area_, palette::kFace);
    const TabPaint major{layout_.major, true, MajorTabPage, st_.majorColour};
    const TabPaint minor{layout_.minor, false, MinorTabPage, st_.minorColour};
    const PageId frontMajor = st_.pages.sectionHead(st_.top);
    tabs(major, frontMajor, false);
    tabs(minor, st_.top, false);
    for (size_t i = layout_.backPages.size(); i-- > 0;)
      backPage(layout_.backPages[i], i == 0 ? layout_.page : layout_.backPages[i - 1]);
    if (shows(layout_.page)) DrawSheet(p_, layout_.page, st_.pageColour);
    tabs(major, frontMajor, true);
    tabs(minor, st_.top, true);
    binding();
    statusLine();
    scrollArrows();
  }

 private:
  bool shows(const Rect& r) const { return !Intersect(r, area_).empty() && p_.reaches(r); }

  ULONG windowStyle() const {
    const Window* w = Find(st_.hwnd);
    return w ? w->style : 0;
  }

  // The tabs behind (front == false) or the one front tab (front == true).
  void tabs(const TabPaint& t, PageId frontPage, bool front) {
    for (size_t i = 0; i < t.strip.tabs.size(); ++i) {
      const Rect& r = t.strip.tabs[i];
      const Rect bridge = t.major ? MajorBridge(r, layout_.page) : MinorBridge(r, layout_.page);
      if (!shows(Union(r, bridge))) continue;
      const PageId id = t.pageAt(st_, t.strip.first + static_cast<int32_t>(i));
      if ((id == frontPage) != front) continue;
      const Page* page = st_.pages.find(id);
      if (!page) continue;
      const Rgb face = front ? st_.pageColour : t.colour;
      if (shows(bridge)) DrawBridge(p_, bridge, !t.major, face);
      if (shows(r))
        style::Tab(p_, r, t.major ? Direction::Right : Direction::Down, rounded_, true, face, page->tabText(),
                   focused_ && id == st_.cursor);
      if (front && shows(bridge)) openIntoPage(bridge, t.major, face);
    }
  }

  // A sheet behind shows only right of and below the one in front of it, so only those
  // strips are drawn: the rest would be painted over at once.
  void backPage(const Rect& sheet, const Rect& inFront) {
    const Rect right{inFront.right(), sheet.y, sheet.right() - inFront.right(), sheet.cy};
    const Rect below{sheet.x, sheet.y, inFront.right() - sheet.x, inFront.y - sheet.y};
    for (const Rect& strip : {right, below}) {
      if (strip.empty() || !shows(strip)) continue;
      p_.pushClip(strip);
      DrawSheet(p_, sheet, st_.pageColour);
      p_.popClip();
    }
  }

  // The page's outline gives way where the front tab joins it.
  void openIntoPage(const Rect& bridge, bool major, Rgb face) {
    const int32_t w = p_.look().px(kOutline);
    if (major)
      p_.fill({layout_.page.right() - w, bridge.y + w, w, bridge.cy - 2 * w}, face);
    else
      p_.fill({bridge.x + w, layout_.page.y, bridge.cx - 2 * w, w}, face);
  }

  void binding() {
    const Look& look = p_.look();
    const Rect& b = layout_.binding;
    const Rect& page = layout_.page;
    if (b.empty() || page.empty()) return;
    if (!(windowStyle() & BKS_SPIRALBIND)) {
      p_.fill({page.x, page.y, look.px(kHoleSize), page.cy}, palette::kDark);
      return;
    }
    // Every coil is the same drawing at another height: drawn once, then stamped.
    if (st_.coil.empty()) st_.coil = CoilStamps(look);
    const int32_t holeX = page.x + look.px(kHoleInset);
    const int32_t reach = static_cast<int32_t>(std::ceil(CoilRadius(look) + CoilWidth(look)));
    for (const int32_t y : CoilCentres(look, {b.x, b.y, b.cx, b.cy - look.px(kCoilHeadroom)})) {
      const Point centre{page.x - look.px(kCoilOutside), y + look.px(kCoilRise)};
      if (!shows({centre.x - reach, centre.y - reach, 2 * reach + 1, 2 * reach + 1})) continue;
      for (const Stamp& s : st_.coil) p_.stamp(s, {holeX, y});
    }
  }

  void statusLine() {
    const Page* top = st_.pages.find(st_.top);
    if (top && (top->style & BKA_STATUSTEXTON) && shows(layout_.status)) {
      const ULONG s = windowStyle();
      const uint32_t align = (s & BKS_STATUSTEXTCENTER)  ? DT_CENTER
                             : (s & BKS_STATUSTEXTRIGHT) ? DT_RIGHT
                                                         : DT_LEFT;
      p_.textIn(layout_.status, top->statusText(), palette::kText, align | DT_VCENTER);
    }
    const bool hasPrev = st_.top && st_.pages.prev(st_.top), hasNext = st_.top && st_.pages.next(st_.top);
    style::ArrowButton(p_, layout_.prevButton, Direction::Left, st_.pressed == Hit::Part::PrevButton,
                       hasPrev);
    style::ArrowButton(p_, layout_.nextButton, Direction::Right, st_.pressed == Hit::Part::NextButton,
                       hasNext);
  }

  void scrollArrows() {
    auto arrows = [&](const TabStrip& strip, Direction back, Direction forward) {
      if (!strip.scrolls()) return;
      style::ArrowButton(p_, strip.back, back, false, strip.first > 0);
      style::ArrowButton(p_, strip.forward, forward, false, strip.first + strip.shown() < strip.count);
    };
    arrows(layout_.major, Direction::Up, Direction::Down);
    arrows(layout_.minor, Direction::Left, Direction::Right);
  }

  Painter& p_;
  const NotebookState& st_;
  const Rect area_;
  const Layout& layout_;
  const bool focused_;
  const bool rounded_;
};

}  // namespace

void Paint(const NotebookState& st) {
  PaintSession ps(st.hwnd);
  NotebookPainter(ps.painter(), st, ps.area()).draw();
}

}  // namespace pm::notebook
