/*
 * Maps 16-bit sample rows to display bytes, either through a 65536-entry byte table or through a
 * linear low/span range computed without a table. Each public entry asks MapSamplesPath whether
 * AVX2 is present and, if so, lets the vector loop cover whole blocks of 16 samples. It then hands
 * the remainder to the plain loop at the same offset, so the plain functions define every result.
 */
#include "document/MapSamples.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/CpuLevel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORBELIN_MAP_AVX2 1
#endif

namespace orbelin {

namespace {

#ifdef ORBELIN_MAP_AVX2
// 16 samples per step: two eight-lane gathers of four table bytes each, the
// low byte kept and both halves packed down to bytes in sample order.
__attribute__((target("avx2"))) size_t MapSamplesAvx2(const uint16_t* plane, const uint8_t* table, size_t n,
                                                      uint8_t* mapped) {
  const __m256i lowByte = _mm256_set1_epi32(0xFF);
  // The gather reads a 32-bit word at table + sample (scale 1), so the highest sample reads three
  // bytes past entry 65535; kMapTablePadding covers those bytes.
  const int* base = reinterpret_cast<const int*>(table);
  size_t x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plane + x));
    const __m256i first = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(samples));
    const __m256i second = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(samples, 1));
    // Masking to the low byte keeps only the sample's own entry, since on x86 the first byte of
    // the loaded word is its low byte.
    const __m256i a = _mm256_and_si256(_mm256_i32gather_epi32(base, first, 1), lowByte);
    const __m256i b = _mm256_and_si256(_mm256_i32gather_epi32(base, second, 1), lowByte);
    // Packing works per 128-bit lane: a0-3 b0-3 | a4-7 b4-7, put back in order.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    // Every value is at most 255, so neither saturating pack changes it.
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mapped + x), bytes);
  }
  return x;
}

__attribute__((target("avx2"))) inline __m256i RangeQuotient(__m128i distance, __m256i scale, __m256 divisor) {
  const __m256i scaled = _mm256_mullo_epi32(_mm256_cvtepu16_epi32(distance), scale);
  return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(scaled), divisor));
}

// 16 samples per step: the clamped distance above low times 255, divided by
// the span in single precision and truncated; every quotient is below 2^24
// and never rounds up to the next integer, so it equals the integer division.
__attribute__((target("avx2"))) size_t MapRangeSamplesAvx2(const uint16_t* plane, TRangeMapping range, size_t n,
                                                           uint8_t* mapped) {
  const __m256i low = _mm256_set1_epi16(static_cast<short>(range.Low));
  const __m256i span = _mm256_set1_epi16(static_cast<short>(range.Span));
  const __m256i scale = _mm256_set1_epi32(255);
  const __m256 divisor = _mm256_set1_ps(static_cast<float>(range.Span));
  size_t x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plane + x));
    // subs_epu16 saturates at 0, so samples at or below low give distance 0, and min caps the
    // distance at span.
    const __m256i distance = _mm256_min_epu16(_mm256_subs_epu16(samples, low), span);
    const __m256i a = RangeQuotient(_mm256_castsi256_si128(distance), scale, divisor);
    const __m256i b = RangeQuotient(_mm256_extracti128_si256(distance, 1), scale, divisor);
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mapped + x), bytes);
  }
  return x;
}
#endif

}  // namespace

TRangeMapping RangeMappingOf(uint16_t low, uint16_t high) {
  // E.g. low 200 and high 1000 give span 800. A high of 200 or less gives span 1, so every sample
  // above 200 maps to 255 and no division by zero can occur.
  return {low, static_cast<uint16_t>(high > low ? high - low : 1)};
}

void MapRangeSamplesPlain(const uint16_t* plane, TRangeMapping range, size_t n, uint8_t* mapped) {
  const uint32_t span = range.Span;
  for (size_t x = 0; x < n; ++x) {
    const uint32_t v = plane[x];
    const uint32_t distance = v > range.Low ? std::min(v - range.Low, span) : 0;
    // With low 200 and span 800, sample 600 gives 400 × 255 / 800 = 127 (127.5 truncated), and
    // sample 1500 is capped at 800 and gives 255.
    mapped[x] = static_cast<uint8_t>(distance * 255 / span);
  }
}

TVectorPath MapSamplesPath() {
#ifdef ORBELIN_MAP_AVX2
  if (HasAvx2()) return TVectorPath::Avx2;
#endif
  return TVectorPath::Plain;
}

void MapRangeSamples(const uint16_t* plane, TRangeMapping range, size_t n, uint8_t* mapped) {
  size_t done = 0;
#ifdef ORBELIN_MAP_AVX2
  if (MapSamplesPath() == TVectorPath::Avx2) done = MapRangeSamplesAvx2(plane, range, n, mapped);
#endif
  // The plain loop resumes at sample done; without AVX2, done stays 0.
  MapRangeSamplesPlain(plane + done, range, n - done, mapped + done);
}

bool RangeMappingIsVectorised() { return MapSamplesPath() != TVectorPath::Plain; }

void MapSamplesPlain(const uint16_t* __restrict plane, const uint8_t* __restrict table, size_t n,
                     uint8_t* __restrict mapped) {
  size_t x = 0;
  // Eight table reads gathered into one store: byte stores are the bottleneck here.
  if constexpr (std::endian::native == std::endian::little)
    for (; x + 8 <= n; x += 8) {
      uint64_t word = 0;
      for (unsigned k = 0; k < 8; ++k) word |= uint64_t{table[plane[x + k]]} << (8 * k);
      std::memcpy(mapped + x, &word, 8);
    }
  // Finishes the last n mod 8 samples, or every sample on big-endian builds.
  for (; x < n; ++x) mapped[x] = table[plane[x]];
}

void MapSamples(const uint16_t* plane, const uint8_t* table, size_t n, uint8_t* mapped) {
  size_t done = 0;
#ifdef ORBELIN_MAP_AVX2
  if (MapSamplesPath() == TVectorPath::Avx2) done = MapSamplesAvx2(plane, table, n, mapped);
#endif
  MapSamplesPlain(plane + done, table, n - done, mapped + done);
}

}  // namespace orbelin
