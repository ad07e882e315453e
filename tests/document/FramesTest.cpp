/*
 * Tests frame cell bookkeeping and frame storage: finding cells by outline or marker ROI, marking
 * them stale, deleting them, listing their ROIs, resizing a frame list and deriving the frame
 * count from channel position counts. TTestShapes carries ROI addresses taken from ints and counts
 * its own destruction into a shared int, so each test checks both the flags and that removed cells
 * free their shapes.
 */
#include "document/Frames.h"

#include <gtest/gtest.h>

namespace orbelin {
namespace {

// ROIs are only compared by address here.
TRegionOfInterest* Roi(int& tag) { return reinterpret_cast<TRegionOfInterest*>(&tag); }

// Shapes whose ROIs are stand-in addresses; counts how many were freed.
class TTestShapes final : public TCellShapes {
public:
  TTestShapes(TRegionOfInterest* outline, TRegionOfInterest* dot, int& freed)
      : outline_(outline), dot_(dot), freed_(freed) {}
  ~TTestShapes() override { ++freed_; }
  const TPoints& OutlinePoints() const override { return points_; }
  void SetOutlinePoints(const TPoints& points) override { points_ = points; }
  void AddOutlinePoint(const TPoint& point) override { points_.push_back(point); }
  void SetLastOutlinePoint(const TPoint& point) override { points_.back() = point; }
  void DuplicateLastOutlinePoint() override { points_.push_back(points_.back()); }
  void CloseOutline() override {}
  // A cell has a marker exactly when a dot address was given.
  bool HasMarker() const override { return dot_ != nullptr; }
  TPoint MarkerPoint() const override { return {}; }
  void SetMarkerPoint(const TPoint&) override {}
  void PlaceMarker(const TPoint&, bool) override {}
  void RemoveMarker() override {}
  TRegionOfInterest* OutlineRoi() const override { return outline_; }
  TRegionOfInterest* MarkerRoi() const override { return dot_; }

private:
  TPoints points_;
  TRegionOfInterest* outline_;
  TRegionOfInterest* dot_;
  int& freed_;
};

std::unique_ptr<TCellData> TestCell(TRegionOfInterest* outline, TRegionOfInterest* dot, int& freed) {
  return std::make_unique<TCellData>(std::make_unique<TTestShapes>(outline, dot, freed));
}

struct FrameCells : ::testing::Test {
  // freed is shared by every cell's shapes, so it counts deletions across the whole fixture.
  int a = 0, b = 0, c = 0, dot = 0, stranger = 0, freed = 0;
  TFrame frame;
  void SetUp() override {
    frame.AddCell(TestCell(Roi(a), nullptr, freed));
    frame.AddCell(TestCell(Roi(b), Roi(dot), freed));
    frame.AddCell(TestCell(Roi(c), nullptr, freed));
    // Everything starts analysed so each test can see which flags a change clears.
    for (auto& cell : frame.Cells) cell->NeedsAnalysis = false;
    frame.Analysed = true;
  }
};

TEST_F(FrameCells, FindAndMarkChanged) {
  EXPECT_EQ(frame.FindCell(Roi(b)), 1);
  // A marker ROI finds its cell just as the outline does; an unknown ROI gives -1.
  EXPECT_EQ(frame.FindCell(Roi(dot)), 1);
  EXPECT_EQ(frame.FindCell(Roi(stranger)), -1);

  frame.MarkChanged(Roi(dot), true);  // a dot leaves both flags alone
  EXPECT_TRUE(frame.Analysed);
  EXPECT_FALSE(frame.Cells[1]->NeedsAnalysis);

  // An outline change clears the frame flag and marks only its own cell.
  frame.MarkChanged(Roi(b), false);
  EXPECT_FALSE(frame.Analysed);
  EXPECT_TRUE(frame.Cells[1]->NeedsAnalysis);
  EXPECT_FALSE(frame.Cells[0]->NeedsAnalysis);

  frame.Analysed = true;
  frame.MarkChanged(Roi(stranger), false);  // not a cell's ROI, still stale
  EXPECT_FALSE(frame.Analysed);

  frame.MarkAllChanged();
  for (const auto& cell : frame.Cells) EXPECT_TRUE(cell->NeedsAnalysis);
}

TEST_F(FrameCells, DeleteFreesTheShapes) {
  // Out-of-range indices leave the cells and the Analysed flag untouched.
  frame.DeleteCell(3);  // out of range: ignored
  frame.DeleteCell(-1);
  EXPECT_EQ(frame.Cells.size(), 3u);
  EXPECT_TRUE(frame.Analysed);

  frame.DeleteCell(1);
  EXPECT_EQ(freed, 1);
  EXPECT_FALSE(frame.Analysed);
  ASSERT_EQ(frame.Cells.size(), 2u);
  // Later cells shift down one index.
  EXPECT_EQ(frame.Cells[1]->OutlineRoi(), Roi(c));

  frame.DeleteLastCell();
  EXPECT_EQ(freed, 2);
  frame.DeleteLastCell();
  // freed stays at 3, showing the call on an empty frame deletes nothing.
  frame.DeleteLastCell();  // empty: ignored
  EXPECT_EQ(freed, 3);
  EXPECT_TRUE(frame.Cells.empty());
}

TEST_F(FrameCells, AddRoisToListsOutlinesAndDots) {
  std::vector<TRegionOfInterest*> rois;
  frame.AddRoisTo([&](TRegionOfInterest* roi) { rois.push_back(roi); });
  // Each cell adds its outline, then its marker if it has one: a, b, dot, c.
  EXPECT_EQ(rois, (std::vector<TRegionOfInterest*>{Roi(a), Roi(b), Roi(dot), Roi(c)}));
}

TEST(SetFrameCount, GrowsWithInitialisedDataAndShrinksFreeingCells) {
  TChannelInfos channels;
  channels.Add({});
  channels.Add({});
  TFrames frames;
  SetFrameCount(frames, channels, 3);
  ASSERT_EQ(frames.size(), 3u);
  const TChannelData& data = frames[2].ChannelData.at(1);
  EXPECT_EQ(frames[2].ChannelData.size(), 2u);
  EXPECT_TRUE(data.RawPlane.empty());
  // New channel data holds a full 16-bit histogram and a 0..65535 range.
  EXPECT_EQ(data.Histogram.size(), 65536u);
  EXPECT_EQ(data.MinValue, 0);
  EXPECT_EQ(data.MaxValue, 65535);

  int roi = 0, freed = 0;
  frames[0].AddCell(TestCell(Roi(roi), nullptr, freed));
  frames[2].AddCell(TestCell(Roi(roi), nullptr, freed));
  frames[2].AddCell(TestCell(Roi(roi), nullptr, freed));
  EXPECT_EQ(TotalCellCount(frames, 3), 3);
  // TotalCellCount sums the first n frames: frames 0 and 1 hold 1 and 0 cells, so n = 2 gives 1,
  // while n = 9 is clamped to the 3 frames.
  EXPECT_EQ(TotalCellCount(frames, 2), 1);
  EXPECT_EQ(TotalCellCount(frames, 9), 3);

  SetFrameCount(frames, channels, 1);
  EXPECT_EQ(frames.size(), 1u);
  // Shrinking to one frame destroys frame 2's two cells; frame 0's cell survives.
  EXPECT_EQ(freed, 2);
}

TEST(ChannelInfos, FrameCountIsTheSmallestNonZeroPositionCount) {
  TChannelInfos channels;
  EXPECT_EQ(channels.FrameCount(), 0);
  for (int32_t positions : {5, 0, 3, 7}) {
    TChannelInfo info;
    info.PositionCount = positions;
    channels.Add(info);
  }
  // Channels with 0 positions are skipped: of 5, 0, 3 and 7 the least non-zero count is 3.
  EXPECT_EQ(channels.FrameCount(), 3);
}

}  // namespace
}  // namespace orbelin
