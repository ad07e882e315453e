/*
 * Keeps the ordered list of regions that a view draws, tracks the selected and dragged region, and
 * turns region changes into batched repaint requests sent through OnInvalidate. A change saves a
 * region's old bounds and sets invalidatePending_. Flush, which sends only when the update counter
 * is zero, joins the old and new bounds of every marked region, plus the pendingRect_ left by a
 * deleted region, into one rectangle. A region belongs to at most one group; Clear keeps dropped
 * regions in detached_ so that their back-pointer can be cleared later, and FreeAll deletes the
 * listed ones.
 */
#include "roi/RoiGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Exceptions.h"
#include "roi/RegionOfInterest.h"

namespace orbelin {

namespace {

constexpr const char* kRoiIndexMessage = "ROI index (%d) is out of range.";

// Zero or negative width or height counts as empty, e.g. {5, 5, 5, 9}.
bool IsEmptyRect(const TRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Rectangle union in which an empty rectangle adds nothing.
TRect UnionRect(const TRect& a, const TRect& b) {
  if (IsEmptyRect(a)) return IsEmptyRect(b) ? TRect{} : b;
  if (IsEmptyRect(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Coordinates far outside any picture are pinned instead of overflowing.
int32_t ToInt(double value) {
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  // Written as a negated test so that NaN also goes to the low end.
  if (!(value >= kLow)) return std::numeric_limits<int32_t>::min();
  if (value > kHigh) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace

TRoiGroup::TRoiGroup() : actionManager_(std::make_unique<tROIActionManager>()) {}

TRoiGroup::~TRoiGroup() {
  // The owner may be half gone by now; tell it nothing more.
  OnInvalidate = nullptr;
  OnSelect = nullptr;
  FreeAll();
  // Regions dropped by Clear are not deleted here; they only lose their pointer back to this
  // group.
  for (TRegionOfInterest* region : detached_)
    if (region->group_ == this) region->group_ = nullptr;
}

void TRoiGroup::SetActionManager(std::unique_ptr<tROIActionManager> manager) {
  // A null manager is ignored and the current one kept.
  if (manager) actionManager_ = std::move(manager);
}

// ---- list --------------------------------------------------------------------

void TRoiGroup::Add(TRegionOfInterest* region) { Insert(Count(), region); }

void TRoiGroup::Insert(int32_t index, TRegionOfInterest* region) {
  if (region == nullptr) return;
  // index may equal Count(), which appends.
  if (index < 0 || index > Count()) RaiseErrorFmt<Exception>(kRoiIndexMessage, index);
  // A region belongs to one group at a time, so that its destruction can reach every list holding it.
  if (region->group_ != nullptr && region->group_ != this) {
    TRoiGroup* previous = region->group_;
    previous->Remove(region);
    previous->ForgetDetached(region);
  }
  // A region added again after Clear leaves the detached list.
  ForgetDetached(region);
  regions_.Insert(index, region);
  region->group_ = this;
  // An invisible region joins without a repaint.
  if (region->Visible) InvalidateItem(index);
}

void TRoiGroup::Remove(TRegionOfInterest* region) {
  // While FreeAll runs, removals are ignored, since FreeAll unlists regions itself.
  if (clearing_) return;
  const int32_t index = IndexOf(region);
  if (index >= 0) Delete(index);
}

void TRoiGroup::Delete(int32_t index) {
  if (clearing_) return;
  if (index < 0 || index >= Count()) RaiseErrorFmt<Exception>(kRoiIndexMessage, index);
  TRegionOfInterest* region = Items(index);
  if (region == selectedRegion_) selectedRegion_ = nullptr;
  EndDragOf(region);
  // The removed region is no longer listed for Flush to read, so its bounds are handed over as
  // pendingRect_.
  pendingRect_ = region->bounds_;
  regions_.Delete(index);
  // A region listed more than once stays attached to this group.
  if (IndexOf(region) < 0) region->group_ = nullptr;
  InvalidateRegion(nullptr);
}

void TRoiGroup::Clear() {
  TUpdateBracket update(*this);
  if (Count() > 0) InvalidateAll();
  // Each cleared region goes on detached_ at most once.
  for (TRegionOfInterest* region : regions_)
    if (std::find(detached_.begin(), detached_.end(), region) == detached_.end()) detached_.push_back(region);
  regions_.Clear();
  selectedRegion_ = nullptr;
  dragRegion_ = nullptr;
  background_ = QImage();
  pendingRect_ = {};
  update.End();
}

void TRoiGroup::FreeAll() {
  {
    // clearing_ makes Remove, Delete and RegionDestroyed skip list work while regions are deleted;
    // the scope object resets it even when a destructor throws.
    clearing_ = true;
    struct TClearingScope {
      bool& flag;
      ~TClearingScope() { flag = false; }
    } clearingScope{clearing_};
    while (Count() > 0) {
      TRegionOfInterest* region = Items(Count() - 1);
      // Unlist every occurrence first so that nothing is freed twice.
      for (int32_t index = IndexOf(region); index >= 0; index = IndexOf(region)) regions_.Delete(index);
      EndDragOf(region);
      if (region == selectedRegion_) selectedRegion_ = nullptr;
      // Deletion runs from the end of the list, each region being unlisted before it is destroyed.
      delete region;
    }
  }
  // With no regions left, Clear resets the selection, drag, background and pending rectangle.
  Clear();
}

void TRoiGroup::ForgetDetached(const TRegionOfInterest* region) {
  detached_.erase(std::remove(detached_.begin(), detached_.end(), region), detached_.end());
}

void TRoiGroup::RegionDestroyed(TRegionOfInterest* region) {
  ForgetDetached(region);
  EndDragOf(region);
  if (region == selectedRegion_) selectedRegion_ = nullptr;
  if (clearing_) return;
  // Every occurrence is removed, each Delete reporting its own repaint.
  for (int32_t index = IndexOf(region); index >= 0; index = IndexOf(region)) Delete(index);
}

void TRoiGroup::EndDragOf(const TRegionOfInterest* region) {
  if (dragRegion_ == region) dragRegion_ = nullptr;
}

// ---- selection -----------------------------------------------------------------

void TRoiGroup::ClearSelection() {
  TUpdateBracket update(*this);
  selectedRegion_ = nullptr;
  // Every listed region is deselected, not only the tracked one.
  for (TRegionOfInterest* region : regions_) region->SetSelected(false);
  if (OnSelect) OnSelect(*this, nullptr, -1);
  update.End();
}

void TRoiGroup::Select(TRegionOfInterest* region) {
  TUpdateBracket update(*this);
  selectedRegion_ = nullptr;
  for (TRegionOfInterest* listed : regions_) {
    listed->SetSelected(listed == region);
    // selectedRegion_ is set only when region is listed; an unlisted one leaves nothing selected.
    if (listed == region) selectedRegion_ = region;
  }
  if (OnSelect) OnSelect(*this, selectedRegion_, -1);
  update.End();
}

void TRoiGroup::SelectIndex(int32_t index) { Select(index >= 0 && index < Count() ? Items(index) : nullptr); }

void TRoiGroup::SelectPoint(int32_t index, int32_t pointIndex) {
  TUpdateBracket update(*this);
  SelectIndex(index);
  // With a bad index SelectIndex has only cleared the selection; this check then raises.
  if (index < 0 || index >= Count()) RaiseErrorFmt<Exception>(kRoiIndexMessage, index);
  Items(index)->SetSelectedPoint(pointIndex);
  // OnSelect runs twice on this path, once from Select and once after the point is set; the
  // bracket joins the repaints.
  if (OnSelect) OnSelect(*this, Items(index), -1);
  update.End();
}

// ---- repaint requests ----------------------------------------------------------

void TRoiGroup::BeginUpdate() { ++updateCount_; }

void TRoiGroup::EndUpdate() {
  // Extra EndUpdate calls do not take the counter below zero.
  if (updateCount_ > 0) --updateCount_;
  Flush();
}

void TRoiGroup::ReleaseUpdate() {
  // Unlike EndUpdate, this does not flush; a pending request waits for a later flush.
  if (updateCount_ > 0) --updateCount_;
}

void TRoiGroup::SaveBounds(TRegionOfInterest& region) {
  // Only the first save in a batch records bounds, so oldBounds_ holds the extent from before the
  // first change.
  if (region.oldBoundsSaved_) return;
  region.oldBounds_ = region.bounds_;
  region.oldBoundsSaved_ = true;
}

void TRoiGroup::Flush() {
  // Nothing is sent while a bracket is open or when no change is due.
  if (updateCount_ > 0 || !invalidatePending_) return;
  TRect area;
  int32_t next = 0;
  // Without a deleted region's rectangle, the first region with saved bounds seeds the area.
  if (IsEmptyRect(pendingRect_)) {
    while (next < Count() && !Items(next)->oldBoundsSaved_) ++next;
    if (next == Count()) return;  // nothing to repaint yet; the request stays due
    area = UnionRect(Items(next)->bounds_, Items(next)->oldBounds_);
    ++next;
  } else {
    area = pendingRect_;
    pendingRect_ = {};
  }
  for (; next < Count(); ++next) {
    const TRegionOfInterest& region = *Items(next);
    // Example: old bounds {0, 0, 10, 10} and new bounds {5, 5, 20, 20} add {0, 0, 20, 20}.
    if (region.oldBoundsSaved_) area = UnionRect(UnionRect(area, region.oldBounds_), region.bounds_);
  }
  // Saved flags are cleared before the callback, so any change it causes starts a new batch.
  for (TRegionOfInterest* region : regions_) region->oldBoundsSaved_ = false;
  try {
    if (OnInvalidate) OnInvalidate(*this, area);
  } catch (...) {
    // The request counts as sent even when the callback throws, so it is not repeated.
    invalidatePending_ = false;
    throw;
  }
  invalidatePending_ = false;
}

void TRoiGroup::InvalidateRegion(TRegionOfInterest* region) {
  // The nested Flush sends only when no outer bracket is open; EndUpdate then flushes once more.
  BeginUpdate();
  if (region != nullptr) SaveBounds(*region);
  invalidatePending_ = true;
  Flush();
  EndUpdate();
}

void TRoiGroup::InvalidateItem(int32_t index) {
  if (index < 0 || index >= Count()) RaiseErrorFmt<Exception>(kRoiIndexMessage, index);
  InvalidateRegion(Items(index));
}

void TRoiGroup::InvalidateAll() {
  BeginUpdate();
  for (TRegionOfInterest* region : regions_) SaveBounds(*region);
  invalidatePending_ = true;
  EndUpdate();
}

// ---- settings and coordinates --------------------------------------------------

void TRoiGroup::SetSelectionColor(TColor color) {
  if (selectionColor_ == color) return;
  selectionColor_ = color;
  InvalidateAll();
}

void TRoiGroup::SetDefaultColor(TColor color) {
  if (defaultColor_ == color) return;
  defaultColor_ = color;
  InvalidateAll();
}

void TRoiGroup::SetZoom(double zoom) {
  // A zoom that is not a positive number would make every conversion meaningless.
  if (!(zoom > 0) || !std::isfinite(zoom) || zoom == zoom_) return;
  zoom_ = zoom;
  InvalidateAll();
}

TPoint TRoiGroup::ImageToView(int32_t x, int32_t y) const {
  // Points round to the nearest value: x 3 at zoom 1.5 gives 4.5, which nearbyint rounds to 4
  // under the default round-to-even mode.
  return {ToInt(std::nearbyint(x * zoom_)), ToInt(std::nearbyint(y * zoom_))};
}

TRect TRoiGroup::ImageToView(const TRect& rect) const {
  // Rectangles grow outward to cover every view pixel they touch: {1, 1, 3, 3} at zoom 1.5 gives
  // {1, 1, 5, 5}.
  return {ToInt(std::floor(rect.left * zoom_)), ToInt(std::floor(rect.top * zoom_)),
          ToInt(std::ceil(rect.right * zoom_)), ToInt(std::ceil(rect.bottom * zoom_))};
}

TPoint TRoiGroup::ViewToImage(int32_t x, int32_t y) const {
  // Inverse of the point conversion: view 5 at zoom 2 gives 2.5, which rounds to 2.
  return {ToInt(std::nearbyint(x / zoom_)), ToInt(std::nearbyint(y / zoom_))};
}

}  // namespace orbelin
