#include "document/ScaleBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orbelin {
namespace {

TEST(ScaleBarTest, LengthFromThePixelSize) {
  EXPECT_EQ(ScaleBarLength(10, 0.1e-6), 100);
  EXPECT_EQ(ScaleBarLength(5, 0.65e-6), 8);  // 7.69 pixels
  EXPECT_EQ(ScaleBarLength(100, 1e-15), 1 << 30);
  // Unknown pixel size: no bar rather than a wrong one.
  EXPECT_EQ(ScaleBarLength(10, 0), std::nullopt);
  EXPECT_EQ(ScaleBarLength(10, -1e-7), std::nullopt);
  EXPECT_EQ(ScaleBarLength(10, std::nan("")), std::nullopt);
}

TEST(ScaleBarTest, BarSitsInTheBottomRightCorner) {
  // 2 % of the picture plus 10 pixels from the corner, and the bar's undrawn outline pixel.
  const TRect bar = ScaleBarRect(100, 5, 400, 300);
  EXPECT_EQ(bar, (TRect{281, 278, 381, 283}));
  EXPECT_EQ(ScaleBarRect(0, 5, 400, 300), TRect{});

  TBgrImage picture{400, 300, std::vector<uint8_t>(400 * 300 * 3, 0)};
  DrawScaleBar(picture, bar);
  int white = 0;
  for (uint8_t byte : picture.Pixels) white += byte == 255;
  EXPECT_EQ(white, 100 * 5 * 3);
  const auto at = [&](int x, int y) {
    return picture.Pixels[(static_cast<size_t>(y) * 400 + static_cast<size_t>(x)) * 3];
  };
  EXPECT_EQ(at(281, 278), 255);
  EXPECT_EQ(at(380, 282), 255);
  EXPECT_EQ(at(381, 282), 0);

  // A bar longer than the picture is cut to it.
  TBgrImage small{30, 20, std::vector<uint8_t>(30 * 20 * 3, 0)};
  DrawScaleBar(small, ScaleBarRect(100, 3, 30, 20));
  EXPECT_EQ(small.Pixels[0], 0);
}

TEST(ScaleBarTest, ListItemsNearestToAValue) {
  EXPECT_EQ(LeadingNumber("10 µm"), 10);
  EXPECT_EQ(LeadingNumber("µm"), -1);
  EXPECT_EQ(LeadingNumber("x µm"), -1);
  EXPECT_EQ(NearestItemIndex(kScaleBarMicronItems, 10), 3u);
  EXPECT_EQ(NearestItemIndex(kScaleBarMicronItems, 35), 4u);  // 20 and 50 equally close: the first
  EXPECT_EQ(NearestItemIndex(kScaleBarMicronItems, 1000), 6u);
  EXPECT_EQ(NearestItemIndex(kScaleBarPixelItems, 5), 4u);
  EXPECT_EQ(NearestItemIndex(kScaleBarPixelItems, -7), 0u);
}

}  // namespace
}  // namespace orbelin
