/*
 * Runs the render command on two small TIFF channel files and checks the PNG it writes. Before
 * each test, the fixture writes cell-G and cell-R into a temporary folder; each file is 4 × 2
 * pixels with two frames. Each test calls RunRender with an argument list and reads the result
 * back through libpng's simplified API as packed RGB bytes. The checks cover the composite
 * colours, half-size averaging, the status codes for bad arguments and the exception text for a
 * file that does not exist.
 */
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "cli/Commands.h"
#include "fixtures/TiffWriter.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

struct TPng {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;
};

// On an open or decode failure it returns an empty TPng with zero size and no bytes, so the size
// assertions that follow fail instead of the byte comparisons reading past the end.
TPng ReadPng(const std::string& path) {
  TPng result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  // Setting the RGB format before sizing the buffer makes PNG_IMAGE_SIZE count 3 bytes per pixel,
  // whatever the file stores: 4 × 2 × 3 = 24 bytes for this fixture.
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return {};
  result.width = image.width;
  result.height = image.height;
  return result;
}

// Two sibling channel files of 4 × 2 pixels and two frames each.
struct RenderCommand : ::testing::Test {
  test::TempDir dir;
  std::string green = dir.File("cell-G.tif");
  std::string red = dir.File("cell-R.tif");
  std::string out = dir.File("out.png");

  void SetUp() override {
    fixtures::TTiffOptions options;
    test::WriteFile(green,
                    fixtures::WriteTiff(options, 4, 2, {{0, 0, 0, 0, 255, 255, 255, 255}, {9, 9, 9, 9, 9, 9, 9, 9}}));
    test::WriteFile(red,
                    fixtures::WriteTiff(options, 4, 2, {{0, 255, 0, 255, 0, 255, 0, 255}, {1, 1, 1, 1, 1, 1, 1, 1}}));
  }
};

TEST_F(RenderCommand, WritesTheCompositeOfSiblingChannels) {
  ASSERT_EQ(cli::RunRender({green, "--contrast", "-1", "--out", out}), 0);
  const TPng png = ReadPng(out);
  ASSERT_EQ(png.width, 4u);
  ASSERT_EQ(png.height, 2u);
  // Full range of 8 bits: green from cell-G, red from cell-R, no blue.
  EXPECT_EQ(std::vector<uint8_t>(png.rgb.begin(), png.rgb.begin() + 6), (std::vector<uint8_t>{0, 0, 0, 255, 0, 0}));
  // Bytes 0 to 5 are the first two pixels of row 0, where green is 0 and 0 and red is 0 then 255.
  // Bytes 12 to 17 are the first two pixels of row 1, where green is 255 and red is 0 then 255.
  EXPECT_EQ(std::vector<uint8_t>(png.rgb.begin() + 12, png.rgb.begin() + 18),
            (std::vector<uint8_t>{0, 255, 0, 255, 255, 0}));
}

TEST_F(RenderCommand, HalfSizeAveragesAndBadArgumentsFail) {
  ASSERT_EQ(cli::RunRender({green, red, "--contrast", "-1", "--half", "--out", out}), 0);
  const TPng png = ReadPng(out);
  ASSERT_EQ(png.width, 2u);
  ASSERT_EQ(png.height, 1u);
  // Each output pixel averages a 2 × 2 block. The first block holds green 0, 0, 255, 255 and red
  // 0, 255, 0, 255, so both average 127.5, which is written as 128.
  EXPECT_EQ(std::vector<uint8_t>(png.rgb.begin(), png.rgb.begin() + 3), (std::vector<uint8_t>{128, 128, 0}));

  EXPECT_EQ(cli::RunRender({green, "--frame", "2", "--out", out}), 1);  // only frames 0 and 1
  EXPECT_EQ(cli::RunRender({green}), 2);                                // no --out
  // No readable file: the reason, not a summary (main prints it and exits with 1).
  const std::string missing = dir.File("missing.tif");
  try {
    cli::RunRender({missing, "--out", out});
    FAIL() << "no error";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + missing + "\". No such file or directory");
  }
}

}  // namespace
}  // namespace orbelin
