/*
 * Tests cell outlines and cell edits in the document through TDocumentFixture: a three-frame file,
 * an observer whose Take returns the notifications so far, and calls, which records analysis
 * requests. Drawing runs in this order: StartOutline on a press, DrawOutlineTo freehand while the
 * button is held, PauseOutline on release so the last segment follows the pointer, ContinueOutline
 * on the next press to fix it, and FinishOutline to turn the outline into a cell or discard it.
 * The tests also cover busy and mode guards, cancelling, deleting, selecting across frames,
 * channel kinds, marker moves, and the AllowedRoiEdits bit table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "DocumentSupport.h"
#include "document/AllowedEdits.h"
#include "document/CellOutline.h"
#include "document/Document.h"
#include "foundation/Exceptions.h"

namespace orbelin {
namespace {

using Calls = std::vector<test::TAnalysisCall>;

// Opens a three-frame file and drains the opening notifications, so each test sees only its own.
struct DocumentCells : ::testing::Test, test::TDocumentFixture {
  void SetUp() override {
    document.OpenFiles({AddCells("cells.czi", 3)});
    observer.Take();
  }

  size_t CellCount(int32_t frame = 0) const { return document.Frames()[static_cast<size_t>(frame)].Cells.size(); }
  const TPoints& Outline(size_t cell) const { return document.Frames()[0].Cells.at(cell)->OutlinePoints(); }

  // Presses at the first point, drags through the others and releases.
  void Drag(const TPoints& points) {
    // Needs an outline in progress, since ContinueOutline does nothing otherwise.
    ASSERT_TRUE(document.IsDrawing());
    document.ContinueOutline(points.front());
    for (size_t i = 1; i < points.size(); ++i) document.DrawOutlineTo(points[i]);
    document.PauseOutline();
  }

  // Ctrl-press, a freehand drag through points, release, double click.
  void DrawCell(const TPoints& points) {
    ASSERT_TRUE(document.StartOutline(points.front()));
    for (size_t i = 1; i < points.size(); ++i) document.DrawOutlineTo(points[i]);
    document.PauseOutline();
    // A press at the last point and then a double click; the repeated point does not count as a
    // vertex.
    document.ContinueOutline(points.back());
    document.FinishOutline();
  }
};

TEST_F(DocumentCells, AFinishedOutlineBecomesASelectedAnalysedCell) {
  ASSERT_TRUE(document.StartOutline({5, 5}));
  EXPECT_TRUE(document.ResultActionsEnabled());  // the cell being drawn counts
  EXPECT_EQ(observer.Take(), (std::vector<std::string>{"cells"}));
  document.DrawOutlineTo({6, 5});
  document.DrawOutlineTo({20, 5});  // freehand while the button is held
  document.PauseOutline();          // released: a straight segment follows the pointer
  // After release, the last point is repeated as the free end of a straight segment.
  EXPECT_EQ(Outline(0), (TPoints{{5, 5}, {6, 5}, {20, 5}, {20, 5}}));
  document.DrawOutlineTo({20, 9});
  document.DrawOutlineTo({20, 20});
  // Moving with the button up replaces that end instead of adding points.
  EXPECT_EQ(Outline(0), (TPoints{{5, 5}, {6, 5}, {20, 5}, {20, 20}}));
  document.ContinueOutline({20, 21});  // a press fixes the segment
  document.DrawOutlineTo({5, 20});
  // Nothing is analysed until the outline is finished.
  EXPECT_TRUE(calls.empty());
  document.FinishOutline();

  EXPECT_FALSE(document.IsDrawing());
  ASSERT_EQ(CellCount(), 1u);
  // The press at (20, 21) replaced the free end (20, 20).
  EXPECT_EQ(Outline(0), (TPoints{{5, 5}, {6, 5}, {20, 5}, {20, 21}, {5, 20}}));
  EXPECT_EQ(document.SelectedCell(), 0);
  // The finished cell's frame 0 is analysed once with the flag false, which clears NeedsAnalysis.
  EXPECT_EQ(calls, (Calls{{0, false}}));
  EXPECT_FALSE(document.Frames()[0].Cells[0]->NeedsAnalysis);
  EXPECT_EQ(observer.Take(), (std::vector<std::string>{"busy", "idle", "cells", "repaint"}));
  EXPECT_EQ(document.FrameMenuCaption(0), "Position 1 (1 cells selected)");
}

TEST_F(DocumentCells, TwoVerticesAreDiscarded) {
  ASSERT_TRUE(document.StartOutline({5, 5}));
  document.PauseOutline();
  document.ContinueOutline({9, 9});
  // Fewer than three distinct vertices give no cell, and the outline is dropped.
  document.FinishOutline();  // (5, 5), (9, 9): no cell
  EXPECT_EQ(CellCount(), 0u);
  EXPECT_FALSE(document.IsDrawing());
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(document.ResultActionsEnabled());

  // Repeated points do not count as vertices.
  DrawCell({{5, 5}, {5, 5}, {9, 9}, {9, 9}});
  EXPECT_EQ(CellCount(), 0u);
}

TEST_F(DocumentCells, LongOutlinesAreSimplifiedToFiftyVertices) {
  TPoints circle;
  for (int i = 0; i < 200; ++i) {
    const double angle = 2 * std::numbers::pi * i / 200;
    // 200 points on an ellipse centred at (20, 15).
    circle.push_back({static_cast<int32_t>(std::lround(20 + 14 * std::cos(angle))),
                      static_cast<int32_t>(std::lround(15 + 12 * std::sin(angle)))});
  }
  DrawCell(circle);
  ASSERT_EQ(CellCount(), 1u);
  EXPECT_LE(Outline(0).size(), kMaxOutlineVertices);
  EXPECT_GE(Outline(0).size(), 20u);
  // The stored outline is exactly what FinishedOutline makes of the same points.
  EXPECT_EQ(Outline(0), FinishedOutline(circle));
}

TEST_F(DocumentCells, CancellingRemovesTheOutlineAndItsCell) {
  DrawCell({{1, 1}, {10, 1}, {10, 10}});
  ASSERT_TRUE(document.StartOutline({20, 20}));
  document.DrawOutlineTo({25, 20});
  EXPECT_EQ(CellCount(), 2u);
  document.CancelDrawing();  // the right button
  EXPECT_EQ(CellCount(), 1u);
  EXPECT_FALSE(document.IsDrawing());

  // Esc or Delete cancel too, unless busy; changing the frame or the mode cancels.
  ASSERT_TRUE(document.StartOutline({20, 20}));
  document.BeginBusy();
  // Busy blocks the key; once idle it cancels, and a second press finds nothing to cancel.
  EXPECT_FALSE(document.CancelDrawingByKey());
  document.EndBusy();
  EXPECT_TRUE(document.CancelDrawingByKey());
  EXPECT_FALSE(document.CancelDrawingByKey());
  ASSERT_TRUE(document.StartOutline({20, 20}));
  // Changing the frame cancels the outline; frame 0 keeps its one finished cell.
  document.GoToFrame(1);
  EXPECT_FALSE(document.IsDrawing());
  EXPECT_EQ(CellCount(0), 1u);
  ASSERT_TRUE(document.StartOutline({20, 20}));
  // Switching to mask mode cancels the outline started on frame 1.
  document.SetShowMask(true);
  EXPECT_EQ(CellCount(1), 0u);
}

TEST_F(DocumentCells, InputIsIgnoredWhileBusyOrInTheOtherMouseMode) {
  document.BeginBusy();
  EXPECT_FALSE(document.StartOutline({5, 5}));
  document.EndBusy();
  document.SetMouseMode(kBackgroundRectMode);
  EXPECT_FALSE(document.StartOutline({5, 5}));
  document.SetMouseMode(kDrawCellsMode);

  ASSERT_TRUE(document.StartOutline({5, 5}));
  EXPECT_FALSE(document.StartOutline({6, 6}));  // already drawing
  document.BeginBusy();
  // While busy, both drawing and finishing are ignored, so the outline keeps its single point.
  document.DrawOutlineTo({9, 9});
  document.FinishOutline();
  EXPECT_TRUE(document.IsDrawing());
  EXPECT_EQ(Outline(0), (TPoints{{5, 5}}));
  document.EndBusy();
  document.SetMouseMode(kBackgroundRectMode);  // the mode change cancels
  EXPECT_FALSE(document.IsDrawing());
  EXPECT_EQ(CellCount(), 0u);
}

TEST_F(DocumentCells, DeletingTheSelectedCellReanalysesWithRedetection) {
  DrawCell({{1, 1}, {10, 1}, {10, 10}});
  DrawCell({{20, 1}, {30, 1}, {30, 10}});
  EXPECT_EQ(document.SelectedCell(), 1);
  calls.clear();

  document.BeginBusy();
  EXPECT_FALSE(document.DeleteSelectedCell());  // busy: the key does nothing
  document.EndBusy();
  document.SetShowMask(true);
  EXPECT_FALSE(document.DeleteSelectedCell());  // mask mode
  document.SetShowMask(false);
  EXPECT_EQ(CellCount(), 2u);
  calls.clear();

  // Selecting cell 0 of frame 0 notifies "selection 0".
  document.SelectCell(0, 0);
  EXPECT_EQ(observer.Take().back(), "selection 0");
  EXPECT_TRUE(document.DeleteSelectedCell());
  ASSERT_EQ(CellCount(), 1u);
  EXPECT_EQ(Outline(0).front(), (TPoint{20, 1}));
  // The remaining cell moves to index 0 and nothing stays selected.
  EXPECT_EQ(document.SelectedCell(), -1);
  // Deleting reanalyses frame 0 with the flag true.
  EXPECT_EQ(calls, (Calls{{0, true}}));
  EXPECT_FALSE(document.DeleteSelectedCell());  // nothing selected any more
}

TEST_F(DocumentCells, SelectingACellOfAnotherFrameShowsThatFrame) {
  document.GoToFrame(2);
  DrawCell({{1, 1}, {10, 1}, {10, 10}});
  document.GoToFrame(0);
  EXPECT_EQ(document.SelectedCell(), -1);
  observer.Take();
  document.SelectCell(2, 0);
  EXPECT_EQ(document.CurrentFrame(), 2);
  EXPECT_EQ(document.SelectedCell(), 0);
  // Notifications come in this order: the frame change first, then the selection, then the redraw.
  EXPECT_EQ(observer.Take(), (std::vector<std::string>{"frame 2", "selection 0", "composite", "repaint"}));
  // With no cell 4, frame 1 is still shown and the selection is cleared.
  document.SelectCell(1, 4);  // no such cell: the frame is still shown
  EXPECT_EQ(document.CurrentFrame(), 1);
  EXPECT_EQ(document.SelectedCell(), -1);
}

TEST_F(DocumentCells, AKindChangeMarksEveryFrameForAnalysis) {
  DrawCell({{1, 1}, {10, 1}, {10, 10}});
  document.GoToFrame(1);
  DrawCell({{1, 1}, {10, 1}, {10, 10}});
  calls.clear();
  observer.Take();
  ASSERT_EQ(document.Channels().Algorithm(0), daNucleus);  // DAPI, by its Blue slot

  // One kind per channel: the nucleus moves from DAPI to mCherry.
  document.SetChannelAlgorithm(2, daNucleus);
  EXPECT_EQ(document.Channels().Algorithm(0), daNone);
  EXPECT_EQ(document.Channels().Algorithm(2), daNucleus);
  // Only the shown frame 1 is analysed now; frame 0 is marked unanalysed and its cell needs
  // analysis.
  EXPECT_EQ(calls, (Calls{{1, true}}));
  EXPECT_FALSE(document.Frames()[0].Analysed);
  EXPECT_TRUE(document.Frames()[0].Cells[0]->NeedsAnalysis);
  EXPECT_FALSE(document.Frames()[1].Cells[0]->NeedsAnalysis);  // analysed just now
  EXPECT_EQ(observer.Take(), (std::vector<std::string>{"channels", "cells", "composite", "repaint"}));

  // The same choice again changes nothing; none may repeat.
  calls.clear();
  document.SetChannelAlgorithm(2, daNucleus);
  document.SetChannelAlgorithm(0, daNone);
  // Setting a kind a channel already has produces no analysis call.
  EXPECT_TRUE(calls.empty());
  // The array form takes the kinds as given (the command line's --kind), extra entries ignored.
  EXPECT_TRUE(document.SetChannelAlgorithms({daNone, daGolgi, daGolgi, daVesicles}));
  EXPECT_EQ(document.Channels().Algorithm(1), daGolgi);
  EXPECT_EQ(document.Channels().Algorithm(2), daGolgi);
}

TEST_F(DocumentCells, OutlineEditsReanalyseAndMarkerMovesDoNotMarkCells) {
  // Cells from a file, one with a marker that the analysis would have placed.
  EXPECT_EQ(document.AddCell(0, {{1, 1}, {1, 1}, {10, 1}, {10, 10}}), 0);
  EXPECT_EQ(Outline(0), (TPoints{{1, 1}, {10, 1}, {10, 10}}));
  // Two vertices, or a frame index past the last of the three, throw EArgumentOutOfRange.
  EXPECT_THROW(document.AddCell(0, {{1, 1}, {2, 2}}), EArgumentOutOfRange);
  EXPECT_THROW(document.AddCell(3, {{1, 1}, {10, 1}, {10, 10}}), EArgumentOutOfRange);
  document.Frames()[0].Cells[0]->Shapes().PlaceMarker({4, 4}, true);
  calls.clear();

  // Moving the marker also sets MtocPosition and marks the cell as manually corrected; frame 0 is
  // then reanalysed with the flag false.
  EXPECT_TRUE(document.MoveMarker(0, 0, {6, 7}));
  const TCellData& cell = *document.Frames()[0].Cells[0];
  EXPECT_EQ(cell.Shapes().MarkerPoint(), (TPoint{6, 7}));
  EXPECT_EQ(cell.MtocPosition, (TPoint{6, 7}));
  EXPECT_TRUE(cell.ManualCorrection());
  EXPECT_EQ(calls, (Calls{{0, false}}));
  EXPECT_FALSE(document.MoveMarker(0, 1, {6, 7}));  // no such cell

  calls.clear();
  document.RoiEdited(nullptr, false);  // an outline that is no cell's still makes the frame stale
  EXPECT_EQ(calls, (Calls{{0, true}}));
}

// Each case pairs a query and the mask mode with the expected bit set. An index of -1, or 3 when
// the second field is 3, allows nothing. In mask mode, any case that allows something allows only
// 0x01.
TEST(AllowedRoiEdits, FollowTheKindOfShapeTheHitAndTheMaskMode) {
  const struct {
    TRoiEditQuery query;
    bool mask;
    uint8_t allowed;
  } cases[] = {
      {{-1, 3, false, 1, 10}, false, 0x00}, {{3, 3, true, 1, 1}, false, 0x00},   {{0, 3, true, 1, 1}, false, 0x0B},
      {{0, 3, true, 1, 1}, true, 0x01},     {{1, 3, false, 1, 10}, false, 0x1B}, {{1, 3, false, 5, 4}, false, 0x1B},
      {{1, 3, false, 3, 3}, false, 0x0B},  // three vertices left: none may go
      {{1, 3, false, 6, 10}, false, 0x29},  {{1, 3, false, 10, 3}, false, 0x29}, {{1, 3, false, 11, 10}, false, 0x00},
      {{1, 3, false, 0, 10}, false, 0x00},  {{1, 3, false, 1, 10}, true, 0x01},  {{1, 3, false, 6, 10}, true, 0x01},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AllowedRoiEdits(c.query, c.mask), c.allowed)
        << c.query.RoiIndex << " " << c.query.IsDot << " " << int{c.query.HitKind} << " " << c.mask;
}

}  // namespace
}  // namespace orbelin
