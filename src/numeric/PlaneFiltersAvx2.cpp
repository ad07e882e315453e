// 256-bit paths of PlaneFilters.h (AVX2): the lane traits of PlaneFilterLoops.h.
// This file alone is built for AVX2 and is reached only when the processor has it.
#include <immintrin.h>

#include "numeric/PlaneFilterLoops.h"

namespace orbelin::planefilters {
namespace {

struct TAvx2Lanes {
  using T = __m256i;
  static constexpr int32_t kBytes = 32;

  static T Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void Store(void* p, T v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static T MinWords(T a, T b) { return _mm256_min_epu16(a, b); }
  static T SubtractSat(T a, T b) { return _mm256_subs_epu16(a, b); }
  static T WidenHalf(const uint16_t* p) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static T AddCardinals(T a, T b) { return _mm256_add_epi32(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static T ShiftUpHalves(T v) { return _mm256_slli_epi32(v, 16); }
  static T ShiftDownHalves(T v) { return _mm256_srli_epi32(v, 16); }
  // The pack works per 128-bit lane: a0-3 b0-3 | a4-7 b4-7, put back in order.
  static T PackLowHalves(T a, T b) {
    const T low = _mm256_set1_epi32(0xFFFF);
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low)), 0xD8);
  }

  // Sums below 2^20 are exact in single precision, and (s + 0.5) / d lies at
  // least 0.5 / d from a whole number while the float error stays below
  // 2^-7, so truncating it gives s div d for the divisors used (up to 9).
  struct TDivisor {
    __m256 reciprocal;
  };
  static TDivisor DivisorOf(uint32_t d) { return {_mm256_set1_ps(1.0f / static_cast<float>(d))}; }
  static T Quotient(T sums, const TDivisor& divisor) {
    return _mm256_cvttps_epi32(
        _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(sums), _mm256_set1_ps(0.5f)), divisor.reciprocal));
  }
};

}  // namespace

constinit const TPlaneFilters kAvx2Filters = TPlaneLoops<TAvx2Lanes>::Table();

}  // namespace orbelin::planefilters
