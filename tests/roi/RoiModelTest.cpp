/*
 * Checks the point-list model shared by the polyline and dot regions: starting property values,
 * clamping of sizes, bounds and repaint rectangles, point edits and the exceptions they throw,
 * assignment between region kinds, and hit testing. Each test builds its own regions, so no state
 * carries from one test to the next. MessageOf turns a thrown Exception into its message, so
 * failure texts can be compared as plain strings. The polyline tests cover closed, open and filled
 * outlines, while the dot tests check its single fixed point and its marker-based hit radius.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/Exceptions.h"
#include "roi/RoiDot.h"
#include "roi/RoiPolyline.h"
#include "roi/RoiTestSupport.h"

namespace orbelin {
namespace {

using test::MakePolyline;

// Runs the action and returns the message of the Exception it throws, or "(no error)" if it
// returns normally. Other exception types are not caught here and would fail the calling test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "(no error)";
}

TEST(RoiModel, InitialValuesOfBothKinds) {
  TRoiPolyline polyline;
  EXPECT_EQ(polyline.PointCount(), 0);
  EXPECT_EQ(polyline.MarkerShape(), 2);
  EXPECT_EQ(polyline.Color(), 0x0000FFu);
  EXPECT_EQ(polyline.DisabledColor(), kNoColor);
  EXPECT_TRUE(polyline.Closed());
  EXPECT_FALSE(polyline.FixedPointCount());
  EXPECT_EQ(polyline.Bounds(), (TRect{0, 0, 0, 0}));

  // A dot starts with exactly one point and can't change that count. Setting its colour also sets
  // its fill colour, as the last two checks show.
  TROIDot dot;
  EXPECT_EQ(dot.PointCount(), 1);
  EXPECT_TRUE(dot.FixedPointCount());
  EXPECT_EQ(dot.MarkerShape(), 0);
  EXPECT_EQ(dot.MarkerSize(), 2);
  EXPECT_EQ(dot.HandleSize, 4);
  dot.SetColor(0x00FF00);
  EXPECT_EQ(dot.Color(), 0x00FF00u);
  EXPECT_EQ(dot.FillColor(), 0x00FF00u);
}

TEST(RoiModel, InsertPointSkipsOnlyNeighbourDuplicates) {
  struct Case {
    int32_t index;
    TPoint point;
    bool stored;
  };
  // Neighbours are compared as they stand before the insertion.
  const Case cases[] = {
      {2, {5, 5}, false},  // equal to point 1
      {1, {5, 5}, true},   // points 0 and 2 are compared, not point 1
      {1, {9, 9}, false},  // equal to point 2
      {3, {9, 9}, false},  // appended after an equal last point
      {0, {0, 0}, true},   // before point 0, compared with point 1 only
      {3, {7, 7}, true},
  };
  // Each case starts from a fresh three-point outline, so an earlier insertion never shifts the
  // neighbours of a later case.
  for (const Case& c : cases) {
    TRoiPolyline polyline;
    polyline.SetPoints({{0, 0}, {5, 5}, {9, 9}});
    polyline.InsertPoint(c.index, c.point.x, c.point.y);
    EXPECT_EQ(polyline.PointCount(), c.stored ? 4 : 3) << "index " << c.index;
    if (c.stored) {
      EXPECT_EQ(polyline.GetPoint(c.index), c.point);
    }
  }
  // With SkipDuplicatePoints turned off, a point equal to its neighbour is still stored.
  TRoiPolyline anyPoint;
  anyPoint.SkipDuplicatePoints = false;
  anyPoint.SetPoints({{0, 0}, {5, 5}});
  anyPoint.InsertPoint(2, 5, 5);
  EXPECT_EQ(anyPoint.PointCount(), 3);
}

TEST(RoiModel, SizesBelowOneAreStoredAsOne) {
  TRoiPolyline polyline;
  // A pen width of 0 and a marker size of -3 both read back as 1, while values of 1 or more are
  // kept as given.
  polyline.SetPenWidth(0);
  EXPECT_EQ(polyline.PenWidth(), 1);
  polyline.SetMarkerSize(-3);
  EXPECT_EQ(polyline.MarkerSize(), 1);
  polyline.SetPenWidth(3);
  polyline.SetMarkerSize(6);
  EXPECT_EQ(polyline.PenWidth(), 3);
  EXPECT_EQ(polyline.MarkerSize(), 6);
  polyline.SetSelectedPoint(-7);  // anything below -1 means no point
  EXPECT_EQ(polyline.SelectedPoint(), -1);
}

TEST(RoiModel, BoundsGrowByMarkerPenAndHandle) {
  TRoiPolyline polyline;
  polyline.AddPoint(10, 20);
  // One pixel grown by 2 + 1 + 4 on every side.
  EXPECT_EQ(polyline.Bounds(), (TRect{3, 13, 18, 28}));
  // The repaint rectangle is the bounds widened by a further 5 on each side: 3 - 5 = -2 on the
  // left and 18 + 5 = 23 on the right.
  EXPECT_EQ(polyline.RepaintRect(), (TRect{-2, 8, 23, 33}));
  polyline.AddPoint(30, 25);
  polyline.SetPenWidth(3);
  // With pen width 3 the margin is 2 + 3 + 4 = 9: left 10 - 9 = 1, right 30 + 9 + 1 = 40. The
  // right and bottom edges lie one past the last covered pixel.
  EXPECT_EQ(polyline.Bounds(), (TRect{1, 11, 40, 35}));
  // Deleting every point returns the bounds to the empty rectangle.
  polyline.DeletePoint(1);
  polyline.DeletePoint(0);
  EXPECT_EQ(polyline.Bounds(), (TRect{0, 0, 0, 0}));
}

TEST(RoiModel, FailuresCarryTheirMessages) {
  TRoiPolyline polyline;
  TROIDot dot;
  // On an empty polyline the two last-point methods fail with different indices, -1 and 0.
  EXPECT_EQ(MessageOf([&] { polyline.SetLastPoint({1, 1}); }), "Point index (-1) is out of range.");
  EXPECT_EQ(MessageOf([&] { polyline.DuplicateLastPoint(); }), "Point index (0) is out of range.");
  polyline.SetPoints({{0, 0}, {4, 0}, {4, 4}});
  EXPECT_EQ(MessageOf([&] { polyline.GetPoint(3); }), "Point index (3) is out of range.");
  EXPECT_EQ(MessageOf([&] { polyline.SetPoint(-1, 0, 0); }), "Point index (-1) is out of range.");
  EXPECT_EQ(MessageOf([&] { polyline.MovePoint(5, 1, 1); }), "Point index (5) is out of range.");
  // InsertPoint accepts indices up to the point count (index 3 on three points succeeds in the
  // duplicate test), so only 4 fails here. The other accessors fail at the count itself.
  EXPECT_EQ(MessageOf([&] { polyline.InsertPoint(4, 1, 1); }), "Point index (4) is out of range.");
  EXPECT_EQ(MessageOf([&] { polyline.DeletePoint(3); }), "Point index (3) is out of range.");
  EXPECT_EQ(MessageOf([&] { polyline.SetSelectedPoint(3); }), "Point index (3) is out of range.");
  const std::string fixed = "This ROI has fixed number of points.";
  // Each call that would change a dot's point count throws the same fixed-count message.
  EXPECT_EQ(MessageOf([&] { dot.InsertPoint(0, 1, 1); }), fixed);
  EXPECT_EQ(MessageOf([&] { dot.DeletePoint(0); }), fixed);
  EXPECT_EQ(MessageOf([&] { dot.SetPointCount(2); }), fixed);
  EXPECT_EQ(MessageOf([&] { dot.RemoveDuplicatePoints(); }), fixed);
  // A polyline can't be assigned to a dot, and the failed call leaves the dot with its one point.
  EXPECT_EQ(MessageOf([&] { dot.Assign(&polyline); }), "Class TRoiPolyline cannot be assigned to class TROIDot.");
  EXPECT_EQ(dot.PointCount(), 1);
}

TEST(RoiModel, PointEditsAndDuplicateRemoval) {
  TRoiPolyline polyline;
  polyline.SetPoints({{1, 1}, {1, 1}, {2, 2}, {1, 1}});
  // Only consecutive equal points are merged. The last (1, 1) survives because (2, 2) lies between
  // it and the first.
  polyline.RemoveDuplicatePoints();
  EXPECT_EQ(polyline.Points(), (TPoints{{1, 1}, {2, 2}, {1, 1}}));
  polyline.DuplicateLastPoint();
  EXPECT_EQ(polyline.Points(), (TPoints{{1, 1}, {2, 2}, {1, 1}, {1, 1}}));
  polyline.SetLastPoint({7, 8});
  // MovePoint shifts by a delta: point 0 goes from (1, 1) to (3, 0), which the offset of (10, 20)
  // then turns into (13, 20).
  polyline.MovePoint(0, 2, -1);
  polyline.Offset(10, 20);
  EXPECT_EQ(polyline.Points(), (TPoints{{13, 20}, {12, 22}, {11, 21}, {17, 28}}));
  // Scaling rounds half to even: (1 - 0) * 2.5 = 2.5 -> 2, 3 * 2.5 = 7.5 -> 8.
  polyline.SetPoints({{1, 3}, {0, 0}});
  polyline.Scale(0, 0, 2.5, 2.5);
  EXPECT_EQ(polyline.Points(), (TPoints{{2, 8}, {0, 0}}));
}

TEST(RoiModel, AssignCopiesShapeAndDeselects) {
  TRoiPolyline source;
  source.SetPoints({{0, 0}, {10, 0}, {10, 10}});
  source.SetColor(0x00FF00);
  source.SetClosed(false);
  source.SetSelected(true);
  TRoiPolyline target;
  target.SetSelected(true);
  // Assign copies the points, colour and closed flag, but the target ends up unselected even
  // though both source and target were selected.
  target.Assign(&source);
  EXPECT_EQ(target.Points(), source.Points());
  EXPECT_EQ(target.Color(), 0x00FF00u);
  EXPECT_FALSE(target.Closed());
  EXPECT_FALSE(target.Selected());
  EXPECT_EQ(target.Bounds(), source.Bounds());

  TROIDot dot;
  dot.SetPoint(0, 42, 17);
  dot.SetMarkerSize(8);
  // The other direction works: a dot assigned to a polyline hands over its single point and its
  // marker size.
  target.Assign(&dot);
  EXPECT_EQ(target.Points(), (TPoints{{42, 17}}));
  EXPECT_EQ(target.MarkerSize(), 8);
  EXPECT_EQ(target.Bounds(), dot.Bounds());

  target.Assign(nullptr);  // no source resets
  EXPECT_EQ(target.PointCount(), 0);
  EXPECT_TRUE(target.Closed());
}

TEST(RoiModel, PolylineVertexToleranceDependsOnSelection) {
  TRoiPolyline polyline;
  polyline.SetPoints({{50, 50}, {150, 50}, {150, 150}, {50, 150}});
  polyline.SetMarkerSize(4);
  struct Case {
    bool selected;
    int32_t dx, dy;
    THitKind kind;
  };
  // Unselected, a pointer 4 pixels off corner (150, 150) on both axes still hits vertex 2, but 5
  // off falls to inside or edge. Once the polyline is selected the vertex area widens, so 8 off
  // hits and 9 off falls through to inside.
  const Case cases[] = {
      {false, 4, -4, kHitVertex}, {false, -5, -5, kHitInside}, {false, -5, 0, kHitEdge},
      {true, 8, 8, kHitVertex},   {true, -8, 8, kHitVertex},   {true, -9, -9, kHitInside},
  };
  for (const Case& c : cases) {
    polyline.SetSelected(c.selected);
    int32_t point = -1;
    EXPECT_EQ(polyline.HitTest(150 + c.dx, 150 + c.dy, point), c.kind)
        << (c.selected ? "selected " : "unselected ") << c.dx << "," << c.dy;
    if (c.kind == kHitVertex) {
      EXPECT_EQ(point, 2);
    }
  }
}

TEST(RoiModel, PolylineEdgesAndInside) {
  TRoiPolyline triangle;
  triangle.SetPoints({{0, 0}, {100, 0}, {50, 80}});
  // HitTest writes into point as well as returning the kind: the first vertex of the edge on an
  // edge hit, and a count of edge crossings on inside and no-hit results.
  int32_t point = -1;
  EXPECT_EQ(triangle.HitTest(50, 30, point), kHitInside);
  EXPECT_EQ(point, 1);                                  // one crossing to the left
  EXPECT_EQ(triangle.HitTest(50, 2, point), kHitEdge);  // horizontal edge
  EXPECT_EQ(point, 0);
  EXPECT_EQ(triangle.HitTest(76, 40, point), kHitEdge);  // steep edge 1-2
  EXPECT_EQ(point, 1);
  EXPECT_EQ(triangle.HitTest(23, 40, point), kHitEdge);  // closing edge 2-0
  EXPECT_EQ(point, 2);
  EXPECT_EQ(triangle.HitTest(200, 30, point), kHitNone);
  EXPECT_EQ(point, 2);  // both sides crossed: outside

  triangle.SetClosed(false);  // open: no inside, no closing edge
  EXPECT_EQ(triangle.HitTest(50, 30, point), kHitNone);
  EXPECT_EQ(triangle.HitTest(23, 40, point), kHitNone);
  triangle.SetFilled(true);  // filled counts as closed
  EXPECT_EQ(triangle.HitTest(50, 30, point), kHitInside);

  TRoiPolyline flat;  // flat edges use the interpolated y
  flat.SetPoints({{0, 0}, {100, 20}, {0, 40}});
  EXPECT_EQ(flat.HitTest(50, 12, point), kHitEdge);
  EXPECT_EQ(flat.HitTest(40, 20, point), kHitInside);

  TRoiPolyline segment;
  segment.SetPoints({{0, 0}, {100, 100}});
  ASSERT_TRUE(segment.Closed());
  // A closed two-point outline encloses nothing. A pointer two pixels off the diagonal counts as
  // its edge, and twenty off on either side is no hit.
  EXPECT_EQ(segment.HitTest(50, 52, point), kHitEdge);
  EXPECT_EQ(segment.HitTest(50, 70, point), kHitNone);
  EXPECT_EQ(segment.HitTest(70, 50, point), kHitNone);
}

TEST(RoiModel, DotHitRadius) {
  TROIDot dot;
  dot.SetPoint(0, 100, 100);
  dot.SetMarkerSize(8);
  int32_t point = -1;
  // Unselected: radius max(8, 5) - 1 = 7; selected: max(5, 4 + 8 - 1) - 1 = 10.
  EXPECT_EQ(dot.HitTest(107, 100, point), kHitVertex);
  EXPECT_EQ(point, 0);
  // The distance is measured as a circle: (5, 5) away is about 7.07, just beyond the radius of 7,
  // while (7, 0) lies exactly on it.
  EXPECT_EQ(dot.HitTest(105, 105, point), kHitNone);
  dot.SetSelected(true);
  // Selected radius 10: offset (6, 8) is exactly 10 away and hits, and (7, 8) is about 10.6 away
  // and misses.
  EXPECT_EQ(dot.HitTest(106, 108, point), kHitVertex);
  EXPECT_EQ(dot.HitTest(107, 108, point), kHitNone);
  dot.SetMarkerSize(1);  // never below radius 4
  dot.SetSelected(false);
  EXPECT_EQ(dot.HitTest(104, 100, point), kHitVertex);
}

}  // namespace
}  // namespace orbelin
