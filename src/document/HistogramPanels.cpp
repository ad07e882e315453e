/*
 * Holds the histogram window's per-channel panels together with the layout arithmetic that sizes
 * them. Rebuild makes fresh panels and returns a client height, and Resize derives the panel
 * height back from a client height. Both overwrite the shared panel height, and each panel image
 * is that height minus kHistogramImageTop.
 */
#include "document/HistogramPanels.h"

#include <algorithm>

namespace orbelin {

namespace {

// (red, green, blue) of each slot in storage order.
constexpr std::array<TPanelRgb, kColorSlotCount> kSlotColours = {{
    {0, 255, 0},      // Green
    {255, 0, 0},      // Red
    {0, 0, 255},      // Blue
    {255, 0, 255},    // Magenta
    {0, 255, 255},    // Cyan
    {255, 255, 0},    // Yellow
    {255, 255, 255},  // Gray
}};

}  // namespace

int32_t RebuiltPanelHeight(int32_t count, int32_t panelHeight) {
  // The product is taken in 64 bits so that it cannot overflow. Example: 10 panels of 144 make
  // 1440, which exceeds 1000, so the height becomes 1000 / 10 = 100.
  if (count > 0 && int64_t{count} * panelHeight > kHistogramPanelsHeightLimit)
    return kHistogramPanelsHeightLimit / count;
  return panelHeight;
}

int32_t HistogramClientHeight(int32_t count, int32_t panelHeight) {
  // Three panels of 144 give 3 × 144 + 8 = 440; zero panels still reserve one panel height.
  return std::max(count, 1) * panelHeight + kHistogramBottomMargin;
}

int32_t HistogramMinimumWindowHeight(int32_t count, int32_t chromeHeight) {
  return std::max(count, 1) * kHistogramMinimumPanelHeight + chromeHeight + kHistogramBottomMargin;
}

int32_t PanelHeightForClient(int32_t clientHeight, int32_t count) {
  // This inverts HistogramClientHeight: (440 - 8) / 3 gives back 144, with the integer division
  // dropping any remainder.
  return (clientHeight - kHistogramBottomMargin) / std::max(count, 1);
}

// Each slot whose channel matches contributes its colour by component-wise maximum, so Green
// (0,255,0) and Red (255,0,0) give (255,255,0); a channel in no slot gets a default TPanelRgb.
TPanelRgb PanelColour(const std::array<int32_t, kColorSlotCount>& slotChannels, int32_t channel) {
  TPanelRgb colour{0, 0, 0};
  bool shown = false;
  for (size_t s = 0; s < kColorSlotCount; ++s) {
    if (slotChannels[s] != channel) continue;
    shown = true;
    colour.Red = std::max(colour.Red, kSlotColours[s].Red);
    colour.Green = std::max(colour.Green, kSlotColours[s].Green);
    colour.Blue = std::max(colour.Blue, kSlotColours[s].Blue);
  }
  return shown ? colour : TPanelRgb{};
}

int32_t THistogramPanels::Rebuild(int32_t count, int32_t width) {
  // A negative count makes no panels.
  count = std::max(count, 0);
  // The height is shrunk before the panels are made, so their images already use it.
  panelHeight_ = RebuiltPanelHeight(count, panelHeight_);
  panels_.clear();
  panels_.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) panels_.emplace_back(i, width, PanelImageHeight(panelHeight_), global_);
  return HistogramClientHeight(count, panelHeight_);
}

std::vector<int32_t> THistogramPanels::Resize(int32_t clientWidth, int32_t clientHeight) {
  // The height is updated first because each panel's new image height is derived from it.
  panelHeight_ = PanelHeightForClient(clientHeight, Count());
  std::vector<int32_t> changed;
  for (int32_t i = 0; i < Count(); ++i)
    if ((*this)[i].SetPanelSize(PanelImageWidth(clientWidth), PanelImageHeight(panelHeight_)) != hcNone)
      changed.push_back(i);
  return changed;
}

void THistogramPanels::ShowFrame(const std::vector<const THistogram*>& histograms) {
  // Panels beyond the end of the vector get nullptr.
  for (int32_t i = 0; i < Count(); ++i)
    (*this)[i].SetSource(static_cast<size_t>(i) < histograms.size() ? histograms[static_cast<size_t>(i)] : nullptr);
}

void THistogramPanels::RefreshColours(const std::array<int32_t, kColorSlotCount>& slotChannels) {
  for (THistogramPanel& panel : panels_) panel.SetColour(PanelColour(slotChannels, panel.ChannelIndex()));
}

THistogramChanges THistogramPanels::SetGlobal(TGlobalContrast global) {
  // The global value is stored before the panels are reset, so they all reset to the new value.
  global_ = global;
  for (THistogramPanel& panel : panels_) panel.SetGlobal(global);
  return ResetAllToGlobal();
}

THistogramChanges THistogramPanels::ResetAllToGlobal() {
  THistogramChanges changes = hcNone;
  // The change flags of all panels are OR-ed together.
  for (THistogramPanel& panel : panels_) changes |= panel.UseGlobalSetting(true);
  return changes;
}

THistogramChanges THistogramPanels::ResetAllGamma() {
  THistogramChanges changes = hcNone;
  for (THistogramPanel& panel : panels_) changes |= panel.SetGamma(1);
  return changes;
}

THistogramMenuState THistogramPanels::MenuState(int32_t menuChannel) const {
  THistogramMenuState state;
  if (Contains(menuChannel)) {
    const THistogramPanel& panel = (*this)[menuChannel];
    state.Reset = !panel.UseGlobal();
    // Reset gamma is enabled only when the panel has its own setting and its gamma differs from 1.
    state.ResetGamma = state.Reset && panel.Gamma() != 1;
    state.Presets = true;
  }
  for (const THistogramPanel& panel : panels_) {
    if (panel.UseGlobal()) continue;
    state.ResetAll = true;
    if (panel.Gamma() != 1) state.ResetAllGamma = true;
  }
  return state;
}

}  // namespace orbelin
