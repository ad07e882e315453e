/*
 * Builds and keeps up the "Channels" tool window: seven fixed rows tie each colour slot to a
 * channel, and below a divider one label and one kind combo per channel of the open document are
 * made afresh whenever the image set or the channel count changes. Only the combos' activated
 * signals reach the document, through RunToolCommand, so values set in code never echo back. The
 * document's observer calls then either rebuild the window or only resynchronise its selections.
 * Dock places the window beside the main window, waiting for the first show when it has no frame
 * yet, and the two free functions line the histogram window up under it.
 */
#include "app/ChannelSelector.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "app/ResultCommands.h"
#include "document/Document.h"

namespace orbelin {

namespace {

constexpr int kMargin = 8;
constexpr int kLabelGap = 8;  // between a label's right edge and its combo box
constexpr int kFirstRowTop = 8;
constexpr int kComboHeight = 22;
// With kDividerTop 212 the first channel row starts at 224, and channel c at 224 + 28 * c.
constexpr int kKindRowsOffset = 12;  // from the divider to the first channel's row
constexpr int kBottomMargin = 4;
constexpr int kFontPixels = 11;

// One colour slot's row: the slot, its caption, the combo's object name and its tooltip.
struct TSlotRow {
  TColorSlot Slot;
  const char* Caption;
  const char* Name;
  const char* Hint;
};
// Top to bottom as the window shows them (not the slots' storage order).
constexpr std::array<TSlotRow, kColorSlotCount> kSlotRows = {{
    {csRed, "Red:", "cbCnR", "Click to select the red channel."},
    {csGreen, "Green:", "cbCnG", "Click to select the green channel."},
    {csBlue, "Blue:", "cbCnB", "Click to select the blue channel."},
    {csMagenta, "Magenta:", "cbCnM", "Click to select the magenta channel."},
    {csCyan, "Cyan:", "cbCnC", "Click to select the cyan channel."},
    {csYellow, "Yellow:", "cbCnY", "Click to select the yellow channel."},
    {csGray, "Gray:", "cbCnW", "Click to select the gray channel."},
}};

// Measured with the label's own font, so widths follow the Tahoma 11 px font the window hands to
// its children.
int TextWidth(const QLabel& label) { return label.fontMetrics().horizontalAdvance(label.text()); }

// The frame's extra width and height around the client area (0 before the
// window system has framed the window).
QSize FrameExtra(const QWidget& window) { return window.frameGeometry().size() - window.size(); }

}  // namespace

// The font is set before the rows are built so the labels inherit it and AlignSlotRows measures
// with it. Rebuild at the end replaces the design height with the real one.
TChannelSelector::TChannelSelector(TDocument& document, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), document_(document), mainWindow_(mainWindow) {
  setWindowTitle(QStringLiteral("Channels"));
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(kFontPixels);
  setFont(tahoma);
  setFixedSize(kClientWidth, kDesignClientHeight);
  BuildSlotRows();
  divider_ = new QFrame(this);
  divider_->setFrameShape(QFrame::HLine);
  divider_->setFrameShadow(QFrame::Sunken);
  // Spans the client width less both margins: 256 - 16 = 240 px, 2 px high.
  divider_->setGeometry(kMargin, kDividerTop, kClientWidth - 2 * kMargin, 2);
  document_.AddObserver(this);
  Rebuild();
}

// The document must still exist here, since this call goes to it.
TChannelSelector::~TChannelSelector() { document_.RemoveObserver(this); }

void TChannelSelector::BuildSlotRows() {
  // Rows are placed in kSlotRows order, but the widgets are stored by slot value, so later code
  // looks rows up through kSlotRows.
  for (size_t row = 0; row < kSlotRows.size(); ++row) {
    const TSlotRow& info = kSlotRows[row];
    auto* label = new QLabel(QString::fromUtf8(info.Caption), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(info.Name));
    combo->setToolTip(QString::fromUtf8(info.Hint));
    combo->addItem(QStringLiteral("Empty"));
    // For example, Gray in row 6 gets top 8 + 28 * 6 = 176; the fixed 64 px label and 168 px combo
    // are replaced by AlignSlotRows.
    const int top = kFirstRowTop + kRowPitch * static_cast<int>(row);
    label->setGeometry(kMargin, top, 64, kComboHeight);
    combo->setGeometry(80, top, 168, kComboHeight);
    // activated: only the user's choices, not the ones the document sets.
    connect(combo, &QComboBox::activated, this, [this, slot = info.Slot](int index) { SlotChosen(slot, index); });
    slotLabels_[info.Slot] = label;
    slotCombos_[info.Slot] = combo;
  }
}

// Makes the label column as wide as the widest caption and lets each combo fill the rest. With
// widest 50 the combos start at 50 + 8 + 8 = 66 and are 256 - 8 - 66 = 182 px wide.
void TChannelSelector::AlignSlotRows() {
  int widest = 0;
  for (const QLabel* label : slotLabels_) widest = std::max(widest, TextWidth(*label));
  for (size_t row = 0; row < kSlotRows.size(); ++row) {
    const TColorSlot slot = kSlotRows[row].Slot;
    const int top = kFirstRowTop + kRowPitch * static_cast<int>(row);
    slotLabels_[slot]->setGeometry(kMargin, top, widest, kComboHeight);
    const int left = widest + kMargin + kLabelGap;
    slotCombos_[slot]->setGeometry(left, top, kClientWidth - kMargin - left, kComboHeight);
  }
}

void TChannelSelector::ClearChannelRows() {
  // Later: a rebuild may come from one of these combos' own signals.
  for (QWidget* row : channelLabels_) {
    // Hidden now so they vanish at once, even though deletion waits for the event loop.
    row->hide();
    row->deleteLater();
  }
  for (QWidget* row : kindCombos_) {
    row->hide();
    row->deleteLater();
  }
  // Emptied here, so ChannelRowCount reads 0 until Rebuild refills the vectors.
  channelLabels_.clear();
  kindCombos_.clear();
}

void TChannelSelector::Rebuild() {
  const TChannelInfos& channels = document_.Channels();
  // A closed document counts as zero channels, even if its channel list is not empty.
  const int count = document_.IsOpen() ? channels.Count() : 0;

  // The leading empty item makes combo index i stand for channel i - 1; SlotChosen subtracts 1 and
  // ShowDocumentState adds 1 to match.
  QStringList names{QString()};
  for (int c = 0; c < count; ++c) names.append(QString::fromStdString(channels[c].Name));
  for (QComboBox* combo : slotCombos_) {
    combo->clear();
    combo->addItems(names);
    combo->setEnabled(count > 0);
  }
  AlignSlotRows();
  ClearChannelRows();

  // Without channels the client height becomes kDividerTop, which cuts off the divider and the
  // whole lower part.
  if (count == 0) {
    divider_->hide();
    setFixedSize(kClientWidth, kDividerTop);
  } else {
    divider_->show();
    QStringList kinds;
    // A kind combo's index is later cast to TDetectionAlgorithm, so these names must follow that
    // enum's order.
    for (const char* name : kDetectionAlgorithmNames) kinds.append(QString::fromUtf8(name));
    int widest = 0;
    for (int c = 0; c < count; ++c) {
      // An unnamed channel is labelled by its 1-based number, e.g. "Channel 3" for c = 2.
      const QString hint =
          channels[c].Name.empty() ? QStringLiteral("Channel %1").arg(c + 1) : QString::fromStdString(channels[c].Name);
      auto* label = new QLabel(hint + QLatin1Char(':'), this);
      label->setFont(slotLabels_[csRed]->font());
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      label->setToolTip(hint);
      widest = std::max(widest, TextWidth(*label));
      channelLabels_.push_back(label);
    }
    // Long names are capped at kLabelLimit: with widest 200 the column is 160 px, so the combo
    // starts at 176 and is 72 px wide.
    const int labelWidth = std::min(kLabelLimit, widest);
    for (int c = 0; c < count; ++c) {
      const int top = kDividerTop + kKindRowsOffset + kRowPitch * c;
      QLabel* label = channelLabels_[static_cast<size_t>(c)];
      // A name too long for the column is cut with an ellipsis; its hint shows it whole.
      if (TextWidth(*label) > labelWidth)
        label->setText(label->fontMetrics().elidedText(label->text(), Qt::ElideRight, labelWidth));
      label->setGeometry(kMargin, top, labelWidth, kComboHeight);
      label->show();

      auto* combo = new QComboBox(this);
      combo->addItems(kinds);
      const int left = labelWidth + kMargin + kLabelGap;
      combo->setGeometry(left, top, kClientWidth - kMargin - left, kComboHeight);
      connect(combo, &QComboBox::activated, this, [this, c](int kind) { KindChosen(c, kind); });
      combo->show();
      kindCombos_.push_back(combo);
    }
    // For three channels: 212 + 12 + 84 + 4 = 312 px.
    setFixedSize(kClientWidth, kDividerTop + kKindRowsOffset + kRowPitch * count + kBottomMargin);
  }
  ShowDocumentState();
  Dock(true);
}

void TChannelSelector::ShowDocumentState() {
  const bool open = document_.IsOpen();
  for (int s = 0; s < kColorSlotCount; ++s) {
    // A closed document or an empty slot gives -1, which selects the empty item.
    const int channel = open ? document_.Slots().SlotChannel[static_cast<size_t>(s)] : -1;
    // setCurrentIndex does not emit activated, so nothing goes back to the document. The clamp
    // keeps stale values inside the list: channel 5 with three channels selects index 3, the last
    // item.
    slotCombos_[static_cast<size_t>(s)]->setCurrentIndex(std::clamp(channel + 1, 0, slotCombos_[s]->count() - 1));
  }
  for (size_t c = 0; c < kindCombos_.size(); ++c)
    kindCombos_[c]->setCurrentIndex(document_.Channels().Algorithm(static_cast<int32_t>(c)));
}

// Index 0, the empty item, passes -1 to the document.
void TChannelSelector::SlotChosen(TColorSlot slot, int index) {
  RunToolCommand(this, [&] { document_.SetSlotChannel(slot, index - 1); });
}

void TChannelSelector::KindChosen(int channel, int kind) {
  // Each kind belongs to one channel at most; the empty choice may repeat.
  if (kind != daNone)
    for (size_t c = 0; c < kindCombos_.size(); ++c)
      if (static_cast<int>(c) != channel && kindCombos_[c]->currentIndex() == kind) kindCombos_[c]->setCurrentIndex(0);
  // The whole list is sent, one kind per channel in combo order, read after the reset above. For
  // example, choosing kind 2 for channel 1 while channel 0 holds kind 2 first resets channel 0 to
  // the first item.
  std::vector<TDetectionAlgorithm> kinds;
  for (const QComboBox* combo : kindCombos_) kinds.push_back(static_cast<TDetectionAlgorithm>(combo->currentIndex()));
  // The document re-analyses the shown frame; an analysis error is shown here.
  RunToolCommand(this, [&] { document_.SetChannelAlgorithms(kinds); });
}

void TChannelSelector::Dock(bool keep) {
  if (mainWindow_ == nullptr) return;
  const QRect main = mainWindow_->frameGeometry();
  // The selector's right edge lies left of the main window's left edge, so it was placed there and
  // stays.
  if (keep && x() + width() < main.left()) return;
  // Falls back to the primary screen, and with no screen at all to the main window's own rectangle
  // as the work area.
  const QScreen* screen = mainWindow_->screen() ? mainWindow_->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : main;
  const int frameWidth = width() + FrameExtra(*this).width();
  // Main right edge 1200, work area right edge 1920 and frame width 264 give left 1200. With a
  // main right edge of 1800 the result is 1920 - 264 = 1656.
  const int left = std::min(main.left() + main.width(), area.left() + area.width() - frameWidth);
  // geometry() is the client area and y() the frame's top, so this is the title bar height. move()
  // positions the frame, and moving to the main client top minus this height makes the two client
  // tops level.
  const int titleHeight = geometry().top() - y();
  move(left, mainWindow_->geometry().top() - titleHeight);
  // A window not shown yet has no frame: dock again once it has one.
  if (!isVisible()) dockOnShow_ = keep ? dkKeep : dkMove;
}

// A new image set can change the channel names and count, so everything is rebuilt.
void TChannelSelector::ImagesChanged() { Rebuild(); }

void TChannelSelector::ChannelsChanged() {
  const int count = document_.IsOpen() ? document_.ChannelCount() : 0;
  // Rows are recreated only when the count differs; otherwise only the selections are refreshed,
  // which leaves the widgets and any open popup alone.
  if (count != ChannelRowCount())
    Rebuild();
  else
    ShowDocumentState();
}

void TChannelSelector::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Reset after scheduling, so later shows do not dock again; the captured keep keeps the mode
  // asked for.
  if (dockOnShow_ != dkNone) {
    // The frame arrives with the first events after showing.
    QTimer::singleShot(0, this, [this, keep = dockOnShow_ == dkKeep] { Dock(keep); });
    dockOnShow_ = dkNone;
  }
  if (OnShownChanged) OnShownChanged(true);
}

void TChannelSelector::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (OnShownChanged) OnShownChanged(false);
}

namespace {

// Half the difference between the two windows' borders, so that edges line up.
int BorderDifference(const QWidget& selector, const QWidget& histogram) {
  // Borders 16 and 8 px wide in all give (16 - 8) / 2 = 4.
  return (FrameExtra(selector).width() - FrameExtra(histogram).width()) / 2;
}

}  // namespace

// The selector is shown first so its frame geometry is available for the histogram. Raising the
// main window afterwards gives it the focus back.
void RebuildChannelSelector(TChannelSelector& selector, QWidget* histogram) {
  selector.Rebuild();
  selector.show();
  if (QWidget* main = selector.parentWidget()) {
    main->raise();
    main->activateWindow();
  }
  if (histogram == nullptr) return;
  const int d = BorderDifference(selector, *histogram);
  // Only the vertical position changes: the top is the selector's frame bottom less d.
  histogram->move(histogram->x(), selector.y() + selector.frameGeometry().height() - d);
}

void DockToolWindows(TChannelSelector* selector, QWidget* histogram) {
  if (selector == nullptr) return;
  selector->Dock(true);
  if (histogram == nullptr) return;
  const int d = BorderDifference(*selector, *histogram);
  const QWidget* main = selector->parentWidget();
  // With no main window, or a selector to its right, the histogram's left edge follows the
  // selector's left edge plus d. Otherwise the right edges are lined up: the selector's right edge
  // less the histogram's width and d.
  const bool rightOfMain = main == nullptr || selector->x() > main->x();
  const int left = rightOfMain
                       ? selector->x() + d
                       : selector->x() + selector->frameGeometry().width() - histogram->frameGeometry().width() - d;
  histogram->move(left, selector->y() + selector->frameGeometry().height() - d);
}

}  // namespace orbelin
