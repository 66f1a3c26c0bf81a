/*
 * Runs the editing of one control window: message() sorts the window messages into keys, mouse,
 * menu, focus and timer, and these end in a caret move or a change of the text. The buffer holds
 * the text with its anchor and caret as byte offsets, while the view turns points into offsets and
 * decides who handles a key. Changes to the text record their undo state first and then go through
 * edited(), which brings view, observer and owner up to date. Caret moves set the selection, tell
 * the view where the caret was placed and finish in caretMoved().
 */
#include "controls/text_editor.h"

#include "base/utf8.h"
#include "controls/text_menu.h"
#include "win/input_params.h"
#include "win/wm.h"

namespace pm::edit {

// ---------------------------------------------------------------- the caret

void Editor::caretMoved() {
  // Scrolling relies on what the view already knows, so callers report a new text or caret
  // placement to it before they come here.
  view_.scrollToCaret();
  RestartBlink(hwnd_, blink);
  Invalidate(hwnd_);
  TellObserver(hwnd_, Change::Caret);
}

void Editor::moveCaret(size_t to, bool extend, bool atLineEnd) {
  to = CharBoundary(buffer_.text(), to);
  // Extending keeps the anchor and moves only the caret; otherwise both land on the same offset
  // and the selection is gone.
  buffer_.select(extend ? buffer_.anchor() : to, to);
  view_.caretPlaced(atLineEnd);
  caretMoved();
}

void Editor::select(size_t anchor, size_t caret) {
  const std::string_view text = buffer_.text();
  buffer_.select(CharBoundary(text, anchor), CharBoundary(text, caret));
  view_.caretPlaced(false);
  caretMoved();
}

// What the user selected becomes the primary selection (the program's selection and
// the one that comes with the focus do not).
void Editor::claimPrimary() {
  // Without a selection the primary selection stays as it was, so a plain click does not empty it.
  if (buffer_.hasSelection()) SetPrimaryText(std::string(buffer_.selectedText()));
}

void Editor::selectUser(size_t anchor, size_t caret) {
  select(anchor, caret);
  claimPrimary();
}

void Editor::selectAll() { selectUser(0, buffer_.text().size()); }

// ---------------------------------------------------------------- edits

void Editor::edited() {
  changed = true;
  view_.textChanged();
  TellObserver(hwnd_, Change::Text);
  caretMoved();
  // The owner hears last, when text, caret and undo state agree, because its handler may query or
  // change the control at once.
  NotifyOwner(hwnd_, notices_.change, MPFROMHWND(hwnd_));
}

bool Editor::replace(size_t from, size_t to, std::string_view insert, USHORT op, Run run) {
  const std::string_view text = buffer_.text();
  from = CharBoundary(text, from);
  to = std::max(from, CharBoundary(text, to));
  // Asked before the buffer changes, since the answer depends on where the caret and selection
  // stand now.
  const bool continued = undo.continues(run, buffer_.caret(), buffer_.hasSelection());
  TextState before;
  // Copies the whole text, so it is skipped when the edit continues a run, whose first edit has
  // already saved its state. It must happen before the replace, as `text` only views the buffer.
  if (!continued) before = {std::string(text), buffer_.caret(), buffer_.anchor()};
  Replaced r = buffer_.replace(from, to, insert);
  buffer_.select(from + r.inserted, from + r.inserted);
  size_t inserted = r.inserted;
  // A true answer from the owner means a second try for the rest, for instance after it raised the
  // limit. Example: "abcd" with limit 5 and "xyz" put at the end takes "x"; if the owner raises
  // the limit to 10 and answers TRUE, "yz" follows at offset 5 and `inserted` becomes 3.
  if (!r.fit && NotifyOwner(hwnd_, notices_.overflow, MPFROMHWND(hwnd_))) {
    // The owner's handler may have shortened the text, so the caret is held within it.
    const size_t at = std::min(buffer_.caret(), buffer_.text().size());
    r = buffer_.replace(at, at, insert.substr(inserted));
    buffer_.select(at + r.inserted, at + r.inserted);
    inserted += r.inserted;
  }
  // An edit that neither removed nor inserted anything leaves no undo step and sends no change
  // notice.
  const bool done = to > from || inserted > 0;
  if (done) {
    undo.record(op, run, continued, std::move(before), buffer_.caret());
    edited();
  }
  // After a second try `r` is that try's result, so the alarm sounds only if some text was still
  // left out.
  if (!r.fit) Alarm(WA_WARNING);
  return done;
}

bool Editor::replaceSelection(std::string_view insert, USHORT op) {
  return replace(buffer_.selStart(), buffer_.selEnd(), insert, op);
}

bool Editor::erase(size_t from, size_t to, USHORT op) {
  const std::string_view text = buffer_.text();
  from = CharBoundary(text, from);
  to = std::max(from, CharBoundary(text, to));
  if (from == to) return false;
  TextState before{std::string(text), buffer_.caret(), buffer_.anchor()};
  buffer_.replace(from, to, {});
  // Unlike replace(), erasing keeps caret and anchor at the same places in the remaining text.
  // With [2, 5) erased, 7 becomes 4, 3 becomes 2 and 1 stays.
  auto shift = [&](size_t pos) { return pos >= to ? pos - (to - from) : std::min(pos, from); };
  buffer_.select(shift(before.anchor), shift(before.caret));
  undo.record(op, Run::None, false, std::move(before), buffer_.caret());
  edited();
  return true;
}

bool Editor::copy() {
  if (!buffer_.hasSelection()) return false;
  SetClipboardText(std::string(buffer_.selectedText()));
  return true;
}

// The order matters: copy() fails without a selection, so nothing is removed that did not go to
// the clipboard first.
bool Editor::cut() { return !readOnly && copy() && replaceSelection({}, notices_.cut); }

bool Editor::clear() { return !readOnly && buffer_.hasSelection() && replaceSelection({}, notices_.clear); }

bool Editor::paste() {
  if (readOnly) return false;
  const std::string clip = view_.pasteable(ClipboardText());
  // Stops on empty text, because replacing with nothing would delete the selection.
  return !clip.empty() && replaceSelection(clip, notices_.paste);
}

bool Editor::undoLast() {
  if (readOnly || !undo.canUndo()) return false;
  const std::string_view text = buffer_.text();
  // The present state is copied out in exchange for the one to show, before assign() overwrites
  // the text that `text` views.
  const TextState shown = undo.swap({std::string(text), buffer_.caret(), buffer_.anchor()});
  buffer_.assign(shown.text);
  const size_t size = buffer_.text().size();
  // These offsets were saved along with another text, so they are fitted to what the buffer holds
  // now.
  buffer_.select(CharBoundary(buffer_.text(), std::min(shown.anchor, size)),
                 CharBoundary(buffer_.text(), std::min(shown.caret, size)));
  edited();
  return true;
}

// ---------------------------------------------------------------- keys

void Editor::type(char32_t chr) {
  if (readOnly) return;
  const std::string_view text = buffer_.text();
  const size_t caret = buffer_.caret();
  // A selection is replaced in either mode. Without one this is the caret itself, so insert mode
  // removes nothing; overwriting at offset 1 of "abc" moves `to` to 2 and replaces the "b".
  size_t to = buffer_.selEnd();
  // Overwriting replaces the character after the caret, but never a line end.
  if (!insert && !buffer_.hasSelection() && caret < text.size() && text[caret] != '\n')
    to = NextChar(text, caret);
  std::string utf8;
  AppendUtf8(utf8, chr);
  replace(buffer_.selStart(), to, utf8, WM_CHAR, Run::Typing);
}

void Editor::eraseKey(bool forward) {
  if (readOnly) return;
  if (buffer_.hasSelection()) {
    replaceSelection({}, WM_CHAR);
    return;
  }
  const std::string_view text = buffer_.text();
  const size_t caret = buffer_.caret();
  const size_t other = forward ? NextChar(text, caret) : PrevChar(text, caret);
  // The neighbour lies before the caret for Backspace and after it for Delete, hence min and max.
  // This uses replace() and not erase() because Run::Erasing lets successive keys share an undo
  // step.
  replace(std::min(caret, other), std::max(caret, other), {}, WM_CHAR, Run::Erasing);
}

// Left and Right without Shift first collapse a selection to its end on that side.
void Editor::step(const EditKey& key, bool right) {
  if (buffer_.hasSelection() && !key.shift) {
    moveCaret(right ? buffer_.selEnd() : buffer_.selStart(), false);
    return;
  }
  const std::string_view text = buffer_.text();
  const size_t caret = buffer_.caret();
  const size_t to = key.ctrl ? (right ? NextWordStart(text, caret) : PrevWordStart(text, caret))
                             : (right ? NextChar(text, caret) : PrevChar(text, caret));
  moveCaret(to, key.shift);
}

void Editor::toggleInsert() {
  insert = !insert;
  // A zero code means that the owner is not told.
  if (notices_.insertToggle) NotifyOwner(hwnd_, notices_.insertToggle, MPFROMHWND(hwnd_));
  caretMoved();
}

void Editor::runKey(const EditKey& key) {
  switch (key.action) {
    case Action::Type: type(key.chr); return;
    // As a typed character, a line end replaces the selection and is refused when read-only.
    case Action::NewLine: type(U'\n'); return;
    case Action::Left: step(key, false); return;
    case Action::Right: step(key, true); return;
    case Action::Home: moveCaret(0, key.shift); return;
    case Action::End: moveCaret(buffer_.text().size(), key.shift); return;
    case Action::Backspace: eraseKey(false); return;
    case Action::Delete: eraseKey(true); return;
    case Action::ToggleInsert: toggleInsert(); return;
    case Action::Cut: cut(); return;
    case Action::Copy: copy(); return;
    case Action::Paste: paste(); return;
    case Action::SelectAll: selectAll(); return;
    case Action::Undo: undoLast(); return;
    case Action::ContextMenu: openMenu(); return;
    case Action::Up:
    case Action::Down:
    case Action::PageUp:
    case Action::PageDown:  // the control's or the dialog's (TextView::useOf)
    case Action::None: return;
  }
}

MRESULT Editor::onChar(MPARAM mp1, MPARAM mp2) {
  EditKey key = ReadKey(mp1, mp2);
  // A lone half is answered as handled, so the default processing never sees it.
  if (!JoinSurrogates(surrogate_, key)) return MRFROMLONG(TRUE);
  const KeyUse use = key.action == Action::None ? KeyUse::Pass : view_.useOf(key);
  if (use == KeyUse::Pass) return DefWindowProc(hwnd_, WM_CHAR, mp1, mp2);
  // The release of a key in use does nothing but still counts as handled, so it is not passed on
  // without its press.
  if (!key.up) {
    if (use == KeyUse::Control)
      view_.runKey(key);
    else
      runKey(key);
  }
  // Comes after the key has run, so that the new selection is claimed. Select all is not among
  // these keys; selectAll() claims by itself.
  if (SelectsByKey(key)) claimPrimary();
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------- the context menu

// The menu opens at `desktop`, or under the caret.
void Editor::openMenu(std::optional<Point> desktop) {
  if (!desktop) desktop = MapPoint(hwnd_, HWND_DESKTOP, view_.menuPoint());
  OpenTextMenu(hwnd_, {undo.canUndo(), buffer_.hasSelection(), !buffer_.text().empty(), readOnly}, *desktop);
}

bool Editor::menuCommand(MPARAM mp1) {
  const Action action = MenuAction(mp1);
  // Not a command of the text menu: message() then hands it to the default processing.
  if (action == Action::None) return false;
  runKey({.action = action});
  return true;
}

// ---------------------------------------------------------------- mouse

void Editor::press(Point p, bool shift) {
  if (Focus() != hwnd_) SetFocus(hwnd_);
  const TextView::Hit hit = view_.hitAt(p);
  // Asked on every press, since asking also disarms it. A triple click selects the line and starts
  // no drag, so later moves of the pointer leave that selection alone.
  if (triple_.pressed(p)) {
    const auto [from, to] = view_.lineAround(hit.offset);
    selectUser(from, to);
    return;
  }
  dragging_ = true;
  SetCapture(hwnd_);
  // Without Shift this sets the anchor from which dragTo() extends; with Shift the old anchor
  // stays.
  moveCaret(hit.offset, shift, hit.atLineEnd);
}

bool Editor::dragTo(Point p) {
  if (!dragging_) return false;
  const TextView::Hit hit = view_.hitAt(p);
  moveCaret(hit.offset, true, hit.atLineEnd);
  return true;
}

void Editor::endDrag() {
  // The flag is cleared before the capture is let go, and the capture is released only while this
  // window still has it.
  if (std::exchange(dragging_, false) && Capture() == hwnd_) SetCapture(0);
}

void Editor::release() {
  // The release after a double or triple click ends here; those have claimed their selection
  // already.
  if (!dragging_) return;
  endDrag();
  // Claimed once at the end of the drag and not on each move.
  claimPrimary();
}

void Editor::doubleClick(Point p) {
  if (Focus() != hwnd_) SetFocus(hwnd_);
  triple_.doubleClicked(p);
  const auto [from, to] = WordAround(buffer_.text(), view_.hitAt(p).offset);
  selectUser(from, to);
}

void Editor::contextClick(Point p) {
  if (Focus() != hwnd_) SetFocus(hwnd_);
  // The caret and selection stay as they are, so that the menu's commands act on what was selected
  // before the click.
  openMenu(MapPoint(hwnd_, HWND_DESKTOP, p));
}

void Editor::middleClick(Point p) {
  if (readOnly) return;
  if (Focus() != hwnd_) SetFocus(hwnd_);
  const TextView::Hit hit = view_.hitAt(p);
  // Collapses the selection at the click, so the text is inserted there and replaces nothing.
  // Since it may arrive later, read-only is tested again on arrival.
  moveCaret(hit.offset, false, hit.atLineEnd);
  // The text may come later (a slow owner under X11); the editor lives as long as its
  // window, which the paste checks is still there.
  PastePrimaryText(hwnd_, [this](const std::string& text) {
    if (const std::string primary = view_.pasteable(text); !readOnly && !primary.empty())
      replaceSelection(primary, notices_.paste);
  });
}

// ---------------------------------------------------------------- focus, timer

void Editor::focusChanged(bool gaining) {
  if (gaining) {
    RestartBlink(hwnd_, blink);
  } else {
    StopBlink(hwnd_, blink);
    // A drag cannot go on without the focus: later pointer moves must not extend the selection.
    endDrag();
  }
  Invalidate(hwnd_);
  NotifyOwner(hwnd_, gaining ? notices_.setFocus : notices_.killFocus, MPFROMHWND(hwnd_));
}

bool Editor::timer(ULONG id) {
  if (id != kCaretTimer) return false;
  Blink(hwnd_, blink);
  return true;
}

MRESULT Editor::message(ULONG msg, MPARAM mp1, MPARAM mp2) {
  const MRESULT handled = MRFROMLONG(TRUE);
  switch (msg) {
    case WM_CHAR: return onChar(mp1, mp2);
    case WM_BUTTON1DOWN: press(MouseAt(mp1), ShiftHeld(mp2)); return handled;
    case WM_BUTTON1DBLCLK: doubleClick(MouseAt(mp1)); return handled;
    case WM_MOUSEMOVE:
      if (dragTo(MouseAt(mp1))) return handled;
      break;
    case WM_BUTTON1UP: release(); return handled;
    case WM_BUTTON2DOWN: contextClick(MouseAt(mp1)); return handled;
    case WM_BUTTON3DOWN: middleClick(MouseAt(mp1)); return handled;
    case WM_COMMAND:
      if (menuCommand(mp1)) return nullptr;
      break;
    case WM_SETFOCUS: focusChanged(SHORT1FROMMP(mp2) != 0); return nullptr;
    case WM_TIMER:
      if (timer(LONGFROMMP(mp1))) return nullptr;
      break;
    case WM_SETWINDOWPARAMS:
      // Nothing to undo in a text the program gave.
      view_.takeWindowText();
      undo.reset();
      // Sent for the program's own text too, after the view has taken it and the undo state is
      // gone, so the owner gets its change notice here as well.
      edited();
      return handled;
    default: break;
  }
  return DefWindowProc(hwnd_, msg, mp1, mp2);
}

}  // namespace pm::edit
