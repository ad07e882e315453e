/*
 * Supplies the scalar and SSE2 lane traits for the shared row kernel and sends each job to the
 * widest path the processor reports: AVX2 first, then SSE2, otherwise the scalar loop.
 */
#include "numeric/Neighbourhood3x3.h"

#ifdef ORBELIN_X86_VECTOR_PATHS
#include <emmintrin.h>
#endif

#include "foundation/CpuLevel.h"
#include "numeric/Neighbourhood3x3Kernel.h"

namespace orbelin::detail {

namespace {

struct TScalarLanes {
  using T = uint16_t;
  static constexpr int32_t N = 1;
  static T Load(const uint16_t* p) { return *p; }
  static void Store(uint16_t* p, T v) { *p = v; }
  static T Min(T a, T b) { return a < b ? a : b; }
  static T Max(T a, T b) { return a > b ? a : b; }
};

#ifdef ORBELIN_X86_VECTOR_PATHS
// SSE2 has no unsigned 16-bit min/max; saturating subtraction gives both.
struct TSse2Lanes {
  using T = __m128i;
  // Eight 16-bit lanes per 128-bit register.
  static constexpr int32_t N = 8;
  static T Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint16_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // Min is a − max(a − b, 0): with a = 5 and b = 3 this gives 5 − 2 = 3; with a = 3 and b = 5 it
  // gives 3 − 0 = 3.
  static T Min(T a, T b) { return _mm_sub_epi16(a, _mm_subs_epu16(a, b)); }
  // Max is b + max(a − b, 0): with a = 5 and b = 3 this gives 3 + 2 = 5.
  static T Max(T a, T b) { return _mm_add_epi16(b, _mm_subs_epu16(a, b)); }
};
#endif

}  // namespace

void Neighbourhood3x3Scalar(const TNeighbourhoodJob& job) { RunNeighbourhood<TScalarLanes>(job); }

#ifdef ORBELIN_X86_VECTOR_PATHS
void Neighbourhood3x3Sse2(const TNeighbourhoodJob& job) { RunNeighbourhood<TSse2Lanes>(job); }
#endif

TVectorPath Neighbourhood3x3Path() {
#ifdef ORBELIN_X86_VECTOR_PATHS
  if (HasAvx2()) return TVectorPath::Avx2;
  if (HasSse2()) return TVectorPath::Sse2;
#endif
  // Without the vector build, every processor takes the scalar path.
  return TVectorPath::Plain;
}

void Neighbourhood3x3(const TNeighbourhoodJob& job) {
  switch (Neighbourhood3x3Path()) {
#ifdef ORBELIN_X86_VECTOR_PATHS
    case TVectorPath::Avx2:
      return Neighbourhood3x3Avx2(job);
    case TVectorPath::Sse2:
      return Neighbourhood3x3Sse2(job);
#endif
    default:
      return Neighbourhood3x3Scalar(job);
  }
}

}  // namespace orbelin::detail
