#include "gpi/blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pm {
namespace {

// Per channel, as pixman computes source IN coverage OVER an opaque destination.
uint32_t Expected(uint32_t d, uint32_t m, uint32_t colour) {
  auto mul = [](uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
  };
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = mul((colour >> shift) & 0xFF, m) + mul((d >> shift) & 0xFF, 255 - m);
    out |= std::min<uint32_t>(sum, 255) << shift;
  }
  return out;
}

// Every coverage, rows of every length round the four-pixel steps, a few colours and
// backgrounds: each pixel comes out as the formula says, and nothing past the row moves.
TEST(BlendCoverage, EveryCoverageMatchesTheFormula) {
  const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF123456u, 0xFF808080u};
  const uint32_t backgrounds[] = {0xFFFFFFFFu, 0xFFCCCCCCu, 0xFF000000u, 0xFF00FF7Fu};
  for (const uint32_t colour : colours)
    for (const uint32_t background : backgrounds)
      for (int32_t count = 1; count <= 9; ++count)
        for (uint32_t first = 0; first < 256; ++first) {
          std::vector<uint8_t> cover(static_cast<size_t>(count));
          for (int32_t i = 0; i < count; ++i)
            cover[static_cast<size_t>(i)] = static_cast<uint8_t>(first + 37 * i);
          std::vector<uint32_t> row(static_cast<size_t>(count) + 1, background);
          BlendCoverage(row.data(), cover.data(), count, colour);
          for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(row[static_cast<size_t>(i)],
                      Expected(background, cover[static_cast<size_t>(i)], colour))
                << std::hex << "colour " << colour << " on " << background << ", coverage " << std::dec
                << int{cover[static_cast<size_t>(i)]} << ", pixel " << i << " of " << count;
          ASSERT_EQ(row.back(), background) << "past the row";
        }
}

}  // namespace
}  // namespace pm
