// The Wayland backend at the protocol boundary, without a compositor: what it makes of
// the events it would receive (configures, activation, a fractional preferred scale,
// the keymap, repeat_info) and the sizes it would ask for, including what weston 10
// cannot show (fractional scaling).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <os2.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "display/wayland_clipboard.h"
#include "display/wayland_input.h"
#include "display/wayland_scaling.h"
#include "display/wayland_surface_state.h"
#include "display/keymap.h"
#include <xdg-shell-client-protocol.h>

namespace {

using namespace pm;
using namespace pm::wl;

struct ScalingCase {
  const char* name;
  int cx, cy, quarters;
  bool viewporter, fractional;
  Scaling expected;
};

TEST(WaylandScaling, WholeScalesUseABufferScaleAndFractionsAViewport) {
  const ScalingCase cases[] = {
      {"scale 1", 418, 414, 4, true, false, {1, 0, 0, 1}},
      // An odd size at scale 2 keeps the buffer scale: the buffer is padded by a pixel.
      {"odd size at 2", 873, 817, 8, true, false, {2, 0, 0, 2}},
      {"1.5 through a viewport", 900, 601, 6, true, false, {1, 600, 401, 1}},
      {"1.5 without a viewporter", 900, 600, 6, false, false, {1, 0, 0, 1}},
      // A compositor scaling by fractions wants a viewport even at whole scales.
      {"fractional compositor at 2", 800, 600, 8, true, true, {1, 400, 300, 1}},
      {"fractional compositor, no viewporter", 800, 600, 8, false, true, {2, 0, 0, 2}},
  };
  for (const ScalingCase& c : cases)
    EXPECT_EQ(ScalingFor(c.cx, c.cy, c.quarters, c.viewporter, c.fractional), c.expected) << c.name;
}

TEST(WaylandScaling, PreferredScalesAndEdges) {
  EXPECT_EQ(QuartersOfPreferredScale(120), 4);
  EXPECT_EQ(QuartersOfPreferredScale(180), 6);
  EXPECT_EQ(QuartersOfPreferredScale(150), 5);
  EXPECT_EQ(QuartersOfPreferredScale(0), 4);    // nonsense: the least scale
  EXPECT_EQ(QuartersOfPreferredScale(960), 16);  // 8: the most the look has
  EXPECT_EQ(ToDevice(437, 8), 874);
  EXPECT_EQ(ToLogical(873, 8), 437);
  EXPECT_EQ(ResizeEdge(8 | 1), XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT);
  EXPECT_EQ(ResizeEdge(4 | 2), XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT);
  EXPECT_EQ(ResizeEdge(2), XDG_TOPLEVEL_RESIZE_EDGE_RIGHT);
  EXPECT_EQ(ResizeEdge(4), XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM);
}

constexpr Rect kDesktop{0, 0, 2048, 1536};

TEST(WaylandSurfaceState, ConfiguresBecomeSizesAndActivation) {
  SurfaceState state;
  const Rect rect{30, 40, 800, 600};  // desktop pixels, origin lower left
  // The first configure leaves the size to the window and activates it.
  state.toplevelConfigure(0, 0, true, false);
  auto events = state.apply(7, rect, 8, false, kDesktop);
  EXPECT_TRUE(state.configured);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::FocusGained);
  EXPECT_EQ(events[0].window, 7u);

  // 300 x 250 logical at scale 2: the window takes 600 x 500, its top left corner kept.
  state.toplevelConfigure(300, 250, true, true);
  events = state.apply(7, rect, 8, false, kDesktop);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Placed);
  EXPECT_EQ(events[0].rect, (Rect{30, 640 - 500, 600, 500}));
  EXPECT_TRUE(state.maximized);

  // Grown past the desktop's lower edge, it moves up as far as it must to stay on it:
  // the platform paints nothing off the desktop.
  state.toplevelConfigure(500, 700, true, false);
  events = state.apply(7, rect, 8, false, kDesktop);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rect, (Rect{30, 0, 1000, 1400}));
  // Taller than the desktop, its top stays at the desktop's.
  state.toplevelConfigure(500, 800, true, false);
  events = state.apply(7, rect, 8, false, kDesktop);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rect, (Rect{30, 1536 - 1600, 1000, 1600}));

  // The size it has already, and deactivated.
  state.toplevelConfigure(400, 300, false, false);
  events = state.apply(7, rect, 8, false, kDesktop);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::FocusLost);

  // A configure of a popup (no toplevel configure before it) changes nothing.
  EXPECT_TRUE(state.apply(7, rect, 8, false, kDesktop).empty());
}

// xdg-shell makes it an error to show a maximised window at another size than the one
// configured, and the answer to set_maximized or unset_maximized is a configure:
// buffers wait for it, then for the size.
TEST(WaylandSurfaceState, BuffersWaitForTheAnswerToMaximiseAndForItsSize) {
  SurfaceState state;
  EXPECT_FALSE(state.mayCommit(400, 300)) << "before the first configure";
  state.toplevelConfigure(0, 0, true, false);
  state.apply(1, {0, 0, 400, 300}, 4, false, kDesktop);
  EXPECT_TRUE(state.mayCommit(400, 300));

  state.askedForState();  // set_maximized
  EXPECT_FALSE(state.mayCommit(1024, 768));
  state.toplevelConfigure(1024, 736, true, true);
  state.apply(1, {0, 0, 1024, 768}, 4, false, kDesktop);
  EXPECT_FALSE(state.mayCommit(1024, 768)) << "the size the program guessed";
  EXPECT_TRUE(state.mayCommit(1024, 736));

  state.askedForState();  // unset_maximized
  EXPECT_FALSE(state.mayCommit(400, 300)) << "still maximised until the compositor says otherwise";
  state.toplevelConfigure(0, 0, true, false);
  state.apply(1, {0, 0, 1024, 736}, 4, false, kDesktop);
  EXPECT_TRUE(state.mayCommit(400, 300));
}

TEST(WaylandSurfaceState, ActivatingAMinimisedWindowRestoresIt) {
  SurfaceState state;
  state.toplevelConfigure(0, 0, false, false);
  state.apply(3, {0, 0, 100, 100}, 4, true, kDesktop);
  state.toplevelConfigure(0, 0, true, false);
  const auto events = state.apply(3, {0, 0, 100, 100}, 4, true, kDesktop);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Restored);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::FocusGained);
}

TEST(WaylandSurfaceState, APreferredFractionalScaleSizesTheSurfaceByAViewport) {
  SurfaceState state;
  state.preferredScale(180);
  // The session draws at 1.5 (six quarters): a 900 x 600 frame shows 600 x 400 logical.
  EXPECT_EQ(ScalingFor(900, 600, 6, true, state.preferred120 != 0), (Scaling{1, 600, 400, 1}));
  EXPECT_EQ(QuartersOfPreferredScale(state.preferred120), 6);
}

// wl_surface.enter and leave, wl_output.scale and a preferred fractional scale, one
// after the other as a window moves between outputs: the platform is asked to draw it
// at the highest scale of the outputs it is on (its own fractional scale first), once
// for each scale it comes to want.
TEST(WaylandSurfaceState, AWindowTakesTheScaleOfTheOutputsItIsOn) {
  enum class Event { Enter, Leave, OutputScale, Preferred };
  struct Step {
    const char* what;
    Event event;
    uint32_t value;  // the output, or the preferred scale in 120ths
    int scale;       // the output's, for Enter and OutputScale
    double asked;    // the Rescaled event's scale, 0 for none
    bool taken;      // the platform draws the window at it (PM_SCALE keeps its own)
  };
  const Step steps[] = {
      {"on the first output, at 1 as drawn", Event::Enter, 1, 1, 0, false},
      {"over the edge onto a denser output", Event::Enter, 2, 2, 2.0, false},
      {"not taken: asked once", Event::OutputScale, 2, 2, 0, false},
      {"back off it: drawn as wanted", Event::Leave, 2, 0, 0, false},
      {"onto it again", Event::Enter, 2, 2, 2.0, true},
      {"the first output grows denser still", Event::OutputScale, 1, 3, 3.0, true},
      {"off the first output", Event::Leave, 1, 0, 2.0, true},
      {"the compositor prefers a fraction", Event::Preferred, 150, 0, 1.25, true},
      {"which outputs no longer change", Event::Leave, 2, 0, 0, false},
  };
  SurfaceState state;
  int drawn = 4;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    switch (step.event) {
      case Event::Enter: state.enteredOutput(step.value, step.scale); break;
      case Event::Leave: state.leftOutput(step.value); break;
      case Event::OutputScale: state.outputScale(step.value, step.scale); break;
      case Event::Preferred: state.preferredScale(step.value); break;
    }
    const std::optional<InputEvent> asked = state.rescale(9, drawn, 4);
    if (step.asked == 0) {
      EXPECT_FALSE(asked) << "asked for " << asked->scale;
      continue;
    }
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->kind, InputEvent::Kind::Rescaled);
    EXPECT_EQ(asked->window, 9u);
    EXPECT_DOUBLE_EQ(asked->scale, step.asked);
    if (step.taken) drawn = static_cast<int>(step.asked * kQuartersPerUnit);
  }
  // A surface on no output yet is drawn at the session's scale, and asks for nothing.
  EXPECT_FALSE(SurfaceState().rescale(9, 8, 8));
}

TEST(WaylandKeyRepeat, RepeatsAfterTheDelayAtTheRateUntilReleased) {
  KeyRepeat repeat;
  const auto t0 = Clock::now();
  repeat.setRate(25, 600);  // every 40 ms after 600 ms
  repeat.pressed(38, true, t0);
  EXPECT_EQ(repeat.msUntilDue(t0), 600);
  EXPECT_FALSE(repeat.due(t0 + std::chrono::milliseconds(599)));
  EXPECT_EQ(repeat.due(t0 + std::chrono::milliseconds(600)), 38u);
  EXPECT_EQ(repeat.msUntilDue(t0 + std::chrono::milliseconds(600)), 40);
  // A long stall gives one repeat, not a burst of them.
  EXPECT_EQ(repeat.due(t0 + std::chrono::seconds(5)), 38u);
  EXPECT_FALSE(repeat.due(t0 + std::chrono::seconds(5)));
  repeat.released(38);
  EXPECT_EQ(repeat.msUntilDue(t0 + std::chrono::seconds(6)), -1);

  // Keys the keymap does not repeat (modifiers), and a rate of 0, repeat nothing.
  repeat.pressed(50, false, t0);
  EXPECT_EQ(repeat.msUntilDue(t0), -1);
  repeat.setRate(0, 600);
  repeat.pressed(38, true, t0);
  EXPECT_EQ(repeat.msUntilDue(t0), -1);
}

// A compositor's keymap as text, as it would send it.
std::string KeymapText(const char* layout) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{nullptr, nullptr, layout, nullptr, nullptr};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  std::string text;
  if (keymap) {
    char* s = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    text.assign(s, std::strlen(s));
    std::free(s);
    xkb_keymap_unref(keymap);
  }
  xkb_context_unref(context);
  return text;
}

TEST(WaylandKeyboard, TheCompositorsKeymapTypesWithItsModifierState) {
  const std::string text = KeymapText("de");
  ASSERT_FALSE(text.empty()) << "no XKB data to compile a keymap from";
  auto keys = Keymap::Create();
  ASSERT_NE(keys, nullptr);
  ASSERT_TRUE(keys->useText(text));
  constexpr xkb_keycode_t kY = 21 + 8, kA = 30 + 8, kTab = 15 + 8, kShiftL = 42 + 8;
  auto y = keys->translate(kY, false);  // a German layout has Z where US has Y
  ASSERT_TRUE(y);
  EXPECT_EQ(y->chr, U'z');
  keys->translate(kY, true);
  keys->updateMask(1, 0, 0, 0, 0, 0);  // Shift, as wl_keyboard.modifiers tells it
  auto a = keys->translate(kA, false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->chr, U'A');
  EXPECT_TRUE(a->shift);
  keys->updateMask(0, 0, 0, 0, 0, 0);
  auto tab = keys->translate(kTab, false);
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->vk, VK_TAB);
  EXPECT_TRUE(keys->repeats(kA));
  EXPECT_FALSE(keys->repeats(kShiftL));
  // Keycodes beyond any keymap are no keys.
  EXPECT_FALSE(keys->translate(4000, false));

  // A keymap that does not compile leaves the one in use.
  EXPECT_FALSE(keys->useText("xkb_keymap { nonsense"));
  EXPECT_TRUE(keys->repeats(kA));
}

TEST(WaylandSelection, APeerThatNeverFinishesGivesNothingAndOneThatLeavesDoesNotEndUs) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "part", 4), 4);
  // The writer keeps its end open and never says more: the read gives up, with nothing.
  EXPECT_EQ(ReadFromPeer(fds[0]), "");
  close(fds[1]);

  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "whole", 5), 5);
  close(fds[1]);
  EXPECT_EQ(ReadFromPeer(fds[0]), "whole");

  // A peer that asked and went away: writing to it must not raise SIGPIPE on us.
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  WriteToPeer(fds[1], "nobody reads this");
  SUCCEED();
}

}  // namespace
