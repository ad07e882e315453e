#pragma once
// Which edits the view's ROI group may make to the shapes of the current
// frame's cells: the answer to the group's action query (the bits of
// roi/RoiTypes.h: 0x01 select, 0x02 drag, 0x10 delete a vertex, 0x20 insert
// a vertex, 0x40 no enable toggle by Shift-click).
#include <cstdint>

namespace orbelin {

struct TRoiEditQuery {
  int32_t RoiIndex = -1;  // into the group
  int32_t RoiCount = 0;   // regions in the group
  bool IsDot = false;     // a marker rather than an outline
  uint8_t HitKind = 0;    // 1–5 on a vertex, 6–10 on an edge, 11 inside
  int32_t PointCount = 0;
};

// 0 outside the group; 0x0B for a marker; for an outline 0x1B on a vertex and
// 0x29 on an edge (else 0), without vertex deletion (0x10) when 3 vertices or
// fewer are left. In mask mode the result keeps only the bits of 0xC5, so
// nothing can be dragged, inserted or deleted.
uint8_t AllowedRoiEdits(const TRoiEditQuery& query, bool showMask);

}  // namespace orbelin
