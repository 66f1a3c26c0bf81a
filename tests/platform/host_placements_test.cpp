// What a host was asked about a window's place against what it answers: in order, late,
// twice, or with a place of its own; the window manager ends where the host shows the
// window and hears nothing of the places it asked for itself.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "display/host_placements.h"

namespace pm {
namespace {

constexpr Rect kA{10, 10, 300, 200}, kB{40, 10, 300, 200}, kOwn{25, 60, 280, 190};
constexpr Rect kRestored{100, 100, 640, 480}, kMaximized{0, 0, 1024, 768};

struct Step {
  enum class Kind { Ask, Answer } kind;
  Rect rect;
  std::optional<Rect> news;  // for an answer: where the window manager must put the window
};
constexpr Step Ask(Rect r) { return {Step::Kind::Ask, r, std::nullopt}; }
constexpr Step Answer(Rect r, std::optional<Rect> news = std::nullopt) { return {Step::Kind::Answer, r, news}; }

struct PlacementsCase {
  const char* name;
  std::vector<Step> steps;
};

TEST(HostPlacements, TheWindowEndsWhereTheHostShowsIt) {
  const PlacementsCase cases[] = {
      {"an answer to the ask is no news", {Ask(kA), Answer(kA)}},
      {"answers to asks in a row are no news", {Ask(kA), Ask(kB), Answer(kA), Answer(kB)}},
      {"a place of the host's own", {Answer(kOwn, kOwn)}},
      {"the host put it elsewhere than asked", {Ask(kA), Answer(kOwn, kOwn)}},
      {"a place of its own the host reports after a later ask, then the asks",
       {Ask(kRestored), Ask(kMaximized), Answer(kOwn, kOwn), Answer(kRestored), Answer(kMaximized, kMaximized)}},
      {"one ask answered twice",
       {Ask(kRestored), Answer(kRestored), Ask(kMaximized), Answer(kRestored, kRestored),
        Answer(kMaximized, kMaximized)}},
      {"the host answers where the window already is", {Ask(kA), Ask(kB), Answer(kB), Answer(kB)}},
  };
  for (const PlacementsCase& c : cases) {
    SCOPED_TRACE(c.name);
    HostPlacements placements;
    Rect shown{};  // where the window manager has the window
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (step.kind == Step::Kind::Ask) {
        placements.asked(step.rect);
        shown = step.rect;
        continue;
      }
      const std::optional<Rect> news = placements.answered(step.rect, shown);
      EXPECT_EQ(news, step.news) << "step " << i;
      if (news) shown = *news;
    }
  }
}

TEST(HostPlacements, OnlyTheLastUnansweredAskIsStillOnItsWay) {
  HostPlacements placements;
  EXPECT_FALSE(placements.lastAsked(kA));
  placements.asked(kA);
  placements.asked(kB);
  EXPECT_FALSE(placements.lastAsked(kA));
  EXPECT_TRUE(placements.lastAsked(kB));
  placements.answered(kB, kB);
  EXPECT_FALSE(placements.lastAsked(kB)) << "answered";
}

}  // namespace
}  // namespace pm
