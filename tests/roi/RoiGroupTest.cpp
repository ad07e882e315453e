/*
 * Tests for TRoiGroup: a list of regions that reports repaint rectangles through OnInvalidate,
 * merges changes made inside BeginUpdate/EndUpdate or a TUpdateBracket into one report, tracks the
 * selection through OnSelect, frees listed regions in FreeAll and its destructor, and converts
 * between image and view coordinates by zoom. TInvalidateLog attaches to a group and records each
 * reported rectangle. Several tests check that a handler that throws leaves no bracket open.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

#include "foundation/Exceptions.h"
#include "roi/RoiDot.h"
#include "roi/RoiGroup.h"
#include "roi/RoiPolyline.h"
#include "roi/RoiTestSupport.h"

namespace orbelin {
namespace {

using test::Contains;
using test::MakePolyline;
using test::TInvalidateLog;

TEST(RoiGroup, AddingAndRemovingRequestRepaintOfTheRegion) {
  TRoiGroup group;
  TInvalidateLog log;
  log.Attach(group);
  // Passing the group lists the new region, and adding it reports its bounds.
  auto* square = MakePolyline(&group, {{10, 10}, {20, 10}, {20, 20}});
  ASSERT_EQ(group.Count(), 1);
  EXPECT_EQ(square->Group(), &group);
  ASSERT_FALSE(log.rects.empty());
  EXPECT_EQ(log.rects.back(), square->Bounds());

  log.rects.clear();
  const TRect bounds = square->Bounds();
  // Removal reports the bounds the region had.
  delete square;  // a destroyed region leaves its group
  EXPECT_EQ(group.Count(), 0);
  ASSERT_EQ(log.rects.size(), 1u);
  EXPECT_EQ(log.rects[0], bounds);
}

TEST(RoiGroup, TwentyEditsInOneBracketGiveOneRequestCoveringOldAndNew) {
  TRoiGroup group;
  auto* moved = MakePolyline(&group, {{10, 10}, {30, 10}, {30, 30}});
  auto* recoloured = MakePolyline(&group, {{100, 100}, {110, 100}, {110, 110}});
  MakePolyline(&group, {{300, 300}, {310, 300}, {310, 310}});  // untouched, stays out of the request
  const TRect movedBefore = moved->Bounds();
  TInvalidateLog log;
  log.Attach(group);

  group.BeginUpdate();
  // 19 moves of (2, 1) shift the region by (38, 19).
  for (int i = 0; i < 19; ++i) moved->Offset(2, 1);
  recoloured->SetColor(0x00FF00);
  // Nothing is reported while the bracket is open.
  EXPECT_TRUE(log.rects.empty());
  group.EndUpdate();

  ASSERT_EQ(log.rects.size(), 1u);
  const TRect area = log.rects[0];
  EXPECT_TRUE(Contains(area, movedBefore));
  EXPECT_TRUE(Contains(area, moved->Bounds()));
  EXPECT_TRUE(Contains(area, recoloured->Bounds()));
  // The single report is the union of the old and new places of the moved region and the
  // recoloured one; the untouched region at 300 lies outside it.
  EXPECT_EQ(area, (TRect{movedBefore.left, movedBefore.top, recoloured->Bounds().right, recoloured->Bounds().bottom}));
  EXPECT_FALSE(group.InvalidatePending());
}

TEST(RoiGroup, RegionBracketReportsOnceWithBothExtents) {
  TRoiGroup group;
  auto* polyline = MakePolyline(&group, {{0, 0}, {10, 0}, {10, 10}});
  const TRect before = polyline->Bounds();
  TInvalidateLog log;
  log.Attach(group);
  // A bracket on the region merges its own changes into one report.
  polyline->BeginUpdate();
  polyline->SetPoint(2, 50, 60);
  polyline->SetPenWidth(4);
  polyline->EndUpdate();
  ASSERT_EQ(log.rects.size(), 1u);
  EXPECT_TRUE(Contains(log.rects[0], before));
  EXPECT_TRUE(Contains(log.rects[0], polyline->Bounds()));
  EXPECT_EQ(polyline->Bounds(), (TRect{-10, -10, 61, 71}));
}

TEST(RoiGroup, AssignRepaintsWhereTheRegionWasAndWhereItIs) {
  TRoiGroup group;
  auto* target = MakePolyline(&group, {{0, 0}, {10, 0}, {10, 10}});
  const TRect before = target->Bounds();
  TRoiPolyline source;
  source.SetPoints({{200, 200}, {210, 200}, {210, 210}});
  TInvalidateLog log;
  log.Attach(group);
  // Assign reports twice: first where the target was, then where it now is.
  target->Assign(&source);
  ASSERT_FALSE(log.rects.empty());
  EXPECT_TRUE(Contains(log.rects[0], before));
  EXPECT_TRUE(Contains(log.rects.back(), source.Bounds()));
}

TEST(RoiGroup, ClearDetachesWithoutRepaintAndLaterEditsReportAgain) {
  auto group = std::make_unique<TRoiGroup>();
  TInvalidateLog log;
  log.Attach(*group);
  std::unique_ptr<TRoiPolyline> kept(MakePolyline(group.get(), {{0, 0}, {10, 0}, {10, 10}}));
  auto* second = MakePolyline(group.get(), {{50, 50}, {60, 50}, {60, 60}});
  group->Select(kept.get());
  QImage picture(20, 20, QImage::Format_RGB32);
  group->SetBackground(&picture, false);

  log.rects.clear();
  // Clear removes every region without reporting, drops the selection and the background, and does
  // not reset each region's group.
  group->Clear();
  EXPECT_TRUE(log.rects.empty());
  EXPECT_EQ(group->Count(), 0);
  EXPECT_EQ(group->SelectedRegion(), nullptr);
  EXPECT_FALSE(kept->Selected());
  EXPECT_TRUE(group->Background().isNull());
  EXPECT_EQ(kept->Group(), group.get());  // detached regions keep their group

  group->Add(second);
  log.rects.clear();
  // Delete reports the region's bounds and detaches it without freeing it, so the test deletes it
  // afterwards.
  group->Delete(0);
  ASSERT_EQ(log.rects.size(), 1u);
  EXPECT_EQ(log.rects[0], second->Bounds());
  EXPECT_EQ(second->Group(), nullptr);
  delete second;

  // The group may go before a region it detached; the region forgets it.
  group.reset();
  // Destroying the group clears the group of a region it had cleared, so the later SetColor
  // reaches no group.
  EXPECT_EQ(kept->Group(), nullptr);
  kept->SetColor(0x00FF00);
}

TEST(RoiGroup, FreeAllAndDestructionFreeListedRegions) {
  TRoiGroup group;
  new TRoiPolyline(&group);
  new TROIDot(&group);
  auto* twice = MakePolyline(&group, {{1, 1}});
  group.Add(twice);  // listed twice, freed once
  // Four entries, because twice is listed twice.
  EXPECT_EQ(group.Count(), 4);
  // FreeAll frees each distinct region once and empties the list.
  group.FreeAll();
  EXPECT_EQ(group.Count(), 0);
  EXPECT_FALSE(group.Clearing());
  new TROIDot(&group);  // freed by the group's destructor
}

TEST(RoiGroup, RegionMovedToAnotherGroupLeavesTheFirst) {
  TRoiGroup first;
  TRoiGroup second;
  auto* region = MakePolyline(&first, {{0, 0}, {5, 5}});
  // Adding to a second group removes the region from the first.
  second.Add(region);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(region->Group(), &second);
  delete region;
  EXPECT_EQ(second.Count(), 0);
}

TEST(RoiGroup, SelectionOperationsAndEvents) {
  TRoiGroup group;
  auto* a = MakePolyline(&group, {{0, 0}, {10, 0}, {10, 10}});
  auto* b = MakePolyline(&group, {{20, 0}, {30, 0}, {30, 10}});
  std::vector<TRegionOfInterest*> selected;
  group.OnSelect = [&](TRoiGroup&, TRegionOfInterest* region, int32_t point) {
    EXPECT_EQ(point, -1);
    selected.push_back(region);
  };
  b->Select();
  EXPECT_TRUE(b->Selected());
  EXPECT_EQ(group.SelectedRegion(), b);
  // Selects point 2 of region 0, moving the selection from b to a.
  group.SelectPoint(0, 2);
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  EXPECT_EQ(a->SelectedPoint(), 2);
  // b->Select fired once, and SelectPoint fired twice for a, each time with point -1.
  EXPECT_EQ(selected, (std::vector<TRegionOfInterest*>{b, a, a}));
  group.ClearSelection();
  EXPECT_FALSE(a->Selected());
  EXPECT_EQ(group.SelectedRegion(), nullptr);
  EXPECT_EQ(selected.back(), nullptr);

  // A failure inside a bracket releases it.
  try {
    // Index 5 is outside the two-region list.
    group.SelectPoint(5, 0);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "ROI index (5) is out of range.");
  }
  EXPECT_EQ(group.UpdateCount(), 0);
  // b has three points, so point 3 is out of range, and the bracket is still released.
  EXPECT_THROW(group.SelectPoint(1, 3), Exception);
  EXPECT_EQ(group.UpdateCount(), 0);
}

TEST(RoiGroup, IndexErrorsAndHandlerFailure) {
  TRoiGroup group;
  TROIDot dot;
  // An empty group rejects every index.
  EXPECT_THROW(group.Insert(1, &dot), Exception);
  EXPECT_THROW(group.Delete(0), Exception);
  EXPECT_THROW(group.InvalidateItem(0), Exception);
  group.Remove(&dot);  // not listed: nothing
  EXPECT_EQ(dot.Group(), nullptr);

  auto* polyline = MakePolyline(&group, {{0, 0}, {5, 0}, {5, 5}});
  group.OnInvalidate = [](TRoiGroup&, const TRect&) { throw std::runtime_error("repaint failed"); };
  // The handler's error passes out of Offset, with nothing left pending and no bracket left open.
  EXPECT_THROW(polyline->Offset(1, 1), std::runtime_error);
  EXPECT_FALSE(group.InvalidatePending());
  EXPECT_EQ(group.UpdateCount(), 0);
  group.OnInvalidate = nullptr;
}

// No destructor of the group's update bracket raises: End() reports (and
// passes on the handler's error), leaving the block without it only releases.
TEST(RoiGroup, UpdateBracketReportsOnEndAndOnlyReleasesOtherwise) {
  static_assert(std::is_nothrow_destructible_v<TRoiGroup::TUpdateBracket>);
  TRoiGroup group;
  auto* polyline = MakePolyline(&group, {{0, 0}, {5, 0}, {5, 5}});
  TInvalidateLog log;
  log.Attach(group);

  try {
    TRoiGroup::TUpdateBracket update(group);
    polyline->Offset(1, 1);
    throw std::runtime_error("edit failed");
  } catch (const std::runtime_error&) {
  }
  // Leaving by an exception only releases the bracket; the change stays pending until the next
  // report.
  EXPECT_EQ(group.UpdateCount(), 0);
  EXPECT_TRUE(log.rects.empty());
  EXPECT_TRUE(group.InvalidatePending());  // reported with the next change

  {
    TRoiGroup::TUpdateBracket update(group);
    polyline->Offset(1, 1);
    // End reports at once, and the destructor then has nothing to do.
    update.End();
    EXPECT_EQ(log.rects.size(), 1u);
    update.End();  // a second End does nothing
  }
  EXPECT_EQ(group.UpdateCount(), 0);
  EXPECT_EQ(log.rects.size(), 1u);

  // The handler's error leaves End, and the bracket, closed once, stays closed.
  group.OnInvalidate = [](TRoiGroup&, const TRect&) { throw std::runtime_error("repaint failed"); };
  {
    TRoiGroup::TUpdateBracket update(group);
    polyline->Offset(1, 1);
    // End passes on the handler's error but still counts as closed, so the destructor does not
    // release the bracket a second time.
    EXPECT_THROW(update.End(), std::runtime_error);
  }
  EXPECT_EQ(group.UpdateCount(), 0);
  // The handler throws again, but the selection has already changed.
  EXPECT_THROW(group.Select(polyline), std::runtime_error);
  EXPECT_EQ(group.UpdateCount(), 0);
  EXPECT_EQ(group.SelectedRegion(), polyline);
  group.OnInvalidate = nullptr;
}

TEST(RoiGroup, DisabledColourFollowsRegionThenGroupThenGrey) {
  TRoiGroup group;
  group.SetDefaultColor(0x123456);
  auto* inGroup = MakePolyline(&group, {{0, 0}});
  TRoiPolyline alone;
  // Without a colour of its own, a region uses its group's default, and a region in no group gets
  // grey.
  EXPECT_EQ(inGroup->EffectiveDisabledColor(), 0x123456u);
  EXPECT_EQ(alone.EffectiveDisabledColor(), 0x808080u);
  inGroup->SetDisabledColor(0x00FF00);
  EXPECT_EQ(inGroup->EffectiveDisabledColor(), 0x00FF00u);
  EXPECT_EQ(alone.EffectiveSelectionColor(), 0u);

  // The disabled colour is a visible change only while the region is disabled.
  TInvalidateLog log;
  log.Attach(group);
  inGroup->SetDisabledColor(0x0000FF);
  EXPECT_TRUE(log.rects.empty());
  // Two reports: one for disabling and one for the colour change while disabled.
  inGroup->SetEnabled(false);
  inGroup->SetDisabledColor(0x00FFFF);
  EXPECT_EQ(log.rects.size(), 2u);
}

TEST(RoiGroup, ZoomConversions) {
  TRoiGroup group;
  group.SetZoom(0.5);
  EXPECT_EQ(group.ImageToView(5, 7), (TPoint{2, 4}));  // 2.5 -> 2, 3.5 -> 4
  EXPECT_EQ(group.ViewToImage(3, 4), (TPoint{6, 8}));
  // Rectangles widen outward: left and top round down (0.5 to 0, 1.5 to 1), right and bottom round
  // up (2.5 to 3, 3.5 to 4).
  EXPECT_EQ(group.ImageToView(TRect{1, 3, 5, 7}), (TRect{0, 1, 3, 4}));
  group.SetZoom(1.5);
  // 3 / 1.5 = 2 and 4 / 1.5 ≈ 2.67, which rounds to 3.
  EXPECT_EQ(group.ViewToImage(3, 4), (TPoint{2, 3}));  // 2.0 and 2.67
  // A zoom of zero leaves the previous 1.5 in place.
  group.SetZoom(0);                                    // ignored
  EXPECT_EQ(group.Zoom(), 1.5);
}

}  // namespace
}  // namespace orbelin
