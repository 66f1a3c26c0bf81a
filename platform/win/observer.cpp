#include "win/observer.h"

#include "win/system.h"

namespace pm {

void SetWindowObserver(std::unique_ptr<WindowObserver> observer) { Sys().observer = std::move(observer); }

void TellObserver(HWND hwnd, Change what) {
  if (System* sys = SysIfStarted(); sys && sys->observer) sys->observer->changed(hwnd, what);
}

bool ObserverConsumesKey(const InputEvent& key) {
  System* sys = SysIfStarted();
  return sys && sys->observer && sys->observer->consumesKey(key);
}

}  // namespace pm
