// The program's frame on the desktop, driven headless as a user would: moving and
// sizing with the mouse, minimise, maximise and restore, the system menu and its keys,
// and the Window List.
#include <gtest/gtest.h>
#include <os2.h>

#include <cairo.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "e2e/desktop_dump.h"
#include "support/run.h"

namespace {

using e2e::At;
using e2e::Centre;
using e2e::json;
using e2e::Point;

// Runs the program under scripted mouse and keyboard input and checks the window dumps taken on
// the way. After or test::Run plays a script, Frame picks the program's windows out of a dump, and
// the tests compare their boxes and states with Start, the cached result of one undisturbed run.
// Mouse positions are mostly worked out from an earlier dump, which relies on every fresh run
// laying its windows out alike. Window coordinates have their origin at the lower left and y grows
// upwards.
constexpr int kWidth = 1024, kHeight = 768;

// The lower left corner and the size of a window; the defaulted comparison lets EXPECT_EQ check
// all four numbers at once.
struct Box {
  int x, y, cx, cy;
  bool operator==(const Box&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a Box in failure
// messages, so it has to stay in Box's namespace.
void PrintTo(const Box& b, std::ostream* os) {
  *os << "{" << b.x << ", " << b.y << ", " << b.cx << ", " << b.cy << "}";
}

Box BoxOf(const json& w) { return {w["x"], w["y"], w["cx"], w["cy"]}; }

// What a window missing from a dump reads as, so that a test fails rather than crashes.
const json kNoWindow = {
    {"hwnd", -1}, {"class", ""}, {"id", -1},   {"x", 0},           {"y", 0},
    {"cx", 0},    {"cy", 0},     {"style", 0}, {"visible", false}, {"children", json::array()}};

// The program's frame in a dump and the windows inside it.
struct Frame {
  // These are copies, so a Frame stays valid after the dump it was built from is gone. A window
  // that isn't found keeps the placeholder.
  json frame = kNoWindow, client = kNoWindow, notebook = kNoWindow, titleBar = kNoWindow, sysMenu = kNoWindow,
       minMax = kNoWindow, page1 = kNoWindow;
  json dump;

  explicit Frame(const json& d) : dump(d) {
    // The frame is recognised by the client inside it and not by its title, so that a frame whose
    // start-up failed before it was titled is found too.
    for (const json& top : e2e::TopWindows(d))
      if (e2e::FindWindow(top, [](const json& w) { return w.value("class", "") == "NoteBookSample"; }))
        frame = top;
    if (frame["hwnd"] == -1) {
      ADD_FAILURE() << "the program's frame is not in the dump";
      // An empty dump keeps later reads of its keys working. Its active value of 0 differs from
      // the placeholder's hwnd of -1, so active() answers false.
      dump = {{"active", 0}, {"focus", 0}, {"windows", json::array()}};
      return;
    }
    for (const json& c : frame["children"]) {
      if (c["class"] == "NoteBookSample") client = c;
      if (c["class"] == "WC_TITLEBAR") titleBar = c;
      // The system menu and the minimise/maximise buttons are both of class WC_MENU, so the frame
      // ID has to tell them apart.
      if (c["class"] == "WC_MENU" && c["id"] == FID_SYSMENU) sysMenu = c;
      if (c["class"] == "WC_MENU" && c["id"] == FID_MINMAX) minMax = c;
    }
    if (const json* n = e2e::FindIn(d, "WC_NOTEBOOK")) notebook = *n;
    // 1000 is DLG_PAGE1, the ID of the first page's dialog.
    if (const json* p = e2e::FindIn(d, "WC_FRAME", 1000)) page1 = *p;
  }
  Box box() const { return BoxOf(frame); }
  bool minimized() const { return (frame["style"].get<uint32_t>() & WS_MINIMIZED) != 0; }
  bool maximized() const { return (frame["style"].get<uint32_t>() & WS_MAXIMIZED) != 0; }
  bool active() const { return dump["active"] == frame["hwnd"]; }
  // The two buttons share one window, each taking half: with x 500 and cx 40, minimise is clicked
  // at 510 and maximise at 530.
  Point minButton() const { return {minMax["x"].get<int>() + minMax["cx"].get<int>() / 4, Centre(minMax).y}; }
  Point maxButton() const {
    return {minMax["x"].get<int>() + minMax["cx"].get<int>() * 3 / 4, Centre(minMax).y};
  }
  // The first entry field of the first page, where the focus starts.
  json entry() const {
    const json* e =
        e2e::FindWindow(page1, [](const json& w) { return w.value("class", "") == "WC_ENTRYFIELD"; });
    return e ? *e : json(nullptr);
  }
};

// A top-level popup menu in the dump, or null.
json Menu(const json& dump) {
  // Only top windows are looked at, because the frame's own system menu and buttons are WC_MENU
  // windows as well but lie inside the frame.
  for (const json& top : e2e::TopWindows(dump))
    if (top["class"] == "WC_MENU" && top.contains("items")) return top;
  return nullptr;
}

// The Window List's client, or null.
json WindowList(const json& dump) {
  const json* w = e2e::FindIn(dump, "PM_WindowList");
  return w ? *w : json(nullptr);
}

// Runs a script with `dump end.json` after it and answers that dump.
json After(std::vector<std::string> script, const std::string& faults = "") {
  // The script is taken by value, so the added line doesn't reach the caller's copy; some tests
  // extend the same script again.
  script.push_back("dump end.json");
  const auto r = test::Run({.script = script, .faults = faults});
  // FolvexMain answers 1 after a failed start-up, which an injected fault may well cause, so a
  // nonzero exit is accepted when faults are given.
  EXPECT_TRUE(r.exitCode == 0 || !faults.empty()) << r.stderrText;
  return r.json("end.json");
}

// The run is made on first use and kept for the rest of the test process. Callers share it as
// const, since a change would shift the baseline of later tests.
const Frame& Start() {
  static std::optional<Frame> start;
  if (!start) start.emplace(After({}));
  return *start;
}

// The client and the notebook fill the frame inside its border and title bar, and the
// top page's dialog grows and shrinks with the page.
void ExpectInsideFitsTheFrame(const Frame& now, const char* why) {
  const Frame& s = Start();
  // The distances between client and frame edges must stay as they were at the start. If a frame
  // 600 wide holds a client 592 wide, a frame of 660 must hold one of 652.
  const Box f = now.box(), f0 = s.box(), c = BoxOf(now.client), c0 = BoxOf(s.client);
  EXPECT_EQ(c,
            (Box{f.x + (c0.x - f0.x), f.y + (c0.y - f0.y), f.cx - (f0.cx - c0.cx), f.cy - (f0.cy - c0.cy)}))
      << why;
  EXPECT_EQ(BoxOf(now.notebook), c) << why;
  // The dialog changes by as many pixels as the frame but stops at zero: one 400 wide is expected
  // at 0, not -100, when the frame loses 500.
  EXPECT_EQ(now.page1["cx"], std::max(0, s.page1["cx"].get<int>() + (f.cx - f0.cx))) << why;
  EXPECT_EQ(now.page1["cy"], std::max(0, s.page1["cy"].get<int>() + (f.cy - f0.cy))) << why;
}

TEST(FrameTracking, TitleBarMovesAndEveryBorderSizes) {
  const Box f = Start().box();
  // Right and top are the last pixels within the frame: x 100 and cx 600 give 699. The rows grab
  // one pixel further in, so the press lands on the border and not on its outermost line.
  const int right = f.x + f.cx - 1, top = f.y + f.cy - 1, midX = f.x + f.cx / 2, midY = f.y + f.cy / 2;
  // Sizing must leave the opposite edge alone. Dragging the left border by -30 therefore lowers x
  // by 30 and also adds 30 to cx, while the right border changes cx only. A drag that starts
  // inside the client must change nothing.
  const struct {
    const char* what;
    Point from;
    int dx, dy;
    Box expected;
  } rows[] = {
      {"title bar", Centre(Start().titleBar), 100, 50, {f.x + 100, f.y + 50, f.cx, f.cy}},
      {"right border", {right - 1, midY}, 60, 0, {f.x, f.y, f.cx + 60, f.cy}},
      {"left border", {f.x + 1, midY}, -30, 0, {f.x - 30, f.y, f.cx + 30, f.cy}},
      {"bottom border", {midX, f.y + 1}, 0, -10, {f.x, f.y - 10, f.cx, f.cy + 10}},
      {"top border", {midX, top - 1}, 0, 20, {f.x, f.y, f.cx, f.cy + 20}},
      {"bottom right corner", {right - 1, f.y + 1}, 40, -15, {f.x, f.y - 15, f.cx + 40, f.cy + 15}},
      {"inside the client", {midX, midY}, 50, 50, f},
  };
  for (const auto& row : rows) {
    // Each row starts the program afresh, so the drags don't add up.
    const Frame now(After({"drag " + std::to_string(row.from.x) + " " + std::to_string(row.from.y) + " " +
                           std::to_string(row.from.x + row.dx) + " " + std::to_string(row.from.y + row.dy)}));
    EXPECT_EQ(now.box(), row.expected) << row.what;
    ExpectInsideFitsTheFrame(now, row.what);
  }
}

TEST(FrameTracking, SizingStopsAtAMinimumThatKeepsTheTitleBarUsable) {
  const Box f = Start().box();
  // The right border is dragged to x 0, much further than the frame can shrink, so the width
  // reached is the minimum.
  const Frame now(
      After({At("drag", {f.x + f.cx - 2, f.y + f.cy / 2}) + " 0 " + std::to_string(f.y + f.cy / 2)}));
  EXPECT_EQ(now.box().x, f.x);
  // The bound follows the title bar's height: a bar 20 high asks for a frame at least 60 wide.
  EXPECT_GE(now.box().cx, 3 * Start().titleBar["cy"].get<int>());
  EXPECT_LT(now.box().cx, f.cx);
  ExpectInsideFitsTheFrame(now, "smallest");
}

TEST(FrameButtons, MinimiseShowsTheIconAndADoubleClickOnItRestores) {
  const Frame& s = Start();
  const auto r = test::Run({.script = {At("click", s.minButton()), "dump icon.json", "shot icon.png"}});
  const Frame icon(r.json("icon.json"));
  ASSERT_TRUE(icon.minimized());
  EXPECT_FALSE(icon.active());
  // The windows inside still exist while minimised, so it is their visibility that is checked and
  // not their absence.
  for (const json* inside : {&icon.client, &icon.titleBar, &icon.sysMenu, &icon.minMax})
    EXPECT_FALSE((*inside)["visible"].get<bool>());
  const Box cell = icon.box();
  // The bounds are 256 and 192 pixels, measured to the cell's right and top edges, so the whole
  // cell must lie in that corner.
  EXPECT_LT(cell.x + cell.cx, kWidth / 4) << "on the desktop's lower left";
  EXPECT_LT(cell.y + cell.cy, kHeight / 4);

  // The 32 x 32 icon at the top of the cell, its title in light text below it.
  cairo_surface_t* shot = cairo_image_surface_create_from_png(r.path("icon.png").c_str());
  ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shot));
  // Cairo gives the stride in bytes, and dividing by 4 turns it into 32-bit pixels to match the
  // pointer's type.
  const int stride = cairo_image_surface_get_stride(shot) / 4;
  // Counts matching pixels in a band of rows across the cell, with fromTop measured down from the
  // cell's top edge. The mask drops the top byte, so the predicates see only the colour.
  const auto count = [&](int fromTop, int rows, auto match) {
    int n = 0;
    // Image rows run downwards while window coordinates run upwards, so the cell's top is flipped:
    // y 10 and cy 70 on a desktop 768 high start at image row 688.
    for (int y = kHeight - cell.y - cell.cy + fromTop; y < kHeight - cell.y - cell.cy + fromTop + rows; ++y)
      for (int x = cell.x; x < cell.x + cell.cx; ++x) n += match(pixels[y * stride + x] & 0xFFFFFF);
    return n;
  };
  constexpr uint32_t kDesktop = 0x008080;
  // Rows 4 to 35 of the cell hold the icon and those from 38 on the title. Both checks use a lower
  // limit, not an exact count, so they don't depend on the precise drawing.
  EXPECT_GT(count(4, 32, [](uint32_t p) { return p != kDesktop; }), 200) << "the icon";
  EXPECT_GT(count(38, cell.cy - 38, [](uint32_t p) { return p == 0xFFFFFF; }), 50) << "the title";
  cairo_surface_destroy(shot);

  // A new run repeats the click and then double-clicks where the first run's dump showed the icon.
  const Frame restored(After({At("click", s.minButton()), At("dblclick", Centre(icon.frame))}));
  EXPECT_FALSE(restored.minimized());
  EXPECT_EQ(restored.box(), s.box());
  EXPECT_TRUE(restored.active());
  EXPECT_EQ(restored.dump["focus"], s.entry().at("hwnd")) << "the focus comes back where it was";
  EXPECT_TRUE(restored.client["visible"].get<bool>());
}

TEST(FrameButtons, MaximiseAndRestoreByTheButtonAndByTheTitleBar) {
  const Frame& s = Start();
  const Frame max(After({At("click", s.maxButton())}));
  ASSERT_TRUE(max.maximized());
  // The border goes past the desktop's edges; the client fills the rest.
  const Box c = BoxOf(max.client);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(c.cx, kWidth);
  // The title bar and the client together take up the full height, as the top border is off the
  // desktop.
  EXPECT_EQ(c.cy + max.titleBar["cy"].get<int>(), kHeight);
  EXPECT_EQ(BoxOf(max.notebook), c);

  // The first line of each script maximises and the second restores. The second takes its position
  // from max, because the title bar and buttons have moved by then.
  const struct {
    const char* how;
    std::vector<std::string> script;
  } rows[] = {
      {"the button", {At("click", s.maxButton()), At("click", max.maxButton())}},
      {"the title bar", {At("dblclick", Centre(s.titleBar)), At("dblclick", Centre(max.titleBar))}},
  };
  for (const auto& row : rows) {
    // The dump in between proves that the first step took effect; without it, a frame that ignored
    // both steps would pass as restored.
    const auto r = test::Run({.script = {row.script[0], "dump max.json", row.script[1], "dump back.json"}});
    EXPECT_TRUE(Frame(r.json("max.json")).maximized()) << row.how;
    const Frame back(r.json("back.json"));
    EXPECT_FALSE(back.maximized()) << row.how;
    EXPECT_EQ(back.box(), s.box()) << row.how;
    ExpectInsideFitsTheFrame(back, row.how);
  }
  // A maximised frame stays where it is.
  EXPECT_EQ(Frame(After({At("click", s.maxButton()), At("drag", Centre(max.titleBar)) + " 500 300"})).box(),
            max.box());
}

TEST(SystemMenu, OffersTheCommandsThatApplyWithTheirKeys) {
  // The items in menu order, where the tilde marks the letter that chooses the item: n for
  // Mi~nimize, x for Ma~ximize. Other checks count on these positions, such as 4 for Maximize and
  // 5 for Close.
  const std::vector<std::string> texts = {"~Restore",  "~Move",  "~Size",       "Mi~nimize",
                                          "Ma~ximize", "~Close", "~Window list"};
  const struct {
    const char* state;
    std::vector<std::string> script;
    // Runs parallel to texts. A maximised frame offers Restore but not Move, Size or Maximize; a
    // normal one offers everything except Restore.
    std::vector<bool> enabled;
  } rows[] = {
      {"normal, by its button",
       {At("click", Centre(Start().sysMenu))},
       {false, true, true, true, true, true, true}},
      {"normal, by Alt+Space", {"key Alt+Space"}, {false, true, true, true, true, true, true}},
      {"maximised", {"key Alt+F10", "key Alt+Space"}, {true, false, false, true, false, true, true}},
  };
  for (const auto& row : rows) {
    const json end = After(row.script);
    const json menu = Menu(end);
    ASSERT_FALSE(menu.is_null()) << row.state;
    // An assertion and not an expectation, because the loop below indexes the items by the size of
    // texts.
    ASSERT_EQ(menu["items"].size(), texts.size()) << row.state;
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(menu["items"][i]["text"], texts[i]) << row.state;
      EXPECT_EQ(menu["items"][i]["enabled"], row.enabled[i]) << row.state << " " << texts[i];
    }
    EXPECT_EQ(menu["items"][5]["accel"], "Alt+F4");
    // It opens just below the system-menu button.
    EXPECT_EQ(menu["y"].get<int>() + menu["cy"].get<int>(), Frame(end).sysMenu["y"].get<int>()) << row.state;
  }
  // Escape closes it and gives the keys back.
  const json closed = After({"key Alt+Space", "key Escape"});
  EXPECT_TRUE(Menu(closed).is_null());
  // The focus must be back on the entry field that had it at the start, not merely away from the
  // menu.
  EXPECT_EQ(closed["focus"], Start().entry().at("hwnd"));
}

TEST(SystemMenu, EveryItemAndItsAcceleratorDoesItsCommand) {
  const Frame& s = Start();
  const Box f = s.box();
  // The state a script must end in. Ended means that the program is gone, so there is no final
  // dump to look at.
  enum class Then { Normal, Minimized, Maximized, WindowList, Ended };
  // The expected boxes rest on 8 pixels for each arrow key: two Rights and an Up move the frame by
  // 16 and 8. When sizing, Down lowers the bottom border, so y drops by 8 and cy grows by 8 while
  // the top edge stays put.
  const struct {
    const char* what;
    std::vector<std::string> script;
    Then then;
    Box box;  // for Normal
  } rows[] = {
      {"Move by keys",
       {"key Alt+Space", "key m", "key Right", "key Right", "key Up", "key Enter"},
       Then::Normal,
       {f.x + 16, f.y + 8, f.cx, f.cy}},
      {"Move cancelled", {"key Alt+Space", "key m", "key Left", "key Escape"}, Then::Normal, f},
      {"Move by Alt+F7", {"key Alt+F7", "key Down", "key Enter"}, Then::Normal, {f.x, f.y - 8, f.cx, f.cy}},
      {"Size by keys",
       {"key Alt+Space", "key s", "key Right", "key Down", "key Enter"},
       Then::Normal,
       {f.x, f.y - 8, f.cx + 8, f.cy + 8}},
      {"Size by Alt+F8", {"key Alt+F8", "key Left", "key Enter"}, Then::Normal, {f.x, f.y, f.cx - 8, f.cy}},
      {"Minimize", {"key Alt+Space", "key n"}, Then::Minimized, {}},
      {"Minimize by Alt+F9", {"key Alt+F9"}, Then::Minimized, {}},
      {"Maximize", {"key Alt+Space", "key x"}, Then::Maximized, {}},
      {"Maximize by a click", {"key Alt+Space", "click-item 4"}, Then::Maximized, {}},
      {"Restore", {"key Alt+F10", "key Alt+Space", "key r"}, Then::Normal, f},
      {"Restore by Alt+F5", {"key Alt+F10", "key Alt+F5"}, Then::Normal, f},
      {"Window list", {"key Alt+Space", "key w"}, Then::WindowList, {}},
      {"Close", {"key Alt+Space", "key c"}, Then::Ended, {}},
      {"Close by Alt+F4", {"key Alt+F4"}, Then::Ended, {}},
  };
  // Where an item of the open menu is, from the menu's rectangle: rows of equal height.
  const json menu = Menu(After({"key Alt+Space"}));
  // Gives the middle of item i, counted from 0 at the top, leaving 4 pixels for the menu's border
  // above and below. With y 300, cy 148 and 7 items a row is 20 high, so item 4 is at 300 + 148 -
  // 4 - 80 - 10 = 354.
  const auto itemAt = [&](int i) {
    const int rowCy = (menu["cy"].get<int>() - 8) / static_cast<int>(menu["items"].size());
    return Point{Centre(menu).x, menu["y"].get<int>() + menu["cy"].get<int>() - 4 - rowCy * i - rowCy / 2};
  };
  for (const auto& row : rows) {
    std::vector<std::string> script;
    // "click-item 4" is a notation of this table only and becomes a real click here, once the menu
    // has been measured. The number starts after the 11 characters of the prefix.
    for (const std::string& line : row.script)
      script.push_back(line.starts_with("click-item ") ? At("click", itemAt(std::stoi(line.substr(11))))
                                                       : line);
    script.push_back("dump end.json");
    const auto r = test::Run({.script = script});
    EXPECT_EQ(r.exitCode, 0) << row.what << r.stderrText;
    if (row.then == Then::Ended) {
      EXPECT_FALSE(r.json("end.json").is_object()) << row.what << ": the program ended before the dump";
      // The WinDestroyWindow call shows that the message loop ended and FolvexMain went on to its
      // teardown, so the program didn't just stop.
      EXPECT_FALSE(r.calls("WinDestroyWindow").empty()) << row.what;
      continue;
    }
    const json end = r.json("end.json");
    const Frame now(end);
    EXPECT_TRUE(Menu(end).is_null()) << row.what << ": the menu closes";
    // Each state is compared with the row's in both directions, so a command that also minimises,
    // maximises or opens the Window List by mistake fails too.
    EXPECT_EQ(now.minimized(), row.then == Then::Minimized) << row.what;
    EXPECT_EQ(now.maximized(), row.then == Then::Maximized) << row.what;
    EXPECT_EQ(!WindowList(end).is_null(), row.then == Then::WindowList) << row.what;
    if (row.then == Then::Normal) {
      EXPECT_EQ(now.box(), row.box) << row.what;
      ExpectInsideFitsTheFrame(now, row.what);
      EXPECT_EQ(end["focus"], s.entry().at("hwnd")) << row.what << ": the keys go back to the page";
    }
  }
}

TEST(WindowList, ListsTheTaskFramesAndSwitchesToOneHowEverItIsHidden) {
  const Frame& s = Start();
  const struct {
    const char* what;
    std::string faults;
    std::vector<std::string> before;
    // The text expected in the list: the title, then the state in brackets. The hidden frame has
    // no title before the bracket, because FolvexMain sets it only after the first page and the
    // frame's position have succeeded.
    std::string label;
    std::string choose;
  } rows[] = {
      {"shown", "", {}, e2e::kTitle, "key Enter"},
      {"minimised", "", {At("click", s.minButton())}, std::string(e2e::kTitle) + " (minimized)", "key Enter"},
      {"maximised", "", {"key Alt+F10"}, e2e::kTitle, "key s"},
      {"minimised, double-clicked",
       "",
       {"key Alt+F9"},
       std::string(e2e::kTitle) + " (minimized)",
       "dblclick-row"},
      // Start-up failed before the frame was placed, titled or shown.
      {"hidden", "BKM_QUERYPAGEID@1", {}, " (hidden)", "key Enter"},
      {"dragged off the desktop",
       "",
       {"drag " + std::to_string(Centre(s.titleBar).x) + " " + std::to_string(Centre(s.titleBar).y) +
        " 3000 3000"},
       e2e::kTitle,
       "key Enter"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> script = row.before;
    script.push_back("key Ctrl+Escape");
    // Each row takes two runs. This one stops with the list open to check its contents; the later
    // one repeats the steps and makes the choice. The lambda adds the dump to a copy, so script
    // stays fit for the second run.
    const auto listed = test::Run({.script =
                                       [&] {
                                         auto probe = script;
                                         probe.push_back("dump list.json");
                                         return probe;
                                       }(),
                                   .faults = row.faults});
    const json listDump = listed.json("list.json");
    const json list = WindowList(listDump);
    ASSERT_FALSE(list.is_null()) << row.what;
    // The whole array is compared, so the program's frame must be the only entry and the Window
    // List must not list itself.
    EXPECT_EQ(list["entries"], json::array({row.label})) << row.what;
    const json* listFrame = e2e::TopFrame(listDump, "Window List");
    ASSERT_NE(listFrame, nullptr);
    EXPECT_EQ(listDump["active"], (*listFrame)["hwnd"]) << row.what;

    if (row.choose == "dblclick-row") {
      // 12 pixels below the top edge of the list's client falls on its first row, the only one
      // there is.
      script.push_back(At("dblclick", {Centre(list).x, list["y"].get<int>() + list["cy"].get<int>() - 12}));
    } else {
      script.push_back(row.choose);
    }
    const Frame now(After(script, row.faults));
    EXPECT_TRUE(WindowList(now.dump).is_null()) << row.what;
    EXPECT_TRUE(now.frame["visible"].get<bool>()) << row.what;
    EXPECT_TRUE(now.active()) << row.what;
    EXPECT_FALSE(now.minimized()) << row.what;
    // The std::string makes this a comparison of text; two plain char pointers would be compared
    // by address.
    EXPECT_EQ(now.maximized(), row.what == std::string("maximised")) << row.what;
    // The hidden frame never got as far as SetFramePos, so it has no earlier size to return to.
    // Some width is all that is asked of it, and the comparison with Start below leaves out rows
    // with faults.
    EXPECT_GT(now.box().cx, 0) << row.what;
    if (row.what == std::string("dragged off the desktop")) {
      // Brought back: all of it on the desktop, at its size.
      const Box b = now.box();
      EXPECT_GE(b.x, 0);
      EXPECT_GE(b.y, 0);
      EXPECT_LE(b.x + b.cx, listDump["desktop"]["cx"].get<int>());
      EXPECT_LE(b.y + b.cy, listDump["desktop"]["cy"].get<int>());
      // The position may differ from the one at the start, but the frame must not be narrowed to
      // make it fit.
      EXPECT_EQ(b.cx, s.box().cx);
    } else if (row.faults.empty() && !now.maximized()) {
      EXPECT_EQ(now.box(), s.box()) << row.what;
    }
  }
}

TEST(WindowList, ClosesTheChosenFrameOrJustGoesAway) {
  // The list's place is measured in a run of its own, as the click on its button has to be worked
  // out before the next run starts.
  const json list = WindowList(After({"key Ctrl+Escape"}));
  ASSERT_FALSE(list.is_null());
  // The Close button: the second of the two centred along the bottom.
  const Point closeButton{Centre(list).x + 44, list["y"].get<int>() + 14};
  for (const std::string& how : {std::string("key c"), At("click", closeButton)}) {
    // With its only frame closed the program ends normally, so the exit status is 0 and the dump
    // that follows is never written.
    const auto r = test::Run({.script = {"key Ctrl+Escape", how, "dump end.json"}});
    EXPECT_EQ(r.exitCode, 0) << how;
    EXPECT_FALSE(r.json("end.json").is_object()) << how << ": the program's only frame closed";
  }
  const json escaped = After({"key Ctrl+Escape", "key Escape"});
  EXPECT_TRUE(WindowList(escaped).is_null());
  // Escape dismisses only the list; the program's frame must still be there and visible.
  EXPECT_TRUE(Frame(escaped).frame["visible"].get<bool>());
}

}  // namespace
