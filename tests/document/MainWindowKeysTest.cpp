/*
 * Tests the key and slideshow helpers of the main window. These are pure functions that step the
 * slideshow interval through fixed bands, describe the interval, pick the next slideshow frame,
 * and map a key with its modifiers and a TKeyContext to a TKeyCommand. Each test compares return
 * values against a table of cases.
 */
#include "document/MainWindowKeys.h"

#include <gtest/gtest.h>

#include <limits>

namespace orbelin {
namespace {

TEST(SlideshowInterval, EveryBandStepsAsTheKeysSay) {
  struct TCase {
    int32_t from, shorter, longer;
  } cases[] = {
      {5, 5, 15},         {10, 10, 20},       {11, 1, 21},        {100, 90, 120},
      {101, 81, 121},     {200, 180, 250},    {201, 151, 251},    {500, 450, 600},
      {501, 401, 601},    {1000, 900, 1200},  {1001, 801, 1201},  {2000, 1800, 2500},
      {2001, 1501, 2501}, {5000, 4500, 6000}, {5001, 4001, 6001}, {20000, 19000, 21000},
  };
  // Shortening uses the step of the band a value ends, and lengthening the step of the band it
  // starts. For example, 100 shortens by 10 to 90 but lengthens by 20 to 120. 10 and 5 stay put,
  // because a step of 10 would bring them to 0 or below.
  for (const auto& c : cases) {
    EXPECT_EQ(ShorterSlideshowInterval(c.from), c.shorter) << c.from;
    EXPECT_EQ(LongerSlideshowInterval(c.from), c.longer) << c.from;
  }
}

TEST(SlideshowInterval, NeverWrapsAround) {
  const int32_t largest = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(LongerSlideshowInterval(largest), largest);
  // Near the top of the range the result is clamped instead of overflowing into a negative number.
  EXPECT_GT(LongerSlideshowInterval(largest - 1000), 0);
}

TEST(SlideshowInterval, StatusText) { EXPECT_EQ(TimerIntervalText(4500), "Timer interval is set to 4500 ms."); }

TEST(SlideshowInterval, TicksWrapToTheFirstFrameAndStopWithoutFrames) {
  // With 3 as the second argument the third advances by one and wraps from 2 to 0. A second
  // argument of 1 or a first argument of 0 gives -1.
  EXPECT_EQ(NextSlideshowFrame(2, 3, 0), 1);
  EXPECT_EQ(NextSlideshowFrame(2, 3, 2), 0);
  EXPECT_EQ(NextSlideshowFrame(2, 1, 0), -1);
  EXPECT_EQ(NextSlideshowFrame(0, 3, 0), -1);
}

TEST(MainWindowKeyCommand, DecidesInTheOrderOfTheRules) {
  const TKeyModifiers none;
  // The first field is shift, as the shift and ctrlAlt values show.
  const TKeyModifiers ctrlAlt{false, true, true};
  const TKeyModifiers ctrlAltShift{true, true, true};
  const TKeyModifiers shift{true, false, false};
  TKeyContext open;
  open.ChannelCount = 1;
  TKeyContext selected = open;
  selected.SelectedIsCellOutline = true;
  TKeyContext selectedBusy = selected;
  selectedBusy.Busy = true;
  TKeyContext selectedInMask = selected;
  selectedInMask.ShowMask = true;
  TKeyContext drawing = open;
  drawing.DrawingOutline = true;
  TKeyContext drawingBusy = drawing;
  drawingBusy.Busy = true;
  // Built from selected, so the zero channel count is the only difference.
  TKeyContext closed = selected;
  closed.ChannelCount = 0;

  using K = TWindowKey;
  using C = TKeyCommand;
  struct TCase {
    const char* what;
    K key;
    TKeyModifiers modifiers;
    TKeyContext context;
    C command;
  } cases[] = {
      {"delete a selected cell", K::Delete, none, selected, C::DeleteSelectedCell},
      {"busy: delete does nothing", K::Delete, none, selectedBusy, C::PassThrough},
      {"shift+delete is not the cell delete", K::Delete, shift, selected, C::PassThrough},
      {"mask mode keeps the cells", K::Delete, none, selectedInMask, C::PassThrough},
      {"nothing selected", K::Delete, none, open, C::PassThrough},
      {"delete while drawing cancels", K::Delete, none, drawing, C::CancelDrawing},
      {"escape while drawing cancels", K::Escape, none, drawing, C::CancelDrawing},
      {"busy: drawing is left alone", K::Escape, none, drawingBusy, C::PassThrough},
      {"escape otherwise passes", K::Escape, none, open, C::PassThrough},
      {"ctrl+alt+enter", K::Enter, ctrlAlt, open, C::ToggleSlideshow},
      {"ctrl+alt+comma", K::Comma, ctrlAlt, open, C::ShortenInterval},
      {"ctrl+alt+period", K::Period, ctrlAlt, open, C::LengthenInterval},
      {"shift spoils the chord", K::Period, ctrlAltShift, open, C::PassThrough},
      {"comma alone", K::Comma, none, open, C::PassThrough},
      {"other key", K::Other, ctrlAlt, open, C::PassThrough},
      {"no image: every key passes", K::Delete, none, closed, C::PassThrough},
      {"no image: slideshow keys pass", K::Enter, ctrlAlt, closed, C::PassThrough},
  };
  // The busy and no-image cases win over the drawing and selection cases, and shift added to the
  // Ctrl+Alt chord also gives pass-through.
  for (const auto& c : cases) EXPECT_EQ(MainWindowKeyCommand(c.key, c.modifiers, c.context), c.command) << c.what;
}

}  // namespace
}  // namespace orbelin
