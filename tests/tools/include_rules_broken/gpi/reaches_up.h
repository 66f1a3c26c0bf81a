// Drawing that reaches up into the window manager: the include check must refuse it.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "win/wm.h"
