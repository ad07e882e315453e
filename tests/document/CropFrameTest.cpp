#include "document/CropFrame.h"

#include <gtest/gtest.h>

namespace orbelin {
namespace {

TEST(CropFrameTest, SettersClampAgainstTheImage) {
  TCropFrame frame;
  frame.SetImageSize(512, 256);
  // The width is bounded by the image height and the height by its width.
  EXPECT_TRUE(frame.SetCropWidth(800));
  EXPECT_EQ(frame.CropWidth(), 256);
  EXPECT_TRUE(frame.SetCropHeight(800));
  EXPECT_EQ(frame.CropHeight(), 512);
  frame.SetCropWidth(20);
  EXPECT_EQ(frame.CropWidth(), 50);
  frame.SetCropHeight(-3);
  EXPECT_EQ(frame.CropHeight(), 50);

  frame.SetCentreX(600);
  frame.SetCentreY(-5);
  EXPECT_EQ(frame.CentreX(), 512);
  EXPECT_EQ(frame.CentreY(), 0);
  frame.SetCentreY(300);
  EXPECT_EQ(frame.CentreY(), 256);

  frame.SetRotation(40000);
  EXPECT_EQ(frame.Rotation(), 36000);
  frame.SetRotation(-1);
  EXPECT_EQ(frame.Rotation(), 0);
  // Setting the stored value again is no change, so no recomputation is asked for.
  EXPECT_FALSE(frame.SetRotation(0));
  EXPECT_FALSE(frame.SetCentreY(999));
}

TEST(CropFrameTest, UnsetCentreGoesToTheMiddleOfTheImage) {
  TCropFrame frame;
  frame.SetImageSize(513, 255);
  frame.PlaceUnsetCentre();
  EXPECT_EQ(frame.CentreX(), 256);
  EXPECT_EQ(frame.CentreY(), 127);
  frame.StoreCentre(40, 30);
  frame.PlaceUnsetCentre();
  EXPECT_EQ(frame.CentreX(), 40);
  frame.SetImageSize(0, 0);
  EXPECT_EQ(frame.ImageWidth(), kCropDefaultImageSize);
}

TEST(CropFrameTest, RotationTexts) {
  EXPECT_EQ(RotationText(4510), "45.10");
  EXPECT_EQ(RotationText(4501), "45.01");
  EXPECT_EQ(RotationText(9000), "90");
  EXPECT_EQ(RotationText(5), "0.05");
  EXPECT_EQ(RotationText(50), "0.50");

  EXPECT_EQ(ParseRotationText(" 45.1 ", "."), 4510);
  EXPECT_EQ(ParseRotationText("45,01", ","), 4501);
  EXPECT_EQ(ParseRotationText("45.01", ","), 4501);  // the text the edit shows, under a comma locale
  EXPECT_EQ(ParseRotationText("0.005", "."), 0);     // half a hundredth rounds to even
  EXPECT_EQ(ParseRotationText("0.015", "."), 2);
  EXPECT_EQ(ParseRotationText("ninety", "."), std::nullopt);
  EXPECT_EQ(ParseRotationText("1e12", "."), std::nullopt);

  EXPECT_EQ(RoundRotationToFiveDegrees(4749), 4500);
  EXPECT_EQ(RoundRotationToFiveDegrees(4750), 5000);
  EXPECT_EQ(RoundRotationToFiveDegrees(35900), 36000);
}

TEST(CropFrameTest, TypedTwentyBecomesFifty) {
  TCropFrame frame;
  frame.SetImageSize(512, 256);
  const std::optional<int32_t> typed = ParseCropEdit(" 20 ");
  ASSERT_TRUE(typed);
  frame.SetCropWidth(*typed);
  // Return writes the value back into the edit.
  EXPECT_EQ(CropEditText(frame.CropWidth()), "50");
  EXPECT_EQ(ParseCropEdit("2O"), std::nullopt);
  EXPECT_EQ(ParseCropEdit(""), std::nullopt);
}

TEST(CropFrameTest, ChangeBracketAsksForOneRecomputation) {
  TChangeBracket bracket;
  EXPECT_TRUE(bracket.Request());
  bracket.Begin();
  bracket.Begin();
  EXPECT_FALSE(bracket.Request());
  EXPECT_FALSE(bracket.Request());
  EXPECT_FALSE(bracket.End());
  EXPECT_TRUE(bracket.Pending());
  EXPECT_TRUE(bracket.End());
  EXPECT_FALSE(bracket.Pending());
  bracket.Begin();
  EXPECT_FALSE(bracket.End());  // nothing was asked for inside
}

}  // namespace
}  // namespace orbelin
