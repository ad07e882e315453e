#pragma once
// The histogram window's state without its widgets: one panel per channel,
// the histogram scale, the panel height and its rules, the popup menu's
// presets and enable rules, and the operations that touch every panel.
#include <array>
#include <cstdint>
#include <vector>

#include "document/ColorSlots.h"
#include "document/HistogramPanel.h"

namespace orbelin {

// Layout of a panel in the window's client area, in pixels.
inline constexpr int32_t kHistogramImageLeft = 8;
inline constexpr int32_t kHistogramImageTop = 24;  // the label and the buttons sit above the image
inline constexpr int32_t kHistogramSideMargins = 16;
inline constexpr int32_t kHistogramBottomMargin = 8;
inline constexpr int32_t kHistogramDefaultImageHeight = 120;
inline constexpr int32_t kHistogramMinimumPanelHeight = 120;  // per channel, for the minimum window height
inline constexpr int32_t kHistogramPanelsHeightLimit = 1000;  // a rebuild shrinks panels to fit this

// Panel height of a fresh window: the image plus the strip above it.
inline constexpr int32_t kHistogramDefaultPanelHeight = kHistogramImageTop + kHistogramDefaultImageHeight;

// After a rebuild for count channels: shrunk so that all panels fit 1000 pixels.
int32_t RebuiltPanelHeight(int32_t count, int32_t panelHeight);
// Client height showing count panels (one empty panel when there is none).
int32_t HistogramClientHeight(int32_t count, int32_t panelHeight);
// Smallest window height for count channels, given the frame's extra height.
int32_t HistogramMinimumWindowHeight(int32_t count, int32_t chromeHeight);
// After the user resizes the window.
int32_t PanelHeightForClient(int32_t clientHeight, int32_t count);
inline int32_t PanelImageWidth(int32_t clientWidth) { return clientWidth - kHistogramSideMargins; }
inline int32_t PanelImageHeight(int32_t panelHeight) { return panelHeight - kHistogramImageTop; }

// The per-component maximum of the colours of the slots showing the channel; white in none.
TPanelRgb PanelColour(const std::array<int32_t, kColorSlotCount>& slotChannels, int32_t channel);

struct TCutOffPreset {
  const char* Name;
  const char* Caption;
  double Fraction;
};
// The popup menu's cut-off presets in menu order. The captions are fixed
// texts: the low cut-off follows the factor rule of the global cut-off.
inline constexpr std::array<TCutOffPreset, 11> kCutOffPresets = {{
    {"acRange000", "Cutoff: L: 0, H: 0", 0},
    {"acRange001", "Cutoff: L: 0.15%, H: 0.01%", 0.0001},
    {"acRange002", "Cutoff: L: 0.30%, H: 0.02%", 0.0002},
    {"acRange005", "Cutoff: L: 0.75%, H: 0.05%", 0.0005},
    {"acRange010", "Cutoff: L: 1.0%, H: 0.1%", 0.001},
    {"acRange020", "Cutoff: L: 2%, H: 0.2%", 0.002},
    {"acRange050", "Cutoff: L: 5%, H: 0.5%", 0.005},
    {"acRange100", "Cutoff: L: 6%, H: 1%", 0.01},
    {"acRange200", "Cutoff: L: 12%, H: 2%", 0.02},
    {"acRange500", "Cutoff: L: 30%, H: 5%", 0.05},
    {"acRange999", "Cutoff: L: 60%, H: 10%", 0.1},
}};

// Which popup-menu commands apply when the menu opens on a panel.
struct THistogramMenuState {
  bool Reset = false;          // "Reset and use global setting"
  bool ResetGamma = false;     // "Reset gamma"
  bool ResetAll = false;       // "Reset all channels and use global setting"
  bool ResetAllGamma = false;  // "Reset gamma for all channels"
  bool Presets = false;        // the cut-off presets
  friend bool operator==(const THistogramMenuState&, const THistogramMenuState&) = default;
};

class THistogramPanels {
public:
  int32_t Count() const { return static_cast<int32_t>(panels_.size()); }
  bool Contains(int32_t index) const { return index >= 0 && index < Count(); }
  THistogramPanel& operator[](int32_t i) { return panels_.at(static_cast<size_t>(i)); }
  const THistogramPanel& operator[](int32_t i) const { return panels_.at(static_cast<size_t>(i)); }
  auto begin() { return panels_.begin(); }
  auto end() { return panels_.end(); }
  auto begin() const { return panels_.begin(); }
  auto end() const { return panels_.end(); }

  THistogramScaleMode ScaleMode() const { return scaleMode_; }
  void SetScaleMode(THistogramScaleMode mode) { scaleMode_ = mode; }
  int32_t PanelHeight() const { return panelHeight_; }
  void SetPanelHeight(int32_t height) { panelHeight_ = height; }

  // Fresh panels for count channels, each width × the image height of the
  // panel height (shrunk first when the panels would not fit), all global and
  // without a source. Returns the client height the window takes.
  int32_t Rebuild(int32_t count, int32_t width);
  // The window was resized: new panel height and panel sizes. Returns the
  // indexes of the panels whose picture changed.
  std::vector<int32_t> Resize(int32_t clientWidth, int32_t clientHeight);
  // The shown frame's histogram of every channel (nullptr or missing: none).
  void ShowFrame(const std::vector<const THistogram*>& histograms);
  void RefreshColours(const std::array<int32_t, kColorSlotCount>& slotChannels);

  const TGlobalContrast& Global() const { return global_; }
  // A new global contrast puts every panel back on it.
  THistogramChanges SetGlobal(TGlobalContrast global);
  // Every panel back to the global setting, recomputed with gamma 1.
  THistogramChanges ResetAllToGlobal();
  THistogramChanges ResetAllGamma();

  THistogramMenuState MenuState(int32_t menuChannel) const;

private:
  std::vector<THistogramPanel> panels_;
  THistogramScaleMode scaleMode_ = smCubeRoot;
  int32_t panelHeight_ = kHistogramDefaultPanelHeight;
  TGlobalContrast global_;
};

}  // namespace orbelin
