/*
 * Checks MergeStyle, which copies onto a style only the fields the overlay has set, and
 * BlendColors, which mixes two RGB values by a percentage of the first.
 */
#include <gtest/gtest.h>

#include "controls/DrawTextStyle.h"

namespace orbelin {
namespace {

TEST(DrawTextStyle, MergingCopiesOnlySetFields) {
  TDrawTextStyle below = DefaultGridStyle();
  below.FontColor = RgbColor(1, 2, 3);
  below.Bold = 1;
  below.FontName = "Tahoma";

  TDrawTextStyle merged = below;
  MergeStyle(merged, kUnsetStyle);
  // Merging a style with nothing set leaves every field as it was.
  EXPECT_EQ(merged, below);

  TDrawTextStyle over;
  over.BackColor = RgbColor(9, 9, 9);
  over.Bold = 0;  // off is a setting too
  over.Italic = 1;
  over.HorzAlign = haRight;
  over.VertAlign = vaCenter;
  over.Overflow = toClip;
  over.MarginTop = 0;  // a margin of 0 replaces the one below
  over.MarginRight = 7;
  over.FontSize = 12;
  merged = below;
  MergeStyle(merged, over);
  EXPECT_EQ(merged.FontColor, RgbColor(1, 2, 3));
  EXPECT_EQ(merged.BackColor, RgbColor(9, 9, 9));
  EXPECT_EQ(merged.Bold, 0);
  EXPECT_EQ(merged.Italic, 1);
  EXPECT_EQ(merged.Underline, kUnsetFlag);
  EXPECT_EQ(merged.HorzAlign, haRight);
  EXPECT_EQ(merged.VertAlign, vaCenter);
  EXPECT_EQ(merged.Overflow, toClip);
  EXPECT_EQ(merged.MarginLeft, 2);  // -1 keeps what is below
  EXPECT_EQ(merged.MarginTop, 0);
  EXPECT_EQ(merged.MarginRight, 7);
  // MarginLeft 2 and MarginBottom 1 are the values DefaultGridStyle gave to below, kept because
  // the overlay left them unset.
  EXPECT_EQ(merged.MarginBottom, 1);
  EXPECT_EQ(merged.FontSize, 12);
  EXPECT_EQ(merged.FontName, "Tahoma");

  const TStyleMargins margins = EffectiveMargins(kUnsetStyle);
  // A style with no margins set counts 0 on every side.
  EXPECT_EQ(margins.Left + margins.Top + margins.Right + margins.Bottom, 0);
}

TEST(DrawTextStyle, BlendTakesPercentOfTheFirstColour) {
  // Per channel, 0.4 × 0 + 0.6 × 255 = 153, which is 0x99.
  EXPECT_EQ(BlendColors(0x000000, 0xFFFFFF, 40), 0x999999u);
  EXPECT_EQ(BlendColors(0xC0FFFF, 0xFFFFFF, 20), RgbColor(255, 255, 242));  // 0.2 × 192 + 0.8 × 255 = 242.4
  EXPECT_EQ(BlendColors(0x000001, 0x000000, 50), 0u);                       // 0.5: half to even
  EXPECT_EQ(BlendColors(0x000003, 0x000000, 50), 2u);                       // 1.5
  EXPECT_EQ(BlendColors(0x123456, 0x654321, 100), 0x123456u);
  EXPECT_EQ(BlendColors(0x123456, 0x654321, 0), 0x654321u);
}

}  // namespace
}  // namespace orbelin
