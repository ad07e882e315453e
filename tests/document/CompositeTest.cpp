/*
 * gtest tests of ComposeFrame, which blends a frame's channels into one 8-bit BGR image, and of
 * the range, lookup-table and contrast helpers around it. The fixture opens one fake 8-bit frame
 * through TFakeImageFiles into a TImageSet, with full-range contrast and every slot cleared. Each
 * test then puts channels into colour slots, composes and reads pixels back as blue, green, red.
 * Two tests force each vector level this processor can run and check the same result.
 */
#include "document/Composite.h"

#include <gtest/gtest.h>

#include "FakeImageFiles.h"
#include "document/Contrast.h"
#include "document/ImageSet.h"
#include "numeric/ForcedLevel.h"

namespace orbelin {
namespace {

using test::TFakeImage;

// One frame of 8-bit channels, opened with the contrast on "Full range" so
// that every sample maps to itself; every slot starts empty.
struct Composite : ::testing::Test {
  test::TFakeImageFiles files;
  TImageSet set{files.Formats()};
  TBgrImage image;

  // Defaults of 2 by 1 give each plane two samples; each entry of planes is one channel.
  void Open(const std::vector<TWordDynArray>& planes, int32_t width = 2, int32_t height = 1) {
    TFakeImage fake;
    fake.Width = width;
    fake.Height = height;
    fake.BitsPerSample = 8;
    fake.ChannelNames.assign(planes.size(), "");
    fake.Planes = {planes};
    set.OpenFiles({files.AddReaderFile("frame.czi", fake)});
    set.SetContrast(kFullRangeContrast);
    // Every slot is set empty after opening, so only the slots a test assigns are drawn.
    for (int s = 0; s < kColorSlotCount; ++s) set.SetSlotChannel(static_cast<TColorSlot>(s), -1);
  }

  // The pixel at x as blue, green, red.
  std::array<int, 3> Pixel(int x) const {
    // Pixels are packed three bytes each with no row padding, which is why pixel y × width + x
    // reaches row y.
    const uint8_t* p = image.Pixels.data() + 3 * x;
    return {p[0], p[1], p[2]};
  }
};

TEST_F(Composite, EachComponentIsTheMaximumOfTheSlotsFeedingIt) {
  Open({{10, 200}, {100, 20}, {50, 60}});
  EXPECT_TRUE(ComposeFrame(set, image).Drawn);
  EXPECT_EQ(image.Width, 2);
  EXPECT_EQ(image.Pixels, std::vector<uint8_t>(6, 0));  // no slot: black

  set.SetSlotChannel(csGreen, 0);
  set.SetSlotChannel(csYellow, 1);
  ComposeFrame(set, image);
  // Green feeds green and Yellow feeds green and red: pixel 0 is green max(10, 100) = 100, red
  // 100.
  EXPECT_EQ(Pixel(0), (std::array<int, 3>{0, 100, 100}));
  EXPECT_EQ(Pixel(1), (std::array<int, 3>{0, 200, 20}));

  set.SetSlotChannel(csGray, 2);
  set.SetSlotChannel(csMagenta, 0);
  ComposeFrame(set, image);
  // Gray adds channel 2 to all three and Magenta adds channel 0 to blue and red: pixel 0 blue is
  // max(50, 10) = 50, and pixel 1 is 200 everywhere.
  EXPECT_EQ(Pixel(0), (std::array<int, 3>{50, 100, 100}));
  EXPECT_EQ(Pixel(1), (std::array<int, 3>{200, 200, 200}));

  set.SetSlotVisible(csMagenta, false);
  set.SetSlotVisible(csYellow, false);
  ComposeFrame(set, image);
  // With Magenta and Yellow hidden, pixel 1 keeps Gray's 60 in blue and red, and green max(200,
  // 60) = 200.
  EXPECT_EQ(Pixel(1), (std::array<int, 3>{60, 200, 60}));
}

TEST_F(Composite, ForceGrayOnlyWithASingleVisibleSlot) {
  Open({{10, 200}, {100, 20}});
  set.SetSlotChannel(csRed, 0);
  set.SetSlotChannel(csGreen, 1);
  EXPECT_FALSE(set.SetForceGray(true));  // two slots: nothing to redraw
  ComposeFrame(set, image);
  EXPECT_EQ(Pixel(0), (std::array<int, 3>{0, 100, 10}));

  EXPECT_FALSE(set.SetSlotVisible(csCyan, false));  // an empty slot: nothing to redraw
  EXPECT_TRUE(set.SetSlotVisible(csGreen, false));
  ComposeFrame(set, image);
  // Only Red stays visible, so forced gray copies its channel's 10 and 200 into all three
  // components.
  EXPECT_EQ(Pixel(0), (std::array<int, 3>{10, 10, 10}));
  EXPECT_EQ(Pixel(1), (std::array<int, 3>{200, 200, 200}));
  // true because switching it off changes the drawn image.
  EXPECT_TRUE(set.SetForceGray(false));
}

TEST_F(Composite, LookupTableAndFullRangeMapping) {
  Open({{0, 4095}, {5000, 2048}, {15, 25}});
  set.SetSlotChannel(csRed, 0);
  set.SetSlotChannel(csGreen, 1);
  set.SetSlotChannel(csBlue, 2);
  // Channel 2 goes through a table over 10 .. 20 instead of the contrast range; 25 lies above it
  // and gives 255.
  set.SetChannelLut(2, BuildLut(10, 20, 1));
  // 8 significant bits from the reader; 12 bits map 0 .. 4095 onto 0 .. 255.
  ComposeFrame(set, image);
  EXPECT_EQ(Pixel(0)[2], 0);
  EXPECT_EQ(Pixel(1)[2], 255);
  EXPECT_EQ(Pixel(0)[0], 128);  // 15 through the table: Round(127.5) = 128
  EXPECT_EQ(Pixel(1)[0], 255);

  TChannelData data;
  EXPECT_EQ(AutomaticDisplayRange(data, 1, -0.001, 12).High, 4095);
  EXPECT_EQ(AutomaticDisplayRange(data, 1, -0.001, 16).High, 65535);
  TByteDynArray lut;
  FillRangeLut({0, 4095}, lut);
  // Integer division: 2048 × 255 / 4095 truncates to 127; 5000 lies above the range and gives 255.
  EXPECT_EQ(lut[2048], 2048 * 255 / 4095);
  EXPECT_EQ(lut[5000], 255);
}

TEST_F(Composite, WideRowsMatchAPerPixelMaximum) {
  // Rows longer than the kernel's blocks and not a multiple of its steps; the
  // slots mix one-component and several-component sources, first and later.
  // Every boundary level of the vector paths this processor can run.
  constexpr int32_t width = 600, height = 3;
  // 600 samples per row exceed the kernel's blocks and are not a multiple of its steps; each plane
  // gets a different pattern.
  std::vector<TWordDynArray> planes(4, TWordDynArray(width * height));
  for (size_t c = 0; c < planes.size(); ++c)
    for (size_t i = 0; i < planes[c].size(); ++i)
      planes[c][i] = static_cast<uint16_t>((i * (31 + 2 * c) + 7 * c) % 256);
  Open(planes, width, height);
  // Magenta feeds blue and red, Red feeds red, Green feeds green, Cyan feeds blue and green, which
  // is the expected maximum below.
  const std::pair<TColorSlot, int32_t> slots[] = {{csMagenta, 0}, {csRed, 1}, {csGreen, 2}, {csCyan, 3}};
  for (const auto& [slot, channel] : slots) set.SetSlotChannel(slot, channel);
  for (int level : test::ForceableLevels()) {
    {
      // The forced level ends with this block, so it applies only to composing, not to the checks.
      const test::ForcedLevel forced(level);
      ComposeFrame(set, image);
    }
    ASSERT_EQ(image.Pixels.size(), size_t{width * height * 3});
    for (size_t i = 0; i < planes[0].size(); ++i) {
      const int blue = std::max(planes[0][i], planes[3][i]);
      const int green = std::max(planes[2][i], planes[3][i]);
      const int red = std::max(planes[0][i], planes[1][i]);
      ASSERT_EQ(Pixel(static_cast<int>(i)), (std::array<int, 3>{blue, green, red})) << i << " level " << level;
    }
  }
}

TEST(AutomaticDisplayRange, ContrastCutOffsOnAKnownHistogram) {
  // 100 × 100 distinct samples 0 .. 9999.
  TChannelData data;
  for (uint32_t v = 0; v < 10000; ++v) data.Histogram[v] = 1;
  struct TCase {
    double contrast;
    uint16_t low;
    uint16_t high;
  } cases[] = {
      {0.001, 149, 9990},    // 10 at the top, Round(10000 × 0.001 × 15) = 150 at the bottom
      {0.0099, 1484, 9901},  // k = 15 below 0.01
      {0.01, 999, 9900},     // k = 10 from 0.01
      {0.0999, 9989, 9001},  // k = 10 below 0.1
      {0.1, 5999, 9000},     // k = 6 from 0.1
  };
  for (const auto& c : cases) {
    const TDisplayRange range = AutomaticDisplayRange(data, 10000, c.contrast, 16);
    EXPECT_EQ(range.Low, c.low) << c.contrast;
    EXPECT_EQ(range.High, c.high) << c.contrast;
  }
  data.Background = 3000;
  // A background above the computed low replaces it; 500 lies below 999 and changes nothing.
  EXPECT_EQ(AutomaticDisplayRange(data, 10000, 0.01, 16).Low, 3000);
  data.Background = 500;
  EXPECT_EQ(AutomaticDisplayRange(data, 10000, 0.01, 16).Low, 999);
}

TEST_F(Composite, ConstantPlanesAndEmptyRangesDoNotDivideByZero) {
  Open({{500, 500}});
  set.SetContrast(0.01);
  set.SetSlotChannel(csGreen, 0);
  ComposeFrame(set, image);
  // The contrast widens the constant 500 to a 499 .. 501 range instead of an empty one.
  EXPECT_EQ(Pixel(0)[1], 127);  // range 499 .. 501

  // The background raised to the top: low = high, a range of one.
  set.SetChannelBackground(0, 501);
  ComposeFrame(set, image);
  // Background 501 sets low equal to high, and 500 then falls below the range, giving 0.
  EXPECT_EQ(Pixel(0)[1], 0);
  TByteDynArray lut;
  FillRangeLut({500, 500}, lut);
  EXPECT_EQ(lut[500], 0);
  EXPECT_EQ(lut[501], 255);
}

TEST_F(Composite, MaskModeDrawsDetectedBitsOfChannelsWithMasks) {
  Open({TWordDynArray(17 * 2, 9), TWordDynArray(17 * 2, 9)}, 17, 2);
  set.SetSlotChannel(csRed, 0);
  set.SetSlotChannel(csGreen, 1);
  EXPECT_TRUE(set.SetShowMask(true));
  TCompositeResult result = ComposeFrame(set, image);
  EXPECT_TRUE(result.NoCellsToShow);
  // Mask mode with no cells draws black and reports it.
  EXPECT_EQ(image.Pixels, std::vector<uint8_t>(17 * 2 * 3, 0));

  // Two words per row: bit 0 of word 1 is pixel 16.
  test::TImageSetAccess::Frames(set)[0].AddCell(test::PlainCell());
  // Row 0's word 0 sets bits 0 and 2, giving pixels 0 and 2; row 1's word 1 sets bit 0, giving
  // pixel 16.
  test::TImageSetAccess::Frames(set)[0].ChannelData[0].MaskPlane = {0b101, 0, 0, 1};
  result = ComposeFrame(set, image);
  EXPECT_FALSE(result.NoCellsToShow);
  auto at = [&](int x, int y) { return Pixel(y * 17 + x); };
  EXPECT_EQ(at(0, 0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(at(1, 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(at(2, 0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(at(16, 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(at(16, 1), (std::array<int, 3>{0, 0, 255}));
  // The green channel has no mask plane, so its slot counts as empty.
  EXPECT_EQ(EffectiveSlotChannels(set)[csGreen], -1);  // no mask: not drawn
}

TEST(BuildLut, RangesAndGamma) {
  const TByteDynArray linear = BuildLut(100, 200, 1);
  EXPECT_EQ(linear.size(), 65536u);
  EXPECT_EQ(linear[100], 0);
  EXPECT_EQ(linear[150], 128);  // Round(127.5), halves to even
  // 99 / 100 × 255 = 252.45 gives 252; only 200 itself reaches 255.
  EXPECT_EQ(linear[199], 252);
  EXPECT_EQ(linear[200], 255);
  EXPECT_EQ(BuildLut(100, 200, 2)[125], 128);  // 255 × 0.25^(1/2) = 127.5
  const TByteDynArray step = BuildLut(7, 8, 1);
  EXPECT_EQ(step[7], 0);
  // A range one wide: its low end gives 0 and its high end 255.
  EXPECT_EQ(step[8], 255);
}

TEST(ContrastItems, NearestItemIsMarked) {
  struct TCase {
    double contrast;
    int32_t tag;
  } cases[] = {{-0.001, -1}, {0, 0}, {0.01, 100}, {0.999, 1000}, {0.0012, 10}, {0.07, 500}};
  for (const auto& c : cases)
    EXPECT_EQ(kContrastItemTags[static_cast<size_t>(NearestContrastItem(c.contrast))], c.tag) << c.contrast;
}

}  // namespace
}  // namespace orbelin
