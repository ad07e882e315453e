#pragma once
// What the main window does with a released key, and the slideshow that two of
// its keys tune. Stated over plain values so that they are tested without a
// window; the window maps its key events onto TWindowKey and runs the command.
#include <cstdint>
#include <string>

namespace orbelin {

// The keys the window looks at; everything else is Other.
enum class TWindowKey : uint8_t { Delete, Escape, Enter, Comma, Period, Other };

struct TKeyModifiers {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
};

struct TKeyContext {
  int32_t ChannelCount = 0;  // 0: no image, every key passes
  bool ShowMask = false;
  bool SelectedIsCellOutline = false;  // the ROI group's selection is a cell's outline
  bool DrawingOutline = false;         // a new outline is being drawn
  bool Busy = false;
};

// Every command but PassThrough consumes the key.
enum class TKeyCommand : uint8_t {
  PassThrough,
  DeleteSelectedCell,  // then re-analyse the current frame and update the result actions
  CancelDrawing,
  ToggleSlideshow,
  ShortenInterval,
  LengthenInterval,
};

TKeyCommand MainWindowKeyCommand(TWindowKey key, TKeyModifiers modifiers, const TKeyContext& context);

inline constexpr int32_t kSlideshowStartInterval = 200;  // ms, the timer starts off

// Ctrl+Alt+Comma: shorter by a step that grows with the interval, never below 10 ms.
int32_t ShorterSlideshowInterval(int32_t milliseconds);
// Ctrl+Alt+Period: longer by the step of the band the interval is in.
int32_t LongerSlideshowInterval(int32_t milliseconds);
// "Timer interval is set to 200 ms."
std::string TimerIntervalText(int32_t milliseconds);

// The frame a slideshow tick shows (after the last comes the first), or -1
// when there is nothing to step through and the timer stays stopped.
int32_t NextSlideshowFrame(int32_t channelCount, int32_t frameCount, int32_t currentFrame);

}  // namespace orbelin
