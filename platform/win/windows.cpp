// The window tree: creation, destruction, relations, text and position.
#include <algorithm>
#include <cstring>
#include <new>

#include "win/frame.h"
#include "win/out_of_memory.h"
#include "win/paint_internal.h"
#include "win/system.h"

namespace pm {

namespace {

// A window put between two neighbours halves the gap, so 65536 allows 16 insertions at one spot
// before the gap is 1 and the siblings are renumbered.
constexpr int64_t kZKeyGap = 1 << 16;

// No null check: the handle must name a live window, as those in a parent's lists do.
int64_t ZKeyOf(HWND hwnd) { return Find(hwnd)->zKey; }

// Gives the child at `at` a key between its neighbours', renumbering the siblings in
// the rare case that there is no room left between them.
void AssignZKey(Window& parent, size_t at) {
  // The child must already stand in `children` at `at`, since its neighbours are read on either
  // side of it.
  const auto& kids = parent.children;
  Window& child = *Find(kids[at]);
  const bool below = at > 0, above = at + 1 < kids.size();
  if (!below && !above) {
    child.zKey = 0;
  } else if (!above) {
    child.zKey = ZKeyOf(kids[at - 1]) + kZKeyGap;
  } else if (!below) {
    child.zKey = ZKeyOf(kids[at + 1]) - kZKeyGap;
  } else {
    const int64_t low = ZKeyOf(kids[at - 1]), high = ZKeyOf(kids[at + 1]);
    if (high - low >= 2) {
      // With neighbours at 0 and 65536 the child gets 32768; a difference of 2 still leaves one
      // key strictly between them.
      child.zKey = low + (high - low) / 2;
      return;
    }
    // The siblings keep their relative order, so `shown` stays sorted although its keys change.
    for (size_t i = 0; i < kids.size(); ++i) Find(kids[i])->zKey = static_cast<int64_t>(i) * kZKeyGap;
  }
}

// Puts the child into its parent's `shown` list in z-order when it is visible.
void UpdateShown(Window& parent, Window& child) {
  auto& shown = parent.shown;
  // Taken out first, so that a repeated call never lists the child twice and a child now hidden
  // simply drops out.
  std::erase(shown, child.hwnd);
  if (!(child.style & WS_VISIBLE)) return;
  // The binary search relies on `shown` being sorted by key, so the child's own key must be
  // assigned before this runs.
  const auto at = std::upper_bound(shown.begin(), shown.end(), child.zKey,
                                   [](int64_t key, HWND sibling) { return key < ZKeyOf(sibling); });
  shown.insert(at, child.hwnd);
}

// Both 0 and a `behind` that is no child of this parent put the window on top. With children {A,
// B, C}, bottom to top, inserting behind B gives {A, new, B, C}.
void InsertChild(Window& parent, HWND child, HWND behind) {
  auto& kids = parent.children;
  size_t at = kids.size();
  if (behind == HWND_BOTTOM) {
    at = 0;
  } else if (behind != HWND_TOP && behind != 0) {
    const auto it = std::find(kids.begin(), kids.end(), behind);
    if (it != kids.end()) at = static_cast<size_t>(it - kids.begin());  // just below `behind`
  }
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), child);
  AssignZKey(parent, at);
  UpdateShown(parent, *Find(child));
}

// Leaves the child's `parent` and key as they are, so SetWindowPos can take a window out and
// insert it again at once. A child that is not listed is no error.
void RemoveChild(Window& parent, HWND child) {
  auto& kids = parent.children;
  const auto it = std::find(kids.begin(), kids.end(), child);
  if (it != kids.end()) kids.erase(it);
  std::erase(parent.shown, child);
}

// Sends WM_DESTROY to a parent before its children and frees nothing itself, so the handles still
// work while the procedures clean up; ReleaseTree frees the records afterwards.
void SendDestroyTree(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroying) return;
  // Set before the message goes out, so that a DestroyWindow called from within WM_DESTROY does
  // not send it a second time.
  w->destroying = true;
  SendMsg(hwnd, WM_DESTROY);
  // A child procedure may destroy siblings; take a copy.
  const std::vector<HWND> kids = w->children;
  // A child that has gone since the copy was taken fails the Find at the top and is skipped.
  for (HWND child : kids) SendDestroyTree(child);
}

// Frees the records, children before their parent, and drops what the system state holds by
// handle. The caller has already unlinked the top window from its parent's lists; below it the
// lists go with their owners.
void ReleaseTree(HWND hwnd) {
  System& sys = Sys();
  Window* w = Find(hwnd);
  if (!w) return;
  const std::vector<HWND> kids = w->children;
  for (HWND child : kids) ReleaseTree(child);
  if (sys.focus == hwnd) sys.focus = 0;
  if (sys.active == hwnd) sys.active = 0;
  if (sys.capture == hwnd) sys.capture = 0;
  std::erase_if(sys.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
  std::erase(sys.modal, hwnd);
  // Must come before the removal, which frees the record `w` points to.
  MarkValid(*w);
  // The slot's generation goes up, so an old handle no longer matches: after handle 5 is removed,
  // the next window in that slot is 0x100005. Generations repeat after 4096 reuses.
  sys.windows.remove(hwnd);
}

}  // namespace

// The record does not move when the table grows, but it dies with its window. Callers that send a
// message must look the handle up again before using the pointer.
Window* Find(HWND hwnd) {
  const System* sys = SysIfStarted();
  return sys ? sys->windows.find(hwnd) : nullptr;
}

namespace {

// CreateWindow past its checks; `hwnd` is the handle as soon as there is one.
HWND CreateValidWindow(HWND parent, const WindowClass* cls, std::string_view text, ULONG style, Rect r,
                       HWND owner, HWND insertBehind, ULONG id, const void* ctlData, size_t cbCtlData,
                       HWND& hwnd) {
  System& sys = Sys();
  auto w = std::make_unique<Window>();
  w->parent = parent;
  w->owner = owner;
  w->cls = cls;
  w->pfnwp = cls->pfnwp;
  w->rect = ClampedWindowRect(parent, r.x, r.y, r.cx, r.cy);
  w->style = style;
  w->id = static_cast<USHORT>(id);
  w->text = text;
  w->words = WindowWords(cls->cbWindowData);
  // The window's own copy, for its WM_CREATE only.
  std::vector<unsigned char> data;
  if (ctlData && cbCtlData)
    data.assign(static_cast<const unsigned char*>(ctlData), static_cast<const unsigned char*>(ctlData) + cbCtlData);
  // The record stays where it is when its ownership moves into the table, so this pointer still
  // serves to fill in the handle.
  Window* raw = w.get();
  // Written through the reference, so that CreateWindow can destroy the window if something below
  // runs out of memory.
  hwnd = sys.windows.add(std::move(w));
  if (!hwnd) {
    SetError(PMERR_INSUFFICIENT_MEMORY);
    return 0;
  }
  raw->hwnd = hwnd;
  // Linked into the tree before WM_CREATE, so the procedure can already find its parent, siblings
  // and position.
  InsertChild(*Find(parent), hwnd, insertBehind);

  sys.creating.emplace_back(hwnd, data.size());
  // Any non-zero answer refuses the creation.
  const bool refused = SendMsg(hwnd, WM_CREATE, data.empty() ? nullptr : data.data(), nullptr) != nullptr;
  Sys().creating.pop_back();
  if (refused) {
    // The window refused to be created.
    DestroyWindow(hwnd);
    SetError(PMERR_INVALID_PARAMETERS);
    return 0;
  }
  // WM_CREATE may have destroyed the window, so the old pointer cannot be used on.
  raw = Find(hwnd);
  if (!raw) return 0;
  raw->created = true;
  // The first WM_SIZE reports an old size of 0 by 0; a window created without any extent gets
  // none.
  if (raw->rect.cx || raw->rect.cy)
    SendMsg(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(raw->rect.cx, raw->rect.cy));
  if (IsVisible(hwnd)) {
    if (parent == HWND_DESKTOP)
      Invalidate(hwnd);
    else
      InvalidateUnder(parent, DesktopRect(hwnd));
  }
  TellObserver(hwnd, Change::Created);
  return hwnd;
}

}  // namespace

// Searched from the innermost creation outwards, as a WM_CREATE may create further windows. The
// answer is 0 both for a window created without data and for one not being created.
size_t CreationDataSize(HWND hwnd) {
  const System& sys = Sys();
  for (auto it = sys.creating.rbegin(); it != sys.creating.rend(); ++it)
    if (it->first == hwnd) return it->second;
  return 0;
}

HWND CreateWindow(HWND parent, PCSZ pszClass, std::string_view text, ULONG style, Rect r, HWND owner,
                  HWND insertBehind, ULONG id, const void* ctlData, size_t cbCtlData) {
  Window* p = Find(parent);
  // A child added after its parent's WM_DESTROY walk would be released without a WM_DESTROY of its
  // own.
  if (!p || p->destroying) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  if (owner != 0 && !Find(owner)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  const WindowClass* cls = FindClass(pszClass);
  if (!cls) {
    SetError(PMERR_INVALID_PARAMETERS);
    return 0;
  }
  // A window too large for memory (its record, or what its WM_CREATE sets up) fails this
  // call alone: what was made of it is destroyed.
  const HandlingSnapshot handling;
  // Declared outside the try block, so the handler can tell whether a window was made. While it is
  // 0 there is nothing to destroy.
  HWND hwnd = 0;
  try {
    return CreateValidWindow(parent, cls, text, style, r, owner, insertBehind, id, ctlData, cbCtlData, hwnd);
  } catch (const std::bad_alloc&) {
    handling.restore();
    if (hwnd && Find(hwnd)) DestroyWindow(hwnd);
    SetError(PMERR_INSUFFICIENT_MEMORY);
    return 0;
  }
}

// The order matters: visibility and area are read while the parent chain is whole, the focus
// leaves while IsDescendant still works, the procedures get WM_DESTROY with their records alive,
// and only then is the tree unlinked and freed.
bool DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || hwnd == HWND_DESKTOP) {
    SetError(PMERR_INVALID_HWND);
    return false;
  }
  TellObserver(hwnd, Change::Destroying);
  const bool visible = IsVisible(hwnd);
  const Rect area = DesktopRect(hwnd);
  if (Sys().focus && IsDescendant(Sys().focus, hwnd)) SetFocus(0);
  SendDestroyTree(hwnd);
  // A procedure may have destroyed this window during the walk; the work is then done and counts
  // as success.
  w = Find(hwnd);
  if (!w) return true;
  // Has to be asked before ReleaseTree, which clears `active` and frees the chain IsDescendant
  // follows.
  const bool wasActive = Sys().active && IsDescendant(Sys().active, hwnd);
  const HWND parent = w->parent;
  if (parent == HWND_DESKTOP) Sys().display->forget(hwnd);
  if (Window* p = Find(parent)) RemoveChild(*p, hwnd);
  ReleaseTree(hwnd);
  if (visible) InvalidateUnder(parent, area);
  if (wasActive) ActivateTopFrame();
  return true;
}

// The frames come in the desktop's child order, bottom to top, hidden and minimized ones included.
std::vector<HWND> DesktopFrames() {
  std::vector<HWND> frames;
  if (const Window* desktop = Find(HWND_DESKTOP))
    for (HWND child : desktop->children)
      if (IsClass(child, kFrameAtom)) frames.push_back(child);
  return frames;
}

HWND TopmostRestoredFrame() {
  const std::vector<HWND> frames = DesktopFrames();
  const auto restored = [](HWND h) {
    const Window* w = Find(h);
    return (w->style & WS_VISIBLE) && !w->minimized;
  };
  // Searched from the back, where the topmost frame is.
  const auto it = std::find_if(frames.rbegin(), frames.rend(), restored);
  return it == frames.rend() ? 0 : *it;
}

void ActivateTopFrame() {
  // Keeps a choice already made, for instance by a procedure that activated another window during
  // the destruction.
  if (Sys().active) return;
  if (const HWND frame = TopmostRestoredFrame()) Activate(frame);
}

HWND WindowFromId(HWND parent, ULONG id) {
  Window* p = Find(parent);
  if (!p) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  // Looks at direct children only, from the bottom up, so of two children with the same id the
  // lower one is found. Ids are stored in 16 bits: a value above 65535 matches none.
  for (HWND child : p->children)
    if (Window* c = Find(child); c && c->id == id) return child;
  SetError(PMERR_INVALID_PARAMETERS, SEVERITY_WARNING);
  return 0;
}

HWND QueryWindow(HWND hwnd, LONG cmd) {
  Window* w = Find(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  Window* p = Find(w->parent);
  // The index is signed, so stepping below the first child gives -1 and is caught. With children
  // {A, B, C}, QW_NEXT of B is A and QW_NEXT of A is 0, with no error set.
  auto sibling = [&](int step) -> HWND {
    if (!p) return 0;
    auto& kids = p->children;
    auto it = std::find(kids.begin(), kids.end(), hwnd);
    if (it == kids.end()) return 0;
    const auto idx = (it - kids.begin()) + step;
    if (idx < 0 || idx >= static_cast<long>(kids.size())) return 0;
    return kids[static_cast<size_t>(idx)];
  };
  switch (cmd) {
    case QW_PARENT: return w->parent;
    case QW_OWNER: return w->owner;
    case QW_TOP: return w->children.empty() ? 0 : w->children.back();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.front();
    case QW_NEXT: return sibling(-1);  // the next window below in z-order
    case QW_PREV: return sibling(+1);  // the next window above
    case QW_FRAMEOWNER: return w->owner;
    default: SetError(PMERR_INVALID_PARAMETERS); return 0;
  }
}

bool SetWindowText(HWND hwnd, std::string_view text) {
  Window* w = Find(hwnd);
  if (!w) {
    SetError(PMERR_INVALID_HWND);
    return false;
  }
  // Controls and frames keep their text themselves through WM_SETWINDOWPARAMS; the
  // record's text is the one every window answers with. A text too large for memory
  // fails this call alone, leaving the old text.
  std::string copy;
  // Only the copy can run out of memory; the move into the record afterwards cannot.
  try {
    copy.assign(text);
  } catch (const std::bad_alloc&) {
    SetError(PMERR_INSUFFICIENT_MEMORY);
    return false;
  }
  w->text = std::move(copy);
  // The message carries no text, so the record must hold the new one before it is sent.
  SendMsg(hwnd, WM_SETWINDOWPARAMS, nullptr, nullptr);
  if (IsVisible(hwnd)) Invalidate(hwnd, nullptr, true);
  TellObserver(hwnd, Change::Text);
  return true;
}

// An unknown handle gives an empty string and sets no error, just like a window without text.
std::string WindowText(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->text : std::string();
}

// Reorders only the listed children, among the places they already hold. With children {A, B, C,
// D} and the list {D, B} the result is {A, D, C, B}. It sends no message and invalidates nothing.
void RestackChildren(HWND parent, const std::vector<HWND>& bottomToTop) {
  Window* p = Find(parent);
  if (!p) return;
  auto& kids = p->children;
  std::vector<HWND> order;
  // Strangers and duplicates are dropped, so that `order` ends up exactly as long as `places`.
  for (HWND h : bottomToTop)
    if (std::find(kids.begin(), kids.end(), h) != kids.end() &&
        std::find(order.begin(), order.end(), h) == order.end())
      order.push_back(h);
  // The places keep their keys, which rise bottom to top whoever holds them.
  std::vector<HWND*> places;
  // The keys are all read before the first is overwritten below.
  std::vector<int64_t> keys;
  for (HWND& kid : kids)
    if (std::find(order.begin(), order.end(), kid) != order.end()) {
      places.push_back(&kid);
      keys.push_back(ZKeyOf(kid));
    }
  for (size_t i = 0; i < places.size(); ++i) {
    *places[i] = order[i];
    Find(order[i])->zKey = keys[i];
  }
  // The same windows are visible as before; only their keys have changed hands, so sorting is
  // enough.
  std::sort(p->shown.begin(), p->shown.end(), [](HWND a, HWND b) { return ZKeyOf(a) < ZKeyOf(b); });
}

// Sends no WM_SHOW and paints nothing. The observer hears only of a change on screen: showing a
// child of a hidden parent puts it in `shown` but reports nothing.
void SetStyle(HWND hwnd, ULONG style) {
  Window* w = Find(hwnd);
  if (!w) return;
  const bool wasVisible = IsVisible(hwnd);
  w->style = style;
  if (Window* p = Find(w->parent)) UpdateShown(*p, *w);
  if (const bool visible = IsVisible(hwnd); visible != wasVisible)
    TellObserver(hwnd, visible ? Change::Shown : Change::Hidden);
}

// Every window up to and including the desktop must have WS_VISIBLE. An unknown handle, or a chain
// that ends before the desktop, counts as hidden.
bool IsVisible(HWND hwnd) {
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (w->hwnd == HWND_DESKTOP) return true;
  }
  return false;
}

// Only the window's own bit counts; unlike visibility, a disabled parent makes no difference here.
bool IsEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

void EnableWindow(HWND hwnd, bool enable) {
  Window* w = Find(hwnd);
  if (!w) return;
  const ULONG before = w->style;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  // Setting the state the window already has sends and repaints nothing.
  if (before != w->style) {
    SendMsg(hwnd, WM_ENABLE, MPFROMSHORT(enable ? 1 : 0));
    Invalidate(hwnd);
    TellObserver(hwnd, Change::State);
  }
}

Rect WindowRect(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? Rect{0, 0, w->rect.cx, w->rect.cy} : Rect{};
}

// Adds up the positions of the parents below the desktop: a child at (10, 20) in a top-level
// window at (100, 50) lies at (110, 70).
Rect DesktopRect(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return {};
  Rect r = w->rect;
  for (Window* p = Find(w->parent); p && p->hwnd != HWND_DESKTOP; p = Find(p->parent))
    r = r.offset(p->rect.x, p->rect.y);
  return r;
}

// Goes through desktop coordinates: (15, 25) in a window at (100, 50) is (5, 5) in one at (110,
// 70). An unknown handle counts as the desktop.
Point MapPoint(HWND from, HWND to, Point p) {
  const Rect a = from == HWND_DESKTOP ? Rect{} : DesktopRect(from);
  const Rect b = to == HWND_DESKTOP ? Rect{} : DesktopRect(to);
  return {p.x + a.x - b.x, p.y + a.y - b.y};
}

// A window counts as its own descendant.
bool IsDescendant(HWND hwnd, HWND ancestor) {
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    if (w->hwnd == ancestor) return true;
    if (w->hwnd == HWND_DESKTOP) break;
  }
  return false;
}

// Returns the ancestor directly on the desktop, whatever its class, or the window itself if it is
// that one; 0 for the desktop and for unknown handles.
HWND TopFrameOf(HWND hwnd) {
  HWND top = 0;
  for (Window* w = Find(hwnd); w && w->hwnd != HWND_DESKTOP; w = Find(w->parent)) top = w->hwnd;
  return top;
}

void SetState(HWND hwnd, std::unique_ptr<ControlState> state) {
  if (Window* w = Find(hwnd)) w->state = std::move(state);
}

// Negative sizes become 0. A top-level window may also be at most twice the desktop in each
// direction, so on a 1024 by 768 desktop no more than 2048 by 1536.
Rect ClampedWindowRect(HWND parent, LONG x, LONG y, LONG cx, LONG cy) {
  const auto position = [](LONG v) { return std::clamp(v, kMinWindowCoordinate, kMaxWindowCoordinate); };
  LONG maxCx = kMaxWindowCoordinate, maxCy = kMaxWindowCoordinate;
  if (const Window* desktop = Find(HWND_DESKTOP); desktop && parent == HWND_DESKTOP) {
    maxCx = std::min<LONG>(maxCx, 2 * std::max(1, desktop->rect.cx));
    maxCy = std::min<LONG>(maxCy, 2 * std::max(1, desktop->rect.cy));
  }
  return {position(x), position(y), std::clamp<LONG>(cx, 0, maxCx), std::clamp<LONG>(cy, 0, maxCy)};
}

bool SetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window* w = Find(hwnd);
  if (!w || hwnd == HWND_DESKTOP) {
    SetError(PMERR_INVALID_HWND);
    return false;
  }
  Rect next = w->rect;
  if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)) {
    // Works on `next`, so nothing has changed here if it fails, and an explicit SWP_MOVE or
    // SWP_SIZE below overrides the place it chose.
    if (!FrameMinMax(hwnd, fl, next)) return false;
    w = Find(hwnd);
  }
  const Rect given = ClampedWindowRect(w->parent, x, y, cx, cy);
  if (fl & SWP_MOVE) next.x = given.x, next.y = given.y;
  if (fl & SWP_SIZE) next.cx = given.cx, next.cy = given.cy;

  // The old visibility and area are taken before the record changes, as the uncovered part is
  // repainted from them.
  const bool wasVisible = IsVisible(hwnd);
  const Rect oldDesktop = DesktopRect(hwnd);
  const Rect old = w->rect;
  w->rect = next;

  // Behind itself the window would be taken out, not found again by InsertChild, and end up on
  // top.
  if ((fl & SWP_ZORDER) && insertBehind != hwnd) {
    if (Window* p = Find(w->parent)) {
      RemoveChild(*p, hwnd);
      InsertChild(*p, hwnd, insertBehind);
    }
  }
  if (fl & SWP_SHOW) w->style |= WS_VISIBLE;
  // Applied after SWP_SHOW, so hiding wins when both flags are given.
  if (fl & SWP_HIDE) w->style &= ~WS_VISIBLE;
  if (fl & (SWP_SHOW | SWP_HIDE))
    if (Window* p = Find(w->parent)) UpdateShown(*p, *w);
  const bool visible = IsVisible(hwnd);

  const bool sized = old.cx != next.cx || old.cy != next.cy;
  const bool moved = old.x != next.x || old.y != next.y;
  if (w->parent == HWND_DESKTOP) {
    // A top-level window has a surface of its own and keeps its pixels when it moves,
    // hides or changes places with another; the display shows them where it now is.
    if (visible && (!wasVisible || sized)) Invalidate(hwnd);
  } else {
    // A child shares its parent's surface, so both the area it leaves and the area it takes must
    // be painted again.
    const bool changed = sized || moved || (fl & SWP_ZORDER);
    if (wasVisible && (!visible || changed)) InvalidateUnder(w->parent, oldDesktop);
    if (visible && (!wasVisible || changed)) InvalidateUnder(w->parent, DesktopRect(hwnd));
  }
  // A window that cannot be seen owes no painting; showing it again invalidates it anew.
  if (!visible) MarkValid(*w);
  if (wasVisible != visible) {
    // Messages go out only once the record is complete. A procedure may destroy the window, so
    // from here on the code uses the handle and the saved rectangles, not `w`.
    SendMsg(hwnd, WM_SHOW, MPFROMSHORT(visible ? 1 : 0));
    TellObserver(hwnd, visible ? Change::Shown : Change::Hidden);
    if (!visible && Sys().focus && IsDescendant(Sys().focus, hwnd)) SetFocus(0);
  }
  if (sized) SendMsg(hwnd, WM_SIZE, MPFROM2SHORT(old.cx, old.cy), MPFROM2SHORT(next.cx, next.cy));
  if (moved) SendMsg(hwnd, WM_MOVE);
  if (fl & SWP_ACTIVATE) Activate(hwnd);
  // Deactivating a window that is not the active one must not take activation from another.
  if (fl & SWP_DEACTIVATE && Sys().active == hwnd) Activate(0);
  return true;
}

}  // namespace pm
