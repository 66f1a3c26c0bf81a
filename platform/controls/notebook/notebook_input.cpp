// The notebook's mouse and keyboard.
#include <cstdint>

#include "controls/notebook/notebook_state.h"
#include "win/dialog.h"
#include "win/dialog_keys.h"
#include "win/input_params.h"
#include "win/wm.h"

namespace pm::notebook {

namespace {

using Part = Hit::Part;

// The page of the first shown tab whose mnemonic is `chr`, majors before minors.
PageId MnemonicPage(const NotebookState& st, uint32_t chr) {
  // Only tabs in the layout are searched, so one scrolled out of sight does not answer to its
  // mnemonic. The place in the strip plus strip.first gives the index that pageAt expects.
  const Layout layout = LayoutOf(st);
  auto search = [&](const TabStrip& strip, auto pageAt) -> PageId {
    for (size_t i = 0; i < strip.tabs.size(); ++i) {
      const PageId id = pageAt(st, strip.first + static_cast<int32_t>(i));
      if (const Page* page = st.pages.find(id); page && HasMnemonic(page->tabText(), chr)) return id;
    }
    return 0;
  };
  if (const PageId id = search(layout.major, MajorTabPage)) return id;
  return search(layout.minor, MinorTabPage);
}

// The page a page button leads to: one page back or forward in page order.
PageId ButtonTarget(const NotebookState& st, Part button) {
  // The answer is also 0 where no page lies that way; OnButtonDown then ignores the press.
  if (!st.top) return 0;
  return button == Part::PrevButton ? st.pages.prev(st.top) : st.pages.next(st.top);
}

// Goes to the page window's first tab stop, or to the window itself if it has none. With no live
// page window the focus stays where it is.
void FocusIntoPage(const NotebookState& st) {
  const Page* page = st.pages.find(st.top);
  const Window* window = page ? Find(page->window) : nullptr;
  if (!window) return;
  const HWND first = FirstTabStop(window->hwnd);
  SetFocus(first ? first : window->hwnd);
}

// Moves only the tab cursor; the page turns later, on TurnToCursor. A major tab steps among major
// tabs, a minor one to its minor neighbour, and at the end the cursor stays put. A cursor whose
// page is gone starts again from the tab of the top page.
void MoveCursor(NotebookState& st, bool forward) {
  const PageId cursor = st.pages.contains(st.cursor) ? st.cursor : TabOf(st, st.top);
  const Page* page = st.pages.find(cursor);
  if (!page) return;
  PageId next = 0;
  if (page->kind() == TabKind::Major)
    next = forward ? st.pages.next(cursor, Filter::Major) : st.pages.prev(cursor, Filter::Major);
  else if (page->kind() == TabKind::Minor)
    next = st.pages.minorNeighbour(cursor, forward);
  if (!next) return;
  st.cursor = next;
  Reveal(st, next);
  Invalidate(st.hwnd);
}

void InvalidatePageButtons(HWND hwnd, const Layout& layout) {
  const Rect buttons = Union(layout.prevButton, layout.nextButton);
  Invalidate(hwnd, &buttons);
}

// Pass hands the key to DefWindowProc; with the others OnChar answers TRUE, even if nothing moves.
enum class Action {
  Pass,
  TurnNext,
  TurnPrev,
  TurnFirst,
  TurnLast,
  TurnToCursor,
  TurnToMnemonic,
  CursorBack,
  CursorForward,
  FocusNotebook,
  FocusPage
};

// What a key does. Alt+PageDown / Alt+PageUp (and Ctrl+PageDown / Ctrl+PageUp, as
// current desktops turn pages) work from anywhere in the notebook (keys come here from
// its page windows too); the rest only while the notebook has the focus.
Action ActionOf(const KeyStroke& key, bool focused, const NotebookState& st) {
  const bool alt = key.alt(), ctrl = key.ctrl();
  const USHORT vk = key.vk;
  // Exactly one of Alt and Ctrl: with both held, the page keys do not turn pages.
  if (vk && alt != ctrl) {
    if (vk == VK_PAGEDOWN) return Action::TurnNext;
    if (vk == VK_PAGEUP) return Action::TurnPrev;
  }
  if (vk && alt && !ctrl) {
    if (vk == VK_UP && !focused) return Action::FocusNotebook;
    if (vk == VK_DOWN && focused) return Action::FocusPage;
  }
  // The keys above also work while a page window has the focus; below this line a plain arrow,
  // Enter or letter would be taken from the control being typed in.
  if (!focused || ctrl) return Action::Pass;
  if (vk && !alt) {
    switch (vk) {
      case VK_UP:
      case VK_LEFT: return Action::CursorBack;
      case VK_DOWN:
      case VK_RIGHT: return Action::CursorForward;
      case VK_NEWLINE:
      case VK_ENTER:
      case VK_SPACE: return Action::TurnToCursor;
      case VK_HOME: return Action::TurnFirst;
      case VK_END: return Action::TurnLast;
      default: break;
    }
  }
  // Reached with or without Alt, so both a letter and Alt with that letter choose a tab. Space and
  // control characters are left out.
  if (key.chr > ' ' && MnemonicPage(st, key.chr)) return Action::TurnToMnemonic;
  return Action::Pass;
}

}  // namespace

MRESULT OnButtonDown(NotebookState& st, Point p) {
  const HWND hwnd = st.hwnd;
  const Layout layout = LayoutOf(st);
  const Hit hit = HitTest(layout, p);
  switch (hit.part) {
    case Part::MajorTab:
    case Part::MinorTab: {
      const PageId id =
          hit.part == Part::MajorTab ? MajorTabPage(st, hit.index) : MinorTabPage(st, hit.index);
      // Taking the focus runs the code of the window that loses it.
      SetFocus(hwnd);
      // The state is looked up again because code run by the focus change may have destroyed the
      // notebook. The page id was taken before, while hit.index still matched the layout.
      if (NotebookState* now = StateNow(hwnd)) TurnTo(*now, id);
      break;
    }
    case Part::PrevButton:
    case Part::NextButton:
      if (!ButtonTarget(st, hit.part)) break;
      // The press is only recorded here; OnButtonUp turns the page. The capture brings the release
      // here even if the pointer has left the window.
      st.pressed = hit.part;
      SetCapture(hwnd);
      InvalidatePageButtons(hwnd, layout);
      break;
    case Part::MajorBack:
    case Part::MajorForward:
      // Counts from the clamped first tab, not the stored one. With 10 tabs and 6 shown, forward
      // at 4 stores 5, which FitTabs cuts back to 4; the next back then gives 3 at once. A -1 is
      // clamped to 0 likewise.
      st.majorFirst = layout.major.first + (hit.part == Part::MajorForward ? 1 : -1);
      Invalidate(hwnd);
      break;
    case Part::MinorBack:
    case Part::MinorForward:
      st.minorFirst = layout.minor.first + (hit.part == Part::MinorForward ? 1 : -1);
      Invalidate(hwnd);
      break;
    case Part::Nothing: break;
  }
  return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(NotebookState& st, Point p) {
  const Part pressed = st.pressed;
  if (pressed == Part::Nothing) return MRFROMLONG(TRUE);
  // Cleared before the buttons are invalidated and the page turned, so neither finds a button
  // still pressed.
  st.pressed = Part::Nothing;
  SetCapture(0);
  const Layout layout = LayoutOf(st);
  InvalidatePageButtons(st.hwnd, layout);
  // Releasing elsewhere cancels the press. The target is worked out afresh, as pages may have come
  // or gone since the button went down.
  if (HitTest(layout, p).part == pressed)
    if (const PageId target = ButtonTarget(st, pressed)) TurnTo(st, target);
  return MRFROMLONG(TRUE);
}

MRESULT OnChar(NotebookState& st, MPARAM mp1, MPARAM mp2) {
  const HWND hwnd = st.hwnd;
  const KeyStroke key = KeyOf(mp1, mp2);
  const Action action = ActionOf(key, Focus() == hwnd, st);
  if (action == Action::Pass) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  // The release of a key that maps to an action is consumed too, but must not act a second time.
  if (key.up()) return MRFROMLONG(TRUE);
  switch (action) {
    case Action::TurnNext:
    case Action::TurnPrev:
      if (const PageId id = action == Action::TurnNext ? st.pages.next(st.top) : st.pages.prev(st.top))
        TurnTo(st, id);
      break;
    case Action::TurnFirst:
    case Action::TurnLast:
      if (const PageId id = action == Action::TurnFirst ? st.pages.first() : st.pages.last()) TurnTo(st, id);
      break;
    case Action::TurnToCursor:
      // The cursor may name no page, for instance 0 in an empty notebook.
      if (st.pages.contains(st.cursor)) TurnTo(st, st.cursor);
      break;
    // ActionOf has just found this page from the same state, so the second search finds it again.
    case Action::TurnToMnemonic: TurnTo(st, MnemonicPage(st, key.chr)); break;
    case Action::CursorBack:
    case Action::CursorForward: MoveCursor(st, action == Action::CursorForward); break;
    case Action::FocusNotebook: SetFocus(hwnd); break;
    case Action::FocusPage: FocusIntoPage(st); break;
    case Action::Pass: break;
  }
  return MRFROMLONG(TRUE);
}

}  // namespace pm::notebook
