/*
 * Holds one panel widget per channel, stacked vertically, together with the shared popup menu. The
 * menu's actions are found again by object name. PrepareMenu records which panel the menu opened
 * on, and every per-panel command acts on that panel when it is triggered. Every change passes
 * through Changed, which refreshes the affected widgets, reports display changes and restarts a
 * single-shot 30 ms timer whose tick asks for one composite render. A BeginUpdate/EndUpdate
 * bracket holds that timer back until the outermost EndUpdate.
 */
#include "controls/HistogramPanelsView.h"

#include <QResizeEvent>

namespace orbelin {

namespace {

struct TScaleAction {
  const char* Name;
  const char* Caption;
  const char* Hint;
  THistogramScaleMode Mode;
};
constexpr TScaleAction kScaleActions[] = {
    {"acHistLinear", "Linear histogram", "Y of the histogram is linearly proportional to the counts.", smLinear},
    {"acHistSqRt", "Square root histogram", "Y of the histogram is proportional to the square roots of the counts.",
     smSquareRoot},
    {"acHistCuRt", "Cube root histogram", "Y of the histogram is proportional to the cube roots of the counts.",
     smCubeRoot},
};

}  // namespace

THistogramPanelsView::THistogramPanelsView(THistogramPanels& panels, QWidget* parent)
    : QWidget(parent), panels_(panels), scaleGroup_(new QActionGroup(this)) {
  // Each ScheduleRedraw restarts this single-shot timer, so a run of changes less than 30 ms apart
  // ends in a single render.
  redrawTimer_.setSingleShot(true);
  redrawTimer_.setInterval(kRedrawDelay);
  connect(&redrawTimer_, &QTimer::timeout, this, [this] {
    if (OnRenderComposite) OnRenderComposite();
  });
  BuildMenu();
}

// Linear search by object name; an unknown name gives null.
QAction* THistogramPanelsView::Action(const char* name) const {
  for (QAction* action : menu_.actions())
    if (action->objectName() == QLatin1String(name)) return action;
  return nullptr;
}

void THistogramPanelsView::BuildMenu() {
  // A null hint leaves the status tip and tool tip unset.
  const auto add = [this](const char* name, const char* caption, const char* hint, auto command) {
    QAction* action = menu_.addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (hint) {
      action->setStatusTip(QString::fromUtf8(hint));
      action->setToolTip(QString::fromUtf8(hint));
    }
    connect(action, &QAction::triggered, this, command);
    return action;
  };
  // Wraps a panel operation so that it runs on menuChannel_ when triggered; with -1, or a panel
  // that is gone, it does nothing.
  const auto onMenuPanel = [this](auto operation) {
    return [this, operation] {
      if (panels_.Contains(menuChannel_)) Changed(menuChannel_, operation(panels_[menuChannel_]));
    };
  };
  add("acReset", "Reset and use global setting", nullptr,
      onMenuPanel([](THistogramPanel& panel) { return panel.UseGlobalSetting(); }));
  add("acResetAll", "Reset all channels and use global setting", nullptr, [this] { ResetAllToGlobal(); });
  menu_.addSeparator();
  // The bracket turns the per-panel redraw requests into one render.
  add("acResetAllGamma", "Reset gamma for all channels", "Reset the gammas of all channels to be 1", [this] {
    BeginUpdate();
    for (int i = 0; i < panels_.Count(); ++i) Changed(i, panels_[i].SetGamma(1));
    EndUpdate();
  });
  add("acResetGamma", "Reset gamma", "Reset the gamma of selected channel to be 1",
      onMenuPanel([](THistogramPanel& panel) { return panel.SetGamma(1); }));
  menu_.addSeparator();
  for (const TCutOffPreset& preset : kCutOffPresets) {
    const double fraction = preset.Fraction;
    add(preset.Name, preset.Caption, nullptr,
        onMenuPanel([fraction](THistogramPanel& panel) { return panel.ApplyCutOff(fraction); }));
  }
  menu_.addSeparator();
  for (const TScaleAction& scale : kScaleActions) {
    const THistogramScaleMode mode = scale.Mode;
    // Changing the scale mode only changes how bars are drawn: every widget refreshes, nothing is
    // reported and no render is scheduled.
    QAction* action = add(scale.Name, scale.Caption, scale.Hint, [this, mode] {
      panels_.SetScaleMode(mode);
      RefreshAll();
    });
    action->setCheckable(true);
    action->setChecked(panels_.ScaleMode() == mode);
    // The group makes the three scale actions exclusive.
    scaleGroup_->addAction(action);
  }
}

void THistogramPanelsView::PrepareMenu(int panel) {
  // An index not in the list becomes -1, and the menu state for -1 decides what stays enabled.
  menuChannel_ = panels_.Contains(panel) ? panel : -1;
  const THistogramMenuState state = panels_.MenuState(menuChannel_);
  Action("acReset")->setEnabled(state.Reset);
  Action("acResetGamma")->setEnabled(state.ResetGamma);
  Action("acResetAll")->setEnabled(state.ResetAll);
  Action("acResetAllGamma")->setEnabled(state.ResetAllGamma);
  for (const TCutOffPreset& preset : kCutOffPresets) Action(preset.Name)->setEnabled(state.Presets);
  for (const TScaleAction& scale : kScaleActions) Action(scale.Name)->setChecked(panels_.ScaleMode() == scale.Mode);
}

int THistogramPanelsView::RebuildPanels(const QStringList& channelNames) {
  // The flag stops resizeEvent from resizing the panel model while the widgets are being replaced.
  rebuilding_ = true;
  for (THistogramPanelWidget* widget : widgets_) delete widget;
  widgets_.clear();
  // The old widgets are deleted before the model is rebuilt.
  const int clientHeight = panels_.Rebuild(static_cast<int>(channelNames.size()), PanelImageWidth(width()));
  for (int i = 0; i < panels_.Count(); ++i) {
    auto* widget = new THistogramPanelWidget(panels_, i, this);
    widget->SetCaption(channelNames[i]);
    widget->OnChanged = [this](int index, THistogramChanges changes) { Changed(index, changes); };
    widget->OnMenuRequested = [this](int index, QPoint at) {
      PrepareMenu(index);
      menu_.popup(at);
    };
    widgets_.push_back(widget);
  }
  // Without channels one empty, disabled panel stands in the window.
  if (widgets_.empty()) widgets_.push_back(new THistogramPanelWidget(panels_, 0, this));
  LayoutPanels();
  for (THistogramPanelWidget* widget : widgets_) widget->show();
  rebuilding_ = false;
  return clientHeight;
}

int THistogramPanelsView::MinimumWindowHeight(int chromeHeight) const {
  return HistogramMinimumWindowHeight(panels_.Count(), chromeHeight);
}

void THistogramPanelsView::LayoutPanels() {
  // With a panel height of 120, the widgets sit at y 0, 120, 240 and so on, each spanning the full
  // width.
  for (size_t i = 0; i < widgets_.size(); ++i)
    widgets_[i]->setGeometry(0, static_cast<int>(i) * panels_.PanelHeight(), width(), panels_.PanelHeight());
}

void THistogramPanelsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (rebuilding_) return;
  panels_.Resize(width(), height());
  LayoutPanels();
}

void THistogramPanelsView::ShowFrame(const std::vector<const THistogram*>& histograms) {
  panels_.ShowFrame(histograms);
  RefreshAll();
}

void THistogramPanelsView::ShowDisplay(int panel, const TChannelDisplay& display) {
  if (!panels_.Contains(panel)) return;
  // Only the view is refreshed; Changed is bypassed, so the document is not told again.
  if (panels_[panel].ApplyDisplay(display) & hcView) widgets_.at(static_cast<size_t>(panel))->Refresh();
}

void THistogramPanelsView::RefreshColours(const std::array<int32_t, kColorSlotCount>& slotChannels) {
  panels_.RefreshColours(slotChannels);
  RefreshAll();
}

void THistogramPanelsView::SetGlobal(TGlobalContrast global) {
  BeginUpdate();
  Changed(-1, panels_.SetGlobal(global));
  EndUpdate();
}

void THistogramPanelsView::ResetAllToGlobal() {
  BeginUpdate();
  Changed(-1, panels_.ResetAllToGlobal());
  EndUpdate();
}

void THistogramPanelsView::RefreshAll() {
  for (THistogramPanelWidget* widget : widgets_) widget->Refresh();
}

void THistogramPanelsView::Changed(int panel, THistogramChanges changes) {
  if (changes == hcNone) return;
  // -1 applies the same change to every panel in turn.
  if (panel < 0) {
    for (int i = 0; i < panels_.Count(); ++i) Changed(i, changes);
    return;
  }
  if (!panels_.Contains(panel)) return;
  if (changes & hcView) widgets_.at(static_cast<size_t>(panel))->Refresh();
  // A display change is reported with the channel index, which can differ from the panel index,
  // and a render is requested.
  if (changes & hcDisplay) {
    if (OnDisplayChanged) OnDisplayChanged(panels_[panel].ChannelIndex(), panels_[panel].Display());
    ScheduleRedraw();
  }
}

void THistogramPanelsView::ScheduleRedraw() {
  if (updateCount_ > 0) {
    redrawPending_ = true;
    return;
  }
  redrawPending_ = false;
  redrawTimer_.start();
}

void THistogramPanelsView::EndUpdate() {
  // An EndUpdate with no open bracket is ignored. For example, Begin, Begin, a change, End, End
  // starts the timer only at the second End.
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  if (redrawPending_) ScheduleRedraw();
}

}  // namespace orbelin
