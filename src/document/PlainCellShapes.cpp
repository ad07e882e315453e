/*
 * Holds a cell's outline as a plain point list and its marker as an optional point, with no ROI
 * behind either. Edits to the last outline point do nothing on an empty outline, and CloseOutline
 * drops consecutive repeated points.
 */
#include "document/PlainCellShapes.h"

#include <utility>

#include "numeric/Geometry.h"

namespace orbelin {

TPlainCellShapes::TPlainCellShapes(TPoints outline, std::optional<TPoint> marker)
    : outline_(std::move(outline)), marker_(marker) {}

void TPlainCellShapes::SetLastOutlinePoint(const TPoint& point) {
  if (!outline_.empty()) outline_.back() = point;
}

void TPlainCellShapes::DuplicateLastOutlinePoint() {
  if (!outline_.empty()) outline_.push_back(outline_.back());
}

void TPlainCellShapes::CloseOutline() { RemoveConsecutiveDuplicates(outline_); }

void TPlainCellShapes::SetMarkerPoint(const TPoint& point) {
  // Moving a marker that does not exist creates nothing, as with a freed ROI.
  if (marker_) marker_ = point;
}

void TPlainCellShapes::PlaceMarker(const TPoint& point, bool /*shown*/) { marker_ = point; }

TCellShapesFactory PlainCellShapesFactory() {
  // Only the request's outline is passed on, so every shape this factory makes starts without a
  // marker.
  return [](const TNewCellShapes& request) { return std::make_unique<TPlainCellShapes>(request.Outline); };
}

}  // namespace orbelin
