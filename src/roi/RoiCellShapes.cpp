/*
 * Builds a cell's polyline outline and optional dot marker, owns both, and adds them to the view's
 * group when they should be shown. Each region is set up inside BeginUpdate and EndUpdate, so that
 * its settings yield one change report, and it joins the group only once that setup is done.
 */
#include "roi/RoiCellShapes.h"

#include "roi/RoiGroup.h"

namespace orbelin {

TRoiCellShapes::TRoiCellShapes(TRoiGroup* group, const TNewCellShapes& request)
    : group_(group), outline_(std::make_unique<TRoiPolyline>()) {
  outline_->BeginUpdate();
  outline_->SetColor(kCellOutlineColor);
  outline_->SetPoints(request.Outline);
  outline_->SetMarkerSize(4);
  outline_->SetPenWidth(1);
  outline_->SetMarkerShape(1);
  // An outline still being drawn stays open until CloseOutline closes it.
  outline_->SetClosed(!request.Drawing);
  outline_->EndUpdate();
  // Joining last: the group repaints the outline once, as it is.
  if (group_ != nullptr && (request.Drawing || request.Shown)) group_->Add(outline_.get());
}

// A region leaves its group when it is destroyed.
TRoiCellShapes::~TRoiCellShapes() = default;

void TRoiCellShapes::SetLastOutlinePoint(const TPoint& point) {
  // Ignored on an empty outline, which has no last point.
  if (outline_->PointCount() > 0) outline_->SetLastPoint(point);
}

void TRoiCellShapes::DuplicateLastOutlinePoint() {
  if (outline_->PointCount() > 0) outline_->DuplicateLastPoint();
}

void TRoiCellShapes::CloseOutline() {
  TRoiGroup* group = outline_->Group();
  // The group bracket merges closing, selecting and removing duplicates into one repaint.
  if (group != nullptr) group->BeginUpdate();
  outline_->SetClosed(true);
  outline_->Select();
  outline_->RemoveDuplicatePoints();
  if (group != nullptr) group->EndUpdate();
}

TPoint TRoiCellShapes::MarkerPoint() const { return marker_ ? marker_->GetPoint(0) : TPoint{}; }

void TRoiCellShapes::SetMarkerPoint(const TPoint& point) {
  if (marker_) marker_->SetPointAt(0, point);
}

void TRoiCellShapes::PlaceMarker(const TPoint& point, bool shown) {
  // Replaces any earlier marker, which is destroyed on reassignment.
  marker_ = std::make_unique<TROIDot>();
  marker_->BeginUpdate();
  marker_->SetColor(kMtocMarkerColor);
  marker_->SetMarkerSize(8);
  marker_->SetPenWidth(2);
  marker_->SetPointAt(0, point);
  marker_->EndUpdate();
  // A marker that is not shown is still owned and kept, but it stays out of the group.
  if (shown && group_ != nullptr) group_->Add(marker_.get());
}

TCellShapesFactory RoiCellShapesFactory(TRoiGroup& group) {
  // The lambda holds the group by reference, so the factory must not outlive it.
  return [&group](const TNewCellShapes& request) { return std::make_unique<TRoiCellShapes>(&group, request); };
}

}  // namespace orbelin
