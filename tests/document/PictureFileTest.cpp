#include "document/PictureFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "document/DisplayState.h"
#include "document/ImageExport.h"
#include "document/PngDisplayState.h"
#include "foundation/Exceptions.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

TBgrImage Gradient(int32_t width, int32_t height) {
  TBgrImage picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height) * 3)};
  for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = static_cast<uint8_t>(i * 7);
  return picture;
}

uint32_t Big32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The chunk types of a PNG file in file order.
std::vector<std::string> ChunkTypes(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> types;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = Big32(bytes, at);
    types.emplace_back(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
    at += 12 + size_t{length};
  }
  return types;
}

// Decodes a PNG into blue, green, red rows.
TBgrImage DecodePng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  TBgrImage picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_BGR;
  picture.Width = static_cast<int32_t>(image.width);
  picture.Height = static_cast<int32_t>(image.height);
  picture.Pixels.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, picture.Pixels.data(), 0, nullptr);
  return picture;
}

// A PNG with the state in a compressed text chunk, as other programs may write it.
void WriteZtxtPng(const std::string& path, const std::string& state) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_text texts[2] = {};
  texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
  texts[0].key = const_cast<char*>("Comment");
  texts[0].text = const_cast<char*>("made elsewhere");
  texts[1].compression = PNG_TEXT_COMPRESSION_zTXt;
  texts[1].key = const_cast<char*>("Orbelin");
  texts[1].text = const_cast<char*>(state.c_str());
  png_set_text(png, info, texts, 2);
  png_write_info(png, info);
  png_byte row[1] = {42};
  png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST(PictureFileTest, FormatByTheLowerCasedExtension) {
  EXPECT_EQ(PictureFormatFor("out.JPG"), pfJpeg);
  EXPECT_EQ(PictureFormatFor("/a.b/out.jfif"), pfJpeg);
  EXPECT_EQ(PictureFormatFor("out.Jif"), pfJpeg);
  EXPECT_EQ(PictureFormatFor("out.jpeg"), pfJpeg);
  EXPECT_EQ(PictureFormatFor("out.BMP"), pfBmp);
  EXPECT_EQ(PictureFormatFor("out.tif"), pfPng);
  EXPECT_EQ(PictureFormatFor("out.PNG"), pfPng);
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
  const std::vector<std::string> types = ChunkTypes(bytes);
  ASSERT_GE(types.size(), 4u);
  EXPECT_EQ(types.front(), "IHDR");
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
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);

  SavePicture(dir.File("out.bmp"), picture, std::nullopt);
  const std::vector<uint8_t> bmp = test::ReadFileBytes(dir.File("out.bmp"));
  // 54 header bytes, 4 rows of 27 bytes padded to 28.
  ASSERT_EQ(bmp.size(), 54u + 4 * 28);
  EXPECT_EQ(bmp[0], 'B');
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
  EXPECT_THROW(SavePicture(path, TBgrImage{4, 4, std::vector<uint8_t>(5)}, std::nullopt), EInOutError);
  EXPECT_EQ(test::ReadFileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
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
  bytes.resize(bytes.size() / 2);
  test::WriteFile(dir.File("cut.png"), bytes);
  EXPECT_EQ(ReadPngDisplayState(dir.File("cut.png")), std::nullopt);
}

TEST(PictureFileTest, CorpusPngsCarryNoState) {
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
  EXPECT_EQ(proposed.Name, "sample-4");
  EXPECT_EQ(ProposedPictureName("cell-G.tif", 0).Name, "cell-G-1");
  EXPECT_EQ(ProposedPictureName("cell-G.tif", 0).Folder, "");
  EXPECT_EQ(ProposedPictureName("/cell.tif", 0).Folder, "/");
  EXPECT_EQ(ViewSize(1024, true), 512);
  EXPECT_EQ(ViewSize(1023, true), 511);
  EXPECT_EQ(ViewSize(1023, false), 1023);
}

}  // namespace
}  // namespace orbelin
