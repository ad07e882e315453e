// 256-bit paths (AVX2: 16 words or 8 cardinals per vector): the lane traits of
// the shared loops in ArrayKernelLoops.h. This file alone is built for AVX2
// and is reached only when the processor has it.
#include <immintrin.h>

#include "numeric/ArrayKernelLoops.h"

namespace orbelin::arraykernels {
namespace {

struct TAvx2Lanes {
  using T = __m256i;
  static constexpr size_t kBytes = 32;

  static T Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void Store(void* p, T v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static T SplatWords(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static T SplatBytes(uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static T SplatInts(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

  static T MinWords(T a, T b) { return _mm256_min_epu16(a, b); }
  static T MaxWords(T a, T b) { return _mm256_max_epu16(a, b); }
  static T SubtractSat(T a, T b) { return _mm256_subs_epu16(a, b); }
  static T NonZeroWords(T a) {
    return _mm256_xor_si256(_mm256_cmpeq_epi16(a, _mm256_setzero_si256()), _mm256_set1_epi32(-1));
  }
  static bool AllWordsEqual(T a, T b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi16(a, b)) == -1; }
  static T CountEqualStep(T lanes, T a, T value) { return _mm256_sub_epi16(lanes, _mm256_cmpeq_epi16(a, value)); }
  static T MaxInts(T a, T b) { return _mm256_max_epi32(a, b); }

  static T ZeroSum() { return _mm256_setzero_si256(); }
  static T AddCardinals(T total, const uint32_t* p) {
    const T low = _mm256_cvtepu32_epi64(Load128(p));
    const T high = _mm256_cvtepu32_epi64(Load128(p + 4));
    return _mm256_add_epi64(total, _mm256_add_epi64(low, high));
  }
  static uint64_t SumLanes(T total) {
    alignas(32) uint64_t parts[4];
    Store(parts, total);
    return parts[0] + parts[1] + parts[2] + parts[3];
  }
  struct TWeights {
    T low, high;
  };
  static TWeights WeightsFrom(uint64_t start) {
    const long long first = static_cast<long long>(start);
    const T low = _mm256_set_epi64x(first + 3, first + 2, first + 1, first);
    return {low, _mm256_add_epi64(low, _mm256_set1_epi64x(4))};
  }
  static T AddWeighted(T total, const uint32_t* p, TWeights& weights) {
    const T step = _mm256_set1_epi64x(8);
    total = _mm256_add_epi64(total, _mm256_mul_epu32(_mm256_cvtepu32_epi64(Load128(p)), weights.low));
    total = _mm256_add_epi64(total, _mm256_mul_epu32(_mm256_cvtepu32_epi64(Load128(p + 4)), weights.high));
    weights.low = _mm256_add_epi64(weights.low, step);
    weights.high = _mm256_add_epi64(weights.high, step);
    return total;
  }
  static unsigned DifferingCardinals(const uint32_t* p, T value) {
    return ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(Load(p), value)));
  }

  static constexpr size_t kWidenStep = 16;
  static void WidenBlock(const uint8_t* src, uint16_t* dest) { Store(dest, _mm256_cvtepu8_epi16(Load128(src))); }
  // Packs two vectors of 32-bit values below 65536 into one of 16-bit values in order.
  static T PackLow16(T low, T high) { return _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8); }
  static void NarrowLowBlock(const uint32_t* src, uint16_t* dest) {
    const T lowHalf = _mm256_set1_epi32(0xFFFF);
    Store(dest, PackLow16(_mm256_and_si256(Load(src), lowHalf), _mm256_and_si256(Load(src + 8), lowHalf)));
  }
  static void NarrowSaturateBlock(const uint32_t* src, uint16_t* dest) {
    const T top = _mm256_set1_epi32(0xFFFF);
    Store(dest, PackLow16(_mm256_min_epu32(Load(src), top), _mm256_min_epu32(Load(src + 8), top)));
  }

  // AVX2 compares unsigned 32-bit lanes directly.
  static T ToOrdered(T x) { return x; }
  static T FromOrdered(T x) { return x; }
  static T MinOrdered(T a, T b) { return _mm256_min_epu32(a, b); }
  static T MaxOrdered(T a, T b) { return _mm256_max_epu32(a, b); }

  struct TStretch {
    __m256d range, reciprocal;
    T low;
  };
  static TStretch StretchOf(uint32_t low, uint32_t range) {
    return {_mm256_set1_pd(static_cast<double>(range)), _mm256_set1_pd(1.0 / static_cast<double>(range)),
            _mm256_set1_epi32(static_cast<int>(low))};
  }
  // Four samples of (x − low) × 65535 / range, rounded half up, as 32-bit values.
  // Every quantity stays below 2^53, so the doubles hold them exactly. A true
  // quotient that is not whole lies at least 2^-32 from the next whole number,
  // far more than the error of the reciprocal, so the estimate can only fall
  // short, by one, when the true quotient is whole; the remainder shows it.
  static __m128i StretchQuad(__m128i offsets, const TStretch& s) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d value = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(offsets, _mm_set1_epi32(INT32_MIN))),
                                        _mm256_set1_pd(2147483648.0));
    const __m256d product = _mm256_mul_pd(value, _mm256_set1_pd(65535.0));
    __m256d quotient = _mm256_floor_pd(_mm256_mul_pd(product, s.reciprocal));
    __m256d remainder = _mm256_sub_pd(product, _mm256_mul_pd(quotient, s.range));
    const __m256d over = _mm256_cmp_pd(remainder, s.range, _CMP_GE_OQ);
    quotient = _mm256_add_pd(quotient, _mm256_and_pd(over, one));
    remainder = _mm256_sub_pd(remainder, _mm256_and_pd(over, s.range));
    const __m256d roundUp = _mm256_cmp_pd(_mm256_add_pd(remainder, remainder), s.range, _CMP_GE_OQ);
    quotient = _mm256_add_pd(quotient, _mm256_and_pd(roundUp, one));
    return _mm256_cvttpd_epi32(quotient);
  }
  static T StretchEight(T offsets, const TStretch& s) {
    const __m128i low = StretchQuad(_mm256_castsi256_si128(offsets), s);
    const __m128i high = StretchQuad(_mm256_extracti128_si256(offsets, 1), s);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }
  static void StretchBlock(const uint32_t* src, uint16_t* dest, const TStretch& s) {
    const T first = StretchEight(_mm256_sub_epi32(Load(src), s.low), s);
    const T second = StretchEight(_mm256_sub_epi32(Load(src + 8), s.low), s);
    Store(dest, PackLow16(first, second));
  }
};

}  // namespace

constinit const TArrayKernels kVector256Kernels = TVectorLoops<TAvx2Lanes>::Table();

}  // namespace orbelin::arraykernels
