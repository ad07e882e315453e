// Which path each dispatched operation takes at every level of the chain. A
// vector path chosen one level too low runs instructions the processor lacks,
// which no equality test on a newer processor can see; this catches it.
#include <gtest/gtest.h>

#include "numeric/ArrayOps.h"
#include "numeric/ForcedLevel.h"
#include "numeric/Neighbourhood3x3.h"
#include "numeric/PlaneFilters.h"

namespace orbelin {
namespace {

using test::ExpectPathSteps;

#if defined(__x86_64__)
TEST(VectorPaths, NumericOperationsNeedSse2AndAvx2) {
  ExpectPathSteps("array operations", ArrayOpsPath,
                  {{0, TVectorPath::Plain}, {isSse2, TVectorPath::Sse2}, {isAvx2, TVectorPath::Avx2}});
  ExpectPathSteps("3x3 neighbourhood", detail::Neighbourhood3x3Path,
                  {{0, TVectorPath::Plain}, {isSse2, TVectorPath::Sse2}, {isAvx2, TVectorPath::Avx2}});
  ExpectPathSteps("plane filters", PlaneFiltersPath,
                  {{0, TVectorPath::Plain}, {isSse2, TVectorPath::Sse2}, {isAvx2, TVectorPath::Avx2}});
}
#endif

}  // namespace
}  // namespace orbelin
