/*
 * Connects the histogram panels view to the document. The user's edits arrive through the view's
 * OnDisplayChanged hook and are kept in pending_, one entry per channel. When the view asks for a
 * render, ApplyChanges empties pending_ and hands over, in one display update, only the settings
 * that differ from the document's. The document-observer callbacks either rebuild the panels or
 * just refresh them; edits still pending stay on their panels. While the document pushes a new
 * global contrast, followingDocument_ is raised so that what the view reports back is not recorded
 * as a user edit.
 */
#include "app/HistogramForm.h"

#include <QResizeEvent>
#include <algorithm>
#include <utility>

#include "app/ResultCommands.h"
#include "document/Document.h"

namespace orbelin {

// panels_ is declared before view_, so it is already constructed when the view is built over it
// here.
THistogramForm::THistogramForm(TDocument& document, QWidget* mainWindow, const THistogramPlacement& saved)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint),
      document_(document),
      view_(new THistogramPanelsView(panels_, this)) {
  setWindowTitle(QStringLiteral("Histogram"));
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(kFontPixels);
  setFont(tahoma);
  view_->OnDisplayChanged = [this](int channel, const TChannelDisplay& display) {
    // A later edit of the same channel replaces the earlier one. Changes the view reports while
    // following the document are dropped.
    if (!followingDocument_) pending_[channel] = display;
  };
  view_->OnRenderComposite = [this] { ApplyChanges(); };

  // A saved placement needs a positive panel height. A saved width of 200 still gives 320,
  // kMinClientWidth.
  if (saved.PanelHeight > 0) {
    panels_.SetPanelHeight(saved.PanelHeight);
    move(saved.Left, saved.Top);
    resize(std::max(saved.Width, kMinClientWidth), saved.PanelHeight + kHistogramBottomMargin);
  } else {
    panels_.SetPanelHeight(kHistogramDefaultPanelHeight);
    // 344 pixels of histogram with the image-left margin on each side.
    resize(kHistogramImageLeft + 344 + kHistogramImageLeft, kHistogramDefaultPanelHeight + kHistogramBottomMargin);
  }
  view_->setGeometry(rect());
  // Registered before the first rebuild; the destructor unregisters, which is why the document
  // must outlive the window.
  document_.AddObserver(this);
  RebuildPanels();
}

THistogramForm::~THistogramForm() { document_.RemoveObserver(this); }

THistogramPlacement THistogramForm::Placement() const {
  // Visibility, position, client width and panel height, in THistogramPlacement's member order.
  return {isVisible(), x(), y(), width(), panels_.PanelHeight()};
}

TGlobalContrast THistogramForm::DocumentGlobal() const { return {document_.Contrast(), document_.DisplayBits()}; }

QStringList THistogramForm::ChannelNames() const {
  QStringList names;
  // With no document open the list is empty, so a rebuild leaves no channel names.
  if (document_.IsOpen())
    for (const TChannelInfo& channel : document_.Channels()) names.append(QString::fromStdString(channel.Name));
  return names;
}

void THistogramForm::RebuildPanels() {
  // The old panels' unapplied edits are dropped, since every rebuilt panel starts on the global
  // contrast.
  pending_.clear();
  names_ = ChannelNames();
  panels_.SetGlobal(DocumentGlobal());
  view_->setGeometry(rect());
  // The view lays out one panel per name and returns the client height it needs, used by the
  // resize below.
  const int clientHeight = view_->RebuildPanels(names_);
  // Each panel may shrink to 120 pixels, but never below what the rebuild
  // gave it to fit many channels on the screen.
  const int count = std::max(panels_.Count(), 1);
  // For example, 3 channels at 200 pixels give min(120, 200) = 120 and a minimum height of 360
  // plus the bottom margin. If the rebuild gave 80 pixels, 80 is used instead.
  const int smallestPanel = std::min(kHistogramMinimumPanelHeight, panels_.PanelHeight());
  setMinimumSize(kMinClientWidth, std::max(kMinClientHeight, count * smallestPanel + kHistogramBottomMargin));
  resize(width(), clientHeight);
  // Set directly as well, rather than relying on resizeEvent alone to deliver the new rectangle.
  view_->setGeometry(rect());
  view_->RefreshColours(document_.Slots().SlotChannel);
  ShowCurrentFrame();
  ShowDocumentDisplays();
}

void THistogramForm::ShowCurrentFrame() {
  std::vector<const THistogram*> histograms;
  const int32_t frame = document_.CurrentFrame();
  // An out-of-range frame or a closed document passes an empty list, and every panel shows
  // nothing.
  if (document_.IsOpen() && frame >= 0 && frame < document_.FrameCount()) {
    const TChannelDatas& data = document_.Frames()[static_cast<size_t>(frame)].ChannelData;
    for (int i = 0; i < panels_.Count(); ++i) {
      // A plane not counted yet (or trimmed away) has no bins: its panel shows none.
      const bool counted = static_cast<size_t>(i) < data.size() && data[static_cast<size_t>(i)].Histogram.HasBins();
      histograms.push_back(counted ? &data[static_cast<size_t>(i)].Histogram.Bins() : nullptr);
    }
  }
  view_->ShowFrame(histograms);
}

void THistogramForm::ShowDocumentDisplays() {
  for (int i = 0; i < panels_.Count(); ++i) {
    const int channel = panels_[i].ChannelIndex();
    // Channels with an edit not yet handed over keep what the user set, so a document refresh does
    // not undo a drag in progress.
    if (pending_.count(channel) == 0) view_->ShowDisplay(i, document_.ChannelDisplay(channel));
  }
}

void THistogramForm::ResetAllToGlobal() { view_->ResetAllToGlobal(); }

void THistogramForm::ApplyChanges() {
  // Only what differs from the document: a render for nothing would stall the drag.
  std::vector<std::pair<int, TChannelDisplay>> changes;
  // std::exchange leaves pending_ empty before the loop, so edits reported during the render go
  // into a fresh map.
  for (const auto& [channel, display] : std::exchange(pending_, {})) {
    // UseGlobal is stored as a default-constructed display; anything else is first clamped.
    const TChannelDisplay wanted = display.UseGlobal ? TChannelDisplay{} : ClampedChannelDisplay(display);
    if (!(document_.ChannelDisplay(channel) == wanted)) changes.emplace_back(channel, wanted);
  }
  if (changes.empty()) return;
  RunToolCommand(this, [&] {
    TDocument::TDisplayUpdate update(document_);  // one render for all channels
    for (const auto& [channel, display] : changes) document_.SetChannelDisplay(channel, display);
  });
}

void THistogramForm::ImagesChanged() { RebuildPanels(); }

void THistogramForm::ChannelsChanged() {
  // A different channel list (count or names) needs new panels; otherwise only the colours and the
  // unedited settings are refreshed.
  if (ChannelNames() != names_) return RebuildPanels();
  view_->RefreshColours(document_.Slots().SlotChannel);
  ShowDocumentDisplays();
}

void THistogramForm::FrameChanged(int32_t) { ShowCurrentFrame(); }

void THistogramForm::DisplayOptionsChanged() {
  const TGlobalContrast global = DocumentGlobal();
  // Nothing changed, so pending edits are kept.
  if (global.Contrast == panels_.Global().Contrast && global.DisplayBits == panels_.Global().DisplayBits) return;
  // The document has put every channel on the new contrast itself, over any
  // change not handed over yet; the panels only follow, nothing goes back.
  pending_.clear();
  // Raised only around SetGlobal, so that display changes the view reports from it are ignored.
  followingDocument_ = true;
  view_->SetGlobal(global);
  followingDocument_ = false;
}

void THistogramForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(rect());
}

void THistogramForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (OnShownChanged) OnShownChanged(true);
}

void THistogramForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (OnShownChanged) OnShownChanged(false);
}

}  // namespace orbelin
