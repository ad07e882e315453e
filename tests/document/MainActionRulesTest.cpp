/*
 * Tests MainActionStates, which turns a TActionRuleInput snapshot of the window into Enabled,
 * Visible and Checked flags for every TMainAction. It also tests the small helpers next to it:
 * mapping a color slot to its show action, renaming frame texts to position texts and captioning
 * the contrast items. Each test builds an input, usually from OpenImage, changes one field, and
 * checks the flags of the actions it touches.
 */
#include "document/MainActionRules.h"

#include <gtest/gtest.h>

namespace orbelin {
namespace {

// Two channels, with green on channel 0 and red on channel 1. The other slots keep their default,
// which the tests treat as no channel.
TActionRuleInput OpenImage(int32_t frames, int32_t current) {
  TActionRuleInput input;
  input.ChannelCount = 2;
  input.FrameCount = frames;
  input.CurrentFrame = current;
  input.SlotChannel[csGreen] = 0;
  input.SlotChannel[csRed] = 1;
  return input;
}

TEST(MainActionStates, WithoutImageOnlyTheFileAndViewChoicesAreOpen) {
  // An empty input stands for no open image.
  const auto states = MainActionStates({});
  for (TColorSlot slot : {csGreen, csRed, csBlue, csMagenta, csCyan, csYellow, csGray})
    EXPECT_FALSE(states[ShowActionOfSlot(slot)].Enabled) << slot;
  // Red, green and blue stay in sight but are disabled; the other four color items and the
  // background items are hidden.
  for (TMainAction shown : {acShowRed, acShowGreen, acShowBlue}) EXPECT_TRUE(states[shown].Visible);
  for (TMainAction hidden :
       {acShowMagenta, acShowCyan, acShowYellow, acShowGray, acSelectBackground, acNoBackgroundSub})
    EXPECT_FALSE(states[hidden].Visible) << int(hidden);
  for (TMainAction off : {acCloseFile, acSaveImage, acCopyImage, acCropImage, acSelectFrame, acFirstFrame, acPrevFrame,
                          acNextFrame, acLastFrame, acShowMask, acShowResultForm, acCopyToClipboard})
    EXPECT_FALSE(states[off].Enabled) << int(off);
  for (TMainAction on :
       {acOpenFiles, acExit, acAbout, acContrast, acForceGrayScale, acZoomHalf, acShowSelector, acShowHistograms})
    EXPECT_TRUE(states[on].Enabled) << int(on);
}

TEST(MainActionStates, ShowActionsFollowTheirSlots) {
  auto input = OpenImage(1, 0);
  // Giving cyan a channel makes its item both visible and enabled. Checked follows SlotVisible, so
  // red is enabled but unchecked.
  input.SlotChannel[csCyan] = 1;  // two slots may show one channel
  input.SlotVisible[csRed] = false;
  const auto states = MainActionStates(input);
  EXPECT_TRUE(states[acShowGreen].Enabled);
  EXPECT_TRUE(states[acShowGreen].Checked);
  EXPECT_TRUE(states[acShowRed].Enabled);
  EXPECT_FALSE(states[acShowRed].Checked);
  EXPECT_FALSE(states[acShowBlue].Enabled);  // no channel, still in sight
  EXPECT_TRUE(states[acShowBlue].Visible);
  EXPECT_TRUE(states[acShowCyan].Visible);
  EXPECT_TRUE(states[acShowCyan].Enabled);
  EXPECT_FALSE(states[acShowMagenta].Visible);
  EXPECT_FALSE(states[acShowGray].Visible);
}

TEST(MainActionStates, NavigationAtEitherEndAndWithOneFrame) {
  struct TCase {
    int32_t frames, current;
    bool backward, forward;
  } cases[] = {{3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}, {1, 0, false, false}};
  for (const auto& c : cases) {
    const auto states = MainActionStates(OpenImage(c.frames, c.current));
    EXPECT_EQ(states[acFirstFrame].Enabled, c.backward) << c.frames << " " << c.current;
    EXPECT_EQ(states[acPrevFrame].Enabled, c.backward);
    EXPECT_EQ(states[acNextFrame].Enabled, c.forward);
    EXPECT_EQ(states[acLastFrame].Enabled, c.forward);
    EXPECT_TRUE(states[acSelectFrame].Enabled);
  }
}

TEST(MainActionStates, CheckMarksFollowTheDisplayOptions) {
  auto input = OpenImage(1, 0);
  input.ForceGray = input.ZoomHalf = input.ShowMask = input.SelectorShown = input.HistogramShown = true;
  const auto on = MainActionStates(input);
  for (TMainAction action : {acForceGrayScale, acZoomHalf, acShowMask, acShowSelector, acShowHistograms})
    EXPECT_TRUE(on[action].Checked) << int(action);
  const auto off = MainActionStates(OpenImage(1, 0));
  for (TMainAction action : {acForceGrayScale, acZoomHalf, acShowMask, acShowSelector, acShowHistograms})
    EXPECT_FALSE(off[action].Checked) << int(action);
  // With every option on, no action without a check mark ends up Checked.
  for (int action = 0; action < kMainActionCount; ++action) {
    if (!HasCheckMark(TMainAction(action))) {
      EXPECT_FALSE(on[action].Checked) << action;
    }
  }
}

TEST(MainActionStates, MaskModeTurnsContrastAndBackgroundOff) {
  auto input = OpenImage(2, 0);
  // Without this flag the no-background-subtraction item would be disabled here anyway, so the
  // test could not show mask mode turning it off.
  input.CurrentFrameHasBackground = true;
  EXPECT_TRUE(MainActionStates(input)[acContrast].Enabled);
  EXPECT_TRUE(MainActionStates(input)[acNoBackgroundSub].Enabled);
  input.ShowMask = true;
  const auto states = MainActionStates(input);
  EXPECT_FALSE(states[acContrast].Enabled);
  EXPECT_FALSE(states[acSelectBackground].Enabled);
  EXPECT_FALSE(states[acNoBackgroundSub].Enabled);
  EXPECT_TRUE(states[acShowMask].Enabled);
}

TEST(MainActionStates, CropWindowHoldsBackCropAndCopyImage) {
  auto input = OpenImage(1, 0);
  EXPECT_TRUE(MainActionStates(input)[acCropImage].Enabled);
  EXPECT_TRUE(MainActionStates(input)[acCopyImage].Enabled);
  input.CropWindowExists = true;
  const auto states = MainActionStates(input);
  EXPECT_FALSE(states[acCropImage].Enabled);
  EXPECT_FALSE(states[acCopyImage].Enabled);
  EXPECT_TRUE(states[acSaveImage].Enabled);
  EXPECT_TRUE(states[acCloseFile].Enabled);
}

TEST(MainActionStates, ResultActionsNeedAnImageAndACell) {
  struct TCase {
    int32_t channels;
    int64_t cells;
    bool enabled;
  } cases[] = {{0, 0, false}, {0, 3, false}, {2, 0, false}, {2, 1, true}};
  for (const auto& c : cases) {
    TActionRuleInput input = OpenImage(1, 0);
    input.ChannelCount = c.channels;
    input.TotalCellCount = c.cells;
    const auto states = MainActionStates(input);
    EXPECT_EQ(states[acShowResultForm].Enabled, c.enabled) << c.channels << " " << c.cells;
    EXPECT_EQ(states[acCopyToClipboard].Enabled, c.enabled);
  }
}

TEST(MainActionStates, SlotsMapToTheirShowActions) {
  EXPECT_EQ(ShowActionOfSlot(csGreen), acShowGreen);
  EXPECT_EQ(ShowActionOfSlot(csRed), acShowRed);
  EXPECT_EQ(ShowActionOfSlot(csGray), acShowGray);
}

TEST(RenameFrameToPosition, NavigationTextsSayPosition) {
  struct TCase {
    const char* before;
    const char* after;
  } cases[] = {
      {"Go to first frame", "Go to first position"},
      {"Go to the first frame.", "Go to the first position."},
      {"Go to previous frame", "Go to previous position"},
      {"Frame by frame", "Position by position"},  // one of each spelling
      {"frame frame", "position frame"},           // first occurrence only
      {"FRAME", "FRAME"},                          // case-sensitive
  };
  // Both "Frame" and "frame" are replaced, only the first match is, and other casings are left
  // alone.
  for (const auto& c : cases) EXPECT_EQ(RenameFrameToPosition(c.before), c.after);
  // The four moves count as navigation; the frame selector does not.
  EXPECT_TRUE(IsNavigationAction(acLastFrame));
  EXPECT_FALSE(IsNavigationAction(acSelectFrame));
}

TEST(ContrastItemCaption, TheTwelveCaptions) {
  // The tag is in hundredths of a percent, so 1 is 0.01% and 1000 is 10%. Trailing zeros are
  // dropped (10 is 0.1%), and -1 means full range.
  const std::pair<int32_t, const char*> cases[] = {{-1, "Full range"},  {0, "High = 0%"},    {1, "High = 0.01%"},
                                                   {2, "High = 0.02%"}, {5, "High = 0.05%"}, {10, "High = 0.1%"},
                                                   {20, "High = 0.2%"}, {50, "High = 0.5%"}, {100, "High = 1%"},
                                                   {200, "High = 2%"},  {500, "High = 5%"},  {1000, "High = 10%"}};
  for (const auto& [tag, caption] : cases) EXPECT_EQ(ContrastItemCaption(tag), caption);
}

}  // namespace
}  // namespace orbelin
