#pragma once
// Cell shapes drawn in the view: the outline is a TRoiPolyline, the MTOC
// marker a TROIDot, both owned by the cell. A cell of the shown frame puts
// them into the view's group at once (the outline being drawn, a marker the
// analysis places); the window refills the group from the frame's cells on
// every frame change (TFrame::AddRoisTo).
//
// Order of destruction: destroy the document (or close its images) before
// the group, since a group frees the regions it still lists when it goes.
#include <memory>

#include "document/CellShapes.h"
#include "roi/RoiDot.h"
#include "roi/RoiPolyline.h"
#include "roi/RoiTypes.h"

namespace orbelin {

class TRoiGroup;

// Yellow outlines (0x00BBGGRR), white markers.
inline constexpr TColor kCellOutlineColor = 0x00FFFF;
inline constexpr TColor kMtocMarkerColor = 0xFFFFFF;

class TRoiCellShapes final : public TCellShapes {
public:
  // group: the view's group (not owned), or null. A drawing outline is open
  // and follows the pointer; otherwise the outline is closed.
  TRoiCellShapes(TRoiGroup* group, const TNewCellShapes& request);
  ~TRoiCellShapes() override;
  TRoiCellShapes(const TRoiCellShapes&) = delete;
  TRoiCellShapes& operator=(const TRoiCellShapes&) = delete;

  const TPoints& OutlinePoints() const override { return outline_->Points(); }
  void SetOutlinePoints(const TPoints& points) override { outline_->SetPoints(points); }
  void AddOutlinePoint(const TPoint& point) override { outline_->AddPoint(point.x, point.y); }
  void SetLastOutlinePoint(const TPoint& point) override;
  void DuplicateLastOutlinePoint() override;
  void CloseOutline() override;

  bool HasMarker() const override { return marker_ != nullptr; }
  TPoint MarkerPoint() const override;
  void SetMarkerPoint(const TPoint& point) override;
  void PlaceMarker(const TPoint& point, bool shown) override;
  void RemoveMarker() override { marker_.reset(); }

  TRegionOfInterest* OutlineRoi() const override { return outline_.get(); }
  TRegionOfInterest* MarkerRoi() const override { return marker_.get(); }
  TRoiPolyline& Outline() const { return *outline_; }
  TROIDot* Marker() const { return marker_.get(); }

private:
  TRoiGroup* group_;
  std::unique_ptr<TRoiPolyline> outline_;
  std::unique_ptr<TROIDot> marker_;
};

// The factory the window gives its document.
TCellShapesFactory RoiCellShapesFactory(TRoiGroup& group);

}  // namespace orbelin
