/*
 * Works out where the parts of a notebook lie and translates between page ids, tab indexes and
 * rectangles. LayoutOf gathers what the layout depends on from the state and the window, and
 * computes again only when one of those inputs differs from the last call. The index functions go
 * through the page list, where minor tabs are counted across all sections, and narrow them to the
 * section of the top page. Reveal changes the scroll positions, which the next LayoutOf picks up
 * as changed inputs.
 */
#include "controls/notebook/notebook_state.h"

#include <optional>
#include <unordered_map>

#include "gpi/look.h"
#include "base/json.h"
#include "win/wm.h"

namespace pm::notebook {

NotebookState* StateNow(HWND hwnd) { return State<NotebookState>(hwnd); }

const Layout& LayoutOf(const NotebookState& st) {
  const Rect window = WindowRect(st.hwnd);
  LayoutInput in;
  in.window = {window.cx, window.cy};
  in.majorTab = st.majorTab;
  in.minorTab = st.minorTab;
  in.pageButton = st.pageButton;
  in.lineHeight = LookAt(st.quarters).font.height;
  in.quarters = st.quarters;
  // Pages after the top one: with 5 pages and the top at position 1, 5 - 1 - 1 = 3 lie behind.
  if (st.top) in.pagesBehind = static_cast<int32_t>(st.pages.size() - st.pages.position(st.top) - 1);
  in.majorCount = static_cast<int32_t>(st.pages.count(Filter::Major));
  in.majorFirst = st.majorFirst;
  in.minorCount = static_cast<int32_t>(st.pages.minorRun(st.top).size());
  in.minorFirst = st.minorFirst;
  // emplace destroys the stored pair, so a reference handed out earlier dangles once an input has
  // changed; a caller that compares before and after must copy the layout first.
  if (!st.lastLayout || !(st.lastLayout->first == in)) st.lastLayout.emplace(in, ComputeLayout(in));
  return st.lastLayout->second;
}

PageId MajorTabPage(const NotebookState& st, int32_t index) {
  return index < 0 ? 0 : st.pages.nth(static_cast<uint32_t>(index), Filter::Major);
}

PageId MinorTabPage(const NotebookState& st, int32_t index) {
  const MinorRun run = st.pages.minorRun(st.top);
  // Without this bound an index past the run would name a minor tab of a later section.
  if (index < 0 || static_cast<uint32_t>(index) >= run.size()) return 0;
  return st.pages.nth(run.begin + static_cast<uint32_t>(index), Filter::Minor);
}

PageId TabOf(const NotebookState& st, PageId id) {
  const Page* page = st.pages.find(id);
  if (!page) return 0;
  return page->kind() == TabKind::None ? st.pages.sectionHead(id) : id;
}

int32_t MajorIndex(const NotebookState& st, PageId id) {
  const Page* page = st.pages.find(id);
  if (!page || page->kind() != TabKind::Major) return -1;
  return static_cast<int32_t>(st.pages.countBefore(id, Filter::Major));
}

int32_t MinorIndex(const NotebookState& st, PageId id) {
  const Page* page = st.pages.find(id);
  if (!page || page->kind() != TabKind::Minor) return -1;
  const MinorRun run = st.pages.minorRun(st.top);
  const uint32_t k = st.pages.countBefore(id, Filter::Minor);
  // The reverse of MinorTabPage: for a run from 4 to 7, a count of 6 gives index 2, while 7
  // belongs to another section and gives -1.
  if (k < run.begin || k >= run.end) return -1;
  return static_cast<int32_t>(k - run.begin);
}

Rect TabArea(const NotebookState& st, const Layout& layout, PageId id) {
  auto shownTab = [&](const TabStrip& strip, int32_t index) {
    // From strip index to visible slot: with first at 3, tab 5 sits in slot 2 and tab 2 is
    // scrolled out.
    const int32_t i = index - strip.first;
    return index >= 0 && i >= 0 && i < strip.shown() ? std::optional(strip.tabs[static_cast<size_t>(i)])
                                                     : std::nullopt;
  };
  if (const auto tab = shownTab(layout.major, MajorIndex(st, id)))
    return Union(*tab, MajorBridge(*tab, layout.page));
  if (const auto tab = shownTab(layout.minor, MinorIndex(st, id)))
    return Union(*tab, MinorBridge(*tab, layout.page));
  return {};
}

void Reveal(NotebookState& st, PageId id) {
  const Layout layout = LayoutOf(st);
  if (const int32_t major = MajorIndex(st, st.pages.sectionHead(id)); major >= 0)
    st.majorFirst = ScrollToShow(layout.major.first, static_cast<int32_t>(layout.major.tabs.size()), major);
  // Minor indexes are relative to the section of st.top, so TurnTo sets the top before calling
  // this; otherwise a minor tab in another section would give -1 and not be scrolled to.
  if (const int32_t minor = MinorIndex(st, id); minor >= 0)
    st.minorFirst = ScrollToShow(layout.minor.first, static_cast<int32_t>(layout.minor.tabs.size()), minor);
}

void NotebookState::dump(JsonWriter& json) const {
  const Layout layout = LayoutOf(*this);
  const Rect desk = DesktopRect(hwnd);
  std::unordered_map<PageId, Rect> shown;
  for (size_t i = 0; i < layout.major.tabs.size(); ++i)
    shown[MajorTabPage(*this, layout.major.first + static_cast<int32_t>(i))] = layout.major.tabs[i];
  for (size_t i = 0; i < layout.minor.tabs.size(); ++i)
    shown[MinorTabPage(*this, layout.minor.first + static_cast<int32_t>(i))] = layout.minor.tabs[i];
  auto desktopRect = [&](std::string_view name, const Rect& r) {
    // Layout rectangles are relative to the notebook, so its desktop origin is added: x 10 in a
    // notebook at 200 is written as 210.
    json.fieldRect(name, r.x + desk.x, r.y + desk.y, r.cx, r.cy);
  };

  json.key("pages");
  json.beginArray();
  pages.forEach([&](PageId id, const Page& page) {
    json.beginObject();
    json.field("id", static_cast<unsigned>(id));
    json.field("tab", page.tabText());
    json.field("status", page.statusText());
    json.field("major", page.kind() == TabKind::Major);
    json.field("top", id == top);
    // A page can outlast its window; a handle that Find no longer knows is written as 0.
    json.field("window", static_cast<unsigned>(Find(page.window) ? page.window : 0));
    if (auto it = shown.find(id); it != shown.end())
      desktopRect("tabrect", it->second);
    else
      json.fieldNull("tabrect");
    json.endObject();
  });
  json.endArray();

  json.key("buttons");
  json.beginObject();
  desktopRect("prev", layout.prevButton);
  desktopRect("next", layout.nextButton);
  json.endObject();
}

}  // namespace pm::notebook
