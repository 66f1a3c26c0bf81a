// The real executable in a real X window, driven with real X input: pages turn, text
// arrives, the frame moves and sizes, what the server shows is what the headless
// backend draws, and the host window closes the program.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/run.h"
#include "support/xvfb.h"

namespace {

using e2e::Centre;
using e2e::json;
using e2e::Point;

using e2e::kHeight;
using e2e::kWidth;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

Surface LoadPng(const std::string& path) {
  Surface s(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(s.get());
  return s;
}

uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  const auto* row =
      cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

// The part of `s` at (x, y) from its top left corner, `w` x `h` pixels.
Surface Crop(cairo_surface_t* s, int x, int y, int w, int h) {
  Surface part(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  cairo_t* cr = cairo_create(part.get());
  cairo_set_source_surface(cr, s, -x, -y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(part.get());
  return part;
}

// How many pixels differ by more than a rounding step in some channel; the differing
// ones are painted red on a faded copy of `expected`, written to `diffPath`.
int CountDifferences(cairo_surface_t* actual, cairo_surface_t* expected, const std::string& diffPath) {
  const int w = cairo_image_surface_get_width(expected), h = cairo_image_surface_get_height(expected);
  if (cairo_image_surface_get_width(actual) != w || cairo_image_surface_get_height(actual) != h) return w * h;
  Surface diff(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  cairo_t* cr = cairo_create(diff.get());
  cairo_set_source_surface(cr, expected, 0, 0);
  cairo_paint_with_alpha(cr, 0.25);
  cairo_set_source_rgb(cr, 1, 0, 0);
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = PixelAt(actual, x, y), e = PixelAt(expected, x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((e >> shift) & 0xFF)) > 2) {
          ++differing;
          cairo_rectangle(cr, x, y, 1, 1);
          break;
        }
    }
  cairo_fill(cr);
  cairo_destroy(cr);
  if (differing) cairo_surface_write_to_png(diff.get(), diffPath.c_str());
  return differing;
}

using X11WindowTest = e2e::X11Session;

TEST_F(X11WindowTest, RealInputTurnsPagesTypesAndLooksAsHeadlessDraws) {
  if (!test::HaveProgram("import")) GTEST_SKIP() << "ImageMagick's import is not installed";
  const json start = Start({"dump start.json", Phase(), "dump after.json"}, "start.json");
  ASSERT_TRUE(start.is_object());
  ASSERT_NE(window_, 0u) << "no folvex window on the X server";
  const json* notebook = e2e::FindIn(start, "WC_NOTEBOOK");
  ASSERT_NE(notebook, nullptr);
  const Point tab3 = Centre(e2e::TabRect(*notebook, "Page 3"));

  xdo("key alt+Next");  // Page 1 to Page 2A
  click(tab3);
  xdo("type 'Hello X'");

  const json after = program_->waitForJson("after.json");
  ASSERT_TRUE(after.is_object());
  EXPECT_EQ(e2e::TopPage(e2e::Get(after, "WC_NOTEBOOK")), "Page 3");
  EXPECT_NE(e2e::FindIn(after, "WC_FRAME", 2100), nullptr) << "Alt+PageDown showed Page 2A first";
  const json* page3 = e2e::FindIn(after, "WC_FRAME", 3000);
  ASSERT_NE(page3, nullptr);
  const json* entry = e2e::FindWindow(*page3, [](const json& w) { return w["class"] == "WC_ENTRYFIELD"; });
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ((*entry)["text"], "Hello X");
  EXPECT_EQ(after["focus"], (*entry)["hwnd"]);

  const std::string actualPath = program_->path("x11.png");
  ASSERT_EQ(server_->run("import -window " + std::to_string(window_) + " PNG24:" + actualPath), 0);

  // The same session, drawn headless.
  const auto headless = test::Run(
      {.script = {"key Alt+PageDown", e2e::At("click", tab3), "type Hello X", "shot headless.png"}});
  ASSERT_EQ(headless.exitCode, 0) << headless.stderrText;
  const Surface actual = LoadPng(actualPath), desktop = LoadPng(headless.path("headless.png"));
  ASSERT_TRUE(actual && desktop);
  // The frame is an X window of its own: it is compared with its place on the desktop.
  const json* frame = e2e::TopFrame(after, e2e::kTitle);
  ASSERT_NE(frame, nullptr);
  const int frameTop = kHeight - ((*frame)["y"].get<int>() + (*frame)["cy"].get<int>());
  const Surface expected = Crop(desktop.get(), (*frame)["x"], frameTop, (*frame)["cx"], (*frame)["cy"]);
  // The caret blinks on its own clock: its cell may differ, nothing else.
  const std::string diffPath = program_->path("x11-diff.png");
  EXPECT_LE(CountDifferences(actual.get(), expected.get(), diffPath), 40)
      << "actual " << actualPath << ", expected " << headless.path("headless.png") << ", diff " << diffPath;

  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

TEST_F(X11WindowTest, TitleBarMovesBorderSizesAndDoubleClickMaximises) {
  const json start = Start({"dump start.json", Phase(), "dump moved.json", Phase(), "dump sized.json",
                            Phase(), "dump maximised.json"},
                           "start.json");
  ASSERT_TRUE(start.is_object());
  const json* frame = e2e::TopFrame(start, e2e::kTitle);
  ASSERT_NE(frame, nullptr);
  const json* title = e2e::FindIn(start, "WC_TITLEBAR");
  ASSERT_NE(title, nullptr);
  const Point grip = Centre(*title);

  drag(grip, {grip.x + 100, grip.y + 60});
  const json moved = program_->waitForJson("moved.json");
  const json* movedFrame = e2e::TopFrame(moved, e2e::kTitle);
  ASSERT_NE(movedFrame, nullptr);
  EXPECT_EQ((*movedFrame)["x"], (*frame)["x"].get<int>() + 100);
  EXPECT_EQ((*movedFrame)["y"], (*frame)["y"].get<int>() + 60);
  EXPECT_EQ((*movedFrame)["cx"], (*frame)["cx"]);

  // The right border, half way up.
  const Point border{(*movedFrame)["x"].get<int>() + (*movedFrame)["cx"].get<int>() - 2,
                     (*movedFrame)["y"].get<int>() + (*movedFrame)["cy"].get<int>() / 2};
  drag(border, {border.x + 80, border.y});
  const json sized = program_->waitForJson("sized.json");
  const json* sizedFrame = e2e::TopFrame(sized, e2e::kTitle);
  ASSERT_NE(sizedFrame, nullptr);
  EXPECT_EQ((*sizedFrame)["cx"], (*movedFrame)["cx"].get<int>() + 80);
  EXPECT_EQ(e2e::Get(sized, "WC_NOTEBOOK").at("cx"), e2e::Get(start, "WC_NOTEBOOK").at("cx").get<int>() + 80);

  xdo("mousemove --sync " + XPos(Centre(e2e::Get(sized, "WC_TITLEBAR"))) + " click --repeat 2 --delay 80 1");
  const json maximised = program_->waitForJson("maximised.json");
  const json* maxFrame = e2e::TopFrame(maximised, e2e::kTitle);
  ASSERT_NE(maxFrame, nullptr);
  EXPECT_LE((*maxFrame)["x"].get<int>(), 0);
  EXPECT_GE((*maxFrame)["cx"].get<int>(), kWidth);
  EXPECT_GE(e2e::Get(maximised, "WC_NOTEBOOK").at("cx").get<int>(), kWidth - 8);

  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// An emoji and a rare ideograph typed on the real keyboard (xdotool maps each to a spare
// key) reach the MLE whole, and Backspace takes each away whole.
TEST_F(X11WindowTest, CharactersBeyondSixteenBitsAreTypedIntoTheMle) {
  const json start =
      Start({"dump start.json", Phase(), "dump typed.json", Phase(), "dump erased.json"}, "start.json");
  ASSERT_TRUE(start.is_object());
  const json* mle = e2e::FindIn(start, "WC_MLE", 1002);
  ASSERT_NE(mle, nullptr);
  click({(*mle)["x"].get<int>() + 20, (*mle)["y"].get<int>() + 20});
  xdo("type --delay 50 'a\U0001F600\U0002000B'");
  const json typed = program_->waitForJson("typed.json");
  ASSERT_TRUE(typed.is_object());
  EXPECT_EQ(e2e::Get(typed, "WC_MLE", 1002).at("text"), "a\U0001F600\U0002000B");
  xdo("key BackSpace");
  const json erased = program_->waitForJson("erased.json");
  ASSERT_TRUE(erased.is_object());
  EXPECT_EQ(e2e::Get(erased, "WC_MLE", 1002).at("text"), "a\U0001F600");
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// While the frame's window is in the background nothing in it is active and no caret
// blinks; when it comes back, so does the frame with the focus where it was.
TEST_F(X11WindowTest, HostFocusDeactivatesAndReactivatesTheFrame) {
  const json start =
      Start({"dump start.json", Phase(), "dump away.json", Phase(), "dump back.json"}, "start.json");
  ASSERT_TRUE(start.is_object());
  const json* frame = e2e::TopFrame(start, e2e::kTitle);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(start["active"], (*frame)["hwnd"]);
  const json focus = start["focus"];
  ASSERT_NE(focus, 0);

  xdo("windowfocus --sync " + std::to_string(server_->root()));
  const json away = program_->waitForJson("away.json");
  ASSERT_TRUE(away.is_object());
  EXPECT_EQ(away["active"], 0);
  EXPECT_EQ(away["focus"], 0);

  xdo("windowfocus --sync " + std::to_string(window_));
  const json back = program_->waitForJson("back.json");
  ASSERT_TRUE(back.is_object());
  EXPECT_EQ(back["active"], (*frame)["hwnd"]);
  EXPECT_EQ(back["focus"], focus);

  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// A window taken away by the host ends the program as after a normal session; a lost
// connection to the server (killed, or the server gone) ends it with a failing status,
// so that a caller can tell the two apart. Either way one line says what happened.
TEST_F(X11WindowTest, HostWindowOrServerGoingAwayEndsTheProgram) {
  const struct {
    const char* how;
    std::string xdotool;  // empty: the server itself goes
    int exitCode;
    const char* says;
  } rows[] = {
      {"window destroyed", "windowclose", 0, "X11 display: the window was destroyed\n"},
      {"connection killed", "windowkill", 1, "': the connection to the X server was lost"},
      {"server gone", "", 1, "': the connection to the X server was lost"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    if (!server_) server_.emplace(kWidth, kHeight);
    const std::string display = server_->display();
    ASSERT_TRUE(Start({"dump start.json"}, "start.json").is_object());
    ASSERT_NE(window_, 0u);
    if (row.xdotool.empty()) {
      server_.reset();
    } else {
      xdo(row.xdotool + " " + std::to_string(window_));
    }
    ASSERT_TRUE(program_->waitForExit(kExitWaitMs)) << "still running";
    const auto r = program_->finish();
    EXPECT_EQ(r.exitCode, row.exitCode) << r.stderrText;
    const std::string expected = row.exitCode == 0 ? row.says : "X11 display '" + display + row.says;
    EXPECT_EQ(r.stderrText.rfind(expected, 0), 0u) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
  }
}

}  // namespace
