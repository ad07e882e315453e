/*
 * Tests Mean3x3, which fills its first argument with a mean for each pixel. Only those of the 3 ×
 * 3 neighbours that lie inside the plane are counted, and the mean is truncated to an integer, so
 * corners divide by 4, edges by 6 and interior pixels by 9.
 */
#include "analysis/Mean3x3.h"

#include <gtest/gtest.h>

#include "foundation/Exceptions.h"

namespace orbelin {
namespace {

TEST(Mean3x3Test, AveragesTheExistingNeighboursTruncating) {
  // 4 × 3; the sums below are of the existing neighbours.
  const TWordDynArray plane = {1, 2,  3,  4,  //
                               5, 6,  7,  8,  //
                               9, 10, 11, 65535};
  TWordDynArray mean;
  Mean3x3(mean, plane, 4, 3);
  // The 65535 corner shows the sums are kept beyond 16 bits before dividing: (7 + 8 + 11 + 65535)
  // / 4 = 16390.
  const TWordDynArray expected = {(1 + 2 + 5 + 6) / 4,
                                  (1 + 2 + 3 + 5 + 6 + 7) / 6,
                                  (2 + 3 + 4 + 6 + 7 + 8) / 6,
                                  (3 + 4 + 7 + 8) / 4,
                                  (1 + 2 + 5 + 6 + 9 + 10) / 6,
                                  (1 + 2 + 3 + 5 + 6 + 7 + 9 + 10 + 11) / 9,
                                  (2 + 3 + 4 + 6 + 7 + 8 + 10 + 11 + 65535) / 9,
                                  (3 + 4 + 7 + 8 + 11 + 65535) / 6,
                                  (5 + 6 + 9 + 10) / 4,
                                  (5 + 6 + 7 + 9 + 10 + 11) / 6,
                                  (6 + 7 + 8 + 10 + 11 + 65535) / 6,
                                  (7 + 8 + 11 + 65535) / 4};
  EXPECT_EQ(mean, expected);
}

TEST(Mean3x3Test, OnePixelWideAndEmptyPlanesAndSizeMismatch) {
  TWordDynArray mean;
  // A 1 × 3 column: (3 + 6) / 2 = 4, (3 + 6 + 9) / 3 = 6 and (6 + 9) / 2 = 7.
  Mean3x3(mean, {3, 6, 9}, 1, 3);
  EXPECT_EQ(mean, (TWordDynArray{4, 6, 7}));
  Mean3x3(mean, {}, 0, 0);
  EXPECT_TRUE(mean.empty());
  // Three values cannot fill a 2 × 2 plane, so the size check throws.
  EXPECT_THROW(Mean3x3(mean, {1, 2, 3}, 2, 2), EMathError);
}

}  // namespace
}  // namespace orbelin
