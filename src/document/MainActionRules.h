#pragma once
// The main window's actions by name and the rules that enable, check and show
// them. The rules read a small snapshot of the window's state, so they are
// tested without widgets; the window copies their result onto its QActions
// after every change of that state.
#include <array>
#include <cstdint>
#include <string>

#include "document/ColorSlots.h"

namespace orbelin {

// In the order of the action table; the value is also the action's icon index.
enum TMainAction : uint8_t {
  acShowRed,
  acShowGreen,
  acShowBlue,
  acShowMagenta,
  acShowCyan,
  acShowYellow,
  acShowGray,
  acForceGrayScale,
  acShowSelector,
  acShowHistograms,
  acShowMask,
  acOpenFiles,
  acCloseFile,
  acSaveImage,
  acCopyImage,
  acCopyToClipboard,
  acExit,
  acAbout,
  acSelectFrame,
  acFirstFrame,
  acPrevFrame,
  acNextFrame,
  acLastFrame,
  acContrast,
  acZoomHalf,
  acShowResultForm,
  acSelectBackground,
  acNoBackgroundSub,
  acCropImage,
};
inline constexpr int kMainActionCount = acCropImage + 1;

// The show action of a colour slot (slots are stored Green, Red, Blue, ...).
TMainAction ShowActionOfSlot(TColorSlot slot);

// True for the actions that carry a check mark (the window makes them checkable).
bool HasCheckMark(TMainAction action);

// True for the four go-to actions whose texts say "position" instead of "frame".
bool IsNavigationAction(TMainAction action);

// The navigation texts read "position": the first "frame" becomes "position",
// then the first "Frame" becomes "Position" (case-sensitive).
std::string RenameFrameToPosition(std::string text);

// What the rules look at. Slots are in storage order (TColorSlot).
struct TActionRuleInput {
  int32_t ChannelCount = 0;  // 0: no image is open
  int32_t CurrentFrame = -1;
  int32_t FrameCount = 0;
  std::array<int32_t, kColorSlotCount> SlotChannel{-1, -1, -1, -1, -1, -1, -1};
  std::array<bool, kColorSlotCount> SlotVisible{true, true, true, true, true, true, true};
  bool ShowMask = false;
  bool ForceGray = false;
  bool ZoomHalf = false;
  bool CropWindowExists = false;
  bool SelectorShown = false;
  bool HistogramShown = false;
  int64_t TotalCellCount = 0;              // cells over all frames
  bool CurrentFrameHasBackground = false;  // some channel of the frame has a display background
};

struct TActionState {
  bool Enabled = true;
  bool Checked = false;  // meaningful only where HasCheckMark
  bool Visible = true;
};

using TMainActionStates = std::array<TActionState, kMainActionCount>;

// "Results..." and "Copy result to clipbaord": something to measure exists.
bool ResultActionsEnabled(int32_t channelCount, int64_t totalCellCount);

// The state of every action. The View menu's "Contrast" submenu follows
// acContrast's Enabled.
TMainActionStates MainActionStates(const TActionRuleInput& input);

// Caption of a contrast menu item: "Full range" for tag -1, else "High = %g%%"
// of tag / 100 ("High = 0.01%" for tag 1), whatever the user's locale.
std::string ContrastItemCaption(int32_t tag);

}  // namespace orbelin
