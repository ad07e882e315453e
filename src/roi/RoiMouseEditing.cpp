// How a group turns the view's mouse events into edits of its regions.
#include <Qt>

#include "roi/RegionOfInterest.h"
#include "roi/RoiGroup.h"

namespace orbelin {

namespace {

// Maps a hit kind to the cursor MouseMove shows over an editable region; any kind not listed gets
// the arrow.
Qt::CursorShape CursorForHit(THitKind kind) {
  switch (kind) {
    case 1:
      return Qt::PointingHandCursor;
    case 2:
    case 5:
      return Qt::SizeFDiagCursor;
    case 3:
    case 4:
      return Qt::SizeBDiagCursor;
    case 6:
      return Qt::CrossCursor;
    case 7:
    case 10:
      return Qt::SizeVerCursor;
    case 8:
    case 9:
      return Qt::SizeHorCursor;
    case 11:
      return Qt::SizeAllCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// Picks the button used to query actions while hovering, checking left, then right, then middle.
// With no button held it reports the left one, so the hover cursor shows what a left press would
// do.
Qt::MouseButton HeldButton(const TShiftState& shift) {
  if (shift.buttons & Qt::LeftButton) return Qt::LeftButton;
  if (shift.buttons & Qt::RightButton) return Qt::RightButton;
  if (shift.buttons & Qt::MiddleButton) return Qt::MiddleButton;
  return Qt::LeftButton;
}

}  // namespace

// Asks the action manager for the editing modifiers, button, region, hit and double-click flag,
// then lets OnQueryAction change the answer. An out-of-range region index, or a point index at or
// past the region's point count, gives 0; for example regionIndex 3 with Count() 3 gives 0. A
// point index of -1, meaning no point was hit, passes the check.
void TRoiGroup::QueryActions(Qt::MouseButton button, const TShiftState& shift, TRoiActions& actions, THitKind hit,
                             int32_t pointIndex, int32_t regionIndex) {
  if (regionIndex < 0 || regionIndex >= Count() || pointIndex >= Items(regionIndex)->PointCount()) {
    actions = 0;
    return;
  }
  const TRegionOfInterest& region = *Items(regionIndex);
  actions = actionManager_->GetActions(EditingModifiers(shift), button, region, hit, shift.doubleClick);
  if (OnQueryAction) OnQueryAction(regionIndex, pointIndex, hit, actions);
  // A disabled region can only be selected (and enabled again).
  if (!Items(regionIndex)->Enabled()) actions &= kActSelect;
}

// Runs two passes, selected regions first and then the rest, each from the top of the list (last
// index) down, skipping hidden regions. The first region whose own HitTest reports a hit wins.
// Both indices stay -1 when nothing is hit or ShowRegions is off.
THitKind TRoiGroup::HitTestVisible(int32_t x, int32_t y, int32_t& pointIndex, int32_t& regionIndex) const {
  pointIndex = -1;
  regionIndex = -1;
  if (!ShowRegions) return kHitNone;
  for (const bool selectedPass : {true, false}) {
    for (int32_t index = Count() - 1; index >= 0; --index) {
      const TRegionOfInterest& region = *Items(index);
      if (!region.Visible || region.Selected() != selectedPass) continue;
      int32_t point = -1;
      const THitKind kind = region.HitTest(x, y, point);
      if (kind != kHitNone) {
        pointIndex = point;
        regionIndex = index;
        return kind;
      }
    }
  }
  return kHitNone;
}

// Uses the same search order as HitTestVisible, but a hit counts only when its queried actions
// share a bit with required. Otherwise the search goes on to the regions beneath, so a region
// offering no matching action lets the press fall through to the one under it.
THitKind TRoiGroup::FindHit(int32_t x, int32_t y, TRoiActions& actions, int32_t& pointIndex, int32_t& regionIndex,
                            TRoiActions required, const TShiftState& shift, Qt::MouseButton button) {
  actions = 0;
  pointIndex = -1;
  regionIndex = -1;
  if (!ShowRegions) return kHitNone;
  for (const bool selectedPass : {true, false}) {
    for (int32_t index = Count() - 1; index >= 0; --index) {
      if (index >= Count()) continue;  // a query handler may have removed regions
      const TRegionOfInterest& region = *Items(index);
      if (!region.Visible || region.Selected() != selectedPass) continue;
      int32_t point = -1;
      const THitKind kind = region.HitTest(x, y, point);
      if (kind == kHitNone) continue;
      TRoiActions found = 0;
      QueryActions(button, shift, found, kind, point, index);
      if ((found & required) != 0) {
        actions = found;
        pointIndex = point;
        regionIndex = index;
        return kind;
      }
    }
  }
  return kHitNone;
}

// Records the drag start in image pixels. It selects the point and captures the mouse so that
// moves outside the view still arrive. It stores the press position, which MouseMove measures
// from, and sets it as the last move so later steps start there. For a kHitVertex hit it also
// keeps the vertex's position as the base for its later placement.
void TRoiGroup::StartDrag(IRoiView* control, int32_t regionIndex, int32_t pointIndex, THitKind hit, TRoiActions actions,
                          int32_t x, int32_t y) {
  SelectPoint(regionIndex, pointIndex);
  if (control != nullptr) control->CaptureMouse();
  TRegionOfInterest* region = Items(regionIndex);
  dragRegion_ = region;
  dragPoint_ = pointIndex;
  dragMoved_ = false;
  downX_ = x;
  downY_ = y;
  // Relative drags measure from the press, whatever moves came before it.
  lastX_ = x;
  lastY_ = y;
  lastValid_ = true;
  if (hit == kHitVertex) {
    const TPoint vertex = region->GetPoint(pointIndex);
    origX_ = vertex.x;
    origY_ = vertex.y;
  }
  dragHit_ = hit;
  dragActions_ = actions;
}

// Converts the position to image pixels and reacts only to the left button. The press is resolved
// with FindHit requiring kActSelect, and a miss clears the selection and returns false. Otherwise
// the modifiers choose the edit, all inside one update bracket, so the changes are reported
// together when End() runs.
bool TRoiGroup::MouseDown(IRoiView* control, Qt::MouseButton button, const TShiftState& shift, int32_t viewX,
                          int32_t viewY) {
  const TPoint at = ViewToImage(viewX, viewY);
  if (button != Qt::LeftButton) return false;
  TRoiActions actions = 0;
  int32_t pointIndex = -1;
  int32_t regionIndex = -1;
  THitKind kind = FindHit(at.x, at.y, actions, pointIndex, regionIndex, kActSelect, shift, button);
  if (kind == kHitNone || regionIndex < 0) {
    ClearSelection();
    return false;
  }
  TRegionOfInterest* region = Items(regionIndex);
  if (!region->Enabled()) actions &= kActSelect;

  TUpdateBracket update(*this);
  const Qt::KeyboardModifiers keys = EditingModifiers(shift);
  // For edits made without a drag, OnDragging and then OnEditDone are raised at once for the
  // edited point.
  auto raiseEdit = [&](int32_t point) {
    if (OnDragging) OnDragging(region, point);
    if (OnEditDone) OnEditDone(region, point);
  };
  // With no modifiers, a double-click inside toggles Enabled, and a single click inside deselects
  // a selected region or selects an unselected one. An edge hit on a selected region inserts a
  // vertex and drags it, a double-click on a vertex of a selected region deletes it, and any other
  // hit starts a drag.
  if (keys == Qt::NoModifier) {
    if (kind == kHitInside) {
      if (shift.doubleClick) {
        region->SetEnabled(!region->Enabled());
        if (OnEnabledToggled) OnEnabledToggled(*this, region);
      } else if (region->Selected()) {
        ClearSelection();
      } else {
        SelectPoint(regionIndex, pointIndex);
      }
    } else if (IsEdgeHit(kind) && (actions & kActInsertPoint) && region->Selected() && AllowInsertPoints) {
      // An edge hit reports the index of the edge's first point, so the new vertex goes at
      // pointIndex + 1. For example, a hit on the edge from point 2 to point 3 inserts at 3, and
      // the drag then follows vertex 3. Actions are queried again because the hit is now a vertex.
      region->InsertPoint(pointIndex + 1, at.x, at.y);
      ++pointIndex;
      kind = kHitVertex;
      QueryActions(button, shift, actions, kind, pointIndex, regionIndex);
      raiseEdit(pointIndex);
      StartDrag(control, regionIndex, pointIndex, kind, actions, at.x, at.y);
    } else if (IsVertexHit(kind) && shift.doubleClick && (actions & kActDeletePoint) && region->Selected()) {
      region->DeletePoint(pointIndex);
      raiseEdit(pointIndex);
      SelectPoint(regionIndex, -1);
    } else {
      StartDrag(control, regionIndex, pointIndex, kind, actions, at.x, at.y);
    }
  } else if (keys == Qt::ControlModifier) {
    bool edited = false;
    if (IsVertexHit(kind) && (actions & kActDeletePoint)) {
      region->DeletePoint(pointIndex);
      SelectPoint(regionIndex, -1);
      edited = true;
    } else if (IsEdgeHit(kind) && (actions & kActInsertPoint)) {
      region->InsertPoint(pointIndex + 1, at.x, at.y);
      ++pointIndex;
      kind = kHitVertex;
      SelectPoint(regionIndex, pointIndex);
      QueryActions(button, shift, actions, kind, pointIndex, regionIndex);
      StartDrag(control, regionIndex, pointIndex, kind, actions, at.x, at.y);
      edited = true;
    }
    if (edited) {
      raiseEdit(pointIndex);
      MouseMove(control, shift, viewX, viewY);
    }
  } else if (keys == Qt::ShiftModifier) {
    SelectPoint(regionIndex, pointIndex);
    QueryActions(button, shift, actions, kind, pointIndex, regionIndex);
    if (!(actions & kActNoShiftToggle)) {
      region->SetEnabled(!region->Enabled());
      if (OnEnabledToggled) OnEnabledToggled(*this, region);
    }
    MouseMove(control, shift, viewX, viewY);
  }
  // Any other modifier mix edits nothing but still returns true.
  update.End();
  return true;
}

// A move onto the same image pixel as the last one is ignored; when zoomed in, several view pixels
// can map to that one image pixel. With no drag, the move only sets the cursor from the hover hit.
bool TRoiGroup::MouseMove(IRoiView* control, const TShiftState& shift, int32_t viewX, int32_t viewY) {
  const TPoint at = ViewToImage(viewX, viewY);
  if (lastValid_ && at.x == lastX_ && at.y == lastY_) return true;
  // On the first move ever seen, the step is zero.
  const int32_t previousX = lastValid_ ? lastX_ : at.x;
  const int32_t previousY = lastValid_ ? lastY_ : at.y;
  lastX_ = at.x;
  lastY_ = at.y;
  lastValid_ = true;

  TUpdateBracket update(*this);
  if (dragRegion_ == nullptr) {
    int32_t pointIndex = -1;
    int32_t regionIndex = -1;
    const THitKind kind = HitTestVisible(at.x, at.y, pointIndex, regionIndex);
    TRoiActions actions = 0;
    QueryActions(HeldButton(shift), shift, actions, kind, pointIndex, regionIndex);
    const bool editable =
        (actions & kActSelect) && regionIndex >= 0 && regionIndex < Count() && Items(regionIndex)->Enabled();
    if (control != nullptr) control->SetCursor(editable ? CursorForHit(kind) : Qt::ArrowCursor);
  } else if (dragActions_ & kActDrag) {
    // A vertex is set to its original position plus the total displacement from the press, while
    // other hits offset the region by the step since the last move. For example, a press at
    // (10,10) on vertex (12,8) followed by a move to (15,11) sets the vertex to (17,9).
    if (IsVertexHit(dragHit_))
      dragRegion_->SetPoint(dragPoint_, origX_ + at.x - downX_, origY_ + at.y - downY_);
    else
      dragRegion_->Offset(at.x - previousX, at.y - previousY);
    dragMoved_ = true;
    if (OnDragging) OnDragging(dragRegion_, dragPoint_);
  }
  update.End();
  return true;
}

// Ends a drag on left release only. OnEditDone fires only if the drag moved something, and then
// the drag is cleared and the capture released. Returns false when no drag is active.
bool TRoiGroup::MouseUp(IRoiView* control, Qt::MouseButton button, const TShiftState&, int32_t, int32_t) {
  if (button != Qt::LeftButton || dragRegion_ == nullptr) return false;
  if (dragMoved_ && OnEditDone) OnEditDone(dragRegion_, dragPoint_);
  dragRegion_ = nullptr;
  if (control != nullptr) control->ReleaseMouse();
  return true;
}

}  // namespace orbelin
