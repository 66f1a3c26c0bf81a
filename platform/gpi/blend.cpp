#include "gpi/blend.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pm {

namespace {

#ifndef __SSE2__
// Each of the two bytes of x masked by 0x00FF00FF times a / 255, rounded.
uint32_t MulPair(uint32_t x, uint32_t a) {
  const uint32_t t = (x & 0x00FF00FFu) * a + 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// The two byte sums of x and y (as 0x00FF00FF masks them), each kept to 255.
uint32_t AddPair(uint32_t x, uint32_t y) {
  uint32_t t = x + y;
  t |= 0x01000100u - ((t >> 8) & 0x00010001u);
  return t & 0x00FF00FFu;
}

// colour * m + d * (255 - m), per channel; red and blue together, then alpha and green.
uint32_t BlendPixel(uint32_t d, uint32_t m, uint32_t colour) {
  const uint32_t redBlue = AddPair(MulPair(colour, m), MulPair(d, 255 - m));
  const uint32_t alphaGreen = AddPair(MulPair(colour >> 8, m), MulPair(d >> 8, 255 - m));
  return redBlue | (alphaGreen << 8);
}
#else
// a * b / 255 in each 16-bit lane, rounded as pixman rounds.
__m128i Mul255(__m128i a, __m128i b) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(0x80));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four pixels at once, each channel in a 16-bit lane.
void BlendFour(uint32_t* row, const uint8_t* cover, __m128i colourWide) {
  uint32_t four;
  std::memcpy(&four, cover, 4);
  if (four == 0) return;
  const __m128i zero = _mm_setzero_si128();
  __m128i m = _mm_cvtsi32_si128(static_cast<int>(four));
  m = _mm_unpacklo_epi8(m, m);
  m = _mm_unpacklo_epi16(m, m);  // each coverage byte four times, one per channel
  const __m128i mLow = _mm_unpacklo_epi8(m, zero), mHigh = _mm_unpackhi_epi8(m, zero);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
  const __m128i low =
      _mm_adds_epu16(Mul255(colourWide, mLow), Mul255(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, mLow)));
  const __m128i high = _mm_adds_epu16(Mul255(colourWide, mHigh),
                                      Mul255(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, mHigh)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_packus_epi16(low, high));
}
#endif

}  // namespace

void BlendCoverage(uint32_t* row, const uint8_t* cover, int32_t count, uint32_t colour) {
  int32_t i = 0;
#ifdef __SSE2__
  const __m128i colourWide = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128());
  for (; i + 4 <= count; i += 4) BlendFour(row + i, cover + i, colourWide);
  // The last few go through the same four-wide step, by way of a copy.
  if (const int32_t rest = count - i; rest > 0) {
    uint32_t pixels[4] = {};
    uint8_t coverage[4] = {};
    for (int32_t k = 0; k < rest; ++k) pixels[k] = row[i + k], coverage[k] = cover[i + k];
    BlendFour(pixels, coverage, colourWide);
    for (int32_t k = 0; k < rest; ++k) row[i + k] = pixels[k];
  }
#else
  for (; i < count; ++i)
    if (cover[i]) row[i] = BlendPixel(row[i], cover[i], colour);
#endif
}

}  // namespace pm
