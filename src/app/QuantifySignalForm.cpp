// The main window's creation, its answers to the document's notifications,
// action states, geometry and docking. The commands, keys and the slideshow
// are in QuantifySignalCommands.cpp.
#include "app/QuantifySignalForm.h"

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>

#include "analysis/ProgramDocument.h"
#include "app/ActionIcons.h"
#include "app/CellsSidecarKeeper.h"
#include "app/ImageView.h"
#include "app/MainStatusBar.h"
#include "app/ProgramInfo.h"
#include "app/WindowGeometry.h"
#include "document/Document.h"
#include "document/MainWindowKeys.h"
#include "roi/RoiCellShapes.h"
#include "roi/RoiDot.h"
#include "roi/RoiGroup.h"

namespace orbelin {

namespace {

// Cell outlines are yellow when selected, dark grey by default (0x00BBGGRR).
constexpr TColor kSelectionColour = 0x00FFFF;
// Colours are 0x00BBGGRR, so 0x00FFFF has red and green at full strength and no blue, which is
// yellow. The default's three equal bytes make it grey in either order.
constexpr TColor kDefaultRoiColour = 0x303030;

// The outer frame, including decorations, and the client geometry of one window, as the docking
// rules take them.
TWindowRects RectsOf(const QWidget* window) { return {window->frameGeometry(), window->geometry()}; }

}  // namespace

TQuantifySignalForm::TQuantifySignalForm(std::unique_ptr<TDocument> document, QWidget* parent)
    : QMainWindow(parent),
      document_(document ? std::move(document) : CreateProgramDocument()),
      slideshowInterval_(kSlideshowStartInterval) {
  setObjectName(QStringLiteral("QuantifySignalForm"));
  // Hints of what the pointer is over go to the message panel (event()).
  setWindowTitle(ProgramCaption());
  commandLine_ = QCoreApplication::arguments();
  // The group comes before the view, which takes a reference to it. The group's invalidate
  // callback checks view_ because the view does not exist yet.
  CreateCellGroup();
  CreateView();
  statusPanels_ = new TMainStatusBar(this);
  setStatusBar(statusPanels_);
  connect(statusPanels_, &TMainStatusBar::Clicked, this, [this] { ShowAbout(); });
  // The actions come after the status bar and view, since ConnectActions and UpdateActionStates
  // use both.
  CreateActionsAndMenus();
  document_->SetCellShapesFactory(RoiCellShapesFactory(*cellGroup_));
  // The form observes the document only once the view, status bar and actions exist, because the
  // notifications use all three.
  document_->AddObserver(this);
  view_->SetZoom(kHalfSize);
  // Single-shot, so SlideshowTick decides whether the next tick comes.
  slideshow_.setSingleShot(true);
  slideshow_.setInterval(slideshowInterval_);
  connect(&slideshow_, &QTimer::timeout, this, [this] { SlideshowTick(); });
  UpdateActionStates();
  ApplyMinimumSize();
  // Keys are looked at before any control of the window sees them.
  qApp->installEventFilter(this);
  // With no image open, this sizes the window to its smallest and docks the tool windows.
  FitWindowToImage();
}

TQuantifySignalForm::~TQuantifySignalForm() {
  // The application-wide filter is removed first, so no events reach a form that is being torn
  // down.
  qApp->removeEventFilter(this);
  slideshow_.stop();
  // The form stops observing before the keeper and the document are destroyed.
  document_->RemoveObserver(this);
  document_->RememberChannelNames();
  sidecarKeeper_.reset();
  // The cells (and their ROIs) go first, then the group, while the view still exists.
  document_.reset();
  cellGroup_.reset();
}

void TQuantifySignalForm::CreateCellGroup() {
  cellGroup_ = std::make_unique<TRoiGroup>();
  TRoiGroup& group = *cellGroup_;
  group.AllowInsertPoints = true;
  group.SetSelectionColor(kSelectionColour);
  group.SetDefaultColor(kDefaultRoiColour);
  group.OnInvalidate = [this](TRoiGroup&, const TRect& rect) {
    if (view_) view_->InvalidateImageRect(rect);
  };
  // An out-of-range region index gives no region, so it counts as no dot with 0 points. The
  // document decides the allowed edits from these values.
  group.OnQueryAction = [this](int32_t regionIndex, int32_t, THitKind hit, TRoiActions& actions) {
    const TRegionOfInterest* region =
        regionIndex >= 0 && regionIndex < cellGroup_->Count() ? cellGroup_->Items(regionIndex) : nullptr;
    const bool isDot = dynamic_cast<const TROIDot*>(region) != nullptr;
    actions = document_->AllowedEdits(regionIndex, cellGroup_->Count(), isDot, hit,
                                      region != nullptr ? region->PointCount() : 0);
  };
  group.OnEditDone = [this](TRegionOfInterest* region, int32_t) {
    document_->RoiEdited(region, dynamic_cast<const TROIDot*>(region) != nullptr);
  };
  group.OnSelect = [this](TRoiGroup&, TRegionOfInterest* region, int32_t) { document_->SelectRoi(region); };
}

void TQuantifySignalForm::CreateView() {
  view_ = new TImageView(*document_, *cellGroup_, this);
  // The view's mouse gestures run through Run like the actions, sharing the error handler and the
  // state refresh.
  view_->RunCommand = [this](const std::function<void()>& command) { Run(command); };
  view_->OnReadout = [this](const QString& text) { SetStatusText(text); };
  view_->OnContextMenu = [this](const QPoint& at) {
    if (menus_.ImageMenu) menus_.ImageMenu->popup(at);
  };
  // The zoom percentage goes to the status bar only while an image is open, but the states are
  // updated either way.
  view_->OnZoomChanged = [this] {
    UpdateActionStates();
    if (document_->IsOpen()) SetStatusText(QStringLiteral("Zoom: %1%").arg(view_->Zoom().Percent()));
  };
  setCentralWidget(view_);
}

void TQuantifySignalForm::CreateActionsAndMenus() {
  // Order matters: the menus are built from the actions, the zoom actions need the menu bar's View
  // menu, and ConnectActions connects zoomIn_, zoomOut_ and fitToWindow_.
  actions_ = CreateMainActions(this, MakeActionIcons());
  menus_ = BuildMainWindowMenus(this, actions_);
  AddZoomActions();
  ConnectActions();
}

void TQuantifySignalForm::AddZoomActions() {
  const auto make = [this](const QString& caption, const QList<QKeySequence>& keys, const QString& hint) {
    auto* action = new QAction(caption, this);
    action->setShortcuts(keys);
    action->setStatusTip(hint);
    action->setToolTip(hint);
    // Added to the window, so the shortcuts work even when no View menu is found below.
    addAction(action);
    return action;
  };
  zoomIn_ = make(QStringLiteral("Zoom in"), {QKeySequence::ZoomIn, QKeySequence(QStringLiteral("Ctrl+="))},
                 QStringLiteral("Show the image larger (also Ctrl + mouse wheel)."));
  zoomOut_ = make(QStringLiteral("Zoom out"), {QKeySequence::ZoomOut},
                  QStringLiteral("Show the image smaller (also Ctrl + mouse wheel)."));
  fitToWindow_ = make(QStringLiteral("Fit to window"), {QKeySequence(QStringLiteral("Ctrl+0"))},
                      QStringLiteral("Show the whole image in the window as it is."));
  // Looks for the top-level menu whose text is exactly "View". If there is none, the zoom actions
  // appear in no menu.
  for (QAction* top : menuBar()->actions()) {
    if (top->text() != QStringLiteral("View") || top->menu() == nullptr) continue;
    top->menu()->addActions({zoomIn_, zoomOut_, fitToWindow_});
    break;
  }
}

void TQuantifySignalForm::ApplyMinimumSize() {
  // As wide as the tool bar's buttons, three fifths of that high.
  const int width = menus_.ToolBar->sizeHint().width();
  // A tool bar 500 pixels wide gives a minimum of 500 × 300.
  setMinimumSize(width, width * 3 / 5);
}

void TQuantifySignalForm::EnableCellsSidecar(TCellsSidecarOptions options) {
  // The old keeper goes before the new one is created on the same document.
  sidecarKeeper_.reset();
  sidecarKeeper_ = std::make_unique<TCellsSidecarKeeper>(*document_, this, std::move(options));
}

// ---- tool windows --------------------------------------------------------------

// Their showing and hiding reach eventFilter, which sees every event of the application.
void TQuantifySignalForm::SetToolWindows(QWidget* channelSelector, QWidget* histogramWindow) {
  selector_ = channelSelector;
  histograms_ = histogramWindow;
  UpdateActionStates();
}

void TQuantifySignalForm::SetCropWindow(QWidget* cropWindow) {
  crop_ = cropWindow;
  // The connection keeps the crop action's state in step with the crop window going away.
  if (crop_) connect(crop_, &QObject::destroyed, this, [this] { UpdateActionStates(); });
  UpdateActionStates();
}

void TQuantifySignalForm::DockChannelSelector(bool keep) {
  // A set hook replaces the built-in docking rule.
  if (Hooks.DockSelector) {
    Hooks.DockSelector(keep);
    return;
  }
  if (!selector_) return;
  const QScreen* screen = this->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  // The client top is moved down by the menu bar's height unless the menu bar is native, which
  // lies outside the window. Without a screen, the work area is a null QRect.
  const int clientTop = geometry().y() + (menuBar()->isNativeMenuBar() ? 0 : menuBar()->height());
  selector_->move(DockedSelectorPosition(RectsOf(selector_), frameGeometry(), clientTop, area, keep));
}

void TQuantifySignalForm::DockToolWindows() {
  DockChannelSelector(true);
  // The histogram window is placed relative to the selector after the selector has moved, and only
  // when both windows exist.
  if (selector_ && histograms_)
    histograms_->move(DockedHistogramPosition(RectsOf(selector_), RectsOf(histograms_), frameGeometry()));
}

// ---- geometry --------------------------------------------------------------------

void TQuantifySignalForm::FitWindowToImage() {
  // The extent is updated first, so ImageExtent below matches the current zoom.
  view_->UpdateExtent();
  // A maximised or full-screen window is the user's choice; the view scrolls.
  if (isMaximized() || isFullScreen()) {
    DockToolWindows();
    return;
  }
  // The layout is activated so that the view's size, and with it the chrome, is current.
  if (layout()) layout()->activate();
  // resize takes the client size, while the fit works on frames. A frame of 820 × 640 around an
  // 800 × 600 client gives decorations of 20 × 40, so a fitted frame of 1000 × 700 becomes
  // resize(980, 660).
  const QSize decorations = frameGeometry().size() - size();
  TFitInput input;
  input.View = view_->ImageExtent();
  input.Chrome = frameGeometry().size() - view_->size();
  input.Frame = frameGeometry();
  // Without a screen, the work area is the current frame size placed at the origin.
  input.WorkArea = screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), frameGeometry().size());
  // The minimum size is a client size, so the decorations are added to compare it with frames.
  input.Minimum = minimumSize() + decorations;
  input.ScrollBarExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
  const QRect frame = FittedWindowFrame(input);
  resize(frame.size() - decorations);
  move(frame.topLeft());
  DockToolWindows();
}

bool TQuantifySignalForm::ZoomHalf() const { return view_->Zoom().IsHalf(); }

void TQuantifySignalForm::SetZoomHalf(bool on) {
  // An unchanged setting leaves both the zoom and the window as they are.
  if (on == ZoomHalf()) return;
  view_->SetZoom(on ? kHalfSize : kFullSize);
  FitWindowToImage();
}

void TQuantifySignalForm::SetZoom(TViewZoom zoom) { view_->SetZoom(zoom); }

void TQuantifySignalForm::FitZoomToWindow() {
  if (!document_->IsOpen()) return;
  // Uses the view's current size, so the window is not resized.
  const QSize room = view_->size();
  view_->SetZoom(FitZoom(document_->ImageWidth(), document_->ImageHeight(), room.width(), room.height()));
}

// ---- states ----------------------------------------------------------------------

void TQuantifySignalForm::UpdateActionStates() {
  const TDocument& document = *document_;
  TActionRuleInput input;
  input.ChannelCount = document.ChannelCount();
  input.CurrentFrame = document.CurrentFrame();
  input.FrameCount = document.FrameCount();
  input.SlotChannel = document.Slots().SlotChannel;
  input.SlotVisible = document.Slots().SlotVisible;
  input.ShowMask = document.ShowMask();
  input.ForceGray = document.ForceGray();
  input.ZoomHalf = ZoomHalf();
  input.CropWindowExists = !crop_.isNull();
  input.SelectorShown = selector_ && selector_->isVisible();
  input.HistogramShown = histograms_ && histograms_->isVisible();
  input.TotalCellCount = document.TotalCellCount();
  const int32_t frame = document.CurrentFrame();
  // The background flag is set when any channel of the current frame has a nonzero Background. It
  // stays at its initial value when no image is open or the frame is out of range.
  if (document.IsOpen() && frame >= 0 && frame < static_cast<int32_t>(document.Frames().size()))
    for (const TChannelData& data : document.Frames()[static_cast<size_t>(frame)].ChannelData)
      input.CurrentFrameHasBackground = input.CurrentFrameHasBackground || data.Background != 0;
  const TMainActionStates states = MainActionStates(input);
  ApplyMainActionStates(actions_, states);
  ApplyMenuStates(menus_, states);
  MarkContrastItem(menus_.Contrast, document.Contrast());
  const bool open = document.IsOpen();
  // Enabled only while an image is open and one more step would change the zoom.
  zoomIn_->setEnabled(open && SteppedZoom(view_->Zoom(), 1) != view_->Zoom());
  zoomOut_->setEnabled(open && SteppedZoom(view_->Zoom(), -1) != view_->Zoom());
  fitToWindow_->setEnabled(open);
}

void TQuantifySignalForm::UpdateCaption() {
  if (document_->IsOpen())
    setWindowTitle(QStringLiteral("%1 - %2").arg(QString::fromLatin1(kBaseCaption),
                                                 QString::fromStdString(document_->FirstFileName())));
  else
    setWindowTitle(ProgramCaption());
}

// Panel 2 is the message panel. Panel 0 holds the position text and panel 1 the size text
// (ImagesChanged).
void TQuantifySignalForm::SetStatusText(const QString& text) { statusPanels_->SetPanelText(2, text); }

// ---- the document's notifications --------------------------------------------

void TQuantifySignalForm::ImagesChanged() {
  // After everything is closed, the group is emptied and the slideshow stopped, and the window
  // then shrinks to its smallest (FitWindowToImage).
  if (!document_->IsOpen()) {
    StopSlideshow();
    cellGroup_->Clear();
  }
  UpdateCaption();
  statusPanels_->SetPanelText(0, QString::fromStdString(document_->PositionText()));
  statusPanels_->SetPanelText(1, QString::fromStdString(document_->SizeText()));
  UpdateActionStates();
  FitWindowToImage();
}

void TQuantifySignalForm::FillGroupWithFrame() {
  TRoiGroup& group = *cellGroup_;
  group.BeginUpdate();
  // The group is emptied and refilled between BeginUpdate and EndUpdate. With no open image or an
  // out-of-range frame, it holds only what AddCropRoi adds.
  group.Clear();
  const int32_t frame = document_->CurrentFrame();
  if (document_->IsOpen() && frame >= 0 && frame < static_cast<int32_t>(document_->Frames().size()))
    document_->Frames()[static_cast<size_t>(frame)].AddRoisTo([&group](TRegionOfInterest* roi) { group.Add(roi); });
  // The crop window's frame is added after the cells.
  if (Hooks.AddCropRoi) Hooks.AddCropRoi(group);
  group.EndUpdate();
}

void TQuantifySignalForm::FrameChanged(int32_t) {
  FillGroupWithFrame();
  statusPanels_->SetPanelText(0, QString::fromStdString(document_->PositionText()));
  UpdateActionStates();
  view_->RepaintView();
}

void TQuantifySignalForm::CellsChanged() { UpdateActionStates(); }

void TQuantifySignalForm::SelectionChanged(int32_t cell) {
  const int32_t frame = document_->CurrentFrame();
  TRegionOfInterest* outline = nullptr;
  // A cell index below 0 or beyond the frame's cells clears the selection.
  if (cell >= 0 && frame >= 0 && frame < static_cast<int32_t>(document_->Frames().size())) {
    const TFrame& data = document_->Frames()[static_cast<size_t>(frame)];
    if (cell < static_cast<int32_t>(data.Cells.size())) outline = data.Cells[static_cast<size_t>(cell)]->OutlineRoi();
  }
  // The outline is selected only if the group holds it, that is, if it belongs to the frame being
  // shown.
  if (outline != nullptr && cellGroup_->IndexOf(outline) >= 0)
    cellGroup_->Select(outline);
  else
    cellGroup_->ClearSelection();
}

void TQuantifySignalForm::DisplayOptionsChanged() { UpdateActionStates(); }

void TQuantifySignalForm::CompositeChanged() { view_->CompositeChanged(); }

void TQuantifySignalForm::StatusText(const std::string& text) { SetStatusText(QString::fromStdString(text)); }

// Warnings go to the same message panel as status texts.
void TQuantifySignalForm::Warning(const std::string& text) { SetStatusText(QString::fromStdString(text)); }

void TQuantifySignalForm::ViewNeedsRepaint() { view_->RepaintView(); }

void TQuantifySignalForm::BusyChanged(bool busy) {
  // Each call with true pushes a wait cursor on Qt's override stack and each call with false pops
  // one, so the document's busy notifications must come in pairs.
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// ---- events ------------------------------------------------------------------------

bool TQuantifySignalForm::event(QEvent* event) {
  // The status bar shows hints in its message panel; the main window's own
  // handling would hide the three panels behind a temporary message.
  if (event->type() == QEvent::StatusTip) {
    // Consuming the event keeps QMainWindow from showing the tip as a temporary message over the
    // panels.
    SetStatusText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

}  // namespace orbelin
