#pragma once
// The rule that turns a hand-drawn outline into the outline a cell keeps:
// outlines of more than 50 vertices are simplified to at most 50 (the
// analysis measures every object pixel against every edge, so long outlines
// would make it slow). The drawing tool and the cells files both use it.
#include <cstddef>

#include "foundation/Types.h"

namespace orbelin {

inline constexpr size_t kMaxOutlineVertices = 50;
// An outline of fewer vertices is no cell.
inline constexpr size_t kMinCellVertices = 3;

// At most 50 of the points, chosen by greatest deviation (closed outline,
// tolerance 2); a copy when there are 50 or fewer.
TPoints SimplifiedOutline(const TPoints& points);

// As the drawing tool leaves a finished outline: repeated consecutive
// vertices removed, then simplified.
TPoints FinishedOutline(TPoints points);

}  // namespace orbelin
