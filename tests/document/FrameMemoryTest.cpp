// What a frame costs before, while and after it is loaded: its histogram and
// planes exist only while the frame is loaded.
#include <gtest/gtest.h>

#include <string>

#include "FakeImageFiles.h"
#include "document/Frames.h"
#include "document/ImageSet.h"
#include "foundation/PlaneBuffers.h"

namespace orbelin {
namespace {

using test::TFakeImage;
using test::TFakeImageFiles;

// A reader file of `positions` positions and two channels; sample values
// tell position and channel apart.
TFakeImage Positions(int32_t positions) {
  TFakeImage image;
  image.ChannelNames = {"DAPI", "EGFP"};
  for (int32_t p = 0; p < positions; ++p)
    image.Planes.push_back({test::FilledPlane(image, static_cast<uint16_t>(10 * p + 1)),
                            test::FilledPlane(image, static_cast<uint16_t>(10 * p + 2))});
  return image;
}

bool HasHistograms(const TFrame& frame) {
  for (const auto& data : frame.ChannelData)
    if (data.Histogram.HasBins()) return true;
  return false;
}

TEST(FrameStore, FramesNotYetLoadedHoldNoHistogram) {
  // A file of 10 000 positions must not cost 10 000 × 256 KiB up front.
  EXPECT_LT(sizeof(TChannelData), 1024u);
  TChannelInfos channels;
  channels.Add({});
  channels.Add({});
  TFrames frames;
  SetFrameCount(frames, channels, 10000);
  for (const auto& frame : frames) ASSERT_FALSE(HasHistograms(frame));
  EXPECT_EQ(frames[9999].ChannelData[1].Histogram[0], 0u);  // reads as empty
}

struct FrameMemory : ::testing::Test {
  TFakeImageFiles files;
  TImageSet set{files.Formats()};
  bool aboveLimit = false;

  void SetUp() override {
    set.SetResidentSetSource([this] { return aboveLimit ? kWorkingSetLimit + 1 : kWorkingSetLimit; });
  }
};

TEST_F(FrameMemory, HistogramsComeWithTheFramesPlanesAndGoWithThem) {
  set.OpenFiles({files.AddReaderFile("six.czi", Positions(6))});
  ASSERT_EQ(set.FrameCount(), 6);
  for (int32_t f = 1; f < 6; ++f) EXPECT_FALSE(HasHistograms(set.Frames()[static_cast<size_t>(f)])) << f;
  EXPECT_EQ(set.Frames()[0].ChannelData[1].Histogram[2], 12u);

  // Frame 4 shown: its histograms are counted for the histogram window.
  set.GoToFrame(4);
  EXPECT_EQ(set.Frames()[4].ChannelData[0].Histogram[41], 12u);

  // Memory short: frames far from 4 and 5 lose raw planes and histograms alike.
  aboveLimit = true;
  set.GoToFrame(5);
  aboveLimit = false;
  for (size_t f : {0u, 1u, 2u}) {
    EXPECT_TRUE(set.Frames()[f].ChannelData[0].RawPlane.empty()) << f;
    EXPECT_FALSE(HasHistograms(set.Frames()[f])) << f;
  }
  EXPECT_TRUE(HasHistograms(set.Frames()[4]));
  EXPECT_TRUE(HasHistograms(set.Frames()[5]));

  // A plane that is still there but lost its histogram gets it counted again.
  test::TImageSetAccess::Frames(set)[5].ChannelData[1].Histogram.Release();
  set.PrepareFrame(5);
  EXPECT_EQ(set.Frames()[5].ChannelData[1].Histogram[52], 12u);

  set.CloseImages();
  EXPECT_TRUE(set.Frames().empty());
}

TEST_F(FrameMemory, APlaneThatFailsToReadLeavesNoStaleSamples) {
  // Two channel files read side by side; the red one has no plane at position 1.
  TFakeImage green, red;
  for (uint16_t p = 0; p < 3; ++p) {
    green.Planes.push_back({test::FilledPlane(green, static_cast<uint16_t>(10 * p + 1))});
    red.Planes.push_back({test::FilledPlane(red, static_cast<uint16_t>(10 * p + 2))});
  }
  red.Planes[1].clear();
  const std::string path = files.AddTiff("cells-G.tif", green);
  files.AddTiff("cells-R.tif", red);
  set.OpenFiles({path});
  ASSERT_EQ(set.ChannelCount(), 2);
  // Kept storage of the plane size is what a failed read might leave behind.
  TWordDynArray spare(static_cast<size_t>(red.Width * red.Height), 999);
  TPlaneBuffers::Shared().Give(spare);
  EXPECT_ANY_THROW(set.GoToFrame(1));
  const TChannelData& failed = set.Frames()[1].ChannelData[1];
  EXPECT_TRUE(failed.RawPlane.empty());
  EXPECT_FALSE(failed.Histogram.HasBins());
  EXPECT_EQ(set.Frames()[1].ChannelData[0].RawPlane.front(), 11);  // the frame's other plane is intact
  TPlaneBuffers::Shared().Release();
}

}  // namespace
}  // namespace orbelin
