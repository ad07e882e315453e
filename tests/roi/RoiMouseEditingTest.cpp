/*
 * Drives a region group with simulated mouse presses, moves and releases over a recording view. It
 * checks selection, enabling, point insertion and deletion, dragging, repaint areas, cursors and
 * action rules. The fixture puts one square polyline in the group and records the dragging,
 * edit-done and enabled-toggled callbacks into vectors, so tests can check how often each fired
 * and with which region and point. Down, Move and Up forward to MouseDown, MouseMove and MouseUp
 * with the view, so a drag is a Down, then Moves, then an Up. The view counts captures, releases
 * and cursor changes.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "roi/RoiDot.h"
#include "roi/RoiGroup.h"
#include "roi/RoiPolyline.h"
#include "roi/RoiTestSupport.h"

namespace orbelin {
namespace {

using test::Contains;
using test::MakePolyline;
using test::TInvalidateLog;
using test::TRecordingView;

// Builds a left-button shift state with the given modifiers. kHover below is value-initialized
// instead, and is used for moves made without a press.
TShiftState Keys(Qt::KeyboardModifiers modifiers, bool doubleClick = false) {
  return {modifiers, Qt::LeftButton, doubleClick};
}
const TShiftState kPlain = Keys(Qt::NoModifier);
const TShiftState kCtrl = Keys(Qt::ControlModifier);
const TShiftState kShift = Keys(Qt::ShiftModifier);
const TShiftState kDouble = Keys(Qt::NoModifier, true);
const TShiftState kHover{};

struct RoiMouseEditing : ::testing::Test {
  TRoiGroup group;
  TRecordingView view;
  TRoiPolyline* cell = nullptr;  // the square (100,100)-(200,200)
  std::vector<std::pair<TRegionOfInterest*, int32_t>> dragging, editDone;
  std::vector<TRegionOfInterest*> toggled;

  void SetUp() override {
    cell = MakePolyline(&group, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    group.OnDragging = [this](TRegionOfInterest* r, int32_t p) { dragging.emplace_back(r, p); };
    group.OnEditDone = [this](TRegionOfInterest* r, int32_t p) { editDone.emplace_back(r, p); };
    group.OnEnabledToggled = [this](TRoiGroup&, TRegionOfInterest* r) { toggled.push_back(r); };
  }
  // Returns MouseDown's result, which is false when the press lands on empty space or uses the
  // right button.
  bool Down(const TShiftState& shift, int32_t x, int32_t y, Qt::MouseButton button = Qt::LeftButton) {
    return group.MouseDown(&view, button, shift, x, y);
  }
  void Move(int32_t x, int32_t y, const TShiftState& shift = kPlain) { group.MouseMove(&view, shift, x, y); }
  bool Up(int32_t x, int32_t y) { return group.MouseUp(&view, Qt::LeftButton, kPlain, x, y); }
};

TEST_F(RoiMouseEditing, RightPressChangesNothing) {
  cell->Select();
  TInvalidateLog log;
  log.Attach(group);
  // A right press returns false whether it lands on the edge or on empty space. It keeps the
  // selection, starts no drag or capture, and invalidates nothing.
  EXPECT_FALSE(Down(kPlain, 150, 100, Qt::RightButton));
  EXPECT_FALSE(Down(kPlain, 10, 10, Qt::RightButton));
  EXPECT_TRUE(cell->Selected());
  EXPECT_EQ(group.DragRegion(), nullptr);
  EXPECT_EQ(view.captures, 0);
  EXPECT_TRUE(log.rects.empty());
  EXPECT_FALSE(group.MouseUp(&view, Qt::RightButton, kPlain, 150, 100));
}

TEST_F(RoiMouseEditing, ClicksInsideToggleSelectionAndDoubleClickToggleEnabled) {
  cell->Select();
  EXPECT_FALSE(Down(kPlain, 20, 20));  // empty space: selection cleared, not taken
  EXPECT_FALSE(cell->Selected());

  // Repeated plain presses inside the square flip its selection each time, and every one returns
  // true.
  EXPECT_TRUE(Down(kPlain, 150, 150));
  EXPECT_TRUE(cell->Selected());
  EXPECT_TRUE(Down(kPlain, 150, 150));
  EXPECT_FALSE(cell->Selected());
  EXPECT_TRUE(Down(kPlain, 150, 150));
  EXPECT_TRUE(cell->Selected());

  // A double click inside flips the enabled flag instead. It keeps the selection, fires
  // OnEnabledToggled once with the square, and starts no drag.
  EXPECT_TRUE(Down(kDouble, 150, 150));
  EXPECT_FALSE(cell->Enabled());
  EXPECT_TRUE(cell->Selected());
  EXPECT_EQ(toggled, std::vector<TRegionOfInterest*>{cell});
  EXPECT_EQ(group.DragRegion(), nullptr);
}

TEST_F(RoiMouseEditing, CtrlClickOnEdgeInsertsUnderThePointerAndDragsIt) {
  group.SetZoom(0.5);
  // View (75, 50) is image (150, 100), on the top edge.
  EXPECT_TRUE(Down(kCtrl, 75, 50));
  // The point is inserted at index 1, between corners 0 and 1 of the top edge, and becomes both
  // the selected and the dragged point.
  ASSERT_EQ(cell->PointCount(), 5);
  EXPECT_EQ(cell->GetPoint(1), (TPoint{150, 100}));
  EXPECT_EQ(group.ImageToView(150, 100), (TPoint{75, 50}));
  EXPECT_EQ(cell->SelectedPoint(), 1);
  EXPECT_EQ(group.DragRegion(), cell);
  EXPECT_EQ(view.captures, 1);
  ASSERT_EQ(dragging.size(), 1u);
  EXPECT_EQ(dragging[0], std::make_pair<TRegionOfInterest*>(cell, 1));
  // The insertion fires both callbacks once, each with the square and point 1.
  EXPECT_EQ(editDone, dragging);

  // View (80, 40) at zoom 0.5 is image (160, 80), so the new point follows the pointer exactly.
  Move(80, 40, kCtrl);
  EXPECT_EQ(cell->GetPoint(1), (TPoint{160, 80}));
  // Releasing ends the drag, fires OnEditDone a second time and releases the capture. A second
  // release has no drag to end and returns false.
  EXPECT_TRUE(Up(80, 40));
  EXPECT_EQ(editDone.size(), 2u);
  EXPECT_EQ(view.releases, 1);
  EXPECT_EQ(group.DragRegion(), nullptr);
  EXPECT_FALSE(Up(80, 40));
}

TEST_F(RoiMouseEditing, VertexDeletionByCtrlClickAndDoubleClick) {
  // Ctrl-click on vertex 1 deletes it at once, reports one edit and starts no drag.
  EXPECT_TRUE(Down(kCtrl, 200, 100));
  EXPECT_EQ(cell->Points(), (TPoints{{100, 100}, {200, 200}, {100, 200}}));
  EXPECT_EQ(editDone.size(), 1u);
  EXPECT_EQ(group.DragRegion(), nullptr);

  // A double click deletes only on a selected region.
  cell->SetSelected(false);
  Down(kDouble, 200, 200);
  EXPECT_EQ(cell->PointCount(), 3);
  Up(200, 200);
  cell->Select();
  // After the earlier deletion, (200, 200) is index 1, which is the point reported with this edit.
  // Deleting it resets the selected point to -1.
  EXPECT_TRUE(Down(kDouble, 200, 200));
  EXPECT_EQ(cell->Points(), (TPoints{{100, 100}, {100, 200}}));
  EXPECT_EQ(editDone.back(), std::make_pair<TRegionOfInterest*>(cell, 1));
  EXPECT_EQ(cell->SelectedPoint(), -1);
}

TEST_F(RoiMouseEditing, PlainClickOnEdgeInsertsOnlyWhenAllowedAndSelected) {
  // The first press only selects the square. AllowInsertPoints is still off, so the edge gains no
  // point.
  Down(kPlain, 150, 100);
  Up(150, 100);
  EXPECT_EQ(cell->PointCount(), 4);
  group.AllowInsertPoints = true;
  Down(kPlain, 150, 100);  // the first press selected it
  EXPECT_EQ(cell->PointCount(), 5);
  // The inserted point is treated as a vertex hit, so the drag that follows moves that point.
  EXPECT_EQ(group.DragHit(), kHitVertex);
}

TEST_F(RoiMouseEditing, DraggingAVertexOrTheWholeOutline) {
  TRoiPolyline* other = MakePolyline(&group, {{400, 400}, {450, 400}, {450, 450}});
  TInvalidateLog log;
  log.Attach(group);
  EXPECT_TRUE(Down(kPlain, 201, 199));  // near vertex 2
  log.rects.clear();
  const TRect before = cell->Bounds();
  // The vertex moves by the pointer's step from the press, (10, 5), not to the pointer itself: 200
  // + 10 = 210 and 200 + 5 = 205.
  Move(211, 204);
  EXPECT_EQ(cell->GetPoint(2), (TPoint{210, 205}));
  ASSERT_EQ(log.rects.size(), 1u);  // one repaint per move, just around the dragged outline
  EXPECT_TRUE(Contains(log.rects[0], before));
  EXPECT_TRUE(Contains(log.rects[0], cell->Bounds()));
  EXPECT_FALSE(Contains(log.rects[0], other->Bounds()));
  Move(211, 204);  // same pixel again: nothing
  EXPECT_EQ(dragging.size(), 1u);
  Up(211, 204);

  // A press on an edge drags the outline by the pointer's steps, measured from the press.
  EXPECT_TRUE(Down(kPlain, 150, 100));
  Move(155, 103);
  Move(160, 110);
  // The two moves add up to (10, 10) from the press at (150, 100). Point 0 goes from (100, 100) to
  // (110, 110), and the earlier-dragged point 2 goes from (210, 205) to (220, 215).
  EXPECT_EQ(cell->GetPoint(0), (TPoint{110, 110}));
  EXPECT_EQ(cell->GetPoint(2), (TPoint{220, 215}));
  Up(160, 110);
  // OnEditDone fires once per drag that moved something: one for the vertex, one for the outline.
  EXPECT_EQ(editDone.size(), 2u);

  Down(kPlain, 110, 110);  // a press and release without a move edits nothing
  Up(110, 110);
  EXPECT_EQ(editDone.size(), 2u);
}

TEST_F(RoiMouseEditing, DotsAreDraggedButNeverGainOrLosePoints) {
  auto* dot = new TROIDot(&group);
  dot->SetPoint(0, 300, 300);
  // Ctrl on a dot neither deletes its point nor starts a drag or an edit, yet the press is still
  // taken.
  EXPECT_TRUE(Down(kCtrl, 301, 300));
  EXPECT_EQ(group.DragRegion(), nullptr);
  EXPECT_TRUE(editDone.empty());
  EXPECT_TRUE(Down(kPlain, 301, 300));
  // The dot moves by the pointer's step (10, 20) from the press at (301, 300), landing on (310,
  // 320).
  Move(311, 320);
  EXPECT_EQ(dot->GetPoint(0), (TPoint{310, 320}));
  Up(311, 320);
}

TEST_F(RoiMouseEditing, ShiftClickTogglesOnlyWithoutTheKeepBit) {
  EXPECT_TRUE(Down(kShift, 150, 150));
  EXPECT_TRUE(cell->Selected());
  EXPECT_TRUE(cell->Enabled());  // the default actions keep the state
  // The query callback clears kActNoShiftToggle from the offered actions, after which Shift-click
  // toggles the enabled state and fires OnEnabledToggled.
  group.OnQueryAction = [](int32_t, int32_t, THitKind, TRoiActions& actions) { actions &= ~kActNoShiftToggle; };
  EXPECT_TRUE(Down(kShift, 150, 150));
  EXPECT_FALSE(cell->Enabled());
  EXPECT_EQ(toggled.size(), 1u);
}

TEST_F(RoiMouseEditing, DisabledRegionsCanOnlyBeSelectedAndEnabled) {
  cell->SetEnabled(false);
  EXPECT_TRUE(Down(kPlain, 200, 100));  // on a vertex: selected, no drag rights
  EXPECT_TRUE(cell->Selected());
  // The press granted no drag rights, so the move leaves vertex 1 where it was.
  Move(230, 130);
  EXPECT_EQ(cell->GetPoint(1), (TPoint{200, 100}));
  Up(230, 130);
  // Ctrl on an edge or a vertex of a disabled region neither inserts nor deletes, though both
  // presses are still taken.
  EXPECT_TRUE(Down(kCtrl, 150, 100));
  EXPECT_TRUE(Down(kCtrl, 100, 100));
  EXPECT_EQ(cell->PointCount(), 4);
  // Shift-click enables a disabled region under the default actions, which leave an enabled region
  // enabled.
  EXPECT_TRUE(Down(kShift, 150, 150));
  EXPECT_TRUE(cell->Enabled());
}

TEST_F(RoiMouseEditing, HoverSetsTheCursorForTheHitKind) {
  cell->Select();
  auto* disabled = MakePolyline(&group, {{300, 300}, {400, 300}, {400, 400}});
  disabled->SetEnabled(false);
  auto* hidden = MakePolyline(&group, {{500, 500}, {600, 500}, {600, 600}});
  hidden->Visible = false;
  // A vertex shows the pointing hand, an edge the cross and the inside the move cursor. Empty
  // space, the inside of a disabled region and a vertex of a hidden region all show the arrow.
  const std::pair<TPoint, Qt::CursorShape> cases[] = {
      {{200, 100}, Qt::PointingHandCursor}, {{150, 101}, Qt::CrossCursor}, {{150, 150}, Qt::SizeAllCursor},
      {{20, 20}, Qt::ArrowCursor},          {{390, 320}, Qt::ArrowCursor}, {{600, 500}, Qt::ArrowCursor},
  };
  for (const auto& [at, cursor] : cases) {
    view.cursors.clear();
    Move(at.x, at.y, kHover);
    ASSERT_EQ(view.cursors.size(), 1u);
    EXPECT_EQ(view.cursors[0], cursor) << at.x << "," << at.y;
  }
  Move(600, 500, kHover);  // same pixel: not looked at again
  EXPECT_EQ(view.cursors.size(), 1u);
}

TEST_F(RoiMouseEditing, RulesOverrideTheDefaultActions) {
  tROIActionRecord noDrag;
  noDrag.Region = cell;
  noDrag.RegionState = tROIActionRecord::rsEnabled;
  noDrag.HitKind = kHitVertex;
  noDrag.Actions = kActSelect;
  group.ActionManager().Rules.push_back(noDrag);
  tROIActionRecord classRule;
  classRule.RegionClass = &typeid(TRoiPolyline);
  classRule.HitKind = kHitEdge;
  classRule.Modifiers = Qt::ControlModifier;
  classRule.Actions = kActSelect;  // no insert on edges
  group.ActionManager().Rules.push_back(classRule);

  const tROIActionManager& manager = group.ActionManager();
  // The region rule applies only while the final argument is false. With it true the defaults come
  // back.
  EXPECT_EQ(manager.GetActions(Qt::NoModifier, Qt::LeftButton, *cell, kHitVertex, false), kActSelect);
  EXPECT_EQ(manager.GetActions(Qt::NoModifier, Qt::LeftButton, *cell, kHitVertex, true), kActDefault);
  // The keypad modifier doesn't stop the Ctrl rule from matching.
  EXPECT_EQ(manager.GetActions(Qt::ControlModifier | Qt::KeypadModifier, Qt::LeftButton, *cell, kHitEdge, false),
            kActSelect);
  TROIDot dot;
  // A dot matches neither rule and gets the defaults for a fixed point count.
  EXPECT_EQ(manager.GetActions(Qt::NoModifier, Qt::LeftButton, dot, kHitVertex, false), kActDefaultFixed);
  cell->SetEnabled(false);
  // The region rule is limited to the enabled state, so disabling the square brings the defaults
  // back.
  EXPECT_EQ(manager.GetActions(Qt::NoModifier, Qt::LeftButton, *cell, kHitVertex, false), kActDefault);
  cell->SetEnabled(true);

  // With the rules in place, Ctrl on the edge inserts nothing and a vertex press can't drag the
  // vertex.
  Down(kCtrl, 150, 100);
  EXPECT_EQ(cell->PointCount(), 4);
  Down(kPlain, 200, 100);
  Move(230, 130);
  EXPECT_EQ(cell->GetPoint(1), (TPoint{200, 100}));
}

TEST_F(RoiMouseEditing, RegionDeletedDuringADragEndsTheDrag) {
  auto* doomed = MakePolyline(&group, {{300, 300}, {400, 300}, {400, 400}});
  Down(kPlain, 400, 300);
  ASSERT_EQ(group.DragRegion(), doomed);
  delete doomed;
  // Deleting the dragged region ends the drag, so the move that follows changes nothing and the
  // release returns false.
  EXPECT_EQ(group.DragRegion(), nullptr);
  Move(420, 320);
  EXPECT_FALSE(Up(420, 320));
}

}  // namespace
}  // namespace orbelin
