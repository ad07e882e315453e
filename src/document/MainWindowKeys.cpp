/*
 * Decides which command a key release triggers in the main window, and steps the slideshow's timer
 * interval and frame, all from plain values.
 */
#include "document/MainWindowKeys.h"

#include <limits>

namespace orbelin {

TKeyCommand MainWindowKeyCommand(TWindowKey key, TKeyModifiers modifiers, const TKeyContext& context) {
  if (context.ChannelCount == 0) return TKeyCommand::PassThrough;
  const bool noModifier = !modifiers.Shift && !modifiers.Alt && !modifiers.Ctrl;
  // Tested before the drawing case, so Delete on a selected outline deletes the cell even while an
  // outline is being drawn. When busy, the key passes on instead of being consumed.
  if (key == TWindowKey::Delete && noModifier && !context.ShowMask && context.SelectedIsCellOutline)
    return context.Busy ? TKeyCommand::PassThrough : TKeyCommand::DeleteSelectedCell;
  if (context.DrawingOutline && (key == TWindowKey::Delete || key == TWindowKey::Escape))
    return context.Busy ? TKeyCommand::PassThrough : TKeyCommand::CancelDrawing;
  if (!(modifiers.Ctrl && modifiers.Alt && !modifiers.Shift)) return TKeyCommand::PassThrough;
  switch (key) {
    case TWindowKey::Enter:
      return TKeyCommand::ToggleSlideshow;
    case TWindowKey::Comma:
      return TKeyCommand::ShortenInterval;
    case TWindowKey::Period:
      return TKeyCommand::LengthenInterval;
    default:
      return TKeyCommand::PassThrough;
  }
}

int32_t ShorterSlideshowInterval(int32_t i) {
  // Steps by band: 5000 becomes 4500, 1000 becomes 900, 20 becomes 10; 10 and below stay as they
  // are.
  if (i > 5000) return i - 1000;
  if (i > 2000) return i - 500;
  if (i > 1000) return i - 200;
  if (i > 500) return i - 100;
  if (i > 200) return i - 50;
  if (i > 100) return i - 20;
  if (i > 10) return i - 10;
  return i;
}

int32_t LongerSlideshowInterval(int32_t i) {
  // Here a band starts at its lower bound rather than above it, so 5000 grows to 6000 but 4999
  // grows to 5499.
  const int32_t step = i >= 5000   ? 1000
                       : i >= 2000 ? 500
                       : i >= 1000 ? 200
                       : i >= 500  ? 100
                       : i >= 200  ? 50
                       : i >= 100  ? 20
                                   : 10;
  // A held key must not wrap the interval round to a negative value.
  return i > std::numeric_limits<int32_t>::max() - step ? i : i + step;
}

std::string TimerIntervalText(int32_t milliseconds) {
  return "Timer interval is set to " + std::to_string(milliseconds) + " ms.";
}

int32_t NextSlideshowFrame(int32_t channelCount, int32_t frameCount, int32_t currentFrame) {
  if (channelCount < 1 || frameCount < 2) return -1;
  // Wraps to 0 after the last frame; with current frame -1 the first tick shows frame 0.
  return currentFrame + 1 < frameCount ? currentFrame + 1 : 0;
}

}  // namespace orbelin
