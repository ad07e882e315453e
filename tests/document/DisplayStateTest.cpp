/*
 * Tests DisplayStateText, which writes a TDisplayState as name=value lines using a chosen decimal
 * separator; its second argument adds the crop lines. ReadDisplayStateText parses such text back
 * into TSavedDisplayState, which stores scaled integers and optionals. ScramblePath encodes the
 * path on the File line; applying it twice gives the path back, and the scrambled text contains no
 * line feed.
 */
#include "document/DisplayState.h"

#include <gtest/gtest.h>

#include "foundation/Unicode.h"

namespace orbelin {
namespace {

// Green shows channel 0 and Red channel 1; both channels and all other slots keep their defaults.
TDisplayState TwoChannelState() {
  TDisplayState state;
  state.FileName = "/data/cell-G.tif";
  state.Channels.resize(2);
  state.SlotChannel[csGreen] = 0;
  state.SlotChannel[csRed] = 1;
  return state;
}

TEST(DisplayStateTest, TwoChannelStateOnTheGlobalContrast) {
  // Channels at their defaults write no Channel lines, and unset slots write no lines.
  const std::string text = DisplayStateText(TwoChannelState(), false, ".");
  EXPECT_EQ(text, "File=" + ScramblePath("/data/cell-G.tif") +
                      "\nFrame=0\nContrast=10\nGreen=0\nGreen.Visible=1\nRed=1\nRed.Visible=1");
}

TEST(DisplayStateTest, RangesContrastAndCropLines) {
  TDisplayState state = TwoChannelState();
  state.Frame = 3;
  state.Contrast = 0.0005;
  // Gamma 0.8 is written as 800, in thousandths; the Contrast line holds the fraction times 1000,
  // so 0.0005 is written as 0,5.
  state.Channels[1] = {false, 120, 3400, 0.8};
  state.SlotVisible[csRed] = false;
  state.Crop = TCropDisplay{300, 200, 256, 128, 4510, true, 20, 4};
  const std::string base = "File=" + ScramblePath(state.FileName) +
                           "\nFrame=3\nContrast=0,5\nChannel-1.Min=120\nChannel-1.Max=3400\nChannel-1.Gamma=800"
                           "\nGreen=0\nGreen.Visible=1\nRed=1\nRed.Visible=0";
  // The main window's export never carries the crop lines, even with the crop window open.
  EXPECT_EQ(DisplayStateText(state, false, ","), base);
  EXPECT_EQ(
      DisplayStateText(state, true, ","),
      base + "\nCenter.X=300\nCenter.Y=200\nWidth=256\nHeight=128\nAngle=45,1\nScalebar Size=20\nScalebar Width=4");
  state.Crop->ScaleBarOn = false;
  state.Contrast = -0.001;
  const std::string withoutBar = DisplayStateText(state, true, ".");
  EXPECT_NE(withoutBar.find("Contrast=-1\n"), std::string::npos);
  EXPECT_EQ(withoutBar.find("Scalebar"), std::string::npos);
  // Rotation 4510 is written as 45.1, with the trailing zero dropped. With the bar off, the Angle
  // line ends the text.
  EXPECT_EQ(withoutBar.substr(withoutBar.size() - 11), "\nAngle=45.1");
}

TEST(DisplayStateTest, ScramblingTwiceGivesThePathBack) {
  // The paths cover Windows separators, non-ASCII letters, a character outside the BMP, spaces and
  // '=', and the empty string.
  for (const std::string path : {"/data/cell-G.tif", "C:\\Users\\Zoë\\Desktop\\细胞.nd2", "/tmp/😀/a b=c.png", ""}) {
    const std::string scrambled = ScramblePath(path);
    EXPECT_EQ(ScramblePath(scrambled), path);
    // The length in UTF-16 units is unchanged, so the surrogate pair in the emoji path survives
    // scrambling.
    EXPECT_EQ(Utf8ToUtf16(scrambled).size(), Utf8ToUtf16(path).size());
    if (!path.empty()) {
      EXPECT_NE(scrambled, path);
    }
    // No line feed can appear in the scrambled text.
    EXPECT_EQ(scrambled.find('\n'), std::string::npos);
  }
  // Characters below 32 become 32 - c.
  EXPECT_EQ(ScramblePath(std::string(1, '\x01')), std::string(1, '\x1F'));
}

TEST(DisplayStateTest, ReadsTheStateBack) {
  TDisplayState state = TwoChannelState();
  state.Frame = 2;
  state.Channels[0] = {false, 7, 900, 1.25};
  state.Crop = TCropDisplay{10, 20, 60, 70, 4501, true, 5, 3};
  // A round trip under a comma locale.
  const TSavedDisplayState saved = ReadDisplayStateText(DisplayStateText(state, true, ","), ",");
  EXPECT_EQ(saved.FileName, state.FileName);
  EXPECT_EQ(saved.Frame, 2);
  // Contrast=10 is read as 100 tenths per mille.
  EXPECT_EQ(saved.ContrastTenthsPerMille, 100);
  // Only channel 0 differs from the default, so it is the only entry; Channels is looked up by
  // channel index.
  ASSERT_EQ(saved.Channels.size(), 1u);
  EXPECT_EQ(saved.Channels.at(0).Min, 7);
  EXPECT_EQ(saved.Channels.at(0).Max, 900);
  EXPECT_EQ(saved.Channels.at(0).GammaPerMille, 1250);
  EXPECT_EQ(saved.SlotChannel[csGreen], 0);
  EXPECT_EQ(saved.SlotChannel[csRed], 1);
  EXPECT_EQ(saved.SlotChannel[csBlue], std::nullopt);
  EXPECT_EQ(saved.SlotVisible[csRed], 1);
  ASSERT_TRUE(saved.Crop);
  EXPECT_EQ(saved.Crop->CentreX, 10);
  EXPECT_EQ(saved.Crop->Height, 70);
  EXPECT_EQ(saved.Crop->Rotation, 4501);
  EXPECT_EQ(saved.Crop->ScaleBarMicrons, 5);
  EXPECT_EQ(saved.Crop->ScaleBarPixels, 3);
}

// Shows the reading rules: lines with no '=' are skipped, \r\n endings work, and values that fail
// to parse leave their field unset.
TEST(DisplayStateTest, ReadingRules) {
  const TSavedDisplayState saved = ReadDisplayStateText(
      "frame=4\r\nFRAME=9\nContrast=0.5\nno equals sign\nRED=x\nBlue=2\nchannel-1.min=5\nChannel-01.Max=9\n"
      "Channel-1.Gamma=1.5\nChannel-2.Max=99999999999\nWidth=5\nAngle=12",
      ",");
  EXPECT_EQ(saved.FileName, "");
  EXPECT_EQ(saved.Frame, 4);                   // names ignore case, the first line wins
  EXPECT_EQ(saved.ContrastTenthsPerMille, 5);  // written with a point, read under a comma locale
  EXPECT_EQ(saved.SlotChannel[csRed], std::nullopt);
  EXPECT_EQ(saved.SlotChannel[csBlue], 2);
  ASSERT_EQ(saved.Channels.size(), 1u);
  // Lower-case names are accepted, and the index keys the entry.
  EXPECT_EQ(saved.Channels.at(1).Min, 5);
  EXPECT_EQ(saved.Channels.at(1).Max, std::nullopt);  // "01" is not how an index is written
  // Channel-2.Max is too large to read, so channel 2 gets no entry, which is why the size is 1.
  EXPECT_EQ(saved.Channels.at(1).GammaPerMille, std::nullopt);
  // Without "Center.X" there are no crop values at all.
  EXPECT_FALSE(saved.Crop);

  // With no separator given, -1 is read as -10 tenths per mille.
  EXPECT_EQ(ReadDisplayStateText("Contrast=-1").ContrastTenthsPerMille, -10);
  // 12.34 degrees is read as 1234 hundredths.
  EXPECT_EQ(ReadDisplayStateText("Center.X=5\nAngle=12.34", ".").Crop->Rotation, 1234);
}

}  // namespace
}  // namespace orbelin
