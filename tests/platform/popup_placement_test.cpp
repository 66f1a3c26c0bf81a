// Popups placed relative to their owner: on the preferred side of the anchor, flipped
// when they do not fit there, slid when they fit neither way; and an open menu near the
// screen's right and bottom edges that flips to stay on it.
#include <gtest/gtest.h>
#include <os2.h>

#include <nlohmann/json.hpp>

#include "display/display.h"
#include "harness/harness.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace pm {
namespace {

using Side = PopupRequest::Side;

constexpr Rect kBounds{0, 0, 200, 100};
constexpr Rect kParent{20, 10, 160, 80};  // the parent top-level, desktop pixels

struct PopupCase {
  const char* name;
  Rect anchor;  // desktop pixels
  Side side;
  int cx, cy;
  Rect want;  // desktop pixels
};

TEST(PopupPlacement, PreferredSideFlippedOrSlid) {
  const PopupCase cases[] = {
      {"fits below, lined up with the anchor's left", {50, 60, 20, 10}, Side::Below, 40, 30, {50, 30, 40, 30}},
      {"no room below: above", {50, 20, 20, 10}, Side::Below, 40, 30, {50, 30, 40, 30}},
      {"no room right: lined up with the anchor's right", {170, 60, 20, 10}, Side::Below, 40, 30, {150, 30, 40, 30}},
      {"a point near the bottom right corner", {190, 5, 0, 0}, Side::Below, 40, 30, {150, 5, 40, 30}},
      {"fits neither above nor below: slid", {50, 40, 20, 10}, Side::Below, 40, 60, {50, 0, 40, 60}},
      {"no room on the right: on the left", {170, 50, 10, 10}, Side::Right, 40, 30, {130, 30, 40, 30}},
      {"above at the top: below", {50, 90, 20, 10}, Side::Above, 40, 30, {50, 60, 40, 30}},
      {"wider than the bounds: at their left", {50, 60, 20, 10}, Side::Below, 300, 30, {0, 30, 300, 30}},
  };
  for (const PopupCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PopupRequest request{7, kParent, c.anchor.offset(-kParent.x, -kParent.y), c.side, c.cx, c.cy};
    EXPECT_EQ(PlacePopup(request, kBounds).offset(kParent.x, kParent.y), c.want);
  }
}

class OpenMenuTest : public test::PmTest {};

// A right click in an entry field by the desktop's bottom right corner: the menu opens
// above and to the left of the pointer instead of off the screen.
TEST_F(OpenMenuTest, AMenuNearTheRightAndBottomEdgesFlipsToStayOnTheScreen) {
  const Rect desk = WindowRect(HWND_DESKTOP);
  const HWND parent = MakeDialogParent({desk.cx - 200, 0, 200, 60});
  const HWND field = WinCreateWindow(parent, WC_ENTRYFIELD, "text", WS_VISIBLE, 10, 5, 185, 20, parent, HWND_TOP,
                                     7, nullptr, nullptr);
  ASSERT_NE(field, 0u);
  Pump();
  const Point at{desk.cx - 8, 10};
  Input().clickButton(2, at);
  const nlohmann::json dump = nlohmann::json::parse(DumpWindows());
  const nlohmann::json* menu = nullptr;
  for (const auto& w : dump["windows"])
    if (w["class"] == "WC_MENU") menu = &w;
  ASSERT_NE(menu, nullptr) << "the menu opened";
  const Rect r{(*menu)["x"], (*menu)["y"], (*menu)["cx"], (*menu)["cy"]};
  EXPECT_EQ(Intersect(r, desk), r) << "on the screen";
  EXPECT_EQ(r.right(), at.x) << "to the left of the pointer";
  EXPECT_EQ(r.y, at.y) << "above the pointer";
  Key(VK_ESC);
}

}  // namespace
}  // namespace pm
