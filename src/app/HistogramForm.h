#pragma once
// The histogram window ("Histogram"): one panel per channel of the current
// frame, where the user sets a channel's display range and gamma by dragging
// markers and the curve, or by presets, or puts it back on the global
// contrast. The panels are the histogram panels view; this window wires it
// to the document: the settings become the document's channel displays, and
// the composite is redrawn once the user pauses for 30 ms, so a drag never
// waits for a render.
//
// Under "Full range" global panels show 0 and 2^DisplayBits - 1, the range
// the composite uses then. Destroy the window before the document.
#include <QWidget>
#include <functional>
#include <map>

#include "controls/HistogramPanelsView.h"
#include "document/ChannelDisplay.h"
#include "document/DocumentObserver.h"
#include "document/HistogramPanels.h"
#include "document/SettingsModel.h"

namespace orbelin {

class TDocument;

class THistogramForm : public QWidget, private TDocumentObserver {
public:
  static constexpr int kMinClientWidth = 320;
  static constexpr int kMinClientHeight = 120;
  static constexpr int kFontPixels = 13;

  // mainWindow: the window it stays above. A saved placement (PanelHeight > 0)
  // gives its place and size; otherwise it takes the size of one panel. The
  // caller shows it when saved.Show. The placement is the settings' own
  // ("Show Histogram", "Histogram Left", ...); its Width is the client area's,
  // so that restoring does not grow the window by its frame.
  THistogramForm(TDocument& document, QWidget* mainWindow, const THistogramPlacement& saved = {});
  ~THistogramForm() override;

  THistogramPlacement Placement() const;

  // One panel per open channel, each on the global contrast.
  void RebuildPanels();
  // Every channel back to the global contrast ("Reset all channels and use
  // global setting"); the composite follows after the pause.
  void ResetAllToGlobal();
  // Hands the settings changed since the last redraw to the document, which
  // renders once; the redraw timer calls it.
  void ApplyChanges();
  bool ChangesPending() const { return !pending_.empty(); }

  THistogramPanelsView& View() const { return *view_; }
  THistogramPanels& Panels() { return panels_; }

  // Shown or hidden: the main window keeps "Show histograms" checked while shown.
  std::function<void(bool shown)> OnShownChanged;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void ImagesChanged() override;
  void ChannelsChanged() override;
  void FrameChanged(int32_t frame) override;
  void DisplayOptionsChanged() override;

  TGlobalContrast DocumentGlobal() const;
  QStringList ChannelNames() const;
  void ShowCurrentFrame();
  // The document's settings on the panels, except those still to be handed over.
  void ShowDocumentDisplays();

  TDocument& document_;
  THistogramPanels panels_;
  THistogramPanelsView* view_;
  QStringList names_;
  std::map<int, TChannelDisplay> pending_;  // channel -> setting not yet in the document
  bool followingDocument_ = false;
};

}  // namespace orbelin
