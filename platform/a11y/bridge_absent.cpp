// The web build's bridge: a page has no accessibility bus to reach, so there is nothing
// to start, and the page's bundle carries none of the bridge.
#include "a11y/bridge.h"

namespace pm::a11y {

void Start() {}

}  // namespace pm::a11y
