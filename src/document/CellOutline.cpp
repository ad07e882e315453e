/*
 * Applies the vertex limit to outlines. Consecutive duplicates are removed before simplifying.
 */
#include "document/CellOutline.h"

#include "numeric/Geometry.h"

namespace orbelin {

namespace {

constexpr double kSimplifyTolerance = 2;

}  // namespace

TPoints SimplifiedOutline(const TPoints& points) {
  if (points.size() <= kMaxOutlineVertices) return points;
  return SimplifyOutline(points, static_cast<int>(kMaxOutlineVertices), true, kSimplifyTolerance);
}

TPoints FinishedOutline(TPoints points) {
  // Done first, so repeats do not count toward the 50: 52 points with 3 repeats become 49 and are
  // kept as they are.
  RemoveConsecutiveDuplicates(points);
  return SimplifiedOutline(points);
}

}  // namespace orbelin
