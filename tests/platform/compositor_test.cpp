// Composing one canvas from the desktop's layer and the top-levels' (headless, a
// virtual desktop): stacking, moves, hiding and new layers, and windows away from the
// desktop's origin painting their own layers exactly as a full repaint does.
#include <cairo.h>

#include <gtest/gtest.h>
#include <os2.h>

#include "display/compositor.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace pm {
namespace {

constexpr Rect kDesk{0, 0, 100, 80};
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

void FillLayer(const WindowSurface& s, uint32_t argb) {
  cairo_t* cr = cairo_create(s.surface);
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
}

TopLevel Top(uint32_t window, Rect r) {
  TopLevel t;
  t.window = window;
  t.rect = r;
  return t;
}

class CompositorTest : public ::testing::Test {
 protected:
  CompositorTest() : target_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDesk.cx, kDesk.cy)) {
    FillLayer(c_.canvas(kDesktopWindow), kBlue);
    c_.show(kDesktopWindow, kDesk);
  }
  ~CompositorTest() override { cairo_surface_destroy(target_); }

  // Lists the windows (bottom to top) at their places and paints each in its colour.
  void Show(const std::vector<std::pair<TopLevel, uint32_t>>& windows) {
    std::vector<TopLevel> list;
    for (const auto& [t, colour] : windows) list.push_back(t);
    c_.sync(list);
    for (const auto& [t, colour] : windows) {
      FillLayer(c_.canvas(t.window), colour);
      c_.show(t.window, t.rect);
    }
    c_.flush(target_);
  }
  uint32_t At(int x, int y) {
    cairo_surface_flush(target_);
    const auto* row = cairo_image_surface_get_data(target_) + (kDesk.cy - 1 - y) * cairo_image_surface_get_stride(target_);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }

  Compositor c_{kDesktopWindow, kDesk};
  cairo_surface_t* target_;
};

TEST_F(CompositorTest, StackingMovesAndHidingShowWithoutRepainting) {
  const TopLevel a = Top(10, {10, 10, 30, 20}), b = Top(11, {20, 15, 30, 20});
  Show({{a, kRed}, {b, kGreen}});
  EXPECT_EQ(At(25, 20), kGreen) << "the upper one where they overlap";
  EXPECT_EQ(At(12, 12), kRed);
  EXPECT_EQ(At(5, 5), kBlue);

  // Nothing is painted from here on: the layers keep their pixels.
  c_.sync({b, a});
  c_.flush(target_);
  EXPECT_EQ(At(25, 20), kRed) << "raised";

  const TopLevel moved = Top(10, {60, 50, 30, 20});
  c_.sync({b, moved});
  c_.flush(target_);
  EXPECT_EQ(At(12, 12), kBlue) << "where it was";
  EXPECT_EQ(At(25, 20), kGreen) << "the other one shows where it was covered";
  EXPECT_EQ(At(70, 60), kRed) << "where it went";

  c_.sync({moved});
  c_.flush(target_);
  EXPECT_EQ(At(25, 20), kBlue) << "hidden";
  c_.forget(10);
  c_.flush(target_);
  EXPECT_EQ(At(70, 60), kBlue) << "destroyed";
}

TEST_F(CompositorTest, ALayerShowsOnlyOnceItsWindowHasShownIt) {
  const TopLevel a = Top(10, {10, 10, 30, 20});
  Show({{a, kRed}});
  // Sized: the new layer is blank until the window paints and shows it; meanwhile what
  // is under it shows, never the blank layer.
  const TopLevel bigger = Top(10, {10, 10, 50, 40});
  c_.sync({bigger});
  c_.flush(target_);
  EXPECT_EQ(At(12, 12), kBlue);
  FillLayer(c_.canvas(10), kGreen);
  c_.show(10, {10, 10, 5, 5});
  c_.flush(target_);
  EXPECT_EQ(At(55, 45), kGreen) << "once shown, all of it";
}

// A top-level away from the desktop's origin paints into a layer of its own: parts
// invalidated one over another paint each pixel once, as a whole repaint does (text
// blended twice would come out darker; a piece left out would keep stale pixels).
class LayerPaintTest : public test::PmTest {};

TEST_F(LayerPaintTest, OverlappingInvalidPartsPaintAsAFullRepaint) {
  const HWND parent = MakeDialogParent({37, 23, 220, 90});
  const HWND text = WinCreateWindow(parent, WC_STATIC, "Overlapping parts of some text", SS_TEXT | DT_LEFT | WS_VISIBLE,
                                    5, 30, 200, 30, parent, HWND_TOP, 7, nullptr, nullptr);
  ASSERT_NE(text, 0u);
  Pump();
  const Rect area = DesktopRect(text);
  auto pixels = [&] {
    std::vector<uint32_t> out;
    for (int y = area.y; y < area.top(); ++y)
      for (int x = area.x; x < area.right(); ++x) {
        const Rgb c = PixelAt({x, y});
        out.push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
      }
    return out;
  };
  const auto whole = pixels();
  const RECTL first{10, 5, 120, 25}, second{60, 0, 180, 30};
  WinInvalidateRect(text, &first, FALSE);
  WinInvalidateRect(text, &second, FALSE);
  Pump();
  EXPECT_EQ(pixels(), whole);
}

}  // namespace
}  // namespace pm
