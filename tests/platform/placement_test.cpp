// Placement is a request: where the platform places a top-level itself, the display is
// asked why and where, and its answer is what the window manager records; a host that
// does not say where it put a window leaves the window its own desktop origin.
#include <gtest/gtest.h>
#include <os2.h>

#include <memory>

#include "support/pm_fixture.h"
#include "win/system.h"

namespace pm {
namespace {

// The headless display, but a host that places windows by its own rules: every request
// lands `shift` pixels right of where it was wanted, and moves keep their place secret.
class PlacingHost final : public Display {
 public:
  explicit PlacingHost(std::unique_ptr<Display> inner) : inner_(std::move(inner)) {}
  cairo_surface_t* surface() override { return inner_->surface(); }
  bool keepPicture() override { return inner_->keepPicture(); }
  Rect size() const override { return inner_->size(); }
  WindowSurface canvas(uint32_t window) override { return inner_->canvas(window); }
  void present(uint32_t window, const Rect& r) override { inner_->present(window, r); }
  void syncTopLevels(const std::vector<TopLevel>& windows) override { inner_->syncTopLevels(windows); }
  void forget(uint32_t window) override { inner_->forget(window); }
  std::vector<InputEvent> wait(int timeoutMs) override { return inner_->wait(timeoutMs); }
  Placement place(uint32_t, const PlaceRequest& request) override {
    asked.push_back(request);
    return {request.wanted.offset(kShift, 0), request.why != PlaceRequest::Why::Move};
  }

  static constexpr int kShift = 7;
  std::vector<PlaceRequest> asked;

 private:
  std::unique_ptr<Display> inner_;
};

class PlacementTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    auto host = std::make_unique<PlacingHost>(std::move(Sys().display));
    host_ = host.get();
    Sys().display = std::move(host);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "TestParent", "t", 0, 0, 1, nullptr);
    ASSERT_NE(frame_, 0u);
    WinSetWindowPos(frame_, 0, 40, 30, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    Pump();
  }
  Rect rect() const { return Find(frame_)->rect; }

  PlacingHost* host_ = nullptr;
  HWND frame_ = 0;
};

TEST_F(PlacementTest, TheFrameRecordsWhereTheHostPutIt) {
  const Rect normal = rect();
  const Rect desk = WindowRect(HWND_DESKTOP);
  WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
  Pump();
  ASSERT_EQ(host_->asked.size(), 1u);
  EXPECT_EQ(host_->asked[0].why, PlaceRequest::Why::Maximize);
  EXPECT_EQ(host_->asked[0].current, normal);
  const Rect wanted = host_->asked[0].wanted;
  EXPECT_EQ(wanted.cx - desk.cx, -2 * wanted.x) << "the desktop grown by the border";
  EXPECT_EQ(rect(), wanted.offset(PlacingHost::kShift, 0)) << "the host's answer";

  WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
  Pump();
  ASSERT_EQ(host_->asked.size(), 2u);
  EXPECT_EQ(host_->asked[1].why, PlaceRequest::Why::Restore);
  EXPECT_EQ(host_->asked[1].wanted, normal);
  EXPECT_EQ(rect(), normal.offset(PlacingHost::kShift, 0));
  EXPECT_FALSE(Find(frame_)->positionUnknown);
}

TEST_F(PlacementTest, AKeyboardMoveGoesWhereTheHostSaysAndKeepsAnUnknownPlaceItsOwn) {
  const Rect before = rect();
  WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE), nullptr);
  Key(VK_RIGHT);
  Key(VK_NEWLINE);
  ASSERT_FALSE(host_->asked.empty());
  const PlaceRequest& last = host_->asked.back();
  EXPECT_EQ(last.why, PlaceRequest::Why::Move);
  EXPECT_GT(last.wanted.x, before.x) << "moved right";
  EXPECT_EQ(rect(), last.wanted.offset(PlacingHost::kShift, 0));
  EXPECT_TRUE(Find(frame_)->positionUnknown);
}

}  // namespace
}  // namespace pm
