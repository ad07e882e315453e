#pragma once
// The per-user settings of the program: every value with its name, kind and
// default, read once at start and written once at exit through a store (the
// program's QSettings adapter; tests use one in memory). A value that is
// absent, of another kind or out of range gives its default, value by value.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/ColorSlots.h"
#include "foundation/Types.h"

namespace orbelin {

// Every value lives in this section of the program's settings.
inline constexpr const char* kSettingsSection = "Main";

enum TSettingKind : uint8_t { skInteger, skBoolean, skFloat, skString };

// A value as the store holds it; which member counts is given by Type.
struct TStoredValue {
  enum TType : uint8_t { svInteger, svFloat, svText, svBytes } Type = svText;
  int64_t Integer = 0;
  double Float = 0;
  std::string Text;  // the text, or the raw bytes of svBytes

  static TStoredValue OfInteger(int64_t value) { return {svInteger, value, 0, {}}; }
  static TStoredValue OfFloat(double value) { return {svFloat, 0, value, {}}; }
  static TStoredValue OfText(std::string value) { return {svText, 0, 0, std::move(value)}; }
};

class TSettingsStore {
public:
  virtual ~TSettingsStore() = default;
  // nullopt when the value is absent or unreadable.
  virtual std::optional<TStoredValue> Read(const std::string& name) const = 0;
  virtual void Write(const std::string& name, const TStoredValue& value) = 0;
};

// Reads with the fallbacks of every kind:
// integer: an integer within 32 bits, or a text of one as a decimal integer;
// boolean: an integer (true when not 0), also the texts "true" and "false";
// float: a finite number, a text of one (with "."), or 8 raw bytes of an IEEE double;
// string: a text. Anything else gives the default.
int32_t ReadIntegerSetting(const TSettingsStore& store, const std::string& name, int32_t defaultValue);
bool ReadBooleanSetting(const TSettingsStore& store, const std::string& name, bool defaultValue);
double ReadFloatSetting(const TSettingsStore& store, const std::string& name, double defaultValue);
std::string ReadStringSetting(const TSettingsStore& store, const std::string& name, const std::string& defaultValue);

// Booleans are written as the texts "0" and "1", floats as numbers.
void WriteIntegerSetting(TSettingsStore& store, const std::string& name, int32_t value);
void WriteBooleanSetting(TSettingsStore& store, const std::string& name, bool value);
void WriteFloatSetting(TSettingsStore& store, const std::string& name, double value);
void WriteStringSetting(TSettingsStore& store, const std::string& name, const std::string& value);

struct TWindowPlacement {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Maximized = false;  // the bounds are then those of the normal window
};

struct THistogramPlacement {
  bool Show = false;  // visible when the program was closed
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t PanelHeight = 0;  // 0 or less: none saved
};

struct TCropSettings {
  TRect FormRect;         // the crop window's rectangle; right <= left: none stored
  int32_t CropWidth = 0;  // 0 or less: no crop values stored
  int32_t CropHeight = 0;
  bool AddScaleBar = false;
  int32_t ScaleBarMicrons = 10;
  int32_t ScaleBarPixels = 5;
};

struct TSettingsValues {
  TWindowPlacement Window;
  bool ZoomHalf = true;
  bool ForceGray = false;
  double Contrast = 0.01;  // a fraction; stored in per mille
  std::array<std::string, kColorSlotCount> LastSlotName;
  TAlgorithmNames LastAlgorithmChannel;
  THistogramPlacement Histogram;
  TCropSettings Crop;
};

struct TSettingInfo {
  std::string Name;
  TSettingKind Kind;
};

// Every value in the order LoadSettingsValues reads them.
std::vector<TSettingInfo> SettingsTable();

// The contrast is stored in per mille: "Full range" (-0.001) as -1, 0.01 as 10.
constexpr double ContrastToStored(double fraction) { return fraction * 1000; }
constexpr double ContrastFromStored(double perMille) { return perMille / 1000; }

// Reads every value; defaults holds what the program has before reading (the
// window's creation bounds, the contrast set at creation, and the rest of the
// defaults of TSettingsValues). Window sizes come back as stored: the
// minimum size and the work area are applied by RestoredWindowBounds.
TSettingsValues LoadSettingsValues(const TSettingsStore& store, const TSettingsValues& defaults);

// Writes every value. The crop window's rectangle is written only when
// right > left and the crop values only when CropWidth > 0; skipped values
// keep what the store held, so a run that never stored them passes them on.
void SaveSettingsValues(TSettingsStore& store, const TSettingsValues& values);

// The window's bounds at start: the stored size raised to the minimum size,
// then moved back into the work area when its left lies at or beyond the
// work area's right edge (left := max(right − width, 0)), and likewise for
// its top at or beyond the bottom edge. Bounds above or left of the work
// area and sizes larger than the screen are kept.
TRect RestoredWindowBounds(const TWindowPlacement& placement, int32_t minWidth, int32_t minHeight,
                           const TRect& workArea);

// What is saved of the main window: whether it is maximised, and the bounds
// of the normal window in either case.
TWindowPlacement PlacementToSave(bool maximized, const TRect& normalBounds);

}  // namespace orbelin
