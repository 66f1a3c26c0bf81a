/*
 * Shows a modal message box and keeps its caller waiting until the box is dismissed. MessageBox
 * lays out text and button, hands the geometry to the client window as a BoxState, and runs
 * ModalLoop until that state's done flag is set. BoxProc draws and hit-tests with the same
 * rectangles; a click, a key, WM_CLOSE or an accessibility press ends in Dismiss, which sets the
 * flag. The class must be registered before a box is opened.
 */
#include "win/msgbox.h"

#include <algorithm>

#include "gpi/painter.h"
#include "gpi/palette.h"
#include "gpi/style.h"
#include "win/accessible.h"
#include "win/frame.h"
#include "win/host_windows.h"
#include "win/input_params.h"
#include "win/look_of.h"
#include "win/part_queries.h"
#include "win/system.h"

namespace pm {

namespace {

// A "#"-name would be read as a predefined class number.
constexpr char kClientClass[] = "PM_MessageBox";
constexpr int kMargin = 12;
constexpr int kButtonCx = 72;

struct BoxState : ControlState {
  std::string text;
  Rect textRect;
  Rect button;
  bool pressed = false;
  bool done = false;
};

// Sets the flag and leaves the window standing, so BoxProc can finish with its state; MessageBox
// destroys the frame once its loop sees the flag.
void Dismiss(HWND client) {
  if (auto* st = State<BoxState>(client)) st->done = true;
}

MRESULT BoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* st = State<BoxState>(hwnd);
  const Point at = MouseAt(mp1);
  switch (msg) {
    case WM_PAINT: {
      // Opened before the state is checked: a session in Paint mode takes over the invalid area,
      // and UpdateAll keeps sending WM_PAINT as long as a window has one.
      PaintSession ps(hwnd);
      Painter& p = ps.painter();
      p.fill(WindowRect(hwnd), palette::kFace);
      if (!st) return nullptr;
      p.textIn(st->textRect, st->text, palette::kText, DT_LEFT | DT_TOP | DT_WORDBREAK);
      style::PushButton(p, st->button, "OK", st->pressed, true, Focus() == hwnd, true);
      return nullptr;
    }
    case WM_SETFOCUS: Invalidate(hwnd); return nullptr;
    case WM_BUTTON1DOWN:
      if (st && st->button.contains(at)) {
        st->pressed = true;
        // With the capture, the release reaches this window even when the pointer has left it, so
        // the press can be cancelled there.
        SetCapture(hwnd);
        Invalidate(hwnd);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      if (st && st->pressed) {
        st->pressed = false;
        SetCapture(0);
        Invalidate(hwnd);
        if (st->button.contains(at)) Dismiss(hwnd);
      }
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      const KeyStroke key = KeyOf(mp1, mp2);
      const USHORT vk = key.vk;
      if (key.up()) return MRFROMLONG(TRUE);
      if (vk == VK_ENTER || vk == VK_NEWLINE || vk == VK_ESC || vk == VK_SPACE) Dismiss(hwnd);
      return MRFROMLONG(TRUE);
    }
    case WM_CLOSE: Dismiss(hwnd); return nullptr;
    case WM_QUERYPARTRECT: {
      const LONG part = LONGFROMMP(mp1);
      const Rect r = !st ? Rect{} : part == 0 ? st->textRect : part == 1 ? st->button : Rect{};
      return AnswerPartRect(mp2, r, !r.empty());
    }
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

std::optional<std::string> MessageBoxText(HWND client) {
  const Window* w = Find(client);
  // The class is checked before the state is read as a BoxState. A box whose state is not attached
  // yet gives an empty string, not nullopt, so it still counts as a box.
  if (!w || !w->cls || w->cls->name != kClientClass) return std::nullopt;
  const auto* st = State<BoxState>(client);
  return st ? st->text : std::string();
}

void PressMessageBoxButton(HWND client) {
  if (!MessageBoxText(client)) return;
  Dismiss(client);
  PostMsg(client, WM_NULL);  // the box's loop waits for a message to see that it is done
}

// The box is an alert; its client is no object of its own, its text and button (the
// parts WM_QUERYPARTRECT places) stand in its place.
constexpr int kTextPart = 0, kButtonPart = 1;

const AccessibleItems kBoxParts{
    .count = [](HWND) { return 2; },
    .name = [](HWND hwnd, int item) { return item == kTextPart ? MessageBoxText(hwnd).value_or("") : "OK"; },
    .focusItem = kButtonPart,
    .inPlace = true,
};

// An item other than the two parts stands for the box itself: it has the Alert role and no action.
const AccessiblePart kBoxAccessible{
    .role =
        [](HWND, int item) {
          return item == kTextPart     ? AccessibleRole::Label
                 : item == kButtonPart ? AccessibleRole::PushButton
                                       : AccessibleRole::Alert;
        },
    .action = [](HWND, int item) { return item == kButtonPart ? "press" : nullptr; },
    .act =
        [](HWND hwnd, int) {
          PressMessageBoxButton(hwnd);
          return true;
        },
    .items = &kBoxParts,
};

void RegisterMessageBoxClass() { RegisterClass(kClientClass, BoxProc, CS_SIZEREDRAW, 0, &kBoxAccessible); }

ULONG MessageBox(HWND owner, std::string_view text, std::string_view caption, ULONG id, ULONG style) {
  System& sys = Sys();
  if (sys.harness->messageBox(caption, text, style)) return MBID_OK;

  // A box without an owner of its own belongs to the frame the user was working in, and
  // opens at its scale.
  const HWND ownerFrame = owner && owner != HWND_DESKTOP ? owner : sys.active;
  const Look& look = LookOf(ownerFrame);

  const Rect desk = WindowRect(HWND_DESKTOP);
  const FontMetrics& fm = look.font;
  const int maxText = std::max(look.px(200), desk.cx / 2);
  const int textCx = std::clamp(TextWidth(look, text) + look.px(2), look.px(120), maxText);
  const int lines = std::max<int>(1, static_cast<int>(WrapText(look, text, textCx).size()));
  const int textCy = lines * fm.height;
  const int buttonCy = look.pushButtonCy;
  const int clientCx = std::max(textCx, look.px(kButtonCx)) + 2 * look.px(kMargin);
  // Three margins: below the button, between button and text, and above the text. With margins of
  // 12, a button of 24 and two lines of 16 that is 32 + 24 + 36 = 92.
  const int clientCy = textCy + buttonCy + 3 * look.px(kMargin);

  HWND client = 0;
  const ULONG fcf = FCF_TITLEBAR | FCF_DLGBORDER;
  const HWND frame = CreateStdWindow(HWND_DESKTOP, 0, fcf, kClientClass, caption, 0, 0, &client);
  if (!frame) return MBID_ERROR;
  OpenAtScaleOf(frame, ownerFrame);
  if (Window* f = Find(frame)) {
    f->owner = ownerFrame;
    f->id = static_cast<USHORT>(id);
  }
  auto st = std::make_unique<BoxState>();
  st->text = text;
  // y counts upwards from the bottom edge, so the text, with the larger y, lies above the button.
  st->textRect = {look.px(kMargin), buttonCy + 2 * look.px(kMargin), clientCx - 2 * look.px(kMargin), textCy};
  st->button = {(clientCx - look.px(kButtonCx)) / 2, look.px(kMargin), look.px(kButtonCx), buttonCy};
  SetState(client, std::move(st));

  RECTL rcl{0, 0, clientCx, clientCy};
  CalcFrameRect(frame, rcl, false);
  const int cx = rcl.xRight - rcl.xLeft, cy = rcl.yTop - rcl.yBottom;
  // Read before the box takes the focus. It is looked up again at the end, as that window may have
  // gone while the loop handled messages.
  const HWND previousFocus = Focus();
  // Centred on its owner where that shows, else on the desktop; kept on the desktop.
  const Rect around = ownerFrame && IsVisible(ownerFrame) ? DesktopRect(TopFrameOf(ownerFrame)) : desk;
  // With a desktop of 1000, a box of 300 and an owner 200 wide at 900, 900 - 50 = 850 is clamped
  // to 700. A box wider than the desktop starts at 0.
  const int x = std::clamp(around.x + (around.cx - cx) / 2, 0, std::max(0, desk.cx - cx));
  const int y = std::clamp(around.y + (around.cy - cy) / 2, 0, std::max(0, desk.cy - cy));
  const Rect placed = PlaceTopLevel(frame, PlaceRequest::Why::OnOwner, {x, y, cx, cy});
  SetWindowPos(frame, HWND_TOP, placed.x, placed.y, placed.cx, placed.cy,
               SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  SetFocus(client);
  PushModal(frame);
  // The state is looked up by handle on each check: if the box is destroyed while the loop runs,
  // the lookup yields null and the loop ends.
  ModalLoop([client] {
    auto* s = State<BoxState>(client);
    return !s || s->done;
  });
  PopModal(frame);
  DestroyWindow(frame);
  if (previousFocus && Find(previousFocus)) RestoreFocus(previousFocus);
  return MBID_OK;
}

}  // namespace pm
