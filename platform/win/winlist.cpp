// The Window List: every frame made with a task-list entry, to switch to or close.
#include "win/winlist.h"

#include <algorithm>

#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/look_of.h"
#include "gpi/style.h"
#include "base/json.h"
#include "win/frame.h"
#include "win/host_windows.h"
#include "win/input_params.h"
#include "win/system.h"

namespace pm {

namespace {

// A "#"-name would be read as a predefined class number.
constexpr char kClientClass[] = "PM_WindowList";
// This and kButtonCx are unscaled; pass them through look.px before mixing them with pixel values
// such as menuItemCy.
constexpr int kMargin = 8;
constexpr int kButtonCx = 80;

// Walks the desktop's children backwards, so the top-most frame comes first. The handles are
// collected afresh at each call, so an index is good only for the vector it was checked against.
std::vector<HWND> Entries() {
  std::vector<HWND> out;
  if (Window* d = Find(HWND_DESKTOP))
    for (auto it = d->children.rbegin(); it != d->children.rend(); ++it)
      if (FrameState* st = State<FrameState>(*it); st && (st->fcf & FCF_TASKLIST)) out.push_back(*it);
  return out;
}

// An entry as the list shows it: the title, and what keeps the frame out of sight.
std::string Label(HWND frame) {
  Window* w = Find(frame);
  if (!w) return {};
  std::string label = w->text;
  if (!(w->style & WS_VISIBLE)) label += " (hidden)";
  if (w->minimized) label += " (minimized)";
  return label;
}

// Attached by ShowWindowList once the window exists, and gone with the window, so no pointer to it
// may be used after Hide.
struct ListState : ControlState {
  // Index into Entries(), 0 being the top-most frame. SwitchTo checks it against a fresh list
  // before use.
  int current = 0;
  int pressed = -1;  // 0 "Switch to", 1 "Close"

  void dump(JsonWriter& json) const override {
    json.key("entries");
    json.beginArray();
    for (HWND h : Entries()) json.value(Label(h));
    json.endArray();
    json.field("selected", current);
  }
};


// y grows upwards, so rows are counted down from the top edge. With a client 200 high, a margin of
// 8 and items of 20, row 0 has its bottom at 172 and row 1 at 152.
Rect RowRect(HWND client, int i) {
  const Look& look = LookOf(client);
  const Rect r = WindowRect(client);
  return {look.px(kMargin), r.cy - look.px(kMargin) - (i + 1) * look.menuItemCy, r.cx - 2 * look.px(kMargin),
          look.menuItemCy};
}

// Centres the pair along the bottom edge. In a client 300 wide, with buttons of 80 and a margin of
// 8, total is 168, so the buttons start at 66 and 154.
Rect ButtonRect(HWND client, int which) {
  const Look& look = LookOf(client);
  const Rect r = WindowRect(client);
  const int total = 2 * look.px(kButtonCx) + look.px(kMargin);
  return {(r.cx - total) / 2 + which * (look.px(kButtonCx) + look.px(kMargin)), look.px(kMargin),
          look.px(kButtonCx), look.pushButtonCy};
}

// Recognises the list by its client's class, since the frame's own class doesn't tell it from
// other frames.
HWND ListFrame() {
  HWND found = 0;
  if (Window* d = Find(HWND_DESKTOP))
    for (HWND h : d->children)
      if (HWND c = WindowFromId(h, FID_CLIENT); c && Find(c)->cls && Find(c)->cls->name == kClientClass)
        found = h;
  return found;
}

// Destroys the list rather than hiding it. The parent is read first, while the client still
// exists, and the modal state ends before its window goes.
void Hide(HWND client) {
  const HWND frame = QueryWindow(client, QW_PARENT);
  PopModal(frame);
  DestroyWindow(frame);
}

void SwitchTo(HWND client, bool close) {
  auto* st = State<ListState>(client);
  const std::vector<HWND> entries = Entries();
  if (!st || st->current < 0 || st->current >= static_cast<int>(entries.size())) return;
  // Copied out before Hide, which takes st away with the window.
  const HWND target = entries[static_cast<size_t>(st->current)];
  Hide(client);
  if (close) {
    // Posted, not sent, so the target handles it from the message loop after this handler has
    // returned.
    PostMsg(target, WM_CLOSE);
    return;
  }
  Window* w = Find(target);
  if (w && w->rect.empty() && !w->minimized) {
    // A frame never placed would show as nothing: it gets a place of its own.
    const Rect desk = WindowRect(HWND_DESKTOP);
    // On a 1600 by 1200 desktop this asks for 1200 by 900 at (200, 150).
    const Rect r = PlaceTopLevel(target, PlaceRequest::Why::Default,
                                 {desk.cx / 8, desk.cy / 8, desk.cx * 3 / 4, desk.cy * 3 / 4});
    SetWindowPos(target, 0, r.x, r.y, r.cx, r.cy, SWP_MOVE | SWP_SIZE);
  }
  const Rect desk = WindowRect(HWND_DESKTOP);
  // Reads the rectangle again, after any placing above. On a desktop 1000 wide, a frame 300 wide
  // at x 1200 comes back to 700, and one at -500 to 0. The inner max keeps the upper bound from
  // going below 0 for a frame wider than the desktop, as std::clamp needs ordered bounds.
  if (w && !w->minimized && !w->rect.empty() && Intersect(w->rect, desk).empty()) {
    // Wholly off the desktop: it comes back into view, as near as it can to where it was.
    const int x = std::clamp(w->rect.x, 0, std::max(0, desk.cx - w->rect.cx));
    const int y = std::clamp(w->rect.y, 0, std::max(0, desk.cy - w->rect.cy));
    const Rect r = PlaceTopLevel(target, PlaceRequest::Why::IntoView, {x, y, w->rect.cx, w->rect.cy});
    SetWindowPos(target, 0, r.x, r.y, r.cx, r.cy, SWP_MOVE | SWP_SIZE);
  }
  const ULONG restore = w && w->minimized ? SWP_RESTORE : 0;
  // The zeros are ignored, as neither SWP_MOVE nor SWP_SIZE is given.
  SetWindowPos(target, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE | restore);
}

MRESULT ListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const Look& look = LookOf(hwnd);
  // Null for messages that arrive during creation, before ShowWindowList attaches the state; hence
  // the checks on st below.
  auto* st = State<ListState>(hwnd);
  const Point at = MouseAt(mp1);
  const std::vector<HWND> entries = Entries();
  const int count = static_cast<int>(entries.size());
  switch (msg) {
    case WM_PAINT: {
      PaintSession ps(hwnd);
      Painter& p = ps.painter();
      p.fill(WindowRect(hwnd), palette::kFace);
      const int border = look.sunkenBorder;
      // An empty list still gets the height of one row. The border lies outside the rows, so they
      // keep their full size.
      const Rect list{look.px(kMargin) - border, RowRect(hwnd, std::max(count, 1) - 1).y - border,
                      WindowRect(hwnd).cx - 2 * look.px(kMargin) + 2 * border,
                      std::max(count, 1) * look.menuItemCy + 2 * border};
      p.fill(list, palette::kField);
      style::SunkenBorder(p, list);
      for (int i = 0; i < count; ++i) {
        const Rect row = RowRect(hwnd, i);
        const bool current = st && st->current == i;
        if (current) p.fill(row, palette::kHighlight);
        p.textIn(row.inset(4, 0), Label(entries[static_cast<size_t>(i)]),
                 current ? palette::kHighlightText : palette::kText, DT_LEFT | DT_VCENTER);
      }
      style::PushButton(p, ButtonRect(hwnd, 0), "~Switch to", st && st->pressed == 0, true, true, count > 0);
      style::PushButton(p, ButtonRect(hwnd, 1), "~Close", st && st->pressed == 1, false, false, count > 0);
      return nullptr;
    }
    // Pressing only selects a row or arms a button; the button's action waits for the release.
    case WM_BUTTON1DOWN:
      for (int i = 0; i < count; ++i)
        if (RowRect(hwnd, i).contains(at) && st) st->current = i;
      for (int b = 0; b < 2; ++b)
        if (ButtonRect(hwnd, b).contains(at) && st) st->pressed = b;
      Invalidate(hwnd);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      if (st && st->pressed >= 0) {
        const int b = st->pressed;
        // Cleared before SwitchTo, which may destroy the window and st with it. A release off the
        // button cancels the press.
        st->pressed = -1;
        if (ButtonRect(hwnd, b).contains(at)) {
          SwitchTo(hwnd, b == 1);
          return MRFROMLONG(TRUE);
        }
        Invalidate(hwnd);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
      for (int i = 0; i < count; ++i)
        if (RowRect(hwnd, i).contains(at) && st) {
          st->current = i;
          SwitchTo(hwnd, false);
          return MRFROMLONG(TRUE);
        }
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      const KeyStroke key = KeyOf(mp1, mp2);
      // Acting on the release too would handle each keystroke twice.
      if (key.up() || !st) return MRFROMLONG(TRUE);
      const USHORT vk = key.vk;
      const uint32_t chr = key.chr;
      if (vk == VK_ESC)
        Hide(hwnd);
      else if (vk == VK_UP && st->current > 0)
        st->current--, Invalidate(hwnd);
      else if (vk == VK_DOWN && st->current + 1 < count)
        st->current++, Invalidate(hwnd);
      else if (vk == VK_ENTER || vk == VK_NEWLINE || chr == 's' || chr == 'S')
        SwitchTo(hwnd, false);
      else if (vk == VK_DELETE || chr == 'c' || chr == 'C')
        SwitchTo(hwnd, true);
      return MRFROMLONG(TRUE);
    }
    // Goes through Hide so that the modal state ends together with the window.
    case WM_CLOSE: Hide(hwnd); return nullptr;
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

// Returns as soon as the list is up, without a loop of its own; the list then runs on the caller's
// message loop.
void ShowWindowList() {
  KeepError keep;
  if (!FindClass(kClientClass)) RegisterClass(kClientClass, ListProc, CS_SIZEREDRAW, 0);
  if (HWND open = ListFrame()) {
    Activate(open);
    return;
  }
  const std::vector<HWND> entries = Entries();
  HWND client = 0;
  // Made without FCF_TASKLIST, so the list doesn't show itself as an entry.
  const HWND frame = CreateStdWindow(HWND_DESKTOP, 0, FCF_TITLEBAR | FCF_DLGBORDER, kClientClass,
                                     "Window List", 0, 0, &client);
  if (!frame) return;
  SetState(client, std::make_unique<ListState>());
  OpenAtScaleOf(frame, Sys().active);
  const Look& look = LookOf(frame);
  int width = 2 * look.px(kButtonCx) + 3 * look.px(kMargin);
  // Allows for the minimized suffix whatever the frame's state. Two of the four margins lie
  // outside the row; the others leave room for the text's inset.
  for (HWND h : entries)
    width = std::max(width, TextWidth(look, WindowText(h) + " (minimized)") + 4 * look.px(kMargin));
  const int rows = std::max(static_cast<int>(entries.size()), 1);
  // Three rows of 20, a button of 24 and margins of 8 give 60 + 24 + 24 + 4 = 112. The last row
  // then ends at 44 and the buttons at 32, which leaves space for the border between them.
  RECTL rcl{0, 0, width, rows * look.menuItemCy + look.pushButtonCy + 3 * look.px(kMargin) + look.px(4)};
  // Turns the client rectangle into the frame's, so its origin may move; the size is therefore
  // taken from differences.
  CalcFrameRect(frame, rcl, false);
  const Rect desk = WindowRect(HWND_DESKTOP);
  const int cx = rcl.xRight - rcl.xLeft, cy = rcl.yTop - rcl.yBottom;
  SetWindowPos(frame, HWND_TOP, (desk.cx - cx) / 2, (desk.cy - cy) / 2, cx, cy,
               SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  SetFocus(client);
  // Paired with the PopModal in Hide; a call that finds the list open returns earlier, so it isn't
  // pushed twice.
  PushModal(frame);
}

}  // namespace pm
