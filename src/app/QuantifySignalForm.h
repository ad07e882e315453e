#pragma once
// The main window. It owns the document (the images, cells and display
// state), the ROI group that shows the current frame's cells, the image view,
// the actions with their menus and tool bar, the status bar and the
// slideshow timer, and wires them together: every action, key and mouse
// gesture becomes a document operation run through the one error handler
// (CommandGuard.h), and every change the document announces (its observer)
// becomes a caption, a status text, an action state or a repaint.
//
// Tool windows, export and cropping come from elsewhere and plug in here:
//   SetToolWindows(selector, histograms)  the channel selector and the
//                                         histogram window (docking, check marks)
//   SetCropWindow(crop)                   the crop window while it exists
//   Hooks                                 the commands that open those windows
// Each pointer may be null; every place that uses one checks it first.
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/MainActions.h"
#include "app/MainMenus.h"
#include "app/ViewZoom.h"
#include "document/Document.h"

namespace orbelin {

class TCellsSidecarKeeper;
class TDocument;
class TImageView;
class TMainStatusBar;
class TRoiGroup;

// The commands whose windows are built elsewhere. The integrator sets them
// right after creating the form; an empty hook leaves the command without
// effect (or with the plain default noted).
struct TQuantifySignalHooks {
  // "Show channel selector..." (F9). Empty: the selector given to
  // SetToolWindows is shown or hidden, then the main window comes to the front.
  std::function<void()> ShowSelector;
  // "Show histograms". Empty: the histogram window given to SetToolWindows is
  // shown or hidden.
  std::function<void()> ShowHistograms;
  // Rebuild and show the channel selector: after "Open files..." and at the
  // first show (with or without a command-line file).
  std::function<void()> RebuildChannelSelector;
  // "Results...": the table to the results window, or the message when there
  // is nothing to measure (ShowResultsCommand of ResultCommands.h).
  std::function<void()> ShowResults;
  // "Crop image": create the crop window if needed (then SetCropWindow) and show it.
  std::function<void()> CropImage;
  // "Save image...": save ViewPicture() as a picture file (with the display state).
  std::function<void()> SaveImage;
  // Showing a frame: add the crop window's frame to the view's group, if any.
  std::function<void(TRoiGroup& group)> AddCropRoi;
  // Dock the channel selector beside the main window (its own Dock(keep)).
  // Empty: the selector given to SetToolWindows is moved by the same rule here.
  std::function<void(bool keep)> DockSelector;
};

class TQuantifySignalForm : public QMainWindow, private TDocumentObserver {
  Q_OBJECT
public:
  // document: the program's own (real formats and analysis) when null.
  explicit TQuantifySignalForm(std::unique_ptr<TDocument> document = nullptr, QWidget* parent = nullptr);
  ~TQuantifySignalForm() override;

  TDocument& Document() const { return *document_; }
  TRoiGroup& CellGroup() const { return *cellGroup_; }
  TImageView* View() const { return view_; }
  TMainStatusBar* StatusPanels() const { return statusPanels_; }
  const TMainActions& Actions() const { return actions_; }
  const TMainMenus& Menus() const { return menus_; }
  // The View menu's additions: zoom in, zoom out, fit to window.
  QAction* ZoomInAction() const { return zoomIn_; }
  QAction* ZoomOutAction() const { return zoomOut_; }
  QAction* FitToWindowAction() const { return fitToWindow_; }

  TQuantifySignalHooks Hooks;
  void SetToolWindows(QWidget* channelSelector, QWidget* histogramWindow);
  void SetCropWindow(QWidget* cropWindow);
  QWidget* ChannelSelector() const { return selector_; }
  QWidget* HistogramWindow() const { return histograms_; }
  QWidget* CropWindow() const { return crop_; }

  // Keeps the cells of every opened image beside it (or, for a folder that
  // cannot be written, in options.UserDataFolder, the application's data
  // folder when empty) and restores them on opening; see CellsSidecarKeeper.h.
  // The program calls it once at start; without it cells live only in memory.
  void EnableCellsSidecar(TCellsSidecarOptions options = {});
  TCellsSidecarKeeper* CellsSidecar() const { return sidecarKeeper_.get(); }

  // The command line read at the first show (QCoreApplication::arguments() unless set before).
  void SetCommandLine(const QStringList& arguments) { commandLine_ = arguments; }

  // --- Operations (they raise; the commands around them show the errors) --
  // Replaces the open images; asks first when results were not exported
  // (false: the user kept the images).
  bool OpenFiles(const QStringList& paths);
  // Asks as above, then closes everything.
  bool CloseImages();
  void GoToFrame(int index);
  bool ZoomHalf() const;
  // "Zoom to half size": 50 % or 100 %, then the window fits the image.
  void SetZoomHalf(bool on);
  // Any scale, the window keeping its size.
  void SetZoom(TViewZoom zoom);
  // The largest scale at which the whole image fits the window as it is.
  void FitZoomToWindow();
  // The window as large as the image at its scale needs, within the screen's
  // work area; the smallest window while no image is open. Docks the tool windows.
  void FitWindowToImage();
  // The channel selector beside the window (a selector lying left of the
  // window stays there when keep), the histogram window under it.
  void DockToolWindows();
  void DockChannelSelector(bool keep);
  // Enabled, checked and visible states of every action from the rules.
  void UpdateActionStates();
  void UpdateResultActions() { UpdateActionStates(); }
  // The message panel of the status bar.
  void SetStatusText(const QString& text);

  // --- The commands as the actions run them ------------------------------
  void OpenFilesCommand();
  void CloseImagesCommand();
  void CopyImageCommand();
  void ShowAbout();

  // The slideshow (Ctrl+Alt+Enter starts and stops it).
  bool SlideshowRunning() const { return slideshow_.isActive(); }
  int SlideshowInterval() const { return slideshowInterval_; }

  // Runs a command through the error handler, then brings the actions' states up to date.
  bool Run(const std::function<void()>& command);

protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // TDocumentObserver
  void ImagesChanged() override;
  void FrameChanged(int32_t frame) override;
  void CellsChanged() override;
  void SelectionChanged(int32_t cell) override;
  void DisplayOptionsChanged() override;
  void CompositeChanged() override;
  void StatusText(const std::string& text) override;
  void Warning(const std::string& text) override;
  void ViewNeedsRepaint() override;
  void BusyChanged(bool busy) override;

  void CreateCellGroup();
  void CreateView();
  void CreateActionsAndMenus();
  void AddZoomActions();
  void ConnectActions();
  void ApplyMinimumSize();
  void UpdateCaption();
  void FillGroupWithFrame();
  void HandleCommandLine();
  bool HandleKeyRelease(QKeyEvent* event);
  void SlideshowTick();
  void StopSlideshow() { slideshow_.stop(); }
  void ToggleToolWindow(QWidget* window, bool raiseMain);
  bool MayCloseImages();

  // Destroyed in reverse order: the document (with the cells and their ROIs)
  // goes before the group that shows them.
  std::unique_ptr<TRoiGroup> cellGroup_;
  std::unique_ptr<TDocument> document_;
  // Observes the document: goes before it (the destructor sees to that).
  std::unique_ptr<TCellsSidecarKeeper> sidecarKeeper_;
  TImageView* view_ = nullptr;
  TMainStatusBar* statusPanels_ = nullptr;
  TMainActions actions_;
  TMainMenus menus_;
  QAction* zoomIn_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QAction* fitToWindow_ = nullptr;
  QPointer<QWidget> selector_;
  QPointer<QWidget> histograms_;
  QPointer<QWidget> crop_;
  QTimer slideshow_;
  int slideshowInterval_;
  QStringList commandLine_;
  bool commandLineDone_ = false;
  QString openFolder_;
};

}  // namespace orbelin
