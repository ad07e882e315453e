/*
 * Tests writing a BGR picture as PNG, JPEG or BMP, chosen by the file's extension. The display
 * state is written into a PNG text chunk and read back with ReadPngDisplayState. A failed save
 * must leave the existing file and no temporary file behind. The tests also cover the proposed
 * picture name and the half-size view width. They write into a temporary folder and check the raw
 * bytes and PNG chunk order, or decode the file again.
 */
#include "document/PictureFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "document/DisplayState.h"
#include "document/ImageExport.h"
#include "document/PngDisplayState.h"
#include "fixtures/PngFiles.h"
#include "foundation/Exceptions.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

TBgrImage Gradient(int32_t width, int32_t height) {
  // Three bytes per pixel. Each byte is its index times 7, cut to 8 bits, so rows and channels
  // differ and a reordering would show.
  TBgrImage picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height) * 3)};
  for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = static_cast<uint8_t>(i * 7);
  return picture;
}

using fixtures::PngChunkTypes;

TBgrImage DecodePng(const std::string& path) {
  // Decodes to BGR, so the result can be compared byte for byte with the saved picture.
  fixtures::TDecodedPng decoded = fixtures::DecodePngBgr(path);
  return {decoded.Width, decoded.Height, std::move(decoded.Bgr)};
}

void WriteZtxtPng(const std::string& path, const std::string& state) {
  // ASSERT_TRUE may only appear in a function returning void, hence this wrapper.
  ASSERT_TRUE(fixtures::WriteZtxtPng(path, state));
}

TEST(PictureFileTest, FormatByTheLowerCasedExtension) {
  EXPECT_EQ(PictureFormatFor("out.JPG"), pfJpeg);
  EXPECT_EQ(PictureFormatFor("/a.b/out.jfif"), pfJpeg);
  EXPECT_EQ(PictureFormatFor("out.Jif"), pfJpeg);
  EXPECT_EQ(PictureFormatFor("out.jpeg"), pfJpeg);
  EXPECT_EQ(PictureFormatFor("out.BMP"), pfBmp);
  EXPECT_EQ(PictureFormatFor("out.tif"), pfPng);
  EXPECT_EQ(PictureFormatFor("out.PNG"), pfPng);
  // Only the file name's extension counts. A folder named ".jpg" is ignored, and a missing or
  // unknown extension such as .tif gives PNG.
  EXPECT_EQ(PictureFormatFor("/dir.jpg/out"), pfPng);
}

TEST(PictureFileTest, PngCarriesTheStateRightBeforeItsEnd) {
  test::TempDir dir;
  const std::string path = dir.File("out.tif");
  const TBgrImage picture = Gradient(17, 5);
  const std::string state = "File=x\nFrame=0\nContrast=10";
  SavePicture(path, picture, state);
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(png_sig_cmp(bytes.data(), 0, 8), 0);
  const std::vector<std::string> types = PngChunkTypes(bytes);
  ASSERT_GE(types.size(), 4u);
  EXPECT_EQ(types.front(), "IHDR");
  // The state is written as a tEXt chunk after the last IDAT and just before IEND.
  EXPECT_EQ(types[types.size() - 3], "IDAT");
  EXPECT_EQ(types[types.size() - 2], "tEXt");
  EXPECT_EQ(types.back(), "IEND");
  EXPECT_EQ(ReadPngDisplayState(path), state);
  // The pixels are the picture's, lossless.
  const TBgrImage decoded = DecodePng(path);
  EXPECT_EQ(decoded.Width, 17);
  EXPECT_EQ(decoded.Pixels, picture.Pixels);
}

TEST(PictureFileTest, JpegAndBitmapByName) {
  test::TempDir dir;
  const TBgrImage picture = Gradient(9, 4);
  SavePicture(dir.File("out.JPG"), picture, "ignored");
  const std::vector<uint8_t> jpeg = test::ReadFileBytes(dir.File("out.JPG"));
  ASSERT_GE(jpeg.size(), 4u);
  // 0xFF 0xD8 starts a JPEG stream and 0xD9 ends it. The state text given to the save is not
  // written.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);

  SavePicture(dir.File("out.bmp"), picture, std::nullopt);
  const std::vector<uint8_t> bmp = test::ReadFileBytes(dir.File("out.bmp"));
  // 54 header bytes, 4 rows of 27 bytes padded to 28.
  ASSERT_EQ(bmp.size(), 54u + 4 * 28);
  EXPECT_EQ(bmp[0], 'B');
  // Offsets 18 and 22 hold the width and the height.
  EXPECT_EQ(bmp[18], 9);
  EXPECT_EQ(bmp[22], 4);
  // The bottom row comes first.
  EXPECT_TRUE(std::equal(bmp.begin() + 54, bmp.begin() + 54 + 27, picture.Pixels.begin() + 3 * 27));
}

TEST(PictureFileTest, FailedSaveLeavesTheExistingFile) {
  test::TempDir dir;
  const std::string path = dir.File("keep.png");
  test::WriteFile(path, {1, 2, 3});
  EXPECT_THROW(SavePicture(path, TBgrImage{}, std::nullopt), EInOutError);
  // 5 bytes are fewer than the 48 a 4 × 4 BGR picture needs.
  EXPECT_THROW(SavePicture(path, TBgrImage{4, 4, std::vector<uint8_t>(5)}, std::nullopt), EInOutError);
  EXPECT_EQ(test::ReadFileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
  // The folder does not exist, so the file cannot be created.
  EXPECT_THROW(SavePicture(dir.File("missing/out.png"), Gradient(2, 2), std::nullopt), EInOutError);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  // A save over an existing file replaces it.
  SavePicture(path, Gradient(2, 2), std::nullopt);
  EXPECT_EQ(DecodePng(path).Width, 2);
}

TEST(PictureFileTest, StateIsReadFromCompressedTextToo) {
  test::TempDir dir;
  WriteZtxtPng(dir.File("z.png"), "File=abc\nFrame=2");
  EXPECT_EQ(ReadPngDisplayState(dir.File("z.png")), "File=abc\nFrame=2");
}

TEST(PictureFileTest, NoStateInPicturesWithoutIt) {
  test::TempDir dir;
  SavePicture(dir.File("plain.png"), Gradient(3, 3), std::nullopt);
  EXPECT_EQ(ReadPngDisplayState(dir.File("plain.png")), std::nullopt);
  EXPECT_EQ(ReadPngDisplayState(dir.File("missing.png")), std::nullopt);
  test::WriteFile(dir.File("text.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  EXPECT_EQ(ReadPngDisplayState(dir.File("text.png")), std::nullopt);
  // A damaged PNG gives no state rather than an error here.
  SavePicture(dir.File("cut.png"), Gradient(40, 40), std::string("File=x"));
  std::vector<uint8_t> bytes = test::ReadFileBytes(dir.File("cut.png"));
  // Half the bytes cut off the text chunk near the end of the file.
  bytes.resize(bytes.size() / 2);
  test::WriteFile(dir.File("cut.png"), bytes);
  EXPECT_EQ(ReadPngDisplayState(dir.File("cut.png")), std::nullopt);
}

TEST(PictureFileTest, CorpusPngsCarryNoState) {
  // The macro makes corpus available to the test.
  ORBELIN_REQUIRE_CORPUS(corpus);
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus / "png")) {
    EXPECT_EQ(ReadPngDisplayState(entry.path().string()), std::nullopt) << entry.path();
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

TEST(PictureFileTest, ProposedNameAndHalfSize) {
  const TProposedPictureName proposed = ProposedPictureName("/data/run 2/sample.nd2", 3);
  EXPECT_EQ(proposed.Folder, "/data/run 2");
  // The frame index counts from 0 and the name from 1, so index 3 gives "sample-4".
  EXPECT_EQ(proposed.Name, "sample-4");
  EXPECT_EQ(ProposedPictureName("cell-G.tif", 0).Name, "cell-G-1");
  EXPECT_EQ(ProposedPictureName("cell-G.tif", 0).Folder, "");
  // A file at the root keeps "/" as its folder.
  EXPECT_EQ(ProposedPictureName("/cell.tif", 0).Folder, "/");
  EXPECT_EQ(ViewSize(1024, true), 512);
  // Halving rounds down: 1023 gives 511.
  EXPECT_EQ(ViewSize(1023, true), 511);
  EXPECT_EQ(ViewSize(1023, false), 1023);
}

}  // namespace
}  // namespace orbelin
