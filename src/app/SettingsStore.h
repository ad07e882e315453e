#pragma once
// The program's per-user settings in QSettings: organisation "Halvane",
// application the program's base name, every value in the group "Main".
// LoadSettingsValues and SaveSettingsValues (document/SettingsModel.h) say
// what is kept; this file only moves the values in and out of QSettings and
// places the main window.
#include <QRect>
#include <QSettings>

#include <memory>

#include "document/SettingsModel.h"

class QWidget;

namespace orbelin {

// A settings store over one QSettings object. A value of a type the model
// cannot read (a list, say) counts as absent.
class TQSettingsStore : public TSettingsStore {
public:
  explicit TQSettingsStore(QSettings& settings) : settings_(settings) {}
  std::optional<TStoredValue> Read(const std::string& name) const override;
  void Write(const std::string& name, const TStoredValue& value) override;

private:
  QSettings& settings_;
};

// The program's settings in the user's native place.
std::unique_ptr<QSettings> OpenProgramSettings();

// Reads every value; defaults as LoadSettingsValues takes them.
TSettingsValues LoadProgramSettings(QSettings& settings, const TSettingsValues& defaults);
// Writes every value and flushes the store.
void SaveProgramSettings(QSettings& settings, const TSettingsValues& values);

// The main window's part of the defaults: its bounds as created.
TWindowPlacement CurrentWindowPlacement(const QWidget& window);
// What SaveSettings stores of a window: maximised or not, and the bounds of
// the normal window either way.
TWindowPlacement WindowPlacementToSave(const QWidget& window);
// Puts a loaded placement on a top-level window: the size raised to the
// window's minimum size, the bounds moved back into the work area of the
// screen that holds them when they start beyond its right or bottom edge,
// then maximised when it was. The window is not shown.
void ApplyWindowPlacement(QWidget& window, const TWindowPlacement& placement);

QRect ToQRect(const TRect& rect);
TRect ToTRect(const QRect& rect);

}  // namespace orbelin
