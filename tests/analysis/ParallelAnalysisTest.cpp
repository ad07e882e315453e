// The cores share out a frame's cells: every cell's results, the markers and
// the mask planes must be those of analysing the cells one at a time.
#include <gtest/gtest.h>

#include "analysis/CellAnalyser.h"
#include "document/CellData.h"
#include "analysis/DemoFrame.h"
#include "analysis/DemoImage.h"

namespace orbelin {
namespace {

// The i-th cell of the first frame.
const TCellData& Cell(const TFrames& frames, size_t i) { return *frames[0].Cells[i]; }

// Compares the result arrays and MTOC points; the cell index is streamed so a failure names its
// cell.
void ExpectSameResults(const TCellData& a, const TCellData& b, size_t cell) {
  EXPECT_EQ(a.ObjectSize, b.ObjectSize) << cell;
  EXPECT_EQ(a.ObjectCount, b.ObjectCount) << cell;
  EXPECT_EQ(a.Centroid, b.Centroid) << cell;
  EXPECT_EQ(a.SignalCentroid, b.SignalCentroid) << cell;
  EXPECT_EQ(a.TotalSignal, b.TotalSignal) << cell;
  EXPECT_EQ(a.MeanBoundaryDistance, b.MeanBoundaryDistance) << cell;
  EXPECT_EQ(a.SignalCenterDistance, b.SignalCenterDistance) << cell;
  EXPECT_EQ(a.SignalNucleusDistance, b.SignalNucleusDistance) << cell;
  EXPECT_EQ(a.SizeOnNucleus, b.SizeOnNucleus) << cell;
  EXPECT_EQ(a.CoverageAngle, b.CoverageAngle) << cell;
  EXPECT_EQ(a.MtocDetected, b.MtocDetected) << cell;
  EXPECT_EQ(a.MtocPosition, b.MtocPosition) << cell;
}

TEST(ParallelAnalysis, AFrameOfCellsEqualsItsCellsOneAtATime) {
  TDemoOptions options;
  options.Seed = 9;
  options.Size = 900;  // both the pyramid and crowded cells whose boxes share mask words
  options.CellCount = 16;
  const TDemoImage demo = MakeDemoImage(options);

  TChannelInfos channels, singleChannels;
  TFrames together, single;
  // Both frame sets are loaded from the same demo image, so they start out identical.
  LoadDemoFrame(demo, channels, together);
  AddDemoCells(demo, together, 0, demo.Cells.size());
  // One AnalyseFrame call covers all 16 cells.
  TCellAnalyser all(together, channels);
  ASSERT_TRUE(all.AnalyseFrame(0, false));

  LoadDemoFrame(demo, singleChannels, single);
  TCellAnalyser oneByOne(single, singleChannels);
  // Cells are added one per step and the frame is analysed after each addition.
  for (size_t i = 0; i < demo.Cells.size(); ++i) {
    AddDemoCells(demo, single, i, 1);
    oneByOne.AnalyseFrame(0, false);
  }

  ASSERT_EQ(together[0].Cells.size(), single[0].Cells.size());
  for (size_t i = 0; i < together[0].Cells.size(); ++i) ExpectSameResults(Cell(together, i), Cell(single, i), i);
  // Per-channel processed and mask planes must match as well, since cells whose boxes share mask
  // words write into the same planes.
  for (size_t c = 0; c < together[0].ChannelData.size(); ++c) {
    EXPECT_EQ(together[0].ChannelData[c].ProcessedPlane, single[0].ChannelData[c].ProcessedPlane) << c;
    EXPECT_EQ(together[0].ChannelData[c].MaskPlane, single[0].ChannelData[c].MaskPlane) << c;
  }
}

}  // namespace
}  // namespace orbelin
