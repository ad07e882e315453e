/*
 * Checks how TImageSet and ReadChannelsOfFile pick a reader for TIFF files written by the
 * fixtures. ImageJ hyperstacks and OME-TIFF descriptions turn pages into channels and frames.
 * Plain or one-channel stacks stay with the TIFF/STK function, and LZW stacks go to the
 * libtiff-based reader together with their sibling files. Every page holds distinct values, so
 * PagePlane can name the exact page a raw plane must come from. A non-null ReaderClass marks a
 * channel read by the libtiff-based reader.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include "document/ChannelFiles.h"
#include "document/ImageSet.h"
#include "fixtures/LibTiffWriter.h"
#include "fixtures/TiffWriter.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

using fixtures::TLibTiffOptions;
using fixtures::WriteLibTiff;

// Ten by ten pixels: for six pages the values reach 100 × 6 + 99 = 699, well inside 16 bits.
constexpr uint32_t kSide = 10;

// Page p holds the value 100 × (p + 1) + pixel index.
std::vector<std::vector<double>> Pages(size_t count) {
  // Doubles, because WriteLibTiff takes its samples as double.
  std::vector<std::vector<double>> pages(count);
  for (size_t p = 0; p < count; ++p)
    for (size_t i = 0; i < kSide * kSide; ++i) pages[p].push_back(static_cast<double>(100 * (p + 1) + i));
  return pages;
}

TWordDynArray PagePlane(size_t page) {
  // Builds pages 0 to page, keeps the last one and converts it to the 16-bit words a raw plane
  // holds; for example, page 4 holds 500 to 599.
  const std::vector<std::vector<double>> pages = Pages(page + 1);
  TWordDynArray plane;
  for (double value : pages[page]) plane.push_back(static_cast<uint16_t>(value));
  return plane;
}

// Uncompressed, so the TIFF/STK function would take each as a grey stack if
// the opening road did not look at the description first.
TEST(TiffChannelsImageSet, HyperstackOfThreeChannelsOpensAsThreeChannelsOfOneFrame) {
  test::TempDir dir;
  TLibTiffOptions options;
  options.description = "ImageJ=1.54f\nimages=3\nchannels=3\nmode=composite\nunit=micron\n";
  // With no resolution unit the value counts pixels per micron, so 2 gives the 0.5 µm pixel size
  // checked below.
  options.xResolution = 2;  // pixels per micron
  options.resolutionUnit = RESUNIT_NONE;
  // One LUT per channel; in channel order they give the names and fill the Blue, Green and Red
  // slots.
  fixtures::ImageJLutMetadata({0x0000FF, 0x00FF00, 0xFF0000}, false, options.imagejByteCounts, options.imagejMetadata);
  WriteLibTiff(dir.File("hyper.tif"), options, kSide, kSide, Pages(3));

  TImageSet set;
  set.OpenFiles({dir.File("hyper.tif")});
  ASSERT_EQ(set.ChannelCount(), 3);
  EXPECT_EQ(set.FrameCount(), 1);
  EXPECT_NEAR(set.Channels()[0].PixelSize, 0.5e-6, 1e-12);
  EXPECT_EQ(set.Channels()[0].Name, "Blue");
  EXPECT_NE(set.Channels()[0].ReaderClass, nullptr);
  EXPECT_EQ(set.Slots().SlotChannel[csBlue], 0);
  EXPECT_EQ(set.Slots().SlotChannel[csGreen], 1);
  EXPECT_EQ(set.Slots().SlotChannel[csRed], 2);
  // Channel c of the single frame is page c of the file.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(set.Frames()[0].ChannelData[c].RawPlane, PagePlane(static_cast<size_t>(c)));
}

TEST(TiffChannelsImageSet, OmeTiffOfTwoChannelsAndThreePositionsGivesThreeFrames) {
  test::TempDir dir;
  std::string xml = "<OME xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\">";
  // Image s starts at IFD 2s with two planes, one per channel, so frame s is made of pages 2s and
  // 2s + 1.
  for (int s = 0; s < 3; ++s)
    xml += "<Image ID=\"Image:" + std::to_string(s) +
           "\"><Pixels DimensionOrder=\"XYCZT\" SizeX=\"10\" SizeY=\"10\" SizeC=\"2\" SizeZ=\"1\" SizeT=\"1\" "
           "PhysicalSizeX=\"0.2\"><Channel Name=\"DAPI\"/><Channel Name=\"GFP\"/><TiffData IFD=\"" +
           std::to_string(2 * s) + "\" PlaneCount=\"2\"/></Pixels></Image>";
  TLibTiffOptions options;
  options.description = xml + "</OME>";
  WriteLibTiff(dir.File("wells.ome.tif"), options, kSide, kSide, Pages(6));

  TImageSet set;
  set.OpenFiles({dir.File("wells.ome.tif")});
  ASSERT_EQ(set.ChannelCount(), 2);
  ASSERT_EQ(set.FrameCount(), 3);
  EXPECT_NEAR(set.Channels()[1].PixelSize, 0.2e-6, 1e-12);
  EXPECT_EQ(set.Slots().SlotChannel[csBlue], 0);
  EXPECT_EQ(set.Slots().SlotChannel[csGreen], 1);
  set.GoToFrame(2);
  // Frame 2 comes from IFDs 4 and 5.
  EXPECT_EQ(set.Frames()[2].ChannelData[0].RawPlane, PagePlane(4));
  EXPECT_EQ(set.Frames()[2].ChannelData[1].RawPlane, PagePlane(5));
}

TEST(TiffChannelsImageSet, GreyStacksKeepTheirRoadAndCompressedOnesPullInTheirSiblings) {
  test::TempDir dir;
  TChannelInfos channels;
  // A plain stack and a one-channel ImageJ stack stay with the TIFF/STK function.
  for (const char* description : {"", "ImageJ=1.54f\nimages=2\nslices=2\n"}) {
    TLibTiffOptions plain;
    plain.description = description;
    WriteLibTiff(dir.File("plain.tif"), plain, kSide, kSide, Pages(2));
    ASSERT_TRUE(ReadChannelsOfFile(dir.File("plain.tif"), DefaultImageFormats(), channels));
    ASSERT_EQ(channels.Count(), 1);
    EXPECT_EQ(channels[0].ReaderClass, nullptr) << description;
    EXPECT_EQ(channels[0].PositionCount, 2);
  }

  // An LZW stack goes to the libtiff-based reader, keeps the suffix as its
  // name and pulls in an uncompressed sibling.
  TLibTiffOptions lzw;
  lzw.compression = COMPRESSION_LZW;
  WriteLibTiff(dir.File("cell-G.tif"), lzw, kSide, kSide, Pages(2));
  // Two plain pages, one all 5 and one all 6, written by the simpler fixture.
  test::WriteFile(dir.File("cell-R.tif"), fixtures::WriteTiff({}, kSide, kSide,
                                                              {std::vector<uint32_t>(kSide * kSide, 5),
                                                               std::vector<uint32_t>(kSide * kSide, 6)}));
  TImageSet set;
  set.OpenFiles({dir.File("cell-G.tif")});
  ASSERT_EQ(set.ChannelCount(), 2);
  EXPECT_EQ(set.Channels()[0].Name, "G");
  EXPECT_NE(set.Channels()[0].ReaderClass, nullptr);
  EXPECT_EQ(set.Channels()[1].Name, "R");
  EXPECT_EQ(set.FrameCount(), 2);
  set.GoToFrame(1);
  // Frame 1 takes page 1 of each file: the LZW page values and the sibling's sixes.
  EXPECT_EQ(set.Frames()[1].ChannelData[0].RawPlane, PagePlane(1));
  EXPECT_EQ(set.Frames()[1].ChannelData[1].RawPlane, TWordDynArray(kSide * kSide, 6));
}

TEST(TiffChannelsImageSet, EveryCorpusTiffOpens) {
  ORBELIN_REQUIRE_CORPUS(corpus);
  for (const auto& entry : std::filesystem::directory_iterator(corpus / "tiff")) {
    SCOPED_TRACE(entry.path().string());
    TImageSet set;
    set.OpenFiles({entry.path().string()});
    // Each file in the corpus directory must open alone as one channel; SCOPED_TRACE names any
    // file that fails.
    ASSERT_EQ(set.ChannelCount(), 1);
    EXPECT_GE(set.FrameCount(), 1);
    const TChannelData& data = set.Frames()[0].ChannelData[0];
    EXPECT_EQ(data.RawPlane.size(), static_cast<size_t>(set.ImageWidth()) * set.ImageHeight());
  }
}

}  // namespace
}  // namespace orbelin
