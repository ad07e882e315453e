/*
 * Writes the display state as name=value lines and reads such text back. Writing appends lines
 * through AddLine; reading first gathers every line into TStateLines by lower-cased name and then
 * looks up each field, so line order matters to the reader only for duplicates. The path is
 * scrambled on writing and scrambled again on reading.
 */
#include "document/DisplayState.h"

#include <cmath>
#include <unordered_map>

#include "foundation/LocaleNumbers.h"
#include "foundation/StringHelpers.h"
#include "foundation/Unicode.h"

namespace orbelin {
namespace {

// Only A to Z change; other bytes, UTF-8 included, stay as they are, so non-ASCII names must match
// exactly.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

void AddLine(std::string& text, const std::string& line) {
  // The separator goes before every line but the first, so the text has no trailing line feed.
  if (!text.empty()) text += '\n';
  text += line;
}

void AddLine(std::string& text, std::string_view name, int64_t value) {
  AddLine(text, std::string(name) + "=" + std::to_string(value));
}

// The values of a state text by lower-cased name, the first line of a name winning.
class TStateLines {
public:
  TStateLines(std::string_view text, std::string_view decimalSeparator) : separator_(decimalSeparator) {
    size_t start = 0;
    // Using <= lets a last line without a line feed be read; empty text yields one empty line,
    // which has no "=" and is skipped.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Splitting at the first "=" keeps later ones in the value; neither name nor value is
      // trimmed, so "Frame = 3" is stored under "frame ".
      const size_t equals = line.find('=');
      if (equals != std::string_view::npos)
        values_.emplace(LowerAscii(line.substr(0, equals)), std::string(line.substr(equals + 1)));
      start = end + 1;
    }
  }

  const std::string* Find(std::string_view name) const {
    const auto found = values_.find(LowerAscii(name));
    return found == values_.end() ? nullptr : &found->second;
  }

  std::optional<int32_t> Integer(std::string_view name) const {
    const std::string* text = Find(name);
    int value = 0;
    if (text == nullptr || !TryParseInt(*text, value)) return std::nullopt;
    return value;
  }

  // The decimal value times factor, rounded half to even.
  std::optional<int32_t> Decimal(std::string_view name, double factor) const {
    const std::string* text = Find(name);
    int value = 0;
    if (text == nullptr || !TryParseScaledDecimal(*text, factor, value, separator_)) return std::nullopt;
    return value;
  }

  const std::unordered_map<std::string, std::string>& All() const { return values_; }

private:
  std::string separator_;
  std::unordered_map<std::string, std::string> values_;
};

// "channel-<i>.<field>" with i written as %d writes it (no sign, no leading zeros).
bool ParseChannelName(const std::string& lowerName, int32_t& index, std::string& field) {
  static constexpr std::string_view kPrefix = "channel-";
  if (lowerName.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  const size_t dot = lowerName.find('.', kPrefix.size());
  if (dot == std::string::npos) return false;
  const std::string digits = lowerName.substr(kPrefix.size(), dot - kPrefix.size());
  // Rejecting leading zeros and non-digits skips "channel-01.min" and "channel-+1.min", so each
  // index has one spelling; "channel-12.min" gives 12 and "min".
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
  for (char c : digits)
    if (!IsDigit(c)) return false;
  int value = 0;
  if (!TryParseInt(digits, value)) return false;
  index = value;
  field = lowerName.substr(dot + 1);
  return true;
}

}  // namespace

std::string ScramblePath(std::string_view utf8Path) {
  std::u16string text = Utf8ToUtf16(std::string(utf8Path));
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // The position term cycles through 1 .. 31 and then 0 at every 32nd unit; units below 32
    // become 32 − c, that is 1 .. 32, with no position term.
    const auto position = static_cast<char16_t>((i + 1) % 32);
    text[i] = c >= 32 ? static_cast<char16_t>(c ^ kScrambleKey ^ position) : static_cast<char16_t>(32 - c);
  }
  return Utf16ToUtf8(text);
}

std::string DisplayStateText(const TDisplayState& state, bool withCropLines) {
  return DisplayStateText(state, withCropLines, LocaleDecimalSeparator());
}

std::string DisplayStateText(const TDisplayState& state, bool withCropLines, std::string_view decimalSeparator) {
  std::string text;
  AddLine(text, "File=" + ScramblePath(state.FileName));
  AddLine(text, "Frame", state.Frame);
  // Stored as a fraction and written per mille: 0.01 becomes 10.
  AddLine(text, "Contrast=" + FormatDecimalG(state.Contrast * 1000, decimalSeparator));
  for (size_t i = 0; i < state.Channels.size(); ++i) {
    const TChannelDisplay& channel = state.Channels[i];
    if (channel.UseGlobal) continue;
    const std::string prefix = "Channel-" + std::to_string(i);
    AddLine(text, prefix + ".Min", channel.Min);
    AddLine(text, prefix + ".Max", channel.Max);
    // Gamma is written as an integer per mille, rounded by nearbyint: 1.5 gives 1500.
    AddLine(text, prefix + ".Gamma", static_cast<int64_t>(std::nearbyint(channel.Gamma * 1000)));
  }
  for (int slot = 0; slot < kColorSlotCount; ++slot) {
    if (state.SlotChannel[static_cast<size_t>(slot)] < 0) continue;
    const std::string name = kColorSlotNames[static_cast<size_t>(slot)];
    AddLine(text, name, state.SlotChannel[static_cast<size_t>(slot)]);
    AddLine(text, name + ".Visible", state.SlotVisible[static_cast<size_t>(slot)] ? 1 : 0);
  }
  if (withCropLines && state.Crop) {
    const TCropDisplay& crop = *state.Crop;
    AddLine(text, "Center.X", crop.CentreX);
    AddLine(text, "Center.Y", crop.CentreY);
    AddLine(text, "Width", crop.Width);
    AddLine(text, "Height", crop.Height);
    AddLine(text, "Angle=" + FormatDecimalG(crop.Rotation / 100.0, decimalSeparator));
    if (crop.ScaleBarOn) {
      AddLine(text, "Scalebar Size", crop.ScaleBarMicrons);
      AddLine(text, "Scalebar Width", crop.ScaleBarPixels);
    }
  }
  return text;
}

TSavedDisplayState ReadDisplayStateText(std::string_view text) {
  return ReadDisplayStateText(text, LocaleDecimalSeparator());
}

TSavedDisplayState ReadDisplayStateText(std::string_view text, std::string_view decimalSeparator) {
  const TStateLines lines(text, decimalSeparator);
  TSavedDisplayState state;
  if (const std::string* file = lines.Find("File")) state.FileName = ScramblePath(*file);
  state.Frame = lines.Integer("Frame");
  // Factor 10 on a per-mille value: "10" gives 100, which divided by 10000 is 0.01 again.
  state.ContrastTenthsPerMille = lines.Decimal("Contrast", 10);

  // The map is unordered, but each lower-cased name occurs once, so the order of visits cannot
  // change the result.
  for (const auto& [name, value] : lines.All()) {
    int32_t index = 0;
    std::string field;
    if (!ParseChannelName(name, index, field)) continue;
    int parsed = 0;
    if (!TryParseInt(value, parsed)) continue;
    // Map entries are created only for the three known fields, and the values are plain integers,
    // gamma included, since they were written per mille.
    if (field == "min")
      state.Channels[index].Min = parsed;
    else if (field == "max")
      state.Channels[index].Max = parsed;
    else if (field == "gamma")
      state.Channels[index].GammaPerMille = parsed;
  }

  for (int slot = 0; slot < kColorSlotCount; ++slot) {
    const std::string name = kColorSlotNames[static_cast<size_t>(slot)];
    state.SlotChannel[static_cast<size_t>(slot)] = lines.Integer(name);
    state.SlotVisible[static_cast<size_t>(slot)] = lines.Integer(name + ".Visible");
  }

  // A crop is restored only when Center.X parses; the other crop values stay optional, and scale
  // bar lines are present only when the bar was on.
  if (const std::optional<int32_t> centreX = lines.Integer("Center.X")) {
    TSavedCrop crop;
    crop.CentreX = *centreX;
    crop.CentreY = lines.Integer("Center.Y");
    crop.Width = lines.Integer("Width");
    crop.Height = lines.Integer("Height");
    crop.Rotation = lines.Decimal("Angle", 100);
    crop.ScaleBarMicrons = lines.Integer("Scalebar Size");
    crop.ScaleBarPixels = lines.Integer("Scalebar Width");
    state.Crop = crop;
  }
  return state;
}

}  // namespace orbelin
