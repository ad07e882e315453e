// 128-bit paths (SSE2: 8 words or 4 cardinals per vector): the lane traits of
// the shared loops in ArrayKernelLoops.h. SSE2 has no unsigned 16-bit minimum
// or maximum and no unsigned 32-bit compare, so these are built from saturated
// subtraction and sign-flipped signed compares.
#include <emmintrin.h>

#include "numeric/ArrayKernelLoops.h"

namespace orbelin::arraykernels {
namespace {

struct TSse2Lanes {
  using T = __m128i;
  static constexpr size_t kBytes = 16;

  static T Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, T v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static T SplatWords(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static T SplatBytes(uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static T SplatInts(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static T Select(T mask, T ifSet, T ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
  }

  static T MinWords(T a, T b) { return _mm_sub_epi16(a, _mm_subs_epu16(a, b)); }
  static T MaxWords(T a, T b) { return _mm_add_epi16(b, _mm_subs_epu16(a, b)); }
  static T SubtractSat(T a, T b) { return _mm_subs_epu16(a, b); }
  static T NonZeroWords(T a) { return _mm_xor_si128(_mm_cmpeq_epi16(a, _mm_setzero_si128()), _mm_set1_epi32(-1)); }
  static bool AllWordsEqual(T a, T b) { return _mm_movemask_epi8(_mm_cmpeq_epi16(a, b)) == 0xFFFF; }
  static T CountEqualStep(T lanes, T a, T value) { return _mm_sub_epi16(lanes, _mm_cmpeq_epi16(a, value)); }
  static T MaxInts(T a, T b) { return Select(_mm_cmpgt_epi32(a, b), a, b); }

  static T ZeroSum() { return _mm_setzero_si128(); }
  static T AddCardinals(T total, const uint32_t* p) {
    const T x = Load(p), zero = _mm_setzero_si128();
    return _mm_add_epi64(total, _mm_add_epi64(_mm_unpacklo_epi32(x, zero), _mm_unpackhi_epi32(x, zero)));
  }
  static uint64_t SumLanes(T total) {
    alignas(16) uint64_t parts[2];
    Store(parts, total);
    return parts[0] + parts[1];
  }
  struct TWeights {
    T low, high;
  };
  static TWeights WeightsFrom(uint64_t start) {
    const T low = _mm_set_epi64x(static_cast<long long>(start + 1), static_cast<long long>(start));
    return {low, _mm_add_epi64(low, _mm_set1_epi64x(2))};
  }
  static T AddWeighted(T total, const uint32_t* p, TWeights& weights) {
    const T x = Load(p), zero = _mm_setzero_si128(), step = _mm_set1_epi64x(4);
    total = _mm_add_epi64(total, _mm_mul_epu32(_mm_unpacklo_epi32(x, zero), weights.low));
    total = _mm_add_epi64(total, _mm_mul_epu32(_mm_unpackhi_epi32(x, zero), weights.high));
    weights.low = _mm_add_epi64(weights.low, step);
    weights.high = _mm_add_epi64(weights.high, step);
    return total;
  }
  static unsigned DifferingCardinals(const uint32_t* p, T value) {
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(Load(p), value))) & 0xFFFFu;
  }

  static constexpr size_t kWidenStep = 16;
  static void WidenBlock(const uint8_t* src, uint16_t* dest) {
    const T x = Load(src), zero = _mm_setzero_si128();
    Store(dest + 8, _mm_unpackhi_epi8(x, zero));
    Store(dest, _mm_unpacklo_epi8(x, zero));
  }
  // Packs two vectors of 32-bit values below 65536 into one of 16-bit values.
  static T PackLow16(T low, T high) {
    low = _mm_srai_epi32(_mm_slli_epi32(low, 16), 16);
    high = _mm_srai_epi32(_mm_slli_epi32(high, 16), 16);
    return _mm_packs_epi32(low, high);
  }
  static T Saturate16(T x) {
    const T fits = _mm_cmpeq_epi32(_mm_srli_epi32(x, 16), _mm_setzero_si128());
    return Select(fits, x, _mm_set1_epi32(65535));
  }
  static void NarrowLowBlock(const uint32_t* src, uint16_t* dest) { Store(dest, PackLow16(Load(src), Load(src + 4))); }
  static void NarrowSaturateBlock(const uint32_t* src, uint16_t* dest) {
    Store(dest, PackLow16(Saturate16(Load(src)), Saturate16(Load(src + 4))));
  }

  // Unsigned order is the signed order of the values with the top bit flipped.
  static T ToOrdered(T x) { return _mm_xor_si128(x, _mm_set1_epi32(INT32_MIN)); }
  static T FromOrdered(T x) { return ToOrdered(x); }
  static T MinOrdered(T a, T b) { return Select(_mm_cmplt_epi32(b, a), b, a); }
  static T MaxOrdered(T a, T b) { return Select(_mm_cmpgt_epi32(b, a), b, a); }

  struct TStretch {
    __m128d range, reciprocal;
    T low;
  };
  static TStretch StretchOf(uint32_t low, uint32_t range) {
    return {_mm_set1_pd(static_cast<double>(range)), _mm_set1_pd(1.0 / static_cast<double>(range)),
            _mm_set1_epi32(static_cast<int>(low))};
  }
  // Two samples of (x − low) × 65535 / range, rounded half up, as 32-bit values.
  // Every quantity stays below 2^53, so the doubles hold them exactly. A true
  // quotient that is not whole lies at least 2^-32 from the next whole number,
  // far more than the error of the reciprocal, so the estimate can only fall
  // short, by one, when the true quotient is whole; the remainder shows it.
  static T StretchPair(T offsets, const TStretch& s) {
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d value =
        _mm_add_pd(_mm_cvtepi32_pd(_mm_xor_si128(offsets, _mm_set1_epi32(INT32_MIN))), _mm_set1_pd(2147483648.0));
    const __m128d product = _mm_mul_pd(value, _mm_set1_pd(65535.0));
    __m128d quotient = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(product, s.reciprocal)));
    __m128d remainder = _mm_sub_pd(product, _mm_mul_pd(quotient, s.range));
    const __m128d over = _mm_cmpge_pd(remainder, s.range);
    quotient = _mm_add_pd(quotient, _mm_and_pd(over, one));
    remainder = _mm_sub_pd(remainder, _mm_and_pd(over, s.range));
    const __m128d roundUp = _mm_cmpge_pd(_mm_add_pd(remainder, remainder), s.range);
    quotient = _mm_add_pd(quotient, _mm_and_pd(roundUp, one));
    return _mm_cvttpd_epi32(quotient);
  }
  static void StretchBlock(const uint32_t* src, uint16_t* dest, const TStretch& s) {
    const T first = _mm_sub_epi32(Load(src), s.low);
    const T second = _mm_sub_epi32(Load(src + 4), s.low);
    const T q0 = StretchPair(first, s);
    const T q1 = StretchPair(_mm_srli_si128(first, 8), s);
    const T q2 = StretchPair(second, s);
    const T q3 = StretchPair(_mm_srli_si128(second, 8), s);
    Store(dest, PackLow16(_mm_unpacklo_epi64(q0, q1), _mm_unpacklo_epi64(q2, q3)));
  }
};

}  // namespace

constinit const TArrayKernels kVector128Kernels = TVectorLoops<TSse2Lanes>::Table();

}  // namespace orbelin::arraykernels
