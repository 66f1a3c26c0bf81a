// The notebook's page list against a plain vector: order, counts, neighbours of each
// kind, sections and their minor runs, and IDs that never come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "controls/notebook/notebook_pages.h"

namespace {

using namespace pm::notebook;

// Only the style and the tab text are filled in. The style alone makes the page major, minor or,
// with 0, neither, so the tests need no other set-up.
Page Named(const std::string& name, USHORT style) {
  Page p;
  p.style = style;
  p.setText(PageText::Tab, name);
  return p;
}

// Walks the list in its own order and copies each tab text into a string, so the result can be
// compared after the list has changed.
std::vector<std::string> Names(const PageList& pages) {
  std::vector<std::string> names;
  pages.forEach([&](PageId, const Page& p) { names.emplace_back(p.tabText()); });
  return names;
}

// The two texts share one block: setting either keeps the other.
TEST(NotebookPages, TabAndStatusTextsAreKeptApart) {
  Page p;
  EXPECT_EQ(p.tabText(), "");
  p.setText(PageText::Status, "Page 1 of 3");
  // The status text already fills the block here, so this call has to make room for the tab text
  // and carry the eleven status bytes over unchanged.
  p.setText(PageText::Tab, "~Ab\xC3\xA9");
  EXPECT_EQ(p.tabText(), "~Ab\xC3\xA9");
  EXPECT_EQ(p.statusText(), "Page 1 of 3");
  p.setText(PageText::Status, "");
  EXPECT_EQ(p.tabText(), "~Ab\xC3\xA9");
  EXPECT_EQ(p.statusText(), "");
  p.setText(PageText::Tab, "");
  // The length is given because the text holds a zero byte: texts are kept by length, and one that
  // stopped at the zero would come back as "a".
  p.setText(PageText::Status, std::string("a\0b", 3));
  EXPECT_EQ(p.tabText(), "");
  EXPECT_EQ(p.statusText(), std::string_view("a\0b", 3));
  // Moving a page must take its text block along; the size of 3 shows that the bytes after the
  // zero came too.
  const Page moved = std::move(p);
  EXPECT_EQ(moved.statusText().size(), 3u);
}

TEST(NotebookPages, InsertionPlacesPagesRelativeToOthers) {
  PageList pages;
  // The list grows as B, then B D, A B D, A B C D, A B C C2 D and finally A B C C2 D E, so each
  // kind of placement changes the order in its own way.
  const PageId b = pages.insert(Named("B", BKA_MAJOR), PageList::Where::Last);
  const PageId d = pages.insert(Named("D", BKA_MAJOR), PageList::Where::Last);
  pages.insert(Named("A", BKA_MAJOR), PageList::Where::First);
  pages.insert(Named("C", BKA_MINOR), PageList::Where::After, b);
  pages.insert(Named("C2", BKA_MINOR), PageList::Where::Before, d);
  pages.insert(Named("E", 0), PageList::Where::After, d);
  EXPECT_EQ(Names(pages), (std::vector<std::string>{"A", "B", "C", "C2", "D", "E"}));
  EXPECT_EQ(pages.insert(Named("X", 0), PageList::Where::After, 0x777), 0u);  // no such reference
  // A refused insertion answers 0 and must leave nothing behind, so the count is still that of the
  // six pages above.
  EXPECT_EQ(pages.size(), 6u);
}

TEST(NotebookPages, DeletedIdsNeverComeBack) {
  PageList pages;
  std::set<PageId> seen;
  // This page stays in the list through all the rounds, to show that reusing the room of erased
  // pages leaves a living one alone.
  const PageId keep = pages.insert(Named("keep", 0), PageList::Where::Last);
  seen.insert(keep);
  // Far more rounds than a slot has generations: a used-up slot retires.
  for (int i = 0; i < 9000; ++i) {
    const PageId id = pages.insert(Named("temp", 0), PageList::Where::Last);
    ASSERT_NE(id, 0u);
    // Besides 0, which means failure, the value with all bits set must not be issued as an ID
    // either.
    ASSERT_NE(id, 0xFFFFFFFFu);
    // The set keeps each ID handed out so far, the living page's included, and insert reports
    // false in second for one it already holds.
    ASSERT_TRUE(seen.insert(id).second) << "ID " << id << " issued twice";
    pages.erase(id);
    ASSERT_FALSE(pages.contains(id));
    ASSERT_EQ(pages.find(id), nullptr);
  }
  EXPECT_TRUE(pages.contains(keep));
  EXPECT_EQ(pages.size(), 1u);
  // Clearing must also end the ID of the page that was never erased singly, not just reset the
  // count.
  pages.clear();
  EXPECT_EQ(pages.size(), 0u);
  EXPECT_FALSE(pages.contains(keep));
  EXPECT_EQ(pages.first(), 0u);
}

// A naive model: the pages in order, each with its kind.
struct Model {
  // The two vectors run in parallel: index i names the same page in both, so every insertion and
  // removal must be made in both.
  std::vector<PageId> ids;
  std::vector<TabKind> kinds;

  // Pages of kind None pass only Filter::Any.
  bool matches(size_t i, Filter f) const {
    return f == Filter::Any || (f == Filter::Major && kinds[i] == TabKind::Major) ||
           (f == Filter::Minor && kinds[i] == TabKind::Minor);
  }
  size_t index(PageId id) const { return std::find(ids.begin(), ids.end(), id) - ids.begin(); }
  // The search starts behind page i, so a page is never its own neighbour; 0 means there is none.
  PageId next(size_t i, Filter f) const {
    for (size_t j = i + 1; j < ids.size(); ++j)
      if (matches(j, f)) return ids[j];
    return 0;
  }
  PageId prev(size_t i, Filter f) const {
    // The test comes before the decrement, so the unsigned index cannot wrap inside the loop: from
    // i = 2 it visits 1 and then 0.
    for (size_t j = i; j-- > 0;)
      if (matches(j, f)) return ids[j];
    return 0;
  }
  // The minor neighbour inside the section: stops at a major page.
  PageId minorNeighbour(size_t i, bool forward) const {
    for (size_t j = i;;) {
      // Going forward, j is raised before it is compared; going back, the old j is compared before
      // it drops. Either way the function returns before a bad index is used.
      if (forward ? ++j >= ids.size() : j-- == 0) return 0;
      if (kinds[j] == TabKind::Major) return 0;
      if (kinds[j] == TabKind::Minor) return ids[j];
    }
  }
  // Starting from i + 1 makes page i itself the first one looked at, so a major page is its own
  // head. Pages ahead of the first major page get 0.
  PageId head(size_t i) const {
    for (size_t j = i + 1; j-- > 0;)
      if (kinds[j] == TabKind::Major) return ids[j];
    return 0;
  }
};

TEST(NotebookPages, AgreesWithAPlainVectorThroughRandomEdits) {
  PageList pages;
  Model model;
  // The fixed seed makes each run repeat the same edits, so a failure can be reproduced.
  std::mt19937 rng(20240601);
  const USHORT styles[] = {BKA_MAJOR, BKA_MINOR, BKA_MINOR, 0};
  const TabKind kinds[] = {TabKind::Major, TabKind::Minor, TabKind::Minor, TabKind::None};
  const Filter filters[] = {Filter::Any, Filter::Major, Filter::Minor};

  for (int step = 0; step < 3000; ++step) {
    // About one step in three erases and the others insert, so the list gains roughly one page
    // every three steps.
    const bool erase = !model.ids.empty() && rng() % 3 == 0;
    if (erase) {
      const size_t i = rng() % model.ids.size();
      pages.erase(model.ids[i]);
      model.ids.erase(model.ids.begin() + static_cast<long>(i));
      model.kinds.erase(model.kinds.begin() + static_cast<long>(i));
    } else {
      const int style = static_cast<int>(rng() % 4);
      // An empty list offers no reference page, so only the first two placements, First and Last,
      // are drawn then.
      const int where = model.ids.empty() ? static_cast<int>(rng() % 2) : static_cast<int>(rng() % 4);
      const size_t ref = model.ids.empty() ? 0 : rng() % model.ids.size();
      size_t at = 0;
      PageId id = 0;
      switch (where) {
        case 0:
          id = pages.insert(Named("p", styles[style]), PageList::Where::First);
          at = 0;
          break;
        case 1:
          id = pages.insert(Named("p", styles[style]), PageList::Where::Last);
          at = model.ids.size();
          break;
        case 2:
          id = pages.insert(Named("p", styles[style]), PageList::Where::After, model.ids[ref]);
          at = ref + 1;
          break;
        default:
          id = pages.insert(Named("p", styles[style]), PageList::Where::Before, model.ids[ref]);
          // The new page takes the reference's own index and pushes the reference up by one.
          at = ref;
          break;
      }
      ASSERT_NE(id, 0u);
      model.ids.insert(model.ids.begin() + static_cast<long>(at), id);
      model.kinds.insert(model.kinds.begin() + static_cast<long>(at), kinds[style]);
    }
    // The full comparison runs on every fiftieth step, 60 times in all, because the model's linear
    // searches are slow.
    if (step % 50 != 49) continue;

    ASSERT_EQ(pages.size(), model.ids.size());
    for (const Filter f : filters) {
      // Counts the matching pages passed so far. That is the expected countBefore of page i and,
      // if page i matches, also its zero-based rank for nth.
      uint32_t k = 0;
      for (size_t i = 0; i < model.ids.size(); ++i) {
        const PageId id = model.ids[i];
        ASSERT_EQ(pages.countBefore(id, f), k);
        if (model.matches(i, f)) {
          ASSERT_EQ(pages.nth(k, f), id);
          ++k;
        }
        ASSERT_EQ(pages.next(id, f), model.next(i, f));
        ASSERT_EQ(pages.prev(id, f), model.prev(i, f));
      }
      ASSERT_EQ(pages.count(f), k);
      // After the loop k is the total, one past the last valid rank, so nth must answer 0.
      ASSERT_EQ(pages.nth(k, f), 0u);
    }
    for (size_t i = 0; i < model.ids.size(); ++i) {
      const PageId id = model.ids[i];
      ASSERT_EQ(pages.position(id), i);
      ASSERT_EQ(pages.sectionHead(id), model.head(i));
      ASSERT_EQ(pages.minorNeighbour(id, true), model.minorNeighbour(i, true));
      ASSERT_EQ(pages.minorNeighbour(id, false), model.minorNeighbour(i, false));
    }
  }
}

TEST(NotebookPages, MinorRunIsTheSectionsMinorPages) {
  PageList pages;
  auto add = [&](USHORT style) { return pages.insert(Named("", style), PageList::Where::Last); };
  const PageId early = add(BKA_MINOR);  // before any major page
  const PageId p1 = add(BKA_MAJOR);
  const PageId p2 = add(BKA_MAJOR);
  const PageId a = add(BKA_MINOR);
  const PageId plain = add(0);
  const PageId b = add(BKA_MINOR);
  const PageId p3 = add(BKA_MAJOR);
  // A run is a half-open range of ranks among the minor pages alone: early is 0, a is 1 and b is
  // 2. The section of p2 is therefore {1, 3}, while p1 and p3 have empty runs at the rank where
  // their minor pages would start.
  EXPECT_EQ(pages.minorRun(early), (MinorRun{0, 1}));
  EXPECT_EQ(pages.minorRun(p1), (MinorRun{1, 1}));
  for (const PageId id : {p2, a, plain, b}) EXPECT_EQ(pages.minorRun(id), (MinorRun{1, 3}));
  EXPECT_EQ(pages.minorRun(p3), (MinorRun{3, 3}));
  // ID 0 names no page and gives the default run.
  EXPECT_EQ(pages.minorRun(0), MinorRun{});
}

}  // namespace
