/*
 * Stores pages in slots whose index stays fixed while the page lives, and their order in a tree
 * linked through the same slots. Calls that take an ID resolve it through slotOf, then count with
 * rank or descend with nthNode. insert and erase cut the tree with split and rejoin it with merge,
 * which restore counts and parent links through pull. Both must then clear the new root's parent,
 * because rank climbs until it finds 0.
 */
#include "controls/notebook/notebook_pages.h"

#include <cstring>
#include <utility>

namespace pm::notebook {

namespace {

struct TextLengths {
  uint32_t tab = 0;
  uint32_t status = 0;
};

}  // namespace

// The views point into the page's own block, so they last only until the next setText or the end
// of the page.
std::string_view Page::text(PageText which) const {
  if (!texts_) return {};
  TextLengths lengths;
  std::memcpy(&lengths, texts_.get(), sizeof lengths);
  const char* tab = texts_.get() + sizeof lengths;
  return which == PageText::Tab ? std::string_view(tab, lengths.tab)
                                : std::string_view(tab + lengths.tab, lengths.status);
}

// The text may itself come from this page: the old block stays alive until the new one has been
// filled.
void Page::setText(PageText which, std::string_view text) {
  const std::string_view tab = which == PageText::Tab ? text : tabText();
  const std::string_view status = which == PageText::Status ? text : statusText();
  if (tab.empty() && status.empty()) {
    texts_.reset();
    return;
  }
  const TextLengths lengths{static_cast<uint32_t>(tab.size()), static_cast<uint32_t>(status.size())};
  // Filled at once below, so not zeroed first (make_unique_for_overwrite, which libc++ 14 lacks).
  std::unique_ptr<char[]> block(new char[sizeof lengths + tab.size() + status.size()]);
  std::memcpy(block.get(), &lengths, sizeof lengths);
  // An empty text may have no data at all, which memcpy must not be given.
  if (!tab.empty()) std::memcpy(block.get() + sizeof lengths, tab.data(), tab.size());
  if (!status.empty()) std::memcpy(block.get() + sizeof lengths + tab.size(), status.data(), status.size());
  texts_ = std::move(block);
}

PageList::PageList() : slots_(1) {}

// The low 20 bits are the slot and the rest the generation: 0x00200005 names slot 5 in generation
// 2. Once that page is erased the slot moves on to generation 3, and the old ID answers 0.
uint32_t PageList::slotOf(PageId id) const {
  const uint32_t slot = id & kSlotMask;
  if (slot == 0 || slot >= slots_.size()) return 0;
  const Slot& s = slots_[slot];
  return s.live && uint32_t{s.generation} == (id >> kSlotBits) ? slot : 0;
}

// The pointer goes into slots_, so an insertion that grows the vector invalidates it.
Page* PageList::find(PageId id) {
  const uint32_t slot = slotOf(id);
  return slot ? &slots_[slot].page : nullptr;
}

const Page* PageList::find(PageId id) const {
  const uint32_t slot = slotOf(id);
  return slot ? &slots_[slot].page : nullptr;
}

bool PageList::matches(uint32_t node, Filter filter) const { return Matches(slots_[node].page, filter); }

// Slot 0 keeps counts of 0, so a missing child can be asked like any other node.
uint32_t PageList::countIn(uint32_t node, Filter filter) const {
  const Slot& s = slots_[node];
  switch (filter) {
    case Filter::Any: return s.size;
    case Filter::Major: return s.majors;
    case Filter::Minor: return s.minors;
  }
  return 0;
}

// Both children must be up to date already, so split and merge call it on the way back up.
void PageList::pull(uint32_t node) {
  Slot& s = slots_[node];
  const Slot& l = slots_[s.left];
  const Slot& r = slots_[s.right];
  const TabKind kind = s.page.kind();
  s.size = 1 + l.size + r.size;
  s.majors = (kind == TabKind::Major ? 1 : 0) + l.majors + r.majors;
  s.minors = (kind == TabKind::Minor ? 1 : 0) + l.minors + r.minors;
  if (s.left) slots_[s.left].parent = node;
  if (s.right) slots_[s.right].parent = node;
}

// The first k nodes of `tree` go to `before`, the rest to `after`. The roots' parent
// links are left for the caller.
void PageList::split(uint32_t tree, uint32_t k, uint32_t& before, uint32_t& after) {
  if (!tree) {
    before = after = 0;
    return;
  }
  const uint32_t leftSize = slots_[slots_[tree].left].size;
  if (k <= leftSize) {
    uint32_t rest = 0;
    split(slots_[tree].left, k, before, rest);
    slots_[tree].left = rest;
    after = tree;
  } else {
    uint32_t rest = 0;
    // The left subtree and the root itself are already taken: with k = 5 and 2 nodes on the left,
    // 2 more come from the right.
    split(slots_[tree].right, k - leftSize - 1, rest, after);
    slots_[tree].right = rest;
    before = tree;
  }
  pull(tree);
}

// Everything in a comes before everything in b. The higher priority becomes the root, which keeps
// the tree shallow on average whatever the order of insertions.
uint32_t PageList::merge(uint32_t a, uint32_t b) {
  if (!a) return b;
  if (!b) return a;
  if (slots_[a].priority > slots_[b].priority) {
    const uint32_t right = merge(slots_[a].right, b);
    slots_[a].right = right;
    pull(a);
    return a;
  }
  const uint32_t left = merge(a, slots_[b].left);
  slots_[b].left = left;
  pull(b);
  return b;
}

// Climbing out of a right child passes the parent and its left subtree. A node with 2 on its left,
// itself the right child of a root with 3 on its left, has rank 2 + 3 + 1 = 6 under Filter::Any.
uint32_t PageList::rank(uint32_t node, Filter filter) const {
  uint32_t before = countIn(slots_[node].left, filter);
  for (uint32_t child = node, parent = slots_[node].parent; parent;
       child = parent, parent = slots_[parent].parent)
    if (slots_[parent].right == child)
      before += countIn(slots_[parent].left, filter) + (matches(parent, filter) ? 1 : 0);
  return before;
}

uint32_t PageList::nthNode(uint32_t k, Filter filter) const {
  uint32_t node = root_;
  while (node) {
    const uint32_t inLeft = countIn(slots_[node].left, filter);
    if (k < inLeft) {
      node = slots_[node].left;
      continue;
    }
    k -= inLeft;
    if (matches(node, filter)) {
      if (k == 0) return node;
      --k;
    }
    node = slots_[node].right;
  }
  return 0;
}

// The state must not be 0, which these steps would map to itself for ever.
uint32_t PageList::nextRandom() {
  // xorshift32: priorities only need to be independent of the page order.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return random_;
}

PageId PageList::insert(Page page, Where where, PageId reference) {
  uint32_t at = 0;
  switch (where) {
    case Where::First: at = 0; break;
    case Where::Last: at = size(); break;
    case Where::After:
    case Where::Before: {
      const uint32_t ref = slotOf(reference);
      if (!ref) return 0;
      at = rank(ref, Filter::Any) + (where == Where::After ? 1 : 0);
      break;
    }
  }
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    // slots_ counts slot 0 and retired slots too, so the highest slot number is kMaxPages.
    if (slots_.size() > kMaxPages) return 0;
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[slot];
  s.page = std::move(page);
  s.live = true;
  s.left = s.right = s.parent = 0;
  s.priority = nextRandom();
  // merge may hang the new node under another without recounting it, so its own counts must be
  // right first.
  pull(slot);

  uint32_t before = 0, after = 0;
  split(root_, at, before, after);
  root_ = merge(merge(before, slot), after);
  slots_[root_].parent = 0;
  return idOf(slot);
}

void PageList::erase(PageId id) {
  const uint32_t slot = slotOf(id);
  if (!slot) return;
  uint32_t before = 0, rest = 0, self = 0, after = 0;
  split(root_, rank(slot, Filter::Any), before, rest);
  split(rest, 1, self, after);
  root_ = merge(before, after);
  if (root_) slots_[root_].parent = 0;

  Slot& s = slots_[slot];
  s.page = Page{};
  s.live = false;
  // A slot whose generations are used up retires, so that no ID ever names a second page.
  if (s.generation < kMaxGeneration) {
    ++s.generation;
    free_.push_back(slot);
  }
}

// Goes through erase so that old IDs stay unknown even after their slots are reused.
void PageList::clear() {
  for (uint32_t slot = 1; slot < slots_.size(); ++slot)
    if (slots_[slot].live) erase(idOf(slot));
}

uint32_t PageList::size() const { return slots_[root_].size; }

uint32_t PageList::count(Filter filter) const { return countIn(root_, filter); }

uint32_t PageList::position(PageId id) const {
  const uint32_t slot = slotOf(id);
  return slot ? rank(slot, Filter::Any) : 0;
}

uint32_t PageList::countBefore(PageId id, Filter filter) const {
  const uint32_t slot = slotOf(id);
  return slot ? rank(slot, filter) : 0;
}

PageId PageList::nth(uint32_t k, Filter filter) const {
  const uint32_t node = nthNode(k, filter);
  return node ? idOf(node) : 0;
}

PageId PageList::first(Filter filter) const { return nth(0, filter); }

PageId PageList::last(Filter filter) const {
  const uint32_t n = count(filter);
  return n ? nth(n - 1, filter) : 0;
}

PageId PageList::next(PageId id, Filter filter) const {
  const uint32_t slot = slotOf(id);
  if (!slot) return 0;
  // rank leaves out the page itself, so a matching page adds one: a minor page with 3 minors
  // before it asks for number 4, a page of another kind for number 3.
  return nth(rank(slot, filter) + (matches(slot, filter) ? 1 : 0), filter);
}

PageId PageList::prev(PageId id, Filter filter) const {
  const uint32_t slot = slotOf(id);
  if (!slot) return 0;
  const uint32_t before = rank(slot, filter);
  return before ? nth(before - 1, filter) : 0;
}

PageId PageList::sectionHead(PageId id) const {
  const Page* page = find(id);
  if (!page) return 0;
  return page->kind() == TabKind::Major ? id : prev(id, Filter::Major);
}

MinorRun PageList::minorRun(PageId id) const {
  // Without minor pages every run is empty, and there is nothing to look for.
  if (!contains(id) || count(Filter::Minor) == 0) return {};
  const PageId head = sectionHead(id);
  const PageId nextHead = head ? next(head, Filter::Major) : first(Filter::Major);
  // In the order major, minor, minor, major, minor, the first section gives [0, 2) and the second
  // [2, 3). Pages before the first major page get the run from 0 up to that page.
  return {head ? countBefore(head, Filter::Minor) : 0,
          nextHead ? countBefore(nextHead, Filter::Minor) : count(Filter::Minor)};
}

PageId PageList::minorNeighbour(PageId id, bool forward) const {
  const PageId minor = forward ? next(id, Filter::Minor) : prev(id, Filter::Minor);
  const PageId major = forward ? next(id, Filter::Major) : prev(id, Filter::Major);
  if (!minor || !major) return minor;
  // A major page lying between ends the section, so a minor page beyond it does not count as a
  // neighbour.
  const bool minorFirst = forward ? position(minor) < position(major) : position(minor) > position(major);
  return minorFirst ? minor : 0;
}

}  // namespace pm::notebook
