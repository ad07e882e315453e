#pragma once
// The client area of the histogram window: one panel widget per channel,
// stacked one panel height apart, the popup menu with its presets and enable
// rules, and the redraw bracket whose 30 ms timer asks for one composite
// render per pause in the user's changes. The window around it only places
// it, keeps its size in the settings and wires the callbacks to the document.
#include <QActionGroup>
#include <QMenu>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "controls/HistogramPanelWidget.h"

namespace orbelin {

class THistogramPanelsView : public QWidget {
public:
  static constexpr int kRedrawDelay = 30;  // milliseconds

  // The view keeps a reference: panels must outlive it.
  explicit THistogramPanelsView(THistogramPanels& panels, QWidget* parent = nullptr);

  // After opening or closing images: one panel per channel, all global and
  // without a histogram until ShowFrame. Returns the client height the
  // window should take (panels shrink so that all fit 1000 pixels).
  int RebuildPanels(const QStringList& channelNames);
  // The smallest window height for the panels, given the frame's extra height.
  int MinimumWindowHeight(int chromeHeight) const;
  void ShowFrame(const std::vector<const THistogram*>& histograms);
  // Takes a channel's setting from elsewhere (the document): the panel shows
  // it; nothing is reported back and no redraw is scheduled.
  void ShowDisplay(int panel, const TChannelDisplay& display);
  void RefreshColours(const std::array<int32_t, kColorSlotCount>& slotChannels);
  // The main window's contrast changed: every panel back on it.
  void SetGlobal(TGlobalContrast global);
  void ResetAllToGlobal();

  // Collects redraws: the outermost EndUpdate schedules one if any was asked for.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool RedrawScheduled() const { return redrawTimer_.isActive(); }

  int PanelCount() const { return panels_.Count(); }
  THistogramPanelWidget& PanelWidget(int index) const { return *widgets_.at(static_cast<size_t>(index)); }
  QMenu& PopupMenu() { return menu_; }
  // Enables the menu's commands for the panel it opens on (-1: none).
  void PrepareMenu(int panel);
  int MenuChannel() const { return menuChannel_; }
  QAction* Action(const char* name) const;  // by the names acReset, acRange100, acHistLinear, ...

  // A channel's display range or gamma changed, or it went back to the
  // global contrast: the window hands it to the document (which builds the
  // channel's table) when the redraw timer ticks.
  std::function<void(int channel, const TChannelDisplay& display)> OnDisplayChanged;
  // The redraw timer's tick: render the composite.
  std::function<void()> OnRenderComposite;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildMenu();
  void LayoutPanels();
  // Applies what a change of one panel (-1: all) asks for.
  void Changed(int panel, THistogramChanges changes);
  void ScheduleRedraw();
  void RefreshAll();

  THistogramPanels& panels_;
  std::vector<THistogramPanelWidget*> widgets_;
  QMenu menu_;
  QActionGroup* scaleGroup_;
  QTimer redrawTimer_;
  int menuChannel_ = -1;
  int updateCount_ = 0;
  bool redrawPending_ = false;
  bool rebuilding_ = false;
};

}  // namespace orbelin
