// The notebook's state, and what its procedure, input handling, painting and dump share.
#pragma once

#include <os2.h>

#include <optional>
#include <utility>
#include <vector>

#include "controls/notebook/notebook_geometry.h"
#include "controls/notebook/notebook_pages.h"
#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/window.h"

namespace pm::notebook {

struct NotebookState final : ControlState {
  HWND hwnd = 0;
  PageList pages;
  PageId top = 0;     // the page on top; 0 only while there are no pages
  PageId cursor = 0;  // the tab with the dotted cursor while the notebook has the focus
  // At the scale of the notebook's top-level, which they follow when it changes.
  int quarters = kQuartersPerUnit;
  Size majorTab = kDefaultMajorTab;
  Size minorTab = kDefaultMinorTab;
  Size pageButton = kDefaultPageButton;
  Rgb pageColour = palette::kPage;
  Rgb majorColour = palette::kFace;
  Rgb minorColour = palette::kFace;
  int32_t majorFirst = 0;                  // the first major tab shown, as scrolled
  int32_t minorFirst = 0;                  // the same among the minor tabs of the section on top
  Hit::Part pressed = Hit::Part::Nothing;  // the page button held down
  // The last layout computed, and what it was computed from: a turn asks several times.
  mutable std::optional<std::pair<LayoutInput, Layout>> lastLayout;
  // The binding's coil, drawn once (at the scale of `quarters`) and stamped at every hole.
  mutable std::vector<Stamp> coil;

  void dump(JsonWriter& json) const override;
};

// The notebook's state looked up afresh, for use after other windows' code has run (a
// notification, SetWindowPos, SetFocus, hiding a page window): that code may have changed
// the notebook or destroyed it, and then this is nullptr. Elsewhere handlers are given
// the state and do not look it up.
NotebookState* StateNow(HWND hwnd);

// The layout as the notebook stands now. The reference holds until LayoutOf is next
// called on a notebook that has changed since.
const Layout& LayoutOf(const NotebookState& st);
// The page of the tab with index `index` in the major strip / in the minor strip of the
// section on top; 0 when there is none.
PageId MajorTabPage(const NotebookState& st, int32_t index);
PageId MinorTabPage(const NotebookState& st, int32_t index);
// The tab a page is shown by: its own, or for a page without one its section's major tab.
PageId TabOf(const NotebookState& st, PageId id);
// The index of the page's tab in its strip, or -1 when it has no tab there.
int32_t MajorIndex(const NotebookState& st, PageId id);
int32_t MinorIndex(const NotebookState& st, PageId id);
// Where the tab of page `id` lies in `layout`, with its bridge to the page; empty when
// the page has no tab shown there.
Rect TabArea(const NotebookState& st, const Layout& layout, PageId id);

// Puts the top page's window where it belongs: moved and sized to the page rectangle
// (for pages inserted with BKA_AUTOPAGESIZE), shown above the notebook while the
// notebook is visible, hidden while it is not.
void PlaceTopWindow(const NotebookState& st);
// Hides a page window that leaves the top; a focus inside it moves to the notebook.
void HidePageWindow(HWND hwnd, HWND window);

// Whether a turn to the page on top tells the owner all the same: BKM_TURNTOPAGE does,
// the user's clicks and keys do not.
enum class Notify { WhenTurned, Always };
// Brings a page to the top and tells the owner with BKN_PAGESELECTED when it comes to
// the top. The owner may turn again, or destroy the notebook, from inside: `st` is not
// to be used after the call.
void TurnTo(NotebookState& st, PageId id, Notify notify = Notify::WhenTurned);
// Scrolls the tab strips so that the page's tab, and its section's major tab, are shown.
void Reveal(NotebookState& st, PageId id);

void Paint(const NotebookState& st);
MRESULT OnButtonDown(NotebookState& st, Point p);
MRESULT OnButtonUp(NotebookState& st, Point p);
MRESULT OnChar(NotebookState& st, MPARAM mp1, MPARAM mp2);

}  // namespace pm::notebook
