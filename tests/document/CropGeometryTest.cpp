#include "document/CropGeometry.h"

#include <gtest/gtest.h>

namespace orbelin {
namespace {

// A picture whose every pixel tells its position: blue = x, green = y, red = 7.
TBgrImage PositionPicture(int32_t width, int32_t height) {
  TBgrImage picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height) * 3)};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* pixel = picture.Pixels.data() + picture.RowBytes() * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
      pixel[0] = static_cast<uint8_t>(x);
      pixel[1] = static_cast<uint8_t>(y);
      pixel[2] = 7;
    }
  return picture;
}

const uint8_t* PixelAt(const TBgrImage& picture, int32_t x, int32_t y) {
  return picture.Pixels.data() + picture.RowBytes() * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
}

TEST(CropGeometryTest, CornersOfARotatedRectangle) {
  using Corners = std::array<TPoint, 4>;
  EXPECT_EQ(CropCorners({100, 50, 40, 20, 0}), (Corners{{{120, 60}, {120, 40}, {80, 40}, {80, 60}}}));
  EXPECT_EQ(CropCorners({100, 50, 40, 20, 9000}), (Corners{{{90, 70}, {110, 70}, {110, 30}, {90, 30}}}));
  // 30 degrees: c = cos/2 = 0.4330, s = sin/2 = 0.25 for W = 40, H = 20.
  EXPECT_EQ(CropCorners({0, 0, 40, 20, 3000}), (Corners{{{12, 19}, {22, 1}, {-12, -19}, {-22, -1}}}));
  // Halves round to even: W = H = 1 at 0 degrees gives corners at +-0.5.
  EXPECT_EQ(CropCorners({10, 10, 1, 1, 0}), (Corners{{{10, 10}, {10, 10}, {10, 10}, {10, 10}}}));
}

TEST(CropGeometryTest, MappingTakesCorner2ToTheOutputsTopLeft) {
  for (const int32_t rotation : {0, 3000, 9000, 21517}) {
    const TCropRectangle crop{200, 150, 60, 40, rotation};
    const std::array<TPoint, 4> corners = CropCorners(crop);
    const TCropMapping mapping(crop);
    const TCropSourcePoint topLeft = mapping.SourceOf(0, 0);
    const TCropSourcePoint topRight = mapping.SourceOf(60, 0);
    const TCropSourcePoint bottomRight = mapping.SourceOf(60, 40);
    EXPECT_NEAR(topLeft.x, corners[2].x, 0.5) << rotation;
    EXPECT_NEAR(topLeft.y, corners[2].y, 0.5) << rotation;
    EXPECT_NEAR(topRight.x, corners[1].x, 0.5) << rotation;
    EXPECT_NEAR(topRight.y, corners[1].y, 0.5) << rotation;
    EXPECT_NEAR(bottomRight.x, corners[0].x, 0.5) << rotation;
    EXPECT_NEAR(bottomRight.y, corners[0].y, 0.5) << rotation;
  }
}

TEST(CropGeometryTest, UnrotatedCropCopiesTheRectangle) {
  const TBgrImage source = PositionPicture(64, 48);
  TBgrImage output;
  RenderCrop(source, {30, 20, 10, 6, 0}, output);
  ASSERT_EQ(output.Width, 10);
  ASSERT_EQ(output.Height, 6);
  for (int32_t v = 0; v < 6; ++v)
    for (int32_t u = 0; u < 10; ++u) {
      EXPECT_EQ(PixelAt(output, u, v)[0], 25 + u);
      EXPECT_EQ(PixelAt(output, u, v)[1], 17 + v);
    }
}

TEST(CropGeometryTest, QuarterTurnReadsTheRectangleSideways) {
  const TBgrImage source = PositionPicture(64, 48);
  TBgrImage output;
  RenderCrop(source, {30, 20, 10, 6, 9000}, output);
  // The output's top-left comes from corner 2, (x0 + H/2, y0 - W/2): output rows run
  // leftwards through the source, output columns downwards.
  for (int32_t v = 0; v < 6; ++v)
    for (int32_t u = 0; u < 10; ++u) {
      EXPECT_EQ(PixelAt(output, u, v)[0], 32 - v) << u << "," << v;
      EXPECT_EQ(PixelAt(output, u, v)[1], 15 + u) << u << "," << v;
    }
}

TEST(CropGeometryTest, OutsideTheSourceStaysBlack) {
  const TBgrImage source = PositionPicture(20, 20);
  TBgrImage output;
  RenderCrop(source, {0, 0, 10, 10, 4500}, output);
  ASSERT_EQ(output.Pixels.size(), 300u);
  // The frame is turned by 45 degrees about the picture's top-left corner: only the
  // output's right-hand wedge between the diagonals lies on the picture.
  EXPECT_EQ(PixelAt(output, 0, 0)[2], 0);
  EXPECT_EQ(PixelAt(output, 4, 5)[2], 0);
  EXPECT_EQ(PixelAt(output, 6, 5)[2], 7);
  EXPECT_EQ(PixelAt(output, 9, 8)[2], 7);
  EXPECT_EQ(PixelAt(output, 5, 0)[2], 0);

  TBgrImage empty;
  RenderCrop(TBgrImage{}, {0, 0, 3, 2, 0}, empty);
  EXPECT_EQ(empty.Pixels, std::vector<uint8_t>(18, 0));
}

}  // namespace
}  // namespace orbelin
