#pragma once
// The channel selector ("Channels"): a small tool window beside the main
// window. Its upper part chooses the channel of each of the seven colour
// slots, its lower part, rebuilt for every image set, the kind of object the
// analysis detects in each channel. Choices go straight to the document,
// which re-analyses and redraws; the window follows the document's changes.
//
//   auto* selector = new TChannelSelector(document, mainWindow);
//   selector->Dock(false);                             // once, at start
//   RebuildChannelSelector(*selector, histogramForm);  // after opening images
//
// Destroy it before the document.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "document/ColorSlots.h"
#include "document/DocumentObserver.h"

namespace orbelin {

class TDocument;

class TChannelSelector : public QWidget, private TDocumentObserver {
public:
  static constexpr int kClientWidth = 256;
  static constexpr int kDesignClientHeight = 293;
  static constexpr int kDividerTop = 212;
  static constexpr int kRowPitch = 28;     // between the rows of combo boxes
  static constexpr int kLabelLimit = 160;  // widest channel label before it is cut

  // mainWindow: the window the selector docks beside and stays above.
  TChannelSelector(TDocument& document, QWidget* mainWindow);
  ~TChannelSelector() override;

  // Fills the colour combos for the open channels, makes one label and one
  // kind combo per channel, sets the client height and docks with keep on.
  void Rebuild();
  // Beside the main window: client tops level, left at the main window's
  // right edge (or as far right as the work area allows). With keep, a
  // selector the user put left of the main window stays there.
  void Dock(bool keep);

  // The colour combo of a slot (items: empty, then the channel names).
  QComboBox& SlotCombo(TColorSlot slot) const { return *slotCombos_[slot]; }
  QLabel& SlotLabel(TColorSlot slot) const { return *slotLabels_[slot]; }
  // Per channel: its label ("DAPI:", or "Channel 3:" without a name) and its kind combo.
  int ChannelRowCount() const { return static_cast<int>(kindCombos_.size()); }
  QLabel& ChannelLabel(int channel) const { return *channelLabels_.at(static_cast<size_t>(channel)); }
  QComboBox& KindCombo(int channel) const { return *kindCombos_.at(static_cast<size_t>(channel)); }
  QFrame& Divider() const { return *divider_; }

  // Shown or hidden: the main window keeps "Show channel selector..." checked while shown.
  std::function<void(bool shown)> OnShownChanged;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void ImagesChanged() override;
  void ChannelsChanged() override;

  void BuildSlotRows();
  void AlignSlotRows();
  void ClearChannelRows();
  // Selections as the document has them, without reporting them back.
  void ShowDocumentState();
  void SlotChosen(TColorSlot slot, int index);
  void KindChosen(int channel, int kind);

  TDocument& document_;
  QWidget* mainWindow_;
  std::array<QLabel*, kColorSlotCount> slotLabels_{};
  std::array<QComboBox*, kColorSlotCount> slotCombos_{};
  QFrame* divider_ = nullptr;
  std::vector<QLabel*> channelLabels_;
  std::vector<QComboBox*> kindCombos_;
  enum TDockOnShow : uint8_t { dkNone, dkKeep, dkMove };
  TDockOnShow dockOnShow_ = dkNone;
};

// The main window's RebuildChannelSelector: rebuilds and shows the selector,
// brings the main window to the front and, when the histogram window exists,
// moves it up or down to just below the selector.
void RebuildChannelSelector(TChannelSelector& selector, QWidget* histogram);

// The main window's DockToolWindows: the selector beside the main window
// (keeping one the user put left of it), the histogram window under the
// selector, its edge on the selector's side lined up with the selector's.
void DockToolWindows(TChannelSelector* selector, QWidget* histogram);

}  // namespace orbelin
