// The notebook's pages: a slot table that names each page by an ID carrying a
// generation, and an order over the slots kept in a treap keyed by position, with
// counts of major and minor pages in every subtree. Lookups by ID are O(1); position,
// neighbours of a kind, the k-th page of a kind and insertion or removal anywhere in
// the order are O(log n).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <os2.h>

namespace pm::notebook {

using PageId = uint32_t;

enum class TabKind : uint8_t { None, Major, Minor };

// Which pages a query looks at.
enum class Filter : uint8_t { Any, Major, Minor };

// A page's two texts: the tab's ("~" marks the mnemonic) and the status line's.
enum class PageText : uint8_t { Tab, Status };

struct Page {
  MPARAM data = nullptr;  // the owner's page data, kept at full width
  HWND window = 0;        // the page window, 0 while there is none
  USHORT style = 0;       // BKA_MAJOR or BKA_MINOR, BKA_STATUSTEXTON, BKA_AUTOPAGESIZE

  TabKind kind() const {
    if (style & BKA_MAJOR) return TabKind::Major;
    if (style & BKA_MINOR) return TabKind::Minor;
    return TabKind::None;
  }

  std::string_view text(PageText which) const;
  void setText(PageText which, std::string_view text);
  std::string_view tabText() const { return text(PageText::Tab); }
  std::string_view statusText() const { return text(PageText::Status); }

 private:
  // Both texts in one block of exactly their size, none while both are empty: a
  // notebook may hold a hundred thousand pages. The two lengths, then the two texts.
  std::unique_ptr<char[]> texts_;
};

inline bool Matches(const Page& page, Filter filter) {
  switch (filter) {
    case Filter::Any: return true;
    case Filter::Major: return page.kind() == TabKind::Major;
    case Filter::Minor: return page.kind() == TabKind::Minor;
  }
  return false;
}

// A range of minor-page indices (as counted by nth(k, Filter::Minor)): [begin, end).
struct MinorRun {
  uint32_t begin = 0;
  uint32_t end = 0;
  uint32_t size() const { return end - begin; }
  friend bool operator==(const MinorRun&, const MinorRun&) = default;
};

class PageList {
 public:
  // The most pages one notebook holds; insertion fails beyond.
  static constexpr uint32_t kSlotBits = 20;
  // Slot 0 is never a page, and the last slot stays unused so that no ID is all ones.
  static constexpr uint32_t kMaxPages = (1u << kSlotBits) - 2;

  enum class Where { First, Last, After, Before };

  PageList();

  // Inserts a page; After and Before are relative to `reference`. Answers its ID, or 0
  // when the notebook is full or the reference is not a page.
  PageId insert(Page page, Where where, PageId reference = 0);
  void erase(PageId id);
  void clear();

  Page* find(PageId id);
  const Page* find(PageId id) const;
  bool contains(PageId id) const { return find(id) != nullptr; }

  uint32_t size() const;
  uint32_t count(Filter filter) const;
  // Position in page order, from 0. The ID must be a page.
  uint32_t position(PageId id) const;
  // Pages matching the filter that come before the page.
  uint32_t countBefore(PageId id, Filter filter) const;
  // The k-th page (from 0) matching the filter, or 0.
  PageId nth(uint32_t k, Filter filter) const;

  PageId first(Filter filter = Filter::Any) const;
  PageId last(Filter filter = Filter::Any) const;
  // The nearest matching page after / before the given one, anywhere in the notebook.
  PageId next(PageId id, Filter filter = Filter::Any) const;
  PageId prev(PageId id, Filter filter = Filter::Any) const;

  // The major page heading the section the page belongs to (the page itself when it is
  // a major page), or 0 for pages before the first major page.
  PageId sectionHead(PageId id) const;
  // The minor pages of the page's section.
  MinorRun minorRun(PageId id) const;
  // The nearest minor page after / before the page, unless a major page comes first:
  // the minor pages right next to it, pages without a tab passed over.
  PageId minorNeighbour(PageId id, bool forward) const;

  // Calls f(id, page) for every page in order.
  template <typename F>
  void forEach(F&& f) const {
    for (PageId id = first(); id; id = next(id)) f(id, *find(id));
  }

 private:
  struct Slot {
    Page page;
    uint16_t generation = 0;  // up to kMaxGeneration
    bool live = false;
    // The treap node; 0 is the empty tree.
    uint32_t left = 0, right = 0, parent = 0;
    uint32_t priority = 0;
    uint32_t size = 0, majors = 0, minors = 0;
  };

  static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
  static constexpr uint32_t kMaxGeneration = (1u << (32 - kSlotBits)) - 1;
  static_assert(kMaxGeneration <= UINT16_MAX);

  uint32_t slotOf(PageId id) const;  // 0 when the ID names no page
  PageId idOf(uint32_t slot) const { return (uint32_t{slots_[slot].generation} << kSlotBits) | slot; }
  uint32_t countIn(uint32_t node, Filter filter) const;
  bool matches(uint32_t node, Filter filter) const;
  void pull(uint32_t node);
  void split(uint32_t tree, uint32_t k, uint32_t& before, uint32_t& after);
  uint32_t merge(uint32_t a, uint32_t b);
  uint32_t rank(uint32_t node, Filter filter) const;
  uint32_t nthNode(uint32_t k, Filter filter) const;
  uint32_t nextRandom();

  std::vector<Slot> slots_;     // slot 0 is the empty tree and never a page
  std::vector<uint32_t> free_;  // slots to reuse, each with its generation already bumped
  uint32_t root_ = 0;
  uint32_t random_ = 0x9E3779B9u;
};

}  // namespace pm::notebook
