// One watcher of the window tree (the accessibility bridge) hears what changes as it
// changes. The window manager and the controls tell it through TellObserver(); with no
// watcher set that costs a test of one pointer.
#pragma once

#include <memory>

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

class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  virtual void changed(HWND hwnd, Change what) = 0;
  // A key went down or up, before the program sees it: true keeps it from the program.
  virtual bool consumesKey(const InputEvent& key) {
    (void)key;
    return false;
  }
};

// Replaces the watcher (nullptr for none). The system owns it and ends it first.
void SetWindowObserver(std::unique_ptr<WindowObserver> observer);
void TellObserver(HWND hwnd, Change what);
bool ObserverConsumesKey(const InputEvent& key);

}  // namespace pm
