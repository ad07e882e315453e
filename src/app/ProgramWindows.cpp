#include "app/ProgramWindows.h"

#include <QEvent>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <exception>

#include "app/ChannelSelector.h"
#include "app/CropWindowHost.h"
#include "app/HistogramForm.h"
#include "app/ImageExportCommands.h"
#include "app/ImageView.h"
#include "app/QuantifySignalForm.h"
#include "app/ResultCommands.h"
#include "app/ResultForm.h"
#include "app/SettingsStore.h"
#include "controls/SimpleDropFile.h"
#include "document/Document.h"
#include "roi/RoiGroup.h"
#include "roi/RoiPolyline.h"

namespace orbelin {

TProgramWindows::TProgramWindows(std::unique_ptr<TDocument> document)
    : main_(std::make_unique<TQuantifySignalForm>(std::move(document))) {
  // The main window's creation ends with the settings; the tool windows come
  // after it and take their saved values from what was read.
  CreateCropHost();
  CreateDropTarget();
  LoadSettings();
  CreateToolWindows();
  WireHooks();
  main_->installEventFilter(this);
  Document().AddObserver(this);
  // Once, unconditionally; later dockings keep a selector the user put left of the window.
  selector_->Dock(false);
}

TProgramWindows::~TProgramWindows() {
  Document().RemoveObserver(this);
  main_->removeEventFilter(this);
  // Everything is read while every window still exists. A settings store
  // that fails must not take the closing program down with it.
  try {
    SaveSettings();
  } catch (const std::exception& error) {
    qWarning("Settings not saved: %s", error.what());
  }
  main_->Hooks = {};
  main_->SetToolWindows(nullptr, nullptr);
  // The crop window's frame leaves the main window's ROI group before the group goes.
  cropHost_.reset();
  dropTarget_.reset();
  delete results_.data();
  delete histograms_.data();
  delete selector_.data();
  main_.reset();
}

TDocument& TProgramWindows::Document() const { return main_->Document(); }
TChannelSelector& TProgramWindows::Selector() const { return *selector_; }
THistogramForm& TProgramWindows::Histograms() const { return *histograms_; }
TResultForm& TProgramWindows::Results() const { return *results_; }

void TProgramWindows::Show() {
  main_->show();
  if (loaded_.Histogram.Show) histograms_->show();
}

// ---- creation ----------------------------------------------------------------

void TProgramWindows::CreateCropHost() {
  TQuantifySignalForm& main = *main_;
  cropHost_ = std::make_unique<TCropWindowHost>(main.Document(), main.CellGroup(), &main);
  cropHost_->OnWindowCreated = [&main](QWidget* crop) { main.SetCropWindow(crop); };
  cropHost_->OnWindowClosed = [&main] { main.SetCropWindow(nullptr); };
  // The crop frame shows what is cut; it is moved only through the crop window.
  TRoiGroup& group = main.CellGroup();
  group.OnQueryAction = [this, &group, cellActions = group.OnQueryAction](int32_t regionIndex, int32_t pointIndex,
                                                                          THitKind hit, TRoiActions& actions) {
    const TSillyCropForm* crop = cropHost_ ? cropHost_->Window() : nullptr;
    if (crop != nullptr && regionIndex >= 0 && regionIndex < group.Count() &&
        group.Items(regionIndex) == crop->CropRegion()) {
      actions = 0;
      return;
    }
    if (cellActions) cellActions(regionIndex, pointIndex, hit, actions);
  };
}

void TProgramWindows::CreateDropTarget() {
  dropTarget_ = std::make_unique<tSimpleDropFile>(main_.get());
  dropTarget_->OnDrop = [this](QWidget*, const TArrayOfStrings& paths) { OpenDroppedFiles(paths); };
}

void TProgramWindows::CreateToolWindows() {
  TQuantifySignalForm& main = *main_;
  selector_ = new TChannelSelector(main.Document(), &main);
  results_ = new TResultForm(main.Document(), main.Actions(), &main);
  histograms_ = new THistogramForm(main.Document(), &main, loaded_.Histogram);
  main.SetToolWindows(selector_, histograms_);
}

void TProgramWindows::WireHooks() {
  TQuantifySignalForm& main = *main_;
  TQuantifySignalHooks& hooks = main.Hooks;
  hooks.RebuildChannelSelector = [this] {
    if (selector_) RebuildChannelSelector(*selector_, histograms_);
  };
  hooks.DockSelector = [this](bool keep) {
    if (selector_) selector_->Dock(keep);
  };
  hooks.ShowResults = [this] {
    if (results_) ShowResultsCommand(Document(), *results_);
  };
  hooks.CropImage = [this] { cropHost_->ShowCropWindow(); };
  hooks.AddCropRoi = [this](TRoiGroup&) { cropHost_->AddCropRegion(); };
  hooks.SaveImage = [&main] {
    SaveImageCommand(main.Document(), &main, [&main] { return main.View()->ViewPicture(); });
  };
}

// ---- drops ---------------------------------------------------------------------

void TProgramWindows::OpenDroppedFiles(const TArrayOfStrings& paths) {
  TQuantifySignalForm& main = *main_;
  QStringList list;
  list.reserve(paths.Count());
  for (int i = 0; i < paths.Count(); ++i) list.append(QString::fromStdString(paths[i]));
  // As chosen in the open dialog; an error is shown, never thrown into Qt's dispatch.
  main.Run([&] {
    if (main.OpenFiles(list) && main.Hooks.RebuildChannelSelector) main.Hooks.RebuildChannelSelector();
  });
}

void TProgramWindows::BusyChanged(bool busy) {
  if (dropTarget_) dropTarget_->SetAccept(!busy);
}

// ---- settings ------------------------------------------------------------------

void TProgramWindows::LoadSettings() {
  TQuantifySignalForm& main = *main_;
  TDocument& document = Document();
  TSettingsValues defaults;
  defaults.Window = CurrentWindowPlacement(main);
  defaults.ZoomHalf = main.ZoomHalf();
  defaults.ForceGray = document.ForceGray();
  defaults.Contrast = document.Contrast();
  const std::unique_ptr<QSettings> settings = OpenProgramSettings();
  loaded_ = LoadProgramSettings(*settings, defaults);
  // The zoom first: with no image open it fits the window to its smallest size,
  // which would undo the restored bounds.
  main.SetZoomHalf(loaded_.ZoomHalf);
  ApplyWindowPlacement(main, loaded_.Window);
  main.Run([&] {
    document.SetForceGray(loaded_.ForceGray);
    document.SetContrast(loaded_.Contrast);
    document.SetRememberedNames(loaded_.LastSlotName, loaded_.LastAlgorithmChannel);
  });
  cropHost_->SetSettings(loaded_.Crop);
}

TSettingsValues TProgramWindows::CurrentSettings() const {
  TQuantifySignalForm& main = *main_;
  TDocument& document = Document();
  document.RememberChannelNames();
  TSettingsValues values = loaded_;
  values.Window = WindowPlacementToSave(main);
  values.ZoomHalf = main.ZoomHalf();
  values.ForceGray = document.ForceGray();
  values.Contrast = document.Contrast();
  values.LastSlotName = document.LastSlotNames();
  values.LastAlgorithmChannel = document.LastAlgorithmChannels();
  if (histograms_) {
    values.Histogram = histograms_->Placement();
    // Closing the program hides the main window and then its tool windows:
    // what counts is whether the histogram window was open at that moment.
    if (!main.isVisible() && histogramShownAtClose_) values.Histogram.Show = *histogramShownAtClose_;
  }
  values.Crop = cropHost_->Settings();
  return values;
}

void TProgramWindows::SaveSettings() {
  const TSettingsValues values = CurrentSettings();
  const std::unique_ptr<QSettings> settings = OpenProgramSettings();
  SaveProgramSettings(*settings, values);
}

bool TProgramWindows::eventFilter(QObject* watched, QEvent* event) {
  if (watched == main_.get() && event->type() == QEvent::Hide && histograms_)
    histogramShownAtClose_ = histograms_->isVisible();
  return QObject::eventFilter(watched, event);
}

}  // namespace orbelin
