/*
 * Restores a view from the display state saved in a PNG's text, through the abstract
 * TDisplayStateTarget, and stops nested restores from going round in a circle. RestoreDisplayState
 * reads and parses the text and checks the shared visit set with MayRestore. It then lists the PNG
 * while ApplyDisplayState runs and erases it on both exits. ApplyDisplayState wraps
 * ApplyInBrackets in the display and view brackets, and ApplyInBrackets opens the named file
 * before frame, contrast, ranges, slots and crop. Paths are compared by RestoreVisitKey so that
 * different spellings of one file meet.
 */
#include "document/DisplayStateRestore.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/PngDisplayState.h"

namespace orbelin {
namespace {

void ApplyChannelRanges(const TSavedDisplayState& state, TDisplayStateTarget& target) {
  const int32_t count = target.ChannelCount();
  for (const auto& [channel, saved] : state.Channels) {
    // Saved channels outside 0..count-1 are skipped, e.g. channel 3 of a state applied to a
    // two-channel image.
    if (channel < 0 || channel >= count) continue;
    if (saved.Min) target.SetDisplayMin(channel, *saved.Min);
    if (saved.Max) target.SetDisplayMax(channel, *saved.Max);
    // Gamma is kept in thousandths: 1500 becomes 1.5.
    if (saved.GammaPerMille) target.SetGamma(channel, *saved.GammaPerMille / 1000.0);
  }
}

void ApplySlots(const TSavedDisplayState& state, TDisplayStateTarget& target) {
  const int32_t count = target.ChannelCount();
  for (int slot = 0; slot < kColorSlotCount; ++slot) {
    const std::optional<int32_t>& channel = state.SlotChannel[static_cast<size_t>(slot)];
    // Every slot is written, so a slot missing from the state or naming a channel >= count gets
    // -1; std::max turns any negative saved channel into -1, e.g. -7 becomes -1.
    target.SetSlotChannel(slot, channel && *channel < count ? std::max(*channel, -1) : -1);
  }
  for (int slot = 0; slot < kColorSlotCount; ++slot) {
    const std::optional<int32_t>& visible = state.SlotVisible[static_cast<size_t>(slot)];
    // Slots the state does not name keep their current visibility; any non-zero value means
    // visible.
    if (visible) target.SetSlotVisible(slot, *visible != 0);
  }
}

void ApplyCrop(const TSavedCrop& crop, TDisplayStateTarget& target) {
  target.PrepareCropWindow();
  target.BeginCropChange();
  // The crop bracket is closed on an error as well, then the error goes on.
  try {
    target.SetCropCentreX(crop.CentreX);
    if (crop.CentreY) target.SetCropCentreY(*crop.CentreY);
    if (crop.Width) target.SetCropWidth(*crop.Width);
    if (crop.Height) target.SetCropHeight(*crop.Height);
    if (crop.Rotation) target.SetCropRotation(*crop.Rotation);
    // Without a saved micron length the scale bar is switched off, so a bar shown before the
    // restore does not stay.
    if (crop.ScaleBarMicrons) {
      target.SetScaleBarOn(true);
      target.SetScaleBarMicrons(*crop.ScaleBarMicrons);
      if (crop.ScaleBarPixels) target.SetScaleBarPixels(*crop.ScaleBarPixels);
    } else {
      target.SetScaleBarOn(false);
    }
  } catch (...) {
    target.EndCropChangeAndShow();
    throw;
  }
  target.EndCropChangeAndShow();
}

bool ApplyInBrackets(const TSavedDisplayState& state, TDisplayStateTarget& target) {
  target.OpenFile(state.FileName);
  // Opened but no channel: nothing else can be applied.
  if (target.ChannelCount() == 0) return false;
  if (state.Frame) target.GoToFrame(*state.Frame);
  // Contrast is kept in ten-thousandths: 2500 becomes 0.25.
  if (state.ContrastTenthsPerMille) target.SetContrast(*state.ContrastTenthsPerMille / 10000.0);
  if (target.HasHistogramPanels()) ApplyChannelRanges(state, target);
  ApplySlots(state, target);
  if (state.Crop) ApplyCrop(*state.Crop, target);
  return true;
}

}  // namespace

bool TDisplayStateTarget::FileExists(const std::string& path) const {
  std::error_code error;
  // The error_code overload does not throw; a directory or an unreadable path counts as missing.
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool ApplyDisplayState(const TSavedDisplayState& state, TDisplayStateTarget& target) {
  // Returns before any bracket is opened, so the target is untouched.
  if (!target.FileExists(state.FileName)) return false;
  target.BeginDisplayUpdate();
  target.BeginViewUpdate();
  bool applied = false;
  try {
    applied = ApplyInBrackets(state, target);
  } catch (...) {
    // Closed view first, then display, on the error path just as on the normal one.
    target.EndViewUpdate();
    target.EndDisplayUpdate();
    throw;
  }
  target.EndViewUpdate();
  target.EndDisplayUpdate();
  return applied;
}

std::string RestoreVisitKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  // When canonicalisation fails the path as given is the key.
  return error ? path : canonical.string();
}

bool MayRestore(const TRestoreVisits& visits, const std::string& png, const std::string& namedFile) {
  const std::string pngKey = RestoreVisitKey(png);
  const std::string namedKey = RestoreVisitKey(namedFile);
  // A state naming its own PNG gives equal keys and is refused; a named file already in visits
  // means a chain leading back to a PNG being restored.
  return !visits.contains(pngKey) && namedKey != pngKey && !visits.contains(namedKey);
}

bool RestoreDisplayState(const std::string& png, TDisplayStateTarget& target, TRestoreVisits& visits) {
  const std::optional<std::string> text = ReadPngDisplayState(png);
  if (!text) return false;
  const TSavedDisplayState state = ReadDisplayStateText(*text);
  if (!MayRestore(visits, png, state.FileName)) return false;
  const std::string key = RestoreVisitKey(png);
  // Listed while the state is applied, so a nested restore reached through OpenFile sees it;
  // erased on both exits so that a later restore of the same PNG may run.
  visits.insert(key);
  bool restored = false;
  try {
    restored = ApplyDisplayState(state, target);
  } catch (...) {
    visits.erase(key);
    throw;
  }
  visits.erase(key);
  return restored;
}

}  // namespace orbelin
