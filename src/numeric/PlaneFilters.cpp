/*
 * Public entry points of the plane filters. Each call gets a table of function pointers from
 * Filters, which maps the current PlaneFiltersPath level to the AVX2, SSE2 or plain table, and
 * passes its arguments on unchanged. Only BoxMean3x3 checks sizes and allocates, because its
 * kernels need a scratch row of column sums.
 */
#include "numeric/PlaneFilters.h"

#include <vector>

#include "numeric/PlaneFilterKernels.h"

namespace orbelin {

using planefilters::TPlaneFilters;

namespace {

// Read at every call so that a forced level takes effect at once.
const TPlaneFilters& Filters() {
  // Any other level falls to the plain table, and so does every level when the vector paths are
  // not built.
  switch (PlaneFiltersPath()) {
#if defined(ORBELIN_X86_VECTOR_PATHS)
    case TVectorPath::Avx2:
      return planefilters::kAvx2Filters;
    case TVectorPath::Sse2:
      return planefilters::kSse2Filters;
#endif
    default:
      return planefilters::kPlainFilters;
  }
}

}  // namespace

TVectorPath PlaneFiltersPath() {
#if defined(ORBELIN_X86_VECTOR_PATHS)
  // The widest level the processor reports is taken first.
  if (HasAvx2()) return TVectorPath::Avx2;
  if (HasSse2()) return TVectorPath::Sse2;
#endif
  return TVectorPath::Plain;
}

void BoxMean3x3(uint16_t* dest, const uint16_t* src, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  // One 32-bit column sum per pixel of a row, reused by the kernel for every row. A zero or
  // negative size returns before this is allocated.
  std::vector<uint32_t> columns(static_cast<size_t>(width));
  Filters().boxMean3x3(dest, src, width, height, columns.data());
}

void HalveByMinimum(uint16_t* half, const uint16_t* image, int32_t width, int32_t height) {
  Filters().halveByMinimum(half, image, width, height);
}

void EnlargeByReplication(uint16_t* image, const uint16_t* half, int32_t width, int32_t height) {
  Filters().enlargeByReplication(image, half, width, height);
}

void SubtractEnlarged(uint16_t* plane, const uint16_t* half, int32_t width, int32_t height) {
  Filters().subtractEnlarged(plane, half, width, height);
}

}  // namespace orbelin
