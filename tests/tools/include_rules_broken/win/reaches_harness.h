// The window manager reaching up into the harness for its trace, where it must go
// through the hooks the harness installs: the include check must refuse it.
#pragma once

#include "harness/trace.h"
#include "win/session_hooks.h"
