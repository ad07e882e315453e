#pragma once
// The program's windows put together: the main window, then the channel
// selector, the results window and the histogram window beside it, the crop
// window on demand, files dropped on the main window, and the settings read
// at the end of creation and written at destruction. main() makes one and
// shows it; tests make one to drive the whole program as a user does.
//
//   TProgramWindows program;   // creates every window, loads the settings
//   program.Show();            // the main window, the tool windows with it
//   ...                        // the event loop
//   // destruction saves the settings, then closes the windows in reverse order
//
// The settings live in QSettings(organisation "Halvane", the program's base
// name), group "Main"; tests point QSettings::setPath at a scratch folder.
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "document/Document.h"
#include "document/DocumentObserver.h"
#include "document/SettingsModel.h"
#include "foundation/ArrayOfStrings.h"

namespace orbelin {

class TChannelSelector;
class TCropWindowHost;
class THistogramForm;
class TQuantifySignalForm;
class TResultForm;
class tSimpleDropFile;

class TProgramWindows : public QObject, private TDocumentObserver {
public:
  // document: the program's own (real formats and analysis) when null.
  explicit TProgramWindows(std::unique_ptr<TDocument> document = nullptr);
  ~TProgramWindows() override;
  TProgramWindows(const TProgramWindows&) = delete;
  TProgramWindows& operator=(const TProgramWindows&) = delete;

  // Shows the main window, and the histogram window when it was open at the
  // last exit; the main window's first show shows the channel selector.
  void Show();

  TQuantifySignalForm& MainWindow() const { return *main_; }
  TDocument& Document() const;
  TChannelSelector& Selector() const;
  THistogramForm& Histograms() const;
  TResultForm& Results() const;
  TCropWindowHost& CropHost() const { return *cropHost_; }
  tSimpleDropFile& DropTarget() const { return *dropTarget_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BusyChanged(bool busy) override;

  void LoadSettings();
  // The values as they would be saved now (destruction saves them).
  TSettingsValues CurrentSettings() const;
  void SaveSettings();
  void CreateCropHost();
  void CreateToolWindows();
  void CreateDropTarget();
  void WireHooks();
  void OpenDroppedFiles(const TArrayOfStrings& paths);

  std::unique_ptr<TQuantifySignalForm> main_;
  // Children of the main window, destroyed here before it (they observe its document).
  QPointer<TChannelSelector> selector_;
  QPointer<TResultForm> results_;
  QPointer<THistogramForm> histograms_;
  std::unique_ptr<TCropWindowHost> cropHost_;
  std::unique_ptr<tSimpleDropFile> dropTarget_;
  TSettingsValues loaded_;
  // Whether the histogram window was shown when the main window was last hidden (closed).
  std::optional<bool> histogramShownAtClose_;
};

}  // namespace orbelin
