// Watchers of the window tree (the accessibility bridge, a test's recorder) hear what
// changes as it changes. The window manager and the controls tell them through
// TellObserver(); with no watcher that costs a test of an empty list.
#pragma once

#include <memory>
#include <vector>

#include <os2.h>

#include "display/display.h"

namespace pm {

enum class Change {
  Created,     // in the tree with its WM_CREATE answered
  Destroying,  // about to go, with everything below it
  Shown,       // it, and so what lies below it, became visible or hidden
  Hidden,
  Text,       // its window text (what the user typed included)
  Caret,      // a text control's cursor or selection moved
  Focus,      // the focus moved; Focus() names the window that has it now
  Activated,  // a frame became the active one
  State,      // enabled or disabled, checked or not
  Selection,  // the selected item or cell
  Value,      // a slider's or spin button's value
  Page,       // a notebook's top page
};

// What changed, and where: the window, and the item of it where the control knows it
// (a list's item, a value set's cell, a notebook's page, counted from 0 in its order).
struct Notice {
  HWND hwnd = 0;
  Change what = Change::Created;
  int item = -1;
};

class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  virtual void changed(const Notice& notice) = 0;
  // A key went down or up, before the program sees it: true keeps it from the program.
  virtual bool consumesKey(const InputEvent& key) {
    (void)key;
    return false;
  }
};

// Adds a watcher, which the system owns and ends first; answers it, to remove it with.
WindowObserver* AddWindowObserver(std::unique_ptr<WindowObserver> observer);
void RemoveWindowObserver(const WindowObserver* observer);
void TellObserver(HWND hwnd, Change what, int item = -1);
// Whether a watcher takes the key for itself (each is asked until one does).
bool ObserverConsumesKey(const InputEvent& key);

}  // namespace pm
