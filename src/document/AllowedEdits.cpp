/*
 * Looks up edit bits for one ROI hit by shape and hit kind, then narrows them for small outlines
 * and mask mode.
 */
#include "document/AllowedEdits.h"

namespace orbelin {

uint8_t AllowedRoiEdits(const TRoiEditQuery& query, bool showMask) {
  if (query.RoiIndex < 0 || query.RoiIndex >= query.RoiCount) return 0;
  uint8_t allowed = 0;
  if (query.IsDot) {
    allowed = 0x0B;
  } else {
    if (query.HitKind >= 1 && query.HitKind <= 5)
      allowed = 0x1B;
    else if (query.HitKind >= 6 && query.HitKind <= 10)
      allowed = 0x29;
    // A cell keeps at least three vertices.
    if (query.PointCount <= 3) allowed &= static_cast<uint8_t>(~0x10);
  }
  // Example: 0x1B & 0xC5 = 0x01, so on a vertex in mask mode only selecting remains.
  if (showMask) allowed &= 0xC5;
  return allowed;
}

}  // namespace orbelin
