/*
 * Runs a pop-up menu as a modal window with the mouse captured, which reports the choice by
 * posting a message to its owner. OpenPopupMenu measures, places and shows the menu and returns at
 * once; from then on PopupMenuProc drives it from mouse and key messages. Drawing and hit test
 * each derive the rows from the same padding and row height, so they must change together.
 * Choosing an item or cancelling ends in Close, which gives back capture, modality and focus and
 * destroys the window with its PopupState.
 */
#include "win/popup_menu.h"

#include <algorithm>
#include <cctype>

#include "gpi/painter.h"
#include "gpi/palette.h"
#include "win/look_of.h"
#include "gpi/style.h"
#include "base/json.h"
#include "win/input_params.h"
#include "win/system.h"

namespace pm {

namespace {

constexpr int kPad = 4;

struct PopupState : ControlState {
  HWND owner = 0;
  ULONG commandMsg = WM_SYSCOMMAND;
  std::vector<PopupItem> items;
  int current = 0;
  HWND previousFocus = 0;

  void dump(JsonWriter& json) const override {
    json.key("items");
    json.beginArray();
    for (const PopupItem& item : items) {
      json.beginObject();
      json.field("text", item.text);
      json.field("enabled", item.enabled);
      json.field("accel", item.accel);
      json.endObject();
    }
    json.endArray();
    json.field("selected", current);
  }
};


// Rows are counted from the top while y counts upwards. With a height of 48, padding of 4 and two
// rows of 20, y = 43 gives 48 - 4 - 1 - 43 = 0, row 0, and y = 4 gives 39, row 1.
int ItemAt(HWND hwnd, Point p) {
  const Look& look = LookOf(hwnd);
  const Rect r = WindowRect(hwnd);
  auto* st = State<PopupState>(hwnd);
  if (!st || !r.contains(p)) return -1;
  const int fromTop = r.cy - look.px(kPad) - 1 - p.y;
  const int i = fromTop / look.menuItemCy;
  return i >= 0 && i < static_cast<int>(st->items.size()) ? i : -1;
}

void Close(HWND hwnd) {
  KeepError keep;
  auto* st = State<PopupState>(hwnd);
  // Copied out first, since the state goes with the window in DestroyWindow.
  const HWND back = st ? st->previousFocus : 0;
  SetCapture(0);
  PopModal(hwnd);
  // The menu took the keys without the focus window knowing; they go back the same way.
  const bool keysGoBack = back && Find(back) && Sys().focus == hwnd;
  if (keysGoBack) Sys().focus = back;
  DestroyWindow(hwnd);
  if (!keysGoBack && back && Find(back)) RestoreFocus(back);
}

// What the message needs is copied before Close destroys the state. The message is posted, so the
// owner handles it after the menu has gone. A disabled item leaves the menu open.
void Choose(HWND hwnd, int index) {
  auto* st = State<PopupState>(hwnd);
  if (!st || index < 0 || index >= static_cast<int>(st->items.size()) || !st->items[index].enabled) return;
  const HWND owner = st->owner;
  const USHORT cmd = st->items[index].command;
  const ULONG msg = st->commandMsg;
  Close(hwnd);
  PostMsg(owner, msg, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

void Move(HWND hwnd, int step) {
  auto* st = State<PopupState>(hwnd);
  if (!st || st->items.empty()) return;
  const int n = static_cast<int>(st->items.size());
  for (int k = 0; k < n; ++k) {
    // Adding n keeps the remainder from going negative: with three items, up from 0 gives (0 - 1 +
    // 3) % 3 = 2. The loop gives up after n steps when nothing is enabled.
    st->current = (st->current + step + n) % n;
    if (st->items[st->current].enabled) break;
  }
  Invalidate(hwnd);
}

// "~Close" gives 'c'. A text without '~', or with it as the last character, gives 0, which matches
// no key because the caller skips a chr of 0.
char MnemonicOf(const std::string& text) {
  const auto pos = text.find('~');
  return pos != std::string::npos && pos + 1 < text.size()
             ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos + 1])))
             : 0;
}

void Paint(HWND hwnd) {
  const Look& look = LookOf(hwnd);
  PaintSession ps(hwnd);
  Painter& p = ps.painter();
  auto* st = State<PopupState>(hwnd);
  const Rect r = WindowRect(hwnd);
  p.fill(r, palette::kFace);
  style::Bevel(p, r, true, 1);
  style::Outline(p, r, palette::kOutline);
  if (!st) return;
  const int h = look.menuItemCy;
  for (size_t i = 0; i < st->items.size(); ++i) {
    const PopupItem& item = st->items[i];
    const Rect row{look.px(kPad), r.cy - look.px(kPad) - static_cast<int>(i + 1) * h, r.cx - 2 * look.px(kPad),
                   h};
    const bool current = static_cast<int>(i) == st->current;
    if (current) p.fill(row, palette::kHighlight);
    const Rgb fg = !item.enabled ? palette::kDisabledText
                   : current     ? palette::kHighlightText
                                 : palette::kText;
    const Rect textArea{row.x + look.px(6), row.y, row.cx - look.px(12), row.cy};
    p.textIn(textArea, item.text, fg, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    p.textIn(textArea, item.accel, fg, DT_RIGHT | DT_VCENTER);
  }
}

}  // namespace

HWND OpenPopupMenu(HWND owner, std::vector<PopupItem> items, const Rect& anchor, PopupRequest::Side side,
                   ULONG commandMsg) {
  // The menu opens at its owner's scale.
  const Look& look = LookOf(owner);
  int width = 0;
  for (const PopupItem& item : items)
    width = std::max(width, TextWidth(look, item.text, true) + TextWidth(look, item.accel) + look.px(40));
  const int height = static_cast<int>(items.size()) * look.menuItemCy + 2 * look.px(kPad);
  const HWND parent = TopFrameOf(owner);
  // The display works relative to the parent window: the anchor goes in and the placement comes
  // back in those coordinates. Without a parent the offset is zero.
  const Rect parentArea = parent ? DesktopRect(parent) : Rect{};
  const Rect placed = Sys().display->placePopup(
      {parent, parentArea, anchor.offset(-parentArea.x, -parentArea.y), side, width, height});
  const HWND menu = CreateWindow(HWND_DESKTOP, WC_MENU, "", 0, placed.offset(parentArea.x, parentArea.y), owner,
                                 HWND_TOP, 0, nullptr, 0);
  if (!menu) return 0;
  OpenAtScaleOf(menu, owner);
  auto st = std::make_unique<PopupState>();
  st->owner = owner;
  st->commandMsg = commandMsg;
  st->items = std::move(items);
  st->previousFocus = Focus();
  // Starts on the first enabled item. If there is none, current ends up equal to the item count,
  // so no row is highlighted and Choose rejects it.
  st->current = 0;
  while (st->current < static_cast<int>(st->items.size()) && !st->items[st->current].enabled) st->current++;
  SetState(menu, std::move(st));
  SetWindowPos(menu, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
  PushModal(menu);
  SetCapture(menu);
  Sys().focus = menu;  // the menu takes the keys without activating another frame
  return menu;
}

MRESULT PopupMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* st = State<PopupState>(hwnd);
  const Point at = MouseAt(mp1);
  switch (msg) {
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_MOUSEMOVE:
      if (const int i = ItemAt(hwnd, at); st && i >= 0 && i != st->current) {
        st->current = i;
        Invalidate(hwnd);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
      // The capture brings in clicks from outside too; those close the menu, while a press on the
      // padding does nothing.
      if (ItemAt(hwnd, at) < 0 && !WindowRect(hwnd).contains(at)) Close(hwnd);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      if (const int i = ItemAt(hwnd, at); i >= 0) Choose(hwnd, i);
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      const KeyStroke key = KeyOf(mp1, mp2);
      if (key.up() || !st) return MRFROMLONG(TRUE);
      if (key.vk == VK_ESC || (key.vk == VK_SPACE && key.alt()))
        Close(hwnd);
      else if (key.vk == VK_UP || key.vk == VK_DOWN)
        Move(hwnd, key.vk == VK_UP ? -1 : +1);
      else if (key.vk == VK_ENTER || key.vk == VK_NEWLINE)
        Choose(hwnd, st->current);
      else if (key.chr && key.chr < 128) {
        for (size_t i = 0; i < st->items.size(); ++i)
          if (MnemonicOf(st->items[i].text) == std::tolower(static_cast<int>(key.chr))) {
            // Choose may destroy the state this loop reads, so the break has to follow at once. A
            // disabled match ends the search as well.
            Choose(hwnd, static_cast<int>(i));
            break;
          }
      }
      return MRFROMLONG(TRUE);
    }
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm
