// A JPEG XR plane whose decoder crashes or hangs is the image set's
// unreadable-plane error, and the frames already read stay as they were.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "document/ImageSet.h"
#include "fixtures/CziWriter.h"
#include "foundation/Exceptions.h"
#include "readers/czi/CziJpegXr.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

TEST(CziJpegXrImageSet, AFailingDecoderIsTheUnreadablePlaneError) {
  test::TempDir dir;
  const std::vector<uint8_t> pixels(16 * 16, 120);
  test::TCziFileRecipe recipe;
  recipe.MetadataXml = test::CziMetadataXml({{"SizeC", 1}, {"SizeS", 2}}, "");
  for (int scene = 0; scene < 2; ++scene) {
    test::TCziSubblockRecipe block;
    block.PixelType = 0;
    block.Compression = 4;
    block.Dimensions = test::CziPlaneDimensions(16, 16, {{'C', 0}, {'S', scene}});
    block.Data = test::CompressJpegXr(pixels, 16, 16, 1, 1);
    recipe.Subblocks.push_back(block);
  }
  const std::string path = dir.File("scenes.czi");
  test::WriteFile(path, test::BuildCzi(recipe).Bytes);
  TImageSet set;
  set.OpenFiles({path});
  ASSERT_EQ(set.FrameCount(), 2);
  set.GoToFrame(0);
  ASSERT_EQ(set.Frames()[0].ChannelData[0].RawPlane, TWordDynArray(pixels.begin(), pixels.end()));

  struct TStandIn {
    const char* name;
    const char* body;
  };
  for (const TStandIn& standIn : {TStandIn{"crash", "kill -SEGV $$"}, TStandIn{"hang", "exec sleep 60"}}) {
    const std::string program = dir.File(standIn.name);
    const std::string script = std::string("#!/bin/sh\n") + standIn.body + "\n";
    test::WriteFile(program, std::vector<uint8_t>(script.begin(), script.end()));
    chmod(program.c_str(), 0755);
    SetCziJpegXrDecoder({program, std::chrono::milliseconds(300)});
    set.GoToFrame(0);  // a frame that failed to load stays the current one
    try {
      set.GoToFrame(1);
      ADD_FAILURE() << standIn.name << ": no error";
    } catch (const ESciImageReaderError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Failed to open file. The plane of channel 1 at position 2 of \"" + path + "\" cannot be read.")
          << standIn.name;
    }
    EXPECT_EQ(set.Frames()[0].ChannelData[0].RawPlane, TWordDynArray(pixels.begin(), pixels.end()));
  }
  SetCziJpegXrDecoder({});
  set.GoToFrame(0);
  set.GoToFrame(1);
  EXPECT_EQ(set.Frames()[1].ChannelData[0].RawPlane, TWordDynArray(pixels.begin(), pixels.end()));
}

}  // namespace
}  // namespace orbelin
