// The main window's commands: what each action, key and timer tick does.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

#include "app/AboutBox.h"
#include "app/CellsSidecarKeeper.h"
#include "app/CommandGuard.h"
#include "app/ImageView.h"
#include "app/OpenImages.h"
#include "app/QuantifySignalForm.h"
#include "app/ResultCommands.h"
#include "controls/ClipboardPicture.h"
#include "document/Document.h"
#include "document/MainWindowKeys.h"

namespace orbelin {

namespace {

// The Ctrl key as it is now, not as the event that ran the command saw it.
bool CtrlHeld() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }

// Turns Qt key codes into the few keys that MainWindowKeyCommand decides on. Return and the
// keypad's Enter both become Enter, and every other key becomes Other.
TWindowKey WindowKeyOf(int key) {
  switch (key) {
    case Qt::Key_Delete:
      return TWindowKey::Delete;
    case Qt::Key_Escape:
      return TWindowKey::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TWindowKey::Enter;
    case Qt::Key_Comma:
      return TWindowKey::Comma;
    case Qt::Key_Period:
      return TWindowKey::Period;
    default:
      return TWindowKey::Other;
  }
}

}  // namespace

// RunCommand's result is only handed back to the caller. The action states are refreshed after
// every command, whether it succeeded or not.
bool TQuantifySignalForm::Run(const std::function<void()>& command) {
  const bool done = RunCommand(this, command);
  // Checkable actions flip their own mark when triggered; the document's state decides.
  UpdateActionStates();
  return done;
}

void TQuantifySignalForm::ConnectActions() {
  // Every action's slot goes through Run, so the command's errors reach the one handler and the
  // states are brought up to date afterwards. Each command is moved into its slot.
  const auto on = [this](QAction* action, std::function<void()> command) {
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] { Run(command); });
  };
  // One show action per colour slot. Ctrl is read at the moment the command runs and is passed to
  // the slot toggle as its second argument.
  for (int slot = 0; slot < kColorSlotCount; ++slot) {
    const auto colour = static_cast<TColorSlot>(slot);
    on(actions_[ShowActionOfSlot(colour)], [this, colour] { document_->ToggleSlot(colour, CtrlHeld()); });
  }
  on(actions_[acForceGrayScale], [this] { document_->SetForceGray(!document_->ForceGray()); });
  // A set hook replaces the default. Without one, the selector is toggled and the main window is
  // raised and activated again, while the histogram window below is toggled without raising.
  on(actions_[acShowSelector], [this] {
    if (Hooks.ShowSelector)
      Hooks.ShowSelector();
    else
      ToggleToolWindow(selector_, true);
  });
  on(actions_[acShowHistograms], [this] {
    if (Hooks.ShowHistograms)
      Hooks.ShowHistograms();
    else
      ToggleToolWindow(histograms_, false);
  });
  on(actions_[acShowMask], [this] { document_->SetShowMask(!document_->ShowMask()); });
  on(actions_[acOpenFiles], [this] { OpenFilesCommand(); });
  on(actions_[acCloseFile], [this] { CloseImagesCommand(); });
  on(actions_[acSaveImage], [this] {
    if (Hooks.SaveImage) Hooks.SaveImage();
  });
  on(actions_[acCopyImage], [this] { CopyImageCommand(); });
  on(actions_[acCopyToClipboard], [this] { CopyResultsToClipboard(*document_, this); });
  on(actions_[acExit], [this] { close(); });
  on(actions_[acAbout], [this] { ShowAbout(); });
  // The frame menu opens at the pointer. Its items are rebuilt each time it is about to show
  // (aboutToShow below).
  on(actions_[acSelectFrame], [this] { menus_.FrameMenu->popup(QCursor::pos()); });
  on(actions_[acFirstFrame], [this] { GoToFrame(0); });
  // Previous, next and last hand the document indices that can lie outside 0..FrameCount-1, for
  // example -1 at the first frame. This form passes them on unchecked.
  on(actions_[acPrevFrame], [this] { GoToFrame(document_->CurrentFrame() - 1); });
  on(actions_[acNextFrame], [this] { GoToFrame(document_->CurrentFrame() + 1); });
  on(actions_[acLastFrame], [this] { GoToFrame(document_->FrameCount() - 1); });
  on(actions_[acContrast], [this] { menus_.Contrast.Menu->popup(QCursor::pos()); });
  on(actions_[acZoomHalf], [this] { SetZoomHalf(!ZoomHalf()); });
  on(actions_[acShowResultForm], [this] {
    if (Hooks.ShowResults) Hooks.ShowResults();
  });
  on(actions_[acCropImage], [this] {
    if (Hooks.CropImage) Hooks.CropImage();
  });
  // Each contrast item carries its level in data() as an integer in ten-thousandths, so an item
  // holding 2500 sets a contrast of 0.25.
  for (QAction* item : menus_.Contrast.Items) {
    const double fraction = item->data().toInt() / 10000.0;
    on(item, [this, fraction] { document_->SetContrast(fraction); });
  }
  // The captions come fresh from the document each time the menu opens, and the current frame is
  // passed so its item can be marked. Picking an item runs GoToFrame through Run.
  connect(menus_.FrameMenu, &QMenu::aboutToShow, this, [this] {
    QStringList captions;
    for (int32_t frame = 0; frame < document_->FrameCount(); ++frame)
      captions << QString::fromStdString(document_->FrameMenuCaption(frame));
    RebuildFrameMenu(menus_.FrameMenu, actions_, captions, document_->CurrentFrame(),
                     [this](int frame) { Run([this, frame] { GoToFrame(frame); }); });
  });
  // The zoom steps go through SteppedZoom. UpdateActionStates disables either action when one more
  // step would leave the zoom unchanged.
  on(zoomIn_, [this] { view_->SetZoom(SteppedZoom(view_->Zoom(), 1)); });
  on(zoomOut_, [this] { view_->SetZoom(SteppedZoom(view_->Zoom(), -1)); });
  on(fitToWindow_, [this] { FitZoomToWindow(); });
}

void TQuantifySignalForm::ToggleToolWindow(QWidget* window, bool raiseMain) {
  // A destroyed tool window arrives here as null, because selector_ and histograms_ are QPointers,
  // so nothing happens.
  if (!window) return;
  window->setVisible(!window->isVisible());
  if (raiseMain) {
    raise();
    activateWindow();
  }
}

// ---- images and frames -----------------------------------------------------------

bool TQuantifySignalForm::MayCloseImages() {
  // On disk before asking: the question's details tell whether they are.
  document_->SaveCellsNow();
  // The question appears only when the document says it must ask. Otherwise closing may go ahead,
  // and when it does ask, the user's answer decides.
  return !document_->MustAskBeforeClosing() ||
         AskWarningYesNo(this, QString::fromUtf8(kResultsNotExportedQuestion),
                         QString::fromStdString(document_->ClosingQuestionDetails()));
}

bool TQuantifySignalForm::OpenFiles(const QStringList& paths) {
  // The slideshow stops even when the list is empty or the user keeps the images.
  StopSlideshow();
  if (paths.isEmpty() || !MayCloseImages()) return false;
  // The caption and every later load name the files wherever the program was started.
  std::vector<std::string> list;
  for (const QString& path : paths) list.push_back(QFileInfo(path).absoluteFilePath().toStdString());
  document_->OpenFiles(list);
  return true;
}

bool TQuantifySignalForm::CloseImages() {
  // It asks before stopping the slideshow, so a refused close leaves a running slideshow running.
  if (!MayCloseImages()) return false;
  StopSlideshow();
  document_->CloseImages();
  return true;
}

void TQuantifySignalForm::GoToFrame(int index) { document_->GoToFrame(index); }

void TQuantifySignalForm::OpenFilesCommand() {
  // The folder starts as that of the first open file only while no folder has been remembered yet.
  if (openFolder_.isEmpty() && document_->IsOpen())
    openFolder_ = QFileInfo(QString::fromStdString(document_->FirstFileName())).absolutePath();
  const QString path = ChooseImageFile(this, openFolder_);
  if (path.isEmpty()) return;
  // The chosen folder is remembered even if the open is then refused.
  openFolder_ = QFileInfo(path).absolutePath();
  // The channel selector is rebuilt only after a successful open.
  if (!OpenFiles({path})) return;
  if (Hooks.RebuildChannelSelector) Hooks.RebuildChannelSelector();
}

void TQuantifySignalForm::CloseImagesCommand() { CloseImages(); }

void TQuantifySignalForm::HandleCommandLine() {
  // std::exchange marks the command line as done and returns the old flag, so the body runs only
  // once even if several deferred calls were queued.
  if (std::exchange(commandLineDone_, true)) return;
  // A file that cannot be opened simply leaves the window empty.
  try {
    const QString path = CommandLineFile(commandLine_);
    if (!path.isEmpty()) OpenFiles({path});
    // FinishTestOutlines runs even without a file. Each try block swallows its own failure, so the
    // selector is still rebuilt and the states updated.
    FinishTestOutlines(*document_);
  } catch (...) {
  }
  try {
    if (Hooks.RebuildChannelSelector) Hooks.RebuildChannelSelector();
  } catch (...) {
  }
  UpdateActionStates();
}

// ---- results and export ----------------------------------------------------------

void TQuantifySignalForm::CopyImageCommand() { CopyPngToClipboard(view_->ViewPicture()); }

void TQuantifySignalForm::ShowAbout() { ShowAboutBox(this); }

// ---- keys and the slideshow -------------------------------------------------------

bool TQuantifySignalForm::HandleKeyRelease(QKeyEvent* event) {
  // Keys act on release, and the auto-repeated releases of a held key are ignored, so holding a
  // key acts only once.
  if (event->isAutoRepeat()) return false;
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const TKeyModifiers held{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier),
                           modifiers.testFlag(Qt::ControlModifier)};
  const TDocument& document = *document_;
  // A snapshot of the document's state for the key rules: channel count, mask shown, a cell
  // selected (index >= 0), drawing, busy.
  const TKeyContext context{document.ChannelCount(), document.ShowMask(), document.SelectedCell() >= 0,
                            document.IsDrawing(), document.IsBusy()};
  // Returning true makes eventFilter consume the release, so no control of the window sees it.
  // PassThrough returns false and leaves the release to the control.
  switch (MainWindowKeyCommand(WindowKeyOf(event->key()), held, context)) {
    case TKeyCommand::PassThrough:
      return false;
    case TKeyCommand::DeleteSelectedCell:
      Run([this] { document_->DeleteSelectedCell(); });
      return true;
    case TKeyCommand::CancelDrawing:
      Run([this] { document_->CancelDrawingByKey(); });
      return true;
    case TKeyCommand::ToggleSlideshow:
      if (slideshow_.isActive())
        slideshow_.stop();
      else
        slideshow_.start(slideshowInterval_);
      return true;
    case TKeyCommand::ShortenInterval:
      // The new interval goes to the timer at once and is shown in the message panel.
      slideshowInterval_ = ShorterSlideshowInterval(slideshowInterval_);
      slideshow_.setInterval(slideshowInterval_);
      SetStatusText(QString::fromStdString(TimerIntervalText(slideshowInterval_)));
      return true;
    case TKeyCommand::LengthenInterval:
      slideshowInterval_ = LongerSlideshowInterval(slideshowInterval_);
      slideshow_.setInterval(slideshowInterval_);
      SetStatusText(QString::fromStdString(TimerIntervalText(slideshowInterval_)));
      return true;
  }
  return false;
}

void TQuantifySignalForm::SlideshowTick() {
  // The timer is single-shot, so each tick starts it again only when SlideshowStep asks for
  // another step. If the step throws, Run catches it, again stays false and the slideshow ends.
  slideshow_.stop();
  bool again = false;
  Run([this, &again] { again = document_->SlideshowStep(); });
  if (again) slideshow_.start(slideshowInterval_);
}

// ---- window events -----------------------------------------------------------------

bool TQuantifySignalForm::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyRelease: {
      // The filter is installed on the application, so releases in other top-level windows, such
      // as the tool windows, are passed on untouched.
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->window() == this) return HandleKeyRelease(static_cast<QKeyEvent*>(event));
      break;
    }
    case QEvent::Show:
    case QEvent::Hide:
      // The check marks of "Show channel selector..." and "Show histograms".
      if (watched == selector_ || watched == histograms_) UpdateActionStates();
      break;
    default:
      break;
  }
  // Apart from a consumed key release, every event continues to its target.
  return QMainWindow::eventFilter(watched, event);
}

void TQuantifySignalForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The command line is opened once the window is on the screen.
  if (!commandLineDone_) QTimer::singleShot(0, this, [this] { HandleCommandLine(); });
}

void TQuantifySignalForm::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open when the user keeps the images.
  if (!MayCloseImages()) {
    event->ignore();
    return;
  }
  StopSlideshow();
  event->accept();
}

}  // namespace orbelin
