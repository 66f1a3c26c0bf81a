// The base layer including itself and the standard library: allowed.
#pragma once

#include <string>

#include "base/geometry.h"
