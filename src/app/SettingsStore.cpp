/*
 * Adapts QSettings to the settings model's store, translating QVariant types to stored values and
 * back under one key prefix. The load and save functions wrap a store around a QSettings for a
 * single call. The placement functions convert between QRect and TRect and apply the model's rules
 * to save a window and restore it onto a screen.
 */
#include "app/SettingsStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "foundation/SettingsKey.h"

namespace orbelin {
namespace {

QString Key(const std::string& name) {
  // Each name becomes kSettingsSection/name, which QSettings treats as a key inside that group.
  return QString::fromUtf8(kSettingsSection) + '/' + QString::fromStdString(name);
}

// The work area of the screen the bounds start on, else of the window's own screen.
TRect WorkAreaFor(const QWidget& window, const QRect& bounds) {
  const QScreen* screen = QGuiApplication::screenAt(bounds.topLeft());
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // With no screen at all, the wanted bounds stand in for the work area.
  return screen != nullptr ? ToTRect(screen->availableGeometry()) : ToTRect(bounds);
}

}  // namespace

std::optional<TStoredValue> TQSettingsStore::Read(const std::string& name) const {
  const QVariant value = settings_.value(Key(name));
  switch (value.typeId()) {
    case QMetaType::QString:
      return TStoredValue::OfText(value.toString().toStdString());
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      // Bytes are carried in the Text field, marked by svBytes.
      return TStoredValue{TStoredValue::svBytes, 0, 0, bytes.toStdString()};
    }
    case QMetaType::Bool:
      return TStoredValue::OfInteger(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return TStoredValue::OfInteger(value.toLongLong());
    case QMetaType::ULongLong: {
      const qulonglong integer = value.toULongLong();
      // A value above INT64_MAX counts as absent instead of wrapping to a negative number.
      if (integer > static_cast<qulonglong>(INT64_MAX)) return std::nullopt;
      return TStoredValue::OfInteger(static_cast<int64_t>(integer));
    }
    case QMetaType::Double:
    case QMetaType::Float:
      return TStoredValue::OfFloat(value.toDouble());
    default:
      return std::nullopt;
  }
}

void TQSettingsStore::Write(const std::string& name, const TStoredValue& value) {
  switch (value.Type) {
    case TStoredValue::svInteger:
      // Written as qlonglong, so a full 64-bit value is kept.
      settings_.setValue(Key(name), QVariant::fromValue(static_cast<qlonglong>(value.Integer)));
      return;
    case TStoredValue::svFloat:
      // As text with a point, so that the file stays readable and the same everywhere.
      settings_.setValue(Key(name), QString::number(value.Float, 'g', 17));
      return;
    case TStoredValue::svText:
      settings_.setValue(Key(name), QString::fromStdString(value.Text));
      return;
    case TStoredValue::svBytes:
      settings_.setValue(Key(name), QByteArray::fromStdString(value.Text));
      return;
  }
}

std::unique_ptr<QSettings> OpenProgramSettings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QString::fromStdString(VendorName()), QString::fromStdString(ProgramName()));
}

TSettingsValues LoadProgramSettings(QSettings& settings, const TSettingsValues& defaults) {
  const TQSettingsStore store(settings);
  return LoadSettingsValues(store, defaults);
}

void SaveProgramSettings(QSettings& settings, const TSettingsValues& values) {
  TQSettingsStore store(settings);
  SaveSettingsValues(store, values);
  // sync writes the changes out now, not only when the QSettings object is destroyed.
  settings.sync();
}

TWindowPlacement CurrentWindowPlacement(const QWidget& window) {
  return PlacementToSave(window.isMaximized(), ToTRect(window.geometry()));
}

TWindowPlacement WindowPlacementToSave(const QWidget& window) {
  // normalGeometry keeps the restored bounds while the window is maximised.
  return PlacementToSave(window.isMaximized(), ToTRect(window.normalGeometry()));
}

void ApplyWindowPlacement(QWidget& window, const TWindowPlacement& placement) {
  const QRect wanted(placement.Left, placement.Top, std::max(placement.Width, 0), std::max(placement.Height, 0));
  const TRect bounds =
      RestoredWindowBounds(placement, window.minimumWidth(), window.minimumHeight(), WorkAreaFor(window, wanted));
  window.setGeometry(ToQRect(bounds));
  // The window is maximised after setGeometry, so the normal bounds stay the ones just set.
  if (placement.Maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

QRect ToQRect(const TRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

// right and bottom lie one past the rectangle: QRect(10, 20, 100, 50) becomes {10, 20, 110, 70}.
TRect ToTRect(const QRect& rect) { return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()}; }

}  // namespace orbelin
