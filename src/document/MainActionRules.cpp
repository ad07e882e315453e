/*
 * Turns a snapshot of the main window's state into the enabled, checked and visible flags of every
 * main action, plus the small text helpers its menus use. MainActionStates starts from
 * TActionState's defaults, so an action it never touches, such as opening files or exit, stays
 * enabled and visible. It then derives each remaining flag from TActionRuleInput alone, without
 * asking the window for anything.
 */
#include "document/MainActionRules.h"

#include <charconv>

namespace orbelin {

TMainAction ShowActionOfSlot(TColorSlot slot) {
  // Indexed by slot in storage order, so Green comes first. slot must be below kColorSlotCount, as
  // the index is not checked.
  static constexpr std::array<TMainAction, kColorSlotCount> actions = {
      acShowGreen, acShowRed, acShowBlue, acShowMagenta, acShowCyan, acShowYellow, acShowGray};
  return actions[slot];
}

bool HasCheckMark(TMainAction action) {
  switch (action) {
    case acShowRed:
    case acShowGreen:
    case acShowBlue:
    case acShowMagenta:
    case acShowCyan:
    case acShowYellow:
    case acShowGray:
    case acForceGrayScale:
    case acShowSelector:
    case acShowHistograms:
    case acShowMask:
    case acZoomHalf:
      return true;
    default:
      return false;
  }
}

bool IsNavigationAction(TMainAction action) {
  return action == acFirstFrame || action == acPrevFrame || action == acNextFrame || action == acLastFrame;
}

namespace {

void ReplaceFirst(std::string& text, const std::string& what, const std::string& by) {
  const auto at = text.find(what);
  // Only the first match changes, and a text without a match comes back unchanged.
  if (at != std::string::npos) text.replace(at, what.size(), by);
}

}  // namespace

std::string RenameFrameToPosition(std::string text) {
  ReplaceFirst(text, "frame", "position");
  ReplaceFirst(text, "Frame", "Position");
  return text;
}

bool ResultActionsEnabled(int32_t channelCount, int64_t totalCellCount) {
  return channelCount > 0 && totalCellCount > 0;
}

TMainActionStates MainActionStates(const TActionRuleInput& input) {
  TMainActionStates states{};
  const bool open = input.ChannelCount > 0;

  for (int slot = 0; slot < kColorSlotCount; ++slot) {
    auto& state = states[ShowActionOfSlot(static_cast<TColorSlot>(slot))];
    const bool hasChannel = open && input.SlotChannel[slot] >= 0;
    state.Enabled = hasChannel;
    // Checked follows SlotVisible whether or not an image is open or the slot has a channel.
    state.Checked = input.SlotVisible[slot];
    // Green, red and blue stay in sight as the usual three; the others appear with a channel.
    if (slot >= csMagenta) state.Visible = hasChannel;
  }

  states[acForceGrayScale].Checked = input.ForceGray;
  states[acShowSelector].Checked = input.SelectorShown;
  states[acShowHistograms].Checked = input.HistogramShown;
  states[acZoomHalf].Checked = input.ZoomHalf;
  states[acShowMask].Checked = input.ShowMask;
  states[acShowMask].Enabled = open;

  states[acCloseFile].Enabled = open;
  states[acSaveImage].Enabled = open;
  states[acSelectFrame].Enabled = open;
  // Both wait for the crop window to go: it owns the picture while it is open.
  states[acCropImage].Enabled = open && !input.CropWindowExists;
  states[acCopyImage].Enabled = open && !input.CropWindowExists;

  const bool hasEarlier = open && input.CurrentFrame > 0;
  // With 3 frames and frame 2 shown, 2 < 2 fails and Next and Last are disabled; with no image
  // open both pairs are off.
  const bool hasLater = open && input.CurrentFrame < input.FrameCount - 1;
  states[acFirstFrame].Enabled = hasEarlier;
  states[acPrevFrame].Enabled = hasEarlier;
  states[acNextFrame].Enabled = hasLater;
  states[acLastFrame].Enabled = hasLater;

  // Depends on the mask alone, not on whether an image is open.
  states[acContrast].Enabled = !input.ShowMask;

  const bool results = ResultActionsEnabled(input.ChannelCount, input.TotalCellCount);
  states[acShowResultForm].Enabled = results;
  states[acCopyToClipboard].Enabled = results;

  // The display background pair is kept but never shown to the user.
  states[acSelectBackground].Visible = false;
  states[acSelectBackground].Enabled = open && !input.ShowMask;
  states[acNoBackgroundSub].Visible = false;
  // Needs at least one frame and a display background in the current one; unlike its partner it
  // does not test ChannelCount.
  states[acNoBackgroundSub].Enabled = !input.ShowMask && input.FrameCount >= 1 && input.CurrentFrameHasBackground;
  return states;
}

std::string ContrastItemCaption(int32_t tag) {
  if (tag < 0) return "Full range";
  // to_chars gives the shortest form, as %g does here, but always with a point.
  char digits[32];
  // tag 1 gives 0.01 and "High = 0.01%", tag 250 gives "High = 2.5%". to_chars ignores the locale,
  // so the decimal point never becomes a comma.
  const auto end = std::to_chars(digits, digits + sizeof digits, tag / 100.0).ptr;
  return "High = " + std::string(digits, end) + "%";
}

}  // namespace orbelin
