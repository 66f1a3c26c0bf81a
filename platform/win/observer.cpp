/*
 * Keeps the window watchers in the System and passes changes and keys to them in list order.
 * Before the system has started, a change is dropped and a key is not consumed.
 */
#include "win/observer.h"

#include <algorithm>

#include "win/system.h"

namespace pm {

WindowObserver* AddWindowObserver(std::unique_ptr<WindowObserver> observer) {
  WindowObserver* added = observer.get();
  if (added) Sys().observers.push_back(std::move(observer));
  return added;
}

void RemoveWindowObserver(const WindowObserver* observer) {
  // The list owns the watcher, so this also destroys it and the caller's pointer is dead
  // afterwards.
  std::erase_if(Sys().observers, [observer](const auto& o) { return o.get() == observer; });
}

void TellObserver(HWND hwnd, Change what, int item) {
  System* sys = SysIfStarted();
  if (!sys) return;
  // By index: a watcher may add or remove watchers while it hears.
  for (size_t i = 0; i < sys->observers.size(); ++i) sys->observers[i]->changed({hwnd, what, item});
}

bool ObserverConsumesKey(const InputEvent& key) {
  System* sys = SysIfStarted();
  if (!sys) return false;
  for (size_t i = 0; i < sys->observers.size(); ++i)
    if (sys->observers[i]->consumesKey(key)) return true;
  return false;
}

}  // namespace pm
