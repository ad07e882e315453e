// 128-bit paths of PlaneFilters.h (SSE2): the lane traits of PlaneFilterLoops.h.
#include <emmintrin.h>

#include "numeric/PlaneFilterLoops.h"

namespace orbelin::planefilters {
namespace {

struct TSse2Lanes {
  using T = __m128i;
  static constexpr int32_t kBytes = 16;

  static T Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, T v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  // SSE2 has no unsigned 16-bit minimum; saturated subtraction gives it.
  static T MinWords(T a, T b) { return _mm_sub_epi16(a, _mm_subs_epu16(a, b)); }
  static T SubtractSat(T a, T b) { return _mm_subs_epu16(a, b); }
  static T WidenHalf(const uint16_t* p) {
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  }
  static T AddCardinals(T a, T b) { return _mm_add_epi32(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static T ShiftUpHalves(T v) { return _mm_slli_epi32(v, 16); }
  static T ShiftDownHalves(T v) { return _mm_srli_epi32(v, 16); }
  // Sign-extending the low halves makes the signed saturating pack exact.
  static T PackLowHalves(T a, T b) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
  }

  // Sums below 2^20 are exact in single precision, and (s + 0.5) / d lies at
  // least 0.5 / d from a whole number while the float error stays below
  // 2^-7, so truncating it gives s div d for the divisors used (up to 9).
  struct TDivisor {
    __m128 reciprocal;
  };
  static TDivisor DivisorOf(uint32_t d) { return {_mm_set1_ps(1.0f / static_cast<float>(d))}; }
  static T Quotient(T sums, const TDivisor& divisor) {
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(sums), _mm_set1_ps(0.5f)), divisor.reciprocal));
  }
};

}  // namespace

constinit const TPlaneFilters kSse2Filters = TPlaneLoops<TSse2Lanes>::Table();

}  // namespace orbelin::planefilters
