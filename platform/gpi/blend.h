// Solid colour blended onto opaque pixels through a coverage mask: how text is drawn.
#pragma once

#include <cstdint>

namespace pm {

// row[i] = colour over row[i] with coverage cover[i] (0 to 255), for `count` ARGB32
// pixels, rounded as pixman rounds, so that it matches what Cairo draws.
void BlendCoverage(uint32_t* row, const uint8_t* cover, int32_t count, uint32_t colour);

}  // namespace pm
