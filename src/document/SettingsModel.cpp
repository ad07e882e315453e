/*
 * Maps TSettingsValues to named entries in a TSettingsStore and back. Typed read helpers turn
 * whatever the store holds into a value or the caller's default, and write helpers store each kind
 * in one fixed form. LoadSettingsValues and SaveSettingsValues apply these field by field under
 * the names SettingsTable lists. Slot and algorithm entries get names built from "Last " plus the
 * name tables, and an algorithm with an empty name has no entry at all. The window helpers at the
 * end turn a stored placement into bounds and bounds back into a placement.
 */
#include "document/SettingsModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/StringHelpers.h"

namespace orbelin {
namespace {

constexpr const char* kSlotSettingPrefix = "Last ";

// slot must lie in 0..kColorSlotCount−1, since it indexes the table directly; a slot named X is
// stored as "Last X".
std::string SlotSettingName(int slot) {
  return kSlotSettingPrefix + std::string(kColorSlotNames[static_cast<size_t>(slot)]);
}

std::string AlgorithmSettingName(int algorithm) {
  return kSlotSettingPrefix + std::string(kDetectionAlgorithmNames[static_cast<size_t>(algorithm)]);
}

// An empty name marks an algorithm without its own setting, which is left out of the table, the
// load and the save alike.
bool HasAlgorithmSetting(int algorithm) { return kDetectionAlgorithmNames[static_cast<size_t>(algorithm)][0] != '\0'; }

std::optional<int32_t> AsInteger(const TStoredValue& value) {
  if (value.Type == TStoredValue::svInteger) {
    // Stored 64-bit integers outside 32 bits count as unreadable and are not truncated, so 2^32
    // gives the caller's default.
    if (value.Integer < INT32_MIN || value.Integer > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value.Integer);
  }
  int parsed = 0;
  // Text is accepted too, so values written as text, as booleans are, still read as integers.
  if (value.Type == TStoredValue::svText && TryParseInt(value.Text, parsed)) return parsed;
  return std::nullopt;
}

// A scale bar needs a positive length and thickness.
int32_t PositiveOr(int32_t value, int32_t fallback) { return value > 0 ? value : fallback; }

}  // namespace

// An absent entry and an entry AsInteger rejects both end in defaultValue.
int32_t ReadIntegerSetting(const TSettingsStore& store, const std::string& name, int32_t defaultValue) {
  const std::optional<TStoredValue> stored = store.Read(name);
  if (!stored) return defaultValue;
  return AsInteger(*stored).value_or(defaultValue);
}

bool ReadBooleanSetting(const TSettingsStore& store, const std::string& name, bool defaultValue) {
  const std::optional<TStoredValue> stored = store.Read(name);
  if (!stored) return defaultValue;
  // Booleans written as "0" and "1" arrive here through AsInteger's text parsing; any non-zero
  // integer, e.g. 2, reads as true.
  if (const std::optional<int32_t> integer = AsInteger(*stored)) return *integer != 0;
  if (stored->Type == TStoredValue::svText) {
    if (SameText(stored->Text, "true")) return true;
    if (SameText(stored->Text, "false")) return false;
  }
  return defaultValue;
}

double ReadFloatSetting(const TSettingsStore& store, const std::string& name, double defaultValue) {
  const std::optional<TStoredValue> stored = store.Read(name);
  if (!stored) return defaultValue;
  double value = defaultValue;
  switch (stored->Type) {
    case TStoredValue::svFloat:
      value = stored->Float;
      break;
    case TStoredValue::svInteger:
      value = static_cast<double>(stored->Integer);
      break;
    case TStoredValue::svText:
      // Text must use "." as its decimal separator, and text that does not parse gives the
      // default.
      if (!TryParseFloat(stored->Text, value, ".")) return defaultValue;
      break;
    case TStoredValue::svBytes:
      // Raw bytes count only when exactly 8 long, and they are copied bitwise into the double in
      // the machine's byte order.
      if (stored->Text.size() != sizeof(double)) return defaultValue;
      std::memcpy(&value, stored->Text.data(), sizeof(double));
      break;
  }
  // A NaN or infinity from any of the kinds above falls back to the default.
  return std::isfinite(value) ? value : defaultValue;
}

std::string ReadStringSetting(const TSettingsStore& store, const std::string& name, const std::string& defaultValue) {
  const std::optional<TStoredValue> stored = store.Read(name);
  if (!stored || stored->Type != TStoredValue::svText) return defaultValue;
  return stored->Text;
}

void WriteIntegerSetting(TSettingsStore& store, const std::string& name, int32_t value) {
  store.Write(name, TStoredValue::OfInteger(value));
}

void WriteBooleanSetting(TSettingsStore& store, const std::string& name, bool value) {
  store.Write(name, TStoredValue::OfText(value ? "1" : "0"));
}

void WriteFloatSetting(TSettingsStore& store, const std::string& name, double value) {
  store.Write(name, TStoredValue::OfFloat(value));
}

void WriteStringSetting(TSettingsStore& store, const std::string& name, const std::string& value) {
  store.Write(name, TStoredValue::OfText(value));
}

std::vector<TSettingInfo> SettingsTable() {
  std::vector<TSettingInfo> table = {{"Width", skInteger},
                                     {"Height", skInteger},
                                     {"Top", skInteger},
                                     {"Left", skInteger},
                                     {"Maximized", skBoolean},
                                     {"ZoomHalf", skBoolean},
                                     {"Force Gray Scale", skBoolean},
                                     {"Contrast", skFloat}};
  // These two loops must stay in step with those in LoadSettingsValues and SaveSettingsValues,
  // because the table's order is the read order.
  for (int slot = 0; slot < kColorSlotCount; ++slot) table.push_back({SlotSettingName(slot), skString});
  for (int algorithm = 0; algorithm < kDetectionAlgorithmCount; ++algorithm)
    if (HasAlgorithmSetting(algorithm)) table.push_back({AlgorithmSettingName(algorithm), skString});
  const TSettingInfo rest[] = {
      {"Show Histogram", skBoolean},      {"Histogram Left", skInteger},      {"Histogram Top", skInteger},
      {"Histogram Width", skInteger},     {"Histogram Height", skInteger},    {"CropForm Left", skInteger},
      {"CropForm Top", skInteger},        {"CropForm Width", skInteger},      {"CropForm Height", skInteger},
      {"Crop Width", skInteger},          {"Crop Height", skInteger},         {"Crop Add Scale Bar", skBoolean},
      {"Crop Scale Bar Size", skInteger}, {"Crop Scale Bar Width", skInteger}};
  table.insert(table.end(), std::begin(rest), std::end(rest));
  return table;
}

TSettingsValues LoadSettingsValues(const TSettingsStore& store, const TSettingsValues& defaults) {
  TSettingsValues values = defaults;
  TWindowPlacement& window = values.Window;
  window.Width = ReadIntegerSetting(store, "Width", defaults.Window.Width);
  window.Height = ReadIntegerSetting(store, "Height", defaults.Window.Height);
  window.Top = ReadIntegerSetting(store, "Top", defaults.Window.Top);
  window.Left = ReadIntegerSetting(store, "Left", defaults.Window.Left);
  // Apart from the four window bounds and Contrast, every read below uses a fixed fallback and not
  // the field in defaults.
  window.Maximized = ReadBooleanSetting(store, "Maximized", false);

  values.ZoomHalf = ReadBooleanSetting(store, "ZoomHalf", true);
  values.ForceGray = ReadBooleanSetting(store, "Force Gray Scale", false);
  // The default is converted to per mille for the read and the result back, e.g. a stored 10 gives
  // 0.01, and a missing entry returns defaults.Contrast.
  values.Contrast = ContrastFromStored(ReadFloatSetting(store, "Contrast", ContrastToStored(defaults.Contrast)));

  for (int slot = 0; slot < kColorSlotCount; ++slot)
    values.LastSlotName[static_cast<size_t>(slot)] = ReadStringSetting(store, SlotSettingName(slot), "");
  for (int algorithm = 0; algorithm < kDetectionAlgorithmCount; ++algorithm)
    if (HasAlgorithmSetting(algorithm))
      values.LastAlgorithmChannel[static_cast<size_t>(algorithm)] =
          ReadStringSetting(store, AlgorithmSettingName(algorithm), "");

  THistogramPlacement& histogram = values.Histogram;
  histogram.Show = ReadBooleanSetting(store, "Show Histogram", false);
  histogram.Left = ReadIntegerSetting(store, "Histogram Left", 0);
  histogram.Top = ReadIntegerSetting(store, "Histogram Top", 0);
  histogram.Width = ReadIntegerSetting(store, "Histogram Width", 0);
  histogram.PanelHeight = ReadIntegerSetting(store, "Histogram Height", 0);

  TCropSettings& crop = values.Crop;
  crop.FormRect.left = ReadIntegerSetting(store, "CropForm Left", 0);
  crop.FormRect.top = ReadIntegerSetting(store, "CropForm Top", 0);
  // The rectangle is stored as left and top plus width and height. The sum is taken in 64 bits and
  // clamped, so left 2147483000 with width 1000 gives INT32_MAX and does not overflow.
  crop.FormRect.right = static_cast<int32_t>(std::clamp<int64_t>(
      int64_t{crop.FormRect.left} + ReadIntegerSetting(store, "CropForm Width", 0), INT32_MIN, INT32_MAX));
  crop.FormRect.bottom = static_cast<int32_t>(std::clamp<int64_t>(
      int64_t{crop.FormRect.top} + ReadIntegerSetting(store, "CropForm Height", 0), INT32_MIN, INT32_MAX));
  crop.CropWidth = ReadIntegerSetting(store, "Crop Width", 0);
  crop.CropHeight = ReadIntegerSetting(store, "Crop Height", 0);
  crop.AddScaleBar = ReadBooleanSetting(store, "Crop Add Scale Bar", false);
  // A stored 0 or negative value also falls back, to 10 µm and 5 px.
  crop.ScaleBarMicrons = PositiveOr(ReadIntegerSetting(store, "Crop Scale Bar Size", 10), 10);
  crop.ScaleBarPixels = PositiveOr(ReadIntegerSetting(store, "Crop Scale Bar Width", 5), 5);
  return values;
}

void SaveSettingsValues(TSettingsStore& store, const TSettingsValues& values) {
  const TWindowPlacement& window = values.Window;
  WriteBooleanSetting(store, "Maximized", window.Maximized);
  WriteIntegerSetting(store, "Left", window.Left);
  WriteIntegerSetting(store, "Top", window.Top);
  WriteIntegerSetting(store, "Width", window.Width);
  WriteIntegerSetting(store, "Height", window.Height);

  WriteBooleanSetting(store, "ZoomHalf", values.ZoomHalf);
  WriteBooleanSetting(store, "Force Gray Scale", values.ForceGray);
  WriteFloatSetting(store, "Contrast", ContrastToStored(values.Contrast));

  for (int slot = 0; slot < kColorSlotCount; ++slot)
    WriteStringSetting(store, SlotSettingName(slot), values.LastSlotName[static_cast<size_t>(slot)]);
  for (int algorithm = 0; algorithm < kDetectionAlgorithmCount; ++algorithm)
    if (HasAlgorithmSetting(algorithm))
      WriteStringSetting(store, AlgorithmSettingName(algorithm),
                         values.LastAlgorithmChannel[static_cast<size_t>(algorithm)]);

  const THistogramPlacement& histogram = values.Histogram;
  WriteBooleanSetting(store, "Show Histogram", histogram.Show);
  WriteIntegerSetting(store, "Histogram Left", histogram.Left);
  WriteIntegerSetting(store, "Histogram Top", histogram.Top);
  WriteIntegerSetting(store, "Histogram Width", histogram.Width);
  WriteIntegerSetting(store, "Histogram Height", histogram.PanelHeight);

  const TCropSettings& crop = values.Crop;
  if (crop.FormRect.right > crop.FormRect.left) {
    WriteIntegerSetting(store, "CropForm Left", crop.FormRect.left);
    WriteIntegerSetting(store, "CropForm Top", crop.FormRect.top);
    WriteIntegerSetting(store, "CropForm Width", crop.FormRect.right - crop.FormRect.left);
    WriteIntegerSetting(store, "CropForm Height", crop.FormRect.bottom - crop.FormRect.top);
  }
  // Crop Height and the scale bar values depend on CropWidth alone, so they are written or skipped
  // together with it.
  if (crop.CropWidth > 0) {
    WriteIntegerSetting(store, "Crop Width", crop.CropWidth);
    WriteIntegerSetting(store, "Crop Height", crop.CropHeight);
    WriteBooleanSetting(store, "Crop Add Scale Bar", crop.AddScaleBar);
    WriteIntegerSetting(store, "Crop Scale Bar Size", crop.ScaleBarMicrons);
    WriteIntegerSetting(store, "Crop Scale Bar Width", crop.ScaleBarPixels);
  }
}

TRect RestoredWindowBounds(const TWindowPlacement& placement, int32_t minWidth, int32_t minHeight,
                           const TRect& workArea) {
  const int32_t width = std::max(placement.Width, minWidth);
  const int32_t height = std::max(placement.Height, minHeight);
  int32_t left = placement.Left;
  int32_t top = placement.Top;
  // Example: left 3000, work area right 1920 and width 800 give left 1920 − 800 = 1120; a window
  // wider than the work area gets 0.
  if (left >= workArea.right) left = std::max(workArea.right - width, 0);
  if (top >= workArea.bottom) top = std::max(workArea.bottom - height, 0);
  const auto end = [](int32_t start, int32_t size) {
    // The sum is taken in 64 bits and capped at INT32_MAX, so a large stored size cannot wrap to a
    // negative edge.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{start} + size, INT32_MAX));
  };
  return {left, top, end(left, width), end(top, height)};
}

TWindowPlacement PlacementToSave(bool maximized, const TRect& normalBounds) {
  return {normalBounds.left, normalBounds.top, normalBounds.Width(), normalBounds.Height(), maximized};
}

}  // namespace orbelin
