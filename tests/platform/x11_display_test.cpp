// The X11 backend against a private Xvfb server: the window and its hints, what
// present() shows (the desktop's layer composed into the virtual desktop), input from
// xdotool, the bell and the clipboard.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>
#include <os2.h>
#include <xcb/xcb.h>

// xcb/xkb.h names a structure member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "display/display.h"
#include "display/x11_connection.h"
#include "display/x11_framebuffer.h"
#include "display/x11_text.h"
#include "support/xvfb.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using Kind = InputEvent::Kind;

// The desktop size most tests ask for. X counts rows from the top and the desktop from the bottom,
// so tests convert with kHeight - 1 - y: X row 60 is desktop row 139.
constexpr int kWidth = 320, kHeight = 200;

// A private X server of this size for each test.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
using test::HaveProgram;

template <class T>
using Reply = x11::Reply<T>;

// The property's bytes, or nullopt when it is not set.
std::optional<std::string> Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  // The length is counted in 32-bit units, so this asks for up to 4 MiB; a longer property would
  // come back cut off. The 0 after the connection leaves the property in place after reading.
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr));
  // The server reports type None for a property that does not exist. One that exists but is empty
  // has a type and gives an empty string, not nullopt.
  if (!reply || reply->type == XCB_NONE) return std::nullopt;
  // The length is passed along because the bytes may hold NULs, as WM_CLASS and icon data do.
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

// The property once it differs from `before`, or as it is after two seconds: the display
// only sends its requests, and the server may well answer the probe's first.
std::optional<std::string> ChangedProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                           const std::optional<std::string>& before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::optional<std::string> now = Property(c, w, property);
  // Comparing optionals makes a property that appears for the first time count as a change. At the
  // deadline the old value is returned, so the caller's comparison fails instead of hanging;
  // setting a value equal to `before` costs the full two seconds.
  while (now == before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    now = Property(c, w, property);
  }
  return now;
}

// Waits until the server has handled every request sent so far.
void Sync(xcb_connection_t* c) {
  // The focus itself does not matter. The server handles one connection's requests in order, so
  // this reply proves that the earlier ones on `c` are done; it proves nothing about requests the
  // display sent on its own connection.
  Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::vector<uint32_t> Words(const std::string& bytes) {
  // Up to three trailing bytes that do not fill a word are dropped: 10 bytes give 2 words. An
  // empty string gives an empty vector, which the size checks of the callers then report.
  std::vector<uint32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), words.size() * 4);
  return words;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // With 0 for only-if-exists the server creates an unknown atom, so XCB_NONE comes back just when
  // the request itself fails.
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

// The pixel at (x, y) in X coordinates as 0xRRGGBB.
uint32_t PixelAt(xcb_connection_t* c, xcb_drawable_t d, int x, int y) {
  const Reply<xcb_get_image_reply_t> image(
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, static_cast<int16_t>(x),
                                        static_cast<int16_t>(y), 1, 1, 0xFFFFFFFF),
                          nullptr));
  // A successful read is masked to 24 bits, so this value with its top byte set cannot be mistaken
  // for a colour a test expects.
  if (!image) return 0xDEADBEEF;
  uint32_t pixel;
  std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
  // The top byte is padding or alpha, depending on the drawable, and must not take part in
  // comparisons.
  return pixel & 0xFFFFFF;
}

// Fills a rectangle given in desktop pixels (origin lower left) of the surface.
void Fill(cairo_surface_t* s, Rect r, double red, double green, double blue) {
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, red, green, blue);
  // Cairo's rows run downward, so the rectangle starts at the image height minus its top edge. On
  // a surface 200 high, {10, 20, 30, 40} has its top at 60 and covers image rows 140 to 179.
  cairo_rectangle(cr, r.x, cairo_image_surface_get_height(s) - r.top(), r.cx, r.cy);
  cairo_fill(cr);
  cairo_destroy(cr);
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

TEST(X11DisplayOpen, NoReachableDisplayGivesNull) {
  // The cast gives both list elements the type const char*; a bare nullptr beside a string literal
  // would not let the list's type be deduced.
  for (const char* display : {static_cast<const char*>(nullptr), ":64999"}) {
    SCOPED_TRACE(display ? display : "DISPLAY unset");
    if (display) {
      setenv("DISPLAY", display, 1);
    } else {
      // The environment belongs to the whole process and is not put back here. The later tests
      // that need a server set DISPLAY themselves before they connect.
      unsetenv("DISPLAY");
    }
    EXPECT_EQ(MakeX11Display(kWidth, kHeight), nullptr);
  }
}

// Gives each test a private server, the display under test, and probe_, a second connection that
// looks at what the server holds. The two are separate clients, so a request of the display may
// still be under way when the probe asks; tests bridge that with ChangedProperty(), willDraw() or
// wait(). The display handles its events inside its own calls, chiefly wait(), so a command that
// needs an answer from it has to go through RunAndCollect().
class X11DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    server_.emplace(kScreenWidth, kScreenHeight);
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    // Set before both connections are opened, since each takes the server's name from the
    // environment. The shell commands run by the tests inherit it too, which is how xdotool and
    // xclip find this server.
    setenv("DISPLAY", server_->display().c_str(), 1);
    display_ = MakeX11Display(kWidth, kHeight);
    ASSERT_NE(display_, nullptr);
    probe_ = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, so success has to be asked for; the
    // object still needs the disconnect in TearDown().
    ASSERT_EQ(xcb_connection_has_error(probe_), 0);
    window_ = FindWindow();
    ASSERT_NE(window_, XCB_NONE);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(probe_)).data->root;
  }

  void TearDown() override {
    // This also runs after a skipped or failed SetUp(), when the display, the probe or the server
    // may be unset. Both clients go before the server, so that they disconnect while it is still
    // running.
    display_.reset();
    if (probe_) xcb_disconnect(probe_);
    server_.reset();
  }

  // The only top-level window of this bare server is ours; it is found by its class.
  xcb_window_t FindWindow() {
    // Read afresh here because SetUp() fills root_ only after this call.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(probe_)).data->root;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(probe_, xcb_query_tree(probe_, root), nullptr));
    if (!tree) return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      const auto wmClass = Property(probe_, children[i], XCB_ATOM_WM_CLASS);
      // WM_CLASS holds two NUL-terminated strings, the instance name and then the class name; the
      // prefix test looks at the first.
      if (wmClass && wmClass->starts_with("folvex")) return children[i];
    }
    return XCB_NONE;
  }

  // Runs a command against the server while the display goes on handling events, then
  // answers everything that arrived.
  std::vector<InputEvent> RunAndCollect(const std::string& command) {
    std::atomic<bool> done = false;
    // A plain int is enough: the runner writes it before it ends and it is read after join(). The
    // flag `done` is polled while the runner is still active and therefore has to be atomic.
    int status = -1;
    // The command gets a thread of its own because it may wait for the display: xclip asking for
    // our clipboard gets its answer from wait(), so running both in turn on one thread would
    // block.
    std::thread runner([&] {
      // The parentheses make the outer redirection cover the whole command line, while a
      // redirection inside the command, such as xclip's output to a file, still takes effect.
      status = std::system(("(" + command + ") >/dev/null 2>&1").c_str());
      done = true;
    });
    std::vector<InputEvent> events;
    const auto take = [&](int ms) {
      auto more = display_->wait(ms);
      events.insert(events.end(), more.begin(), more.end());
    };
    while (!done) take(5);
    runner.join();
    // The command can exit before its last events have reached the display, so collecting goes on
    // for a fixed 150 ms. Each call therefore takes at least that long.
    for (const auto until = std::chrono::steady_clock::now() + 150ms;
         std::chrono::steady_clock::now() < until;) {
      take(20);
    }
    EXPECT_EQ(status, 0) << command;
    return events;
  }

  static std::vector<InputEvent> OfKind(const std::vector<InputEvent>& events,
                                        std::initializer_list<Kind> kinds) {
    std::vector<InputEvent> chosen;
    for (const auto& e : events) {
      // Arrival order is kept; the tests index into the result by it.
      if (std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end()) chosen.push_back(e);
    }
    return chosen;
  }

  // The keyboard goes to our window, and the pointer rests over it.
  void FocusWindow() { RunAndCollect("xdotool mousemove 1 1 windowfocus --sync " + std::to_string(window_)); }

  std::optional<test::Xvfb> server_;
  std::unique_ptr<Display> display_;
  xcb_connection_t* probe_ = nullptr;
  xcb_window_t window_ = XCB_NONE;
  xcb_window_t root_ = XCB_NONE;
};

TEST_F(X11DisplayTest, WindowHasTheAskedSizeAndHints) {
  EXPECT_EQ(display_->size(), (Rect{0, 0, kWidth, kHeight}));
  cairo_surface_t* s = display_->surface();
  EXPECT_EQ(cairo_image_surface_get_format(s), CAIRO_FORMAT_ARGB32);
  EXPECT_EQ(cairo_image_surface_get_width(s), kWidth);
  EXPECT_EQ(cairo_image_surface_get_height(s), kHeight);
  EXPECT_TRUE(display_->interactive());

  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(probe_, xcb_get_geometry(probe_, window_), nullptr));
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, kWidth);
  EXPECT_EQ(geometry->height, kHeight);

  // The length is explicit because the value contains NULs: two names of 6 characters with a
  // terminator each make 14 bytes. Without it the string would end after the first name.
  EXPECT_EQ(Property(probe_, window_, XCB_ATOM_WM_CLASS), std::string("folvex\0Folvex\0", 14));
  const auto hints = Words(Property(probe_, window_, XCB_ATOM_WM_NORMAL_HINTS).value_or(""));
  // The size hints are 18 words of 32 bits. Word 0 holds the flags, where 16 announces a minimum
  // size and 32 a maximum; words 3 and 4 are the width and height.
  ASSERT_EQ(hints.size(), 18u);
  EXPECT_EQ(hints[0] & (16 | 32), 16u) << "a minimum size and no maximum: the host may resize the desktop";
  EXPECT_EQ((std::vector<uint32_t>{hints[3], hints[4]}), (std::vector<uint32_t>{kWidth, kHeight}));
  EXPECT_EQ(Words(Property(probe_, window_, Atom(probe_, "_NET_WM_PID")).value_or("")),
            std::vector<uint32_t>{static_cast<uint32_t>(getpid())});
  const auto protocols = Words(Property(probe_, window_, Atom(probe_, "WM_PROTOCOLS")).value_or(""));
  // Without this entry a window manager has no way to ask for closing and may cut the connection
  // instead.
  EXPECT_NE(std::find(protocols.begin(), protocols.end(), Atom(probe_, "WM_DELETE_WINDOW")), protocols.end());
}

TEST_F(X11DisplayTest, TitleAndIconBecomeProperties) {
  const xcb_atom_t netName = Atom(probe_, "_NET_WM_NAME"), netIcon = Atom(probe_, "_NET_WM_ICON");
  // Taken before the title is set, so that ChangedProperty() can tell the new value from one left
  // by the window's creation.
  const auto nameBefore = Property(probe_, window_, netName),
             latinBefore = Property(probe_, window_, XCB_ATOM_WM_NAME);
  // The literal is split because a hex escape takes in as many hex digits as follow: unsplit, the
  // 'e' would become part of \x9F. The other split literals in these tests have the same reason.
  display_->setTitle(
      "Notebook \xE2\x80\x94 gr\xC3\xBC\xC3\x9F"
      "e");  // an em dash and "grüße"
  const auto name = ChangedProperty(probe_, window_, netName, nameBefore);
  EXPECT_EQ(name,
            "Notebook \xE2\x80\x94 gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(ChangedProperty(probe_, window_, XCB_ATOM_WM_NAME, latinBefore),
            "Notebook ? gr\xFC\xDF"
            "e")
      << "Latin-1, '?' beyond it";

  display_->setTitle("bad \xC0\xAF utf-8");  // an overlong '/'
  // Neither byte can be part of valid UTF-8 here, and each is replaced by its own U+FFFD, hence EF
  // BF BD twice. The text around them survives.
  EXPECT_EQ(ChangedProperty(probe_, window_, netName, name), "bad \xEF\xBF\xBD\xEF\xBF\xBD utf-8");

  std::vector<uint32_t> icon(32 * 32, 0xFF00FF00);
  // The property wants straight alpha, so the colour is divided by the alpha: 0x40 * 255 / 0x80 is
  // 127.5, rounded to 0x80. The next pixel has alpha 0, where there is nothing to divide by, and
  // has to come out as 0.
  icon[0] = 0x80400000;  // half-transparent red at half intensity, premultiplied
  icon[1] = 0x00000000;
  const auto iconBefore = Property(probe_, window_, netIcon);
  display_->setIcon(icon, 32);
  const auto words = Words(ChangedProperty(probe_, window_, netIcon, iconBefore).value_or(""));
  // The property starts with the width and the height, and the pixels follow: 2 + 1024 words.
  ASSERT_EQ(words.size(), 2u + 32 * 32);
  EXPECT_EQ(words[0], 32u);
  EXPECT_EQ(words[1], 32u);
  EXPECT_EQ(words[2], 0x80800000u) << "straight alpha";
  EXPECT_EQ(words[3], 0u);
  EXPECT_EQ(words[4], 0xFF00FF00u);

  display_->setIcon({1, 2, 3}, 32);  // too short: ignored
  EXPECT_EQ(Words(Property(probe_, window_, Atom(probe_, "_NET_WM_ICON")).value_or("")).size(), 2u + 32 * 32);
}

TEST_F(X11DisplayTest, PresentShowsOnlyTheGivenAreaWithYUp) {
  Fill(display_->canvas(kDesktopWindow).surface, {0, 0, kWidth, kHeight}, 0, 1, 0);
  display_->present(kDesktopWindow, {0, 0, kWidth, kHeight});
  // Lets the server finish reading the green before the surface is drawn on again; otherwise the
  // red and blue below could show up in the first present.
  display_->willDraw();
  const Rect red{10, 20, 30, 40};  // lower left at (10, 20)
  Fill(display_->canvas(kDesktopWindow).surface, red, 1, 0, 0);
  Fill(display_->canvas(kDesktopWindow).surface, {200, 100, 50, 50}, 0, 0, 1);  // drawn but not presented
  display_->present(kDesktopWindow, red);
  display_->willDraw();

  // Desktop row y is X row kHeight - 1 - y.
  EXPECT_EQ(PixelAt(probe_, window_, 10, kHeight - 1 - 20), kRed) << "lower left corner";
  // The last pixel inside is 10 + 30 - 1 = 39 across and 20 + 40 - 1 = 59 up, which is X row 140.
  // The next three checks look one pixel outside the area, so an error of one in the flip or the
  // size shows.
  EXPECT_EQ(PixelAt(probe_, window_, 39, kHeight - 1 - 59), kRed) << "upper right corner";
  EXPECT_EQ(PixelAt(probe_, window_, 10, kHeight - 1 - 19), kGreen) << "below";
  EXPECT_EQ(PixelAt(probe_, window_, 10, kHeight - 1 - 60), kGreen) << "above";
  EXPECT_EQ(PixelAt(probe_, window_, 40, kHeight - 1 - 20), kGreen) << "right of it";
  EXPECT_EQ(PixelAt(probe_, window_, 220, kHeight - 1 - 120), kGreen) << "not presented";

  // The area reaches past all four edges and comes down to the whole desktop. The blue square
  // drawn earlier now appears, which shows that it was in the surface and merely held back.
  display_->present(kDesktopWindow, {-50, -50, 1000, 1000});  // clipped to the desktop
  display_->willDraw();  // the server has read the present before the probe looks
  EXPECT_EQ(PixelAt(probe_, window_, 220, kHeight - 1 - 120), kBlue);
  EXPECT_EQ(PixelAt(probe_, window_, 0, 0), kGreen);
}

TEST_F(X11DisplayTest, ExposedAreasAreRepaintedFromTheSurface) {
  Fill(display_->canvas(kDesktopWindow).surface, {0, 0, kWidth, kHeight}, 1, 0, 0);
  display_->present(kDesktopWindow, {0, 0, kWidth, kHeight});
  // A white window covers part of ours and goes away again.
  const xcb_window_t cover = xcb_generate_id(probe_);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(probe_)).data;
  // The values must follow the order of the mask bits: background pixel first, then
  // override-redirect. The latter keeps a window manager from placing or decorating the window.
  const uint32_t values[] = {screen->white_pixel, 1};
  xcb_create_window(probe_, XCB_COPY_FROM_PARENT, cover, root_, 50, 50, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(probe_, cover);
  Sync(probe_);
  // Reading the root window gives what is on the screen there, so this confirms that the cover
  // really hides ours before it is removed.
  ASSERT_EQ(PixelAt(probe_, root_, 100, 100), 0xFFFFFFu & screen->white_pixel);
  xcb_destroy_window(probe_, cover);
  // Once the removal is handled, the server has issued the exposure for our window, and the wait()
  // below has something to repaint.
  Sync(probe_);

  // The window has no background of its own: only the backend can put red back.
  EXPECT_TRUE(display_->wait(100).empty()) << "exposures are not input";
  EXPECT_EQ(PixelAt(probe_, root_, 100, 100), kRed);
}

TEST_F(X11DisplayTest, WaitWithNothingHappeningReturnsEmptyAfterTheTimeout) {
  display_->wait(0);  // whatever the start-up brought
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(display_->wait(50).empty());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The lower limit accepts a wait that ends slightly early through rounding; the upper one is
  // loose, so a slow machine passes and a hang does not.
  EXPECT_GE(elapsed, 45ms);
  EXPECT_LT(elapsed, 2s);
}

TEST_F(X11DisplayTest, ClicksArriveWithTheFlippedPosition) {
  // The bare server puts the window at the screen's top left, so screen and window coordinates agree.
  const auto events = RunAndCollect("xdotool mousemove 50 60 click 1");
  const auto buttons = OfKind(events, {Kind::ButtonDown, Kind::ButtonUp});
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].kind, Kind::ButtonDown);
  EXPECT_EQ(buttons[1].kind, Kind::ButtonUp);
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button, 1);
    EXPECT_EQ(b.pos, (Point{50, kHeight - 1 - 60}));
    EXPECT_NE(b.timeMs, 0u);
  }
}

TEST_F(X11DisplayTest, ButtonsAndWheelAreTranslated) {
  struct Case {
    int xButton;
    Kind kind;
    int button;
    int delta;
  };
  // X's middle button is 2 and its right button 3; the platform's right button is 2.
  const Case cases[] = {
      {1, Kind::ButtonDown, 1, 0}, {3, Kind::ButtonDown, 2, 0}, {2, Kind::ButtonDown, 3, 0},
      {4, Kind::Wheel, 1, 1},      {5, Kind::Wheel, 1, -1},
  };
  // Moved in a run of its own, so the motion is used up and each click below happens at a known
  // place, (5, 194) on the desktop.
  RunAndCollect("xdotool mousemove 5 5");
  for (const Case& c : cases) {
    SCOPED_TRACE("X button " + std::to_string(c.xButton));
    const auto events = OfKind(RunAndCollect("xdotool click " + std::to_string(c.xButton)),
                               {Kind::ButtonDown, Kind::ButtonUp, Kind::Wheel});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, c.kind);
    if (c.kind == Kind::Wheel) {
      EXPECT_EQ(events.size(), 1u) << "the wheel's release is not an event";
      EXPECT_EQ(events[0].delta, c.delta);
    } else {
      ASSERT_EQ(events.size(), 2u);
      EXPECT_EQ(events[0].button, c.button);
      EXPECT_EQ(events[1].button, c.button);
    }
    EXPECT_EQ(events[0].pos, (Point{5, kHeight - 1 - 5}));
  }
}

// The moves run through plain std::system() because RunAndCollect() would let the display read
// between them. The first wait() then finds three motions in a row and reports the last one, X
// (30, 40), as desktop (30, 159).
TEST_F(X11DisplayTest, ConsecutiveMotionsAreCompressed) {
  RunAndCollect("xdotool mousemove 5 5");
  // All three moves are queued before the display looks.
  ASSERT_EQ(std::system("xdotool mousemove 10 10 mousemove 20 20 mousemove 30 40 >/dev/null 2>&1"), 0);
  const auto events = display_->wait(1000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Motion);
  EXPECT_EQ(events[0].pos, (Point{30, kHeight - 1 - 40}));
}

TEST_F(X11DisplayTest, FocusChangesArrive) {
  const auto gained = OfKind(RunAndCollect("xdotool windowfocus --sync " + std::to_string(window_)),
                             {Kind::FocusGained, Kind::FocusLost});
  ASSERT_EQ(gained.size(), 1u);
  EXPECT_EQ(gained[0].kind, Kind::FocusGained);
  // Focusing the root window takes the focus away from ours. The exact count also rules out a
  // second report of the same change.
  const auto lost = OfKind(RunAndCollect("xdotool windowfocus --sync " + std::to_string(root_)),
                           {Kind::FocusGained, Kind::FocusLost});
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].kind, Kind::FocusLost);
}

TEST_F(X11DisplayTest, KeysArriveAsVirtualKeysAndCharacters) {
  struct Case {
    const char* keys;  // for xdotool key
    // A vk of 0 means the key has no virtual key and is known by its character; a chr of 0 means
    // it types nothing. Ctrl+c still reports 'c', not a control code, and the two Enter keys share
    // '\r' but differ in vk.
    uint16_t vk;
    uint32_t chr;
    bool shift, ctrl, alt;
  };
  const Case cases[] = {
      {"Tab", VK_TAB, '\t', false, false, false},
      {"shift+Tab", VK_BACKTAB, 0, true, false, false},
      {"Return", VK_NEWLINE, '\r', false, false, false},
      {"KP_Enter", VK_ENTER, '\r', false, false, false},
      {"Escape", VK_ESC, 0x1B, false, false, false},
      {"space", VK_SPACE, ' ', false, false, false},
      {"BackSpace", VK_BACKSPACE, 0x08, false, false, false},
      {"Delete", VK_DELETE, 0, false, false, false},
      {"Home", VK_HOME, 0, false, false, false},
      {"Next", VK_PAGEDOWN, 0, false, false, false},
      {"Up", VK_UP, 0, false, false, false},
      {"F1", VK_F1, 0, false, false, false},
      {"F12", VK_F12, 0, false, false, false},
      {"a", 0, 'a', false, false, false},
      {"shift+a", 0, 'A', true, false, false},
      {"ctrl+c", 0, 'c', false, true, false},
      {"alt+F4", VK_F4, 0, false, false, true},
  };
  FocusWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The last key of a combination is the one asked about; the modifiers come first.
    const auto keys = OfKind(RunAndCollect(std::string("xdotool key ") + c.keys), {Kind::Key});
    const InputEvent* down = nullptr;
    const InputEvent* up = nullptr;
    for (const auto& k : keys) {
      // Modifiers send key events of their own. Skipping them leaves one press and one release,
      // and the pointers stay valid because `keys` lives until the end of the loop's turn.
      if (k.vk == VK_SHIFT || k.vk == VK_CTRL || k.vk == VK_ALT) continue;
      (k.up ? up : down) = &k;
    }
    ASSERT_TRUE(down && up);
    EXPECT_EQ(down->vk, c.vk);
    EXPECT_EQ(down->chr, c.chr);
    EXPECT_EQ(down->shift, c.shift);
    EXPECT_EQ(down->ctrl, c.ctrl);
    EXPECT_EQ(down->alt, c.alt);
    EXPECT_EQ(up->vk, c.vk) << "a release reports what its press did";
    EXPECT_EQ(up->chr, c.chr);
  }
}

TEST_F(X11DisplayTest, ModifierKeysAndScanCodesAreReported) {
  FocusWindow();
  // xdotool releases the keys in the order it pressed them.
  const auto keys = OfKind(RunAndCollect("xdotool key shift+Tab"), {Kind::Key});
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].vk, VK_SHIFT);
  EXPECT_FALSE(keys[0].up);
  EXPECT_EQ(keys[1].vk, VK_BACKTAB);
  EXPECT_EQ(keys[1].scan, 15) << "the PC scan code of Tab";
  EXPECT_NE(keys[1].timeMs, 0u);
  EXPECT_EQ(keys[2].vk, VK_SHIFT);
  EXPECT_TRUE(keys[2].up);
  EXPECT_EQ(keys[3].vk, VK_BACKTAB) << "released after Shift, still the key it went down as";
  EXPECT_TRUE(keys[3].up);
  // The flags tell the state at the moment of the event, while vk is remembered from the press.
  // Translated afresh without Shift, this release would be VK_TAB and a program would see a key go
  // up that never went down.
  EXPECT_FALSE(keys[3].shift);
}

// Characters missing from the layout make xdotool remap a spare key for a moment: the
// backend follows the keymap change.
TEST_F(X11DisplayTest, TypedTextArrivesAsCharacters) {
  FocusWindow();
  std::u32string typed;
  for (const auto& k : OfKind(RunAndCollect("xdotool type 'aB\xC3\xA9\xE2\x82\xAC'"), {Kind::Key})) {
    // Releases carry the same character as their press and would double the text; the Shift
    // pressed for 'B' has no character and is left out.
    if (!k.up && k.chr) typed += static_cast<char32_t>(k.chr);
  }
  EXPECT_EQ(typed, U"aB\u00E9\u20AC");
}

TEST_F(X11DisplayTest, DeadKeysComposeWithTheNextKey) {
  FocusWindow();
  const auto keys = OfKind(RunAndCollect("xdotool key dead_acute e"), {Kind::Key});
  std::vector<uint32_t> typed;
  for (const auto& k : keys) {
    // Presses with character 0 are counted here as well, so the single 0xE9 (acute accent plus e)
    // means that the dead key gives no press event at all.
    if (!k.up) typed.push_back(k.chr);
  }
  EXPECT_EQ(typed, std::vector<uint32_t>{0xE9}) << "the dead key itself types nothing";
}

TEST_F(X11DisplayTest, DeleteWindowBecomesCloseRequestAndPingsAreAnswered) {
  // Pings come back to the root window, where a window manager listens.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // The answer to a ping is sent to the root window as an event, which reaches the probe only if
  // it has selected events there.
  xcb_change_window_attributes(probe_, root_, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t protocols = Atom(probe_, "WM_PROTOCOLS");
  const auto send = [&](xcb_atom_t protocol, xcb_timestamp_t time) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window_;
    m.type = protocols;
    m.data.data32[0] = protocol;
    m.data.data32[1] = time;
    m.data.data32[2] = window_;
    // With an empty event mask the server delivers the message to the client that created the
    // window, here the display, whatever events that client has selected.
    xcb_send_event(probe_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(probe_);
  };

  send(Atom(probe_, "_NET_WM_PING"), 1234);
  // The ping is answered inside this call, and a ping is not input, so nothing is returned.
  EXPECT_TRUE(display_->wait(200).empty());
  x11::Event pong;
  for (const auto until = std::chrono::steady_clock::now() + 1s;
       !pong && std::chrono::steady_clock::now() < until;) {
    x11::Event e(xcb_poll_for_event(probe_));
    // The mask on the root also brings notices about windows, which are dropped until the client
    // message turns up.
    if (e && x11::EventType(*e) == XCB_CLIENT_MESSAGE) pong = std::move(e);
    if (!e) std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(pong);
  const auto& answer = reinterpret_cast<const xcb_client_message_event_t&>(*pong);
  // The answer is the same message with its window changed to the root; the unchanged time ties it
  // to the ping.
  EXPECT_EQ(answer.window, root_);
  EXPECT_EQ(answer.data.data32[1], 1234u);

  send(Atom(probe_, "WM_DELETE_WINDOW"), 5678);
  const auto events = display_->wait(1000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::CloseRequest);
  EXPECT_EQ(events[0].timeMs, 5678u);
}

TEST_F(X11DisplayTest, BeepRingsWithItsToneAndRestoresTheUsersBell) {
  // The user's own bell.
  const uint32_t user[] = {440, 77};
  // As with window attributes, the values follow the order of the mask bits: pitch, then duration.
  xcb_change_keyboard_control(probe_, XCB_KB_BELL_PITCH | XCB_KB_BELL_DURATION, user);
  // XKB reports every ring with the tone it rang at.
  Reply<xcb_xkb_use_extension_reply_t>(
      xcb_xkb_use_extension_reply(probe_, xcb_xkb_use_extension(probe_, 1, 0), nullptr));
  xcb_xkb_select_events(probe_, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0,
                        XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0, 0, nullptr);
  // The server assigns the extension's event number at run time. XKB events share that one number
  // and are told apart by xkbType.
  const uint8_t xkbEvent = xcb_get_extension_data(probe_, &xcb_xkb_id)->first_event;
  // The display rings over another connection, so the selection must have taken effect first or
  // the ring could be missed.
  Sync(probe_);

  display_->alarm(WA_WARNING);
  display_->beep(1000, 120);
  display_->wait(50);
  std::vector<std::pair<int, int>> rings;
  for (const auto until = std::chrono::steady_clock::now() + 1s;
       rings.size() < 2 && std::chrono::steady_clock::now() < until;) {
    const x11::Event e(xcb_poll_for_event(probe_));
    if (!e) {
      std::this_thread::sleep_for(5ms);
      continue;
    }
    const auto& bell = reinterpret_cast<const xcb_xkb_bell_notify_event_t&>(*e);
    if (x11::EventType(*e) == xkbEvent && bell.xkbType == XCB_XKB_BELL_NOTIFY) {
      rings.emplace_back(bell.pitch, bell.duration);
    }
  }
  // The alarm rings with the user's tone and the beep with the one asked for. This order also
  // shows that beep() did not change the tone of the ring before it.
  EXPECT_EQ(rings, (std::vector<std::pair<int, int>>{{440, 77}, {1000, 120}}));

  const Reply<xcb_get_keyboard_control_reply_t> after(
      xcb_get_keyboard_control_reply(probe_, xcb_get_keyboard_control(probe_), nullptr));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->bell_pitch, 440);
  EXPECT_EQ(after->bell_duration, 77);
}

TEST_F(X11DisplayTest, ClipboardTextRoundTripsThroughTheSelection) {
  display_->setClipboard(
      "gr\xC3\xBC\xC3\x9F"
      "e");
  EXPECT_EQ(display_->clipboard(),
            "gr\xC3\xBC\xC3\x9F"
            "e");

  // A second desktop on its own connection asks the first, which answers from its event loop.
  auto other = MakeX11Display(100, 100);
  ASSERT_NE(other, nullptr);
  std::atomic<bool> stop = false;
  // clipboard() on the second display waits for the first to answer, which happens inside wait();
  // without this thread the request would go unanswered. The main thread leaves display_ alone
  // until join(), so it is used by one thread at a time.
  std::thread owner([&] {
    while (!stop) display_->wait(5);
  });
  const std::string fetched = other->clipboard();
  stop = true;
  owner.join();
  EXPECT_EQ(fetched,
            "gr\xC3\xBC\xC3\x9F"
            "e");

  // Taking the clipboard over tells the first owner, who then asks the new one.
  other->setClipboard("second");
  // Lets display_ read the notice that it no longer owns the selection; before that it could still
  // hand out its own old text.
  display_->wait(100);
  stop = false;
  std::thread newOwner([&] {
    while (!stop) other->wait(5);
  });
  const std::string fromOther = display_->clipboard();
  stop = true;
  newOwner.join();
  EXPECT_EQ(fromOther, "second");

  // With no owner at all the clipboard is empty, without waiting for an answer.
  other.reset();
  // Destroying the owner closes its connection, and the server then drops the selection. The limit
  // of 500 ms lies well under the wait for an owner that stays silent, which the next test
  // measures at 900 ms or more.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(display_->clipboard(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST_F(X11DisplayTest, InputArrivingWhileTheClipboardIsAskedForIsKeptForLater) {
  auto silent = MakeX11Display(100, 100);  // owns the clipboard but never answers
  ASSERT_NE(silent, nullptr);
  silent->setClipboard("unanswered");
  // Beside the silent one's window, which covers our top left corner.
  RunAndCollect("xdotool mousemove 150 150");
  // The delay puts the move into the middle of the clipboard request below, when the display is
  // reading the connection for an answer and comes across input instead.
  std::thread mover([] { std::system("sleep 0.2; xdotool mousemove 170 190 >/dev/null 2>&1"); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(display_->clipboard(), "");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  mover.join();
  EXPECT_GE(elapsed, 900ms) << "bounded wait for the answer";
  EXPECT_LT(elapsed, 1900ms) << "an owner that does not answer is not asked again";
  // A timeout of 0 leaves no time for new input, so the motion must have been kept during the
  // request. X row 190 is desktop row 9.
  const auto events = display_->wait(0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Motion);
  EXPECT_EQ(events[0].pos, (Point{170, kHeight - 1 - 190}));
}

TEST_F(X11DisplayTest, ClipboardWorksWithXclip) {
  if (!HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
  // xclip keeps serving its selection in the background until someone takes it over.
  ASSERT_EQ(std::system("printf 'from xclip \\303\\251' | xclip -selection clipboard -i"), 0);
  // xclip returns before its background copy has taken the selection: ask until it has.
  auto askUntil = [&](auto done) {
    std::string text;
    // Asks up to 40 times with 50 ms between, about two seconds of pauses in all. The last text is
    // returned even if it never satisfied `done`, so the caller's check fails and shows it.
    for (int i = 0; i < 40 && !done(text = display_->clipboard()); ++i) std::this_thread::sleep_for(50ms);
    return text;
  };
  EXPECT_EQ(askUntil([](const std::string& t) { return !t.empty(); }), "from xclip \xC3\xA9");

  // Longer than one request: xclip sends it in parts.
  const std::string big(5 << 20, 'x');
  // The process id keeps test runs that share the temporary directory apart.
  const auto file = std::filesystem::temp_directory_path() / ("x11_display_test_" + std::to_string(getpid()));
  std::ofstream(file, std::ios::binary) << big;
  ASSERT_EQ(std::system(("xclip -selection clipboard -i " + file.string()).c_str()), 0);
  // Sizes are compared instead of the text, so a mismatch prints two numbers and not megabytes.
  EXPECT_EQ(askUntil([&](const std::string& t) { return t.size() == big.size(); }).size(), big.size());

  display_->setClipboard("to xclip \xC3\xA9");
  RunAndCollect("xclip -selection clipboard -o -target UTF8_STRING > " + file.string());
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "to xclip \xC3\xA9");
  // STRING means Latin-1, so the accented letter has to arrive as the single byte E9 where
  // UTF8_STRING gave C3 A9.
  RunAndCollect("xclip -selection clipboard -o -target STRING > " + file.string());
  std::ifstream latin1(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(latin1), {}), "to xclip \xE9");
  std::filesystem::remove(file);
}

TEST(X11Framebuffer, PutCopiesTheAreaWithAndWithoutSharedMemory) {
  if (!HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  test::Xvfb server(kScreenWidth, kScreenHeight);
  ASSERT_FALSE(server.display().empty());
  setenv("DISPLAY", server.display().c_str(), 1);
  auto conn = x11::Connection::Open();
  ASSERT_NE(conn, nullptr);
  xcb_connection_t* c = conn->get();
  for (const auto sharing : {x11::Framebuffer::Sharing::WhenPossible, x11::Framebuffer::Sharing::Never}) {
    SCOPED_TRACE(sharing == x11::Framebuffer::Sharing::Never ? "copied" : "shared");
    auto fb = x11::Framebuffer::Create(*conn, 640, 480, sharing);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->shared(), sharing == x11::Framebuffer::Sharing::WhenPossible) << "Xvfb is local";
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The pixmap needs the depth of the image put into it, or the server refuses the copy; the
    // root window just tells it which screen is meant.
    xcb_create_pixmap(c, x11::Framebuffer::kDepth, pixmap, conn->screen().root, 640, 480);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    Fill(fb->surface(), {0, 0, 640, 480}, 0, 0, 1);
    fb->put(pixmap, gc, {0, 0, 640, 480});
    // With shared memory the server takes the pixels when it handles the request, not when put()
    // is called. Filling with red before it has read them could turn the blue copy red.
    fb->awaitRead();
    Fill(fb->surface(), {0, 0, 640, 480}, 1, 0, 0);
    // This area counts from the top left, unlike the desktop's. In a 640 x 480 image just 40 x 80
    // pixels of it remain, from (600, 400) to (639, 479).
    fb->put(pixmap, gc, {600, 400, 100, 100});  // reaches past the edge: clipped
    // Reading over the same connection needs no extra wait, because the server handles the put
    // before it.
    EXPECT_EQ(PixelAt(c, pixmap, 599, 399), kBlue);
    EXPECT_EQ(PixelAt(c, pixmap, 600, 400), kRed);
    EXPECT_EQ(PixelAt(c, pixmap, 639, 479), kRed);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
  }
}

// An event that came in with a reply (the display asks the server things between its
// reads) waits in XCB's queue, not on the socket: waiting for input must still see it, or
// the program sleeps through a close request until the next event.
TEST(X11Connection, AnEventReadWithAReplyEndsTheNextBlock) {
  if (!HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  test::Xvfb server(kScreenWidth, kScreenHeight);
  ASSERT_FALSE(server.display().empty());
  setenv("DISPLAY", server.display().c_str(), 1);
  auto conn = x11::Connection::Open();
  ASSERT_NE(conn, nullptr);
  xcb_connection_t* c = conn->get();
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, conn->screen().root, 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, conn->screen().root_visual, 0, nullptr);
  // The window must exist at the server before the other connection names it as a destination.
  conn->sync();

  xcb_connection_t* other = xcb_connect(server.display().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = window;
  m.type = XCB_ATOM_STRING;
  xcb_send_event(other, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  // A reply shows that the server has handled the send, so the event is on its way to the first
  // connection before this one closes. xcb replies are allocated with malloc and released by the
  // caller.
  free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  xcb_disconnect(other);

  // The server sent the event before this reply, so reading the reply takes both off the socket. A
  // block() that watched the socket alone would then sleep until its deadline.
  conn->sync();  // reads the client message in with its reply
  EXPECT_TRUE(conn->block(std::chrono::steady_clock::now() + 3s)) << "slept on a queued event";
  const x11::Event e = conn->poll();
  ASSERT_TRUE(e);
  EXPECT_EQ(x11::EventType(*e), XCB_CLIENT_MESSAGE);
}

TEST(X11Text, MalformedUtf8IsReplacedNotTrusted) {
  struct Case {
    std::string_view in;
    // 0 stands for no valid character at the start, which covers the empty string as well as
    // malformed input.
    char32_t first;
  };
  const Case cases[] = {
      {"plain", U'p'},
      {"\xC3\xA9t\xC3\xA9", U'\u00E9'},
      {"\xF0\x9F\x98\x80", U'\U0001F600'},
      {"\xC3", 0},              // cut short
      {"\xC0\xAF", 0},          // overlong '/'
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
    EXPECT_EQ(x11::FirstCodePoint(c.in), c.first);
  }
  // The two question marks have different causes: the euro sign is valid but beyond Latin-1, and
  // the lone FF is not UTF-8 at all.
  EXPECT_EQ(x11::Utf8ToLatin1("\xC3\xA9\xE2\x82\xAC\xFF"), "\xE9??");
  // A Latin-1 byte of 0x80 or more becomes two bytes: E9 is split into its top two bits, giving
  // C3, and its low six, giving A9. ASCII passes through unchanged.
  EXPECT_EQ(x11::Latin1ToUtf8("\xE9"
                              "a"),
            "\xC3\xA9"
            "a");
}

}  // namespace
}  // namespace pm
