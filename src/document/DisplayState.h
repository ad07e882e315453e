#pragma once
// The display state that a saved PNG carries: which file was open, which
// frame, the contrast, the per-channel ranges, the colour slots and, from the
// crop window, the crop rectangle. Written as "name=value" lines joined by line
// feeds (UTF-8), numbers with the user's decimal separator.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/ChannelDisplay.h"
#include "document/ColorSlots.h"

namespace orbelin {

// The keyword of the PNG text chunk that holds the state.
inline constexpr const char* kDisplayStateKeyword = "Orbelin";

// The scrambling constant shared by every writer and reader of the state.
inline constexpr char16_t kScrambleKey = 19;

// Per UTF-16 unit c at position p (from 1): c ≥ 32 becomes c ^ K ^ (p mod 32),
// anything lower 32 − c. Applying it twice gives the text back for every text
// without characters below 32 (which paths never hold).
std::string ScramblePath(std::string_view utf8Path);

struct TCropDisplay {
  int32_t CentreX = 0;
  int32_t CentreY = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Rotation = 0;  // hundredths of a degree
  bool ScaleBarOn = false;
  int32_t ScaleBarMicrons = 10;
  int32_t ScaleBarPixels = 5;
};

// What the writer takes from the open document.
struct TDisplayState {
  std::string FileName;  // channel 0's file, unscrambled
  int32_t Frame = 0;     // counted from 0
  double Contrast = 0.01;
  // By channel index; a channel on the global contrast writes no range lines.
  std::vector<TChannelDisplay> Channels;
  std::array<int32_t, kColorSlotCount> SlotChannel{-1, -1, -1, -1, -1, -1, -1};
  std::array<bool, kColorSlotCount> SlotVisible{true, true, true, true, true, true, true};
  std::optional<TCropDisplay> Crop;  // present while the crop window exists
};

// The state's lines: File, Frame, Contrast (per mille, %g), the range and
// gamma lines of every channel not on the global contrast, each assigned slot
// with its visibility, and with withCropLines (and a crop) the crop lines.
std::string DisplayStateText(const TDisplayState& state, bool withCropLines);
std::string DisplayStateText(const TDisplayState& state, bool withCropLines, std::string_view decimalSeparator);

// A state read back: every value is there only when its line is present and
// parses (integers as decimal integers, decimals with the user's or the other
// decimal separator, times their factor and rounded half to even).
struct TSavedChannelDisplay {
  std::optional<int32_t> Min;
  std::optional<int32_t> Max;
  std::optional<int32_t> GammaPerMille;
};

struct TSavedCrop {
  int32_t CentreX = 0;  // the crop lines count only when "Center.X" is valid
  std::optional<int32_t> CentreY;
  std::optional<int32_t> Width;
  std::optional<int32_t> Height;
  std::optional<int32_t> Rotation;  // hundredths of a degree
  std::optional<int32_t> ScaleBarMicrons;
  std::optional<int32_t> ScaleBarPixels;
};

struct TSavedDisplayState {
  std::string FileName;  // unscrambled; empty without a "File" line
  std::optional<int32_t> Frame;
  std::optional<int32_t> ContrastTenthsPerMille;  // Round(10 × per mille); the fraction is this / 10000
  std::map<int32_t, TSavedChannelDisplay> Channels;
  std::array<std::optional<int32_t>, kColorSlotCount> SlotChannel;
  std::array<std::optional<int32_t>, kColorSlotCount> SlotVisible;
  std::optional<TSavedCrop> Crop;
};

// Names compare without regard to case and the first line of a name wins; a
// line without "=" is ignored. Carriage returns before the line feeds are
// tolerated.
TSavedDisplayState ReadDisplayStateText(std::string_view text);
TSavedDisplayState ReadDisplayStateText(std::string_view text, std::string_view decimalSeparator);

}  // namespace orbelin
