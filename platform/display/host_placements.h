// Where a host window was asked to go and what the host says of it. The host answers
// in order but in its own time, may answer one ask twice or not at all, and may move
// the window itself between asks; the window manager must end up where the host
// shows the window, and not hear of places it asked for itself on the way.
#pragma once

#include <deque>
#include <optional>

#include "base/geometry.h"

namespace pm {

class HostPlacements {
 public:
  // The host was asked to put the window at r.
  void asked(const Rect& r);
  // Whether r is the last place asked for, still unanswered.
  bool lastAsked(const Rect& r) const { return !asks_.empty() && asks_.back() == r; }
  // The host says the window is at `where`, where the window manager has it at `shown`:
  // the place the window manager must take, if any. The answer to an ask is news only
  // when the window has been put elsewhere since and no later ask is on its way.
  std::optional<Rect> answered(const Rect& where, const Rect& shown);

 private:
  std::deque<Rect> asks_;  // oldest first
};

}  // namespace pm
