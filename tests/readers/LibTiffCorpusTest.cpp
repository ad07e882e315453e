/*
 * Checks the libtiff-based reader against every tiff/ entry in the corpus manifest. Each file must
 * open as one channel with complete planes. Where ReadTiffPlane also reads the file, the page
 * count, width, pixel size and every frame's samples must match. Two further tests check that
 * tiled, LZW and Deflate copies of one 16 × 16 image hold equal samples, and that signed BigTIFF
 * samples arrive shifted into the unsigned range.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/Stream.h"
#include "readers/LibTiffTestSupport.h"
#include "readers/tiff/TiffImage.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

// Keeps the first tab-separated column of each line when it starts with tiff/. A missing manifest
// yields an empty list, which the caller's assertion rejects.
std::vector<std::string> CorpusTiffFiles(const std::filesystem::path& corpus) {
  std::ifstream manifest(corpus / "MANIFEST.tsv");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(manifest, line)) {
    const std::string name = line.substr(0, line.find('\t'));
    if (name.rfind("tiff/", 0) == 0) names.push_back(name);
  }
  return names;
}

// Every corpus TIFF opens with the libtiff-based reader; where the TIFF/STK
// function reads the file too, both deliver the same samples page by page.
TEST(LibTiffCorpus, EveryTiffOpensAndAgreesWithTheTiffFunction) {
  ORBELIN_REQUIRE_CORPUS(corpus);
  const auto names = CorpusTiffFiles(corpus);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = (corpus / name).string();
    TLibTiffReader reader;
    ASSERT_NO_THROW(reader.Open(path));
    ASSERT_EQ(reader.ChannelCount(), 1);
    TFileStream stream(path);
    TWordDynArray expected;
    int width = 0, height = 0, pages = 0;
    double pixelSize = 0;
    // The call with frame -1 decides whether the comparison runs at all. The width, page count and
    // pixel size it fills in become the reference values.
    const bool functionReads = ReadTiffPlane(stream, -1, expected, width, height, pages, pixelSize);
    if (functionReads) {
      EXPECT_EQ(reader.PositionCount(), pages);
      EXPECT_EQ(reader.Width(), width);
      // Dividing by 1e6 compares against PixelWidth in metres, so a pixelSize of 0.5 must read as
      // 0.5e-6.
      EXPECT_FLOAT_EQ(reader.PixelWidth(), static_cast<float>(pixelSize / 1e6));
    }
    for (int frame = 0; frame < reader.PositionCount(); ++frame) {
      const TWordDynArray plane = test::ReadFramePlane(reader, frame, 0);
      ASSERT_EQ(plane.size(), static_cast<size_t>(reader.Width()) * reader.Height()) << frame;
      if (functionReads) {
        // The same stream is read again for each frame, and its result replaces `expected` before
        // the comparison.
        ASSERT_TRUE(ReadTiffPlane(stream, frame, expected, width, height, pages, pixelSize));
        EXPECT_EQ(plane, expected) << frame;
      }
    }
  }
}

TEST(LibTiffCorpus, CompressedAndTiledTwinsHoldTheSameSamples) {
  ORBELIN_REQUIRE_CORPUS(corpus);
  auto planeOf = [&corpus](const char* name) {
    TLibTiffReader reader;
    reader.Open((corpus / "tiff" / name).string());
    return test::ReadFramePlane(reader, 0, 0);
  };
  const TWordDynArray tiled = planeOf("u16_tiled_16x16.tiff");
  // 256 = 16 × 16 samples. Both compressed twins must match the tiled plane element for element.
  ASSERT_EQ(tiled.size(), 256u);
  EXPECT_EQ(planeOf("u16_lzw_16x16.tiff"), tiled);
  EXPECT_EQ(planeOf("u16_deflate_16x16.tiff"), tiled);
}

TEST(LibTiffCorpus, SignedBigTiffFramesMoveToTheUnsignedRange) {
  ORBELIN_REQUIRE_CORPUS(corpus);
  TLibTiffReader reader;
  reader.Open((corpus / "tiff" / "scanimage_bigtiff_i16_4frames.tif").string());
  EXPECT_EQ(reader.PositionCount(), 4);
  EXPECT_EQ(reader.Width(), 64);
  // ScanImage's signed samples sit around zero: after the shift they sit around 32768.
  const TWordDynArray plane = test::ReadFramePlane(reader, 3, 0);
  double sum = 0;
  for (uint16_t sample : plane) sum += sample;
  EXPECT_NEAR(sum / static_cast<double>(plane.size()), 32768, 4096);
}

}  // namespace
}  // namespace orbelin
