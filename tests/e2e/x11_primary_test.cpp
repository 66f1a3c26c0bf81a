// The primary selection on a real X server: text selected by a drag in the program is
// what other clients read as PRIMARY, and a middle click pastes it, copying, never
// moving, what was selected.
#include <gtest/gtest.h>

#include <poll.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <cstring>
#include <iostream>
#include <thread>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/xvfb.h"

namespace {

using e2e::json;
using e2e::Point;

template <typename F>
bool WaitUntil(F done) {
  for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
}

constexpr int kEntryField = 1001, kTopMle = 1002;

class X11PrimaryTest : public e2e::X11Session {
 protected:
  // What `xclip` reads as the PRIMARY selection.
  std::string primary() {
    const std::string out = program_->path("primary.txt");
    EXPECT_EQ(server_->run("sh -c 'xclip -o -selection primary > " + out + "'"), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void middleClick(Point p) { xdo("mousemove --sync " + XPos(p) + " click 2"); }
  // A drag along a window's text from its left edge, a few pixels down from its top.
  void dragAlong(const json& w) {
    const int x = w.at("x").get<int>(), top = w.at("y").get<int>() + w.at("cy").get<int>() - 1;
    const int y = w.at("class") == "WC_MLE" ? top - 8 : top - w.at("cy").get<int>() / 2;
    drag({x + 3, y}, {x + w.at("cx").get<int>() - 4, y});
  }
};

TEST_F(X11PrimaryTest, ADragSetsPrimaryAndAMiddleClickPastesIt) {
  if (!test::HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
  const json start =
      Start({"type hello world", "dump start.json", "wait 8000", "dump after.json"}, "start.json");
  ASSERT_NE(window_, 0u) << "no folvex window on the X server";
  const json field = e2e::Get(start, "WC_ENTRYFIELD", kEntryField);
  const json mle = e2e::Get(start, "WC_MLE", kTopMle);
  ASSERT_TRUE(field.is_object() && mle.is_object());

  dragAlong(field);
  EXPECT_EQ(primary(), "hello world");
  middleClick(e2e::Centre(mle));
  // The MLE's text selected by a drag, then pasted at the start of the entry field.
  dragAlong(mle);
  EXPECT_EQ(primary(), "hello world");
  middleClick({field.at("x").get<int>() + 2, e2e::Centre(field).y});

  const json after = program_->waitForJson("after.json");
  EXPECT_EQ(e2e::Get(after, "WC_MLE", kTopMle).at("text"), "hello world") << "the MLE kept its text";
  EXPECT_EQ(e2e::Get(after, "WC_ENTRYFIELD", kEntryField).at("text"), "hello worldhello world");
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

// An owner of PRIMARY that answers with a long text in parts (INCR) and sends each
// one-byte part 900 ms after the last was taken, for as long as it is taken: for ever.
class SlowPrimaryOwner {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SlowPrimaryOwner(const std::string& display)
      : c_(xcb_connect(display.c_str(), nullptr)), thread_([this] { serve(); }) {}
  ~SlowPrimaryOwner() {
    stop_ = true;
    thread_.join();
    xcb_disconnect(c_);
  }
  bool claimed() const { return claimed_; }
  // Seconds from the request to the last part the requestor took; -1 before any request.
  double readingSeconds() const { return readingMs_ / 1000.0; }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
  }

  void serve() {
    if (xcb_connection_has_error(c_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t incr = atom("INCR"), utf8 = atom("UTF8_STRING");
    xcb_set_selection_owner(c_, w, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, XCB_ATOM_PRIMARY), nullptr);
    claimed_ = owner && owner->owner == w;
    free(owner);
    xcb_window_t requestor = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    Clock::time_point asked{}, nextPart = Clock::time_point::max();
    while (!stop_) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const auto type = e->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
          const auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
          xcb_selection_notify_event_t n{};
          n.response_type = XCB_SELECTION_NOTIFY;
          n.time = r->time, n.requestor = r->requestor, n.selection = r->selection, n.target = r->target;
          if (r->target == utf8 && requestor == XCB_NONE) {
            requestor = r->requestor, property = r->property;
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE, size = 1000;
            xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &events);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1, &size);
            n.property = property;
            asked = Clock::now();
          }
          char wire[32] = {};
          memcpy(wire, &n, sizeof n);
          xcb_send_event(c_, 0, n.requestor, XCB_EVENT_MASK_NO_EVENT, wire);
        } else if (type == XCB_PROPERTY_NOTIFY) {
          const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
          if (p->window == requestor && p->atom == property && p->state == XCB_PROPERTY_DELETE) {
            readingMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
            nextPart = Clock::now() + std::chrono::milliseconds(900);
          }
        }
        free(e);
      }
      if (Clock::now() >= nextPart) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8, 1, "x");
        nextPart = Clock::time_point::max();
      }
      xcb_flush(c_);
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&fd, 1, 20);
    }
  }

  xcb_connection_t* c_;
  std::atomic<bool> stop_ = false, claimed_ = false;
  std::atomic<long> readingMs_ = -1;
  std::thread thread_;
};

// A middle click while PRIMARY's owner sends its text a byte every 0.9 s: the program
// answers input all the while (a window manager's pings, keys typed into the field),
// and gives the paste up at the transfer's deadline (10 s) with nothing pasted, instead
// of waiting for as long as the owner keeps sending.
TEST_F(X11PrimaryTest, APasteFromAnOwnerThatNeverFinishesIsGivenUpAtItsDeadline) {
  const json start = Start({"type abc", "dump start.json", "wait 16000", "dump after.json"}, "start.json");
  ASSERT_NE(window_, 0u) << "no folvex window on the X server";
  const json field = e2e::Get(start, "WC_ENTRYFIELD", kEntryField);
  ASSERT_TRUE(field.is_object());
  SlowPrimaryOwner owner(server_->display());
  ASSERT_TRUE(WaitUntil([&] { return owner.claimed(); })) << "the slow owner did not take PRIMARY";

  const auto clicked = std::chrono::steady_clock::now();
  middleClick({field.at("x").get<int>() + field.at("cx").get<int>() - 3, e2e::Centre(field).y});
  int slowest = 0;
  bool typed = false;
  // Past the deadline by more than a part's pause, so that a paste still reading shows.
  while (std::chrono::steady_clock::now() - clicked < std::chrono::milliseconds(13500)) {
    const int ms = server_->pingMs(window_, 5000);
    EXPECT_GE(ms, 0) << "no answer to a ping while the paste waits";
    slowest = std::max(slowest, ms);
    if (!typed && std::chrono::steady_clock::now() - clicked > std::chrono::seconds(3)) {
      xdo("type --window " + std::to_string(window_) + " zz");
      typed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::cout << "slowest ping " << slowest << " ms; parts taken for " << owner.readingSeconds() << " s\n";
  EXPECT_LT(slowest, 3000);
  EXPECT_GT(owner.readingSeconds(), 5) << "the paste did not read the parts as they came";
  EXPECT_LT(owner.readingSeconds(), 12) << "the paste was not given up at its deadline";

  const json after = program_->waitForJson("after.json", 20000);
  ASSERT_FALSE(after.is_null());
  EXPECT_EQ(e2e::Get(after, "WC_ENTRYFIELD", kEntryField).at("text"), "abczz")
      << "the keys typed meanwhile went in, and nothing of the unfinished paste";
  EXPECT_EQ(CloseHostWindow().exitCode, 0);
}

}  // namespace
