#pragma once
// A saved display state put back onto the document: the restore's steps
// (DisplayStateRestore.h) become the document's own operations, and its crop
// steps go to the crop window through the document's link to it.
#include <cstdint>
#include <string>

#include "document/ChannelDisplay.h"
#include "document/DisplayStateRestore.h"

namespace orbelin {

class TDocument;
class TCropWindowLink;

class TDocumentStateTarget : public TDisplayStateTarget {
public:
  // crop may be null: the crop lines of a state are then left alone.
  TDocumentStateTarget(TDocument& document, TCropWindowLink* crop) : document_(document), crop_(crop) {}

  void BeginDisplayUpdate() override;
  void EndDisplayUpdate() override;
  void BeginViewUpdate() override;
  void EndViewUpdate() override;

  // A named file that cannot be opened counts as giving no channel (the PNG
  // then opens as a picture); the reason goes to the status bar.
  void OpenFile(const std::string& path) override;
  int32_t ChannelCount() const override;
  void GoToFrame(int32_t frame) override;
  void SetContrast(double fraction) override;

  // The document keeps every channel's range, whether or not the histogram
  // window is shown.
  bool HasHistogramPanels() const override { return true; }
  // A channel on the global contrast starts from the range its histogram
  // panel shows for it. Min is applied first and may push Max up to keep
  // Min < Max, so that a saved range above the current one comes back whole;
  // Max is then clamped against the new Min.
  void SetDisplayMin(int32_t channel, int32_t value) override;
  void SetDisplayMax(int32_t channel, int32_t value) override;
  void SetGamma(int32_t channel, double gamma) override;

  void SetSlotChannel(int slot, int32_t channel) override;
  void SetSlotVisible(int slot, bool visible) override;

  void PrepareCropWindow() override;
  void BeginCropChange() override;
  void EndCropChangeAndShow() override;
  void SetCropCentreX(int32_t value) override;
  void SetCropCentreY(int32_t value) override;
  void SetCropWidth(int32_t value) override;
  void SetCropHeight(int32_t value) override;
  void SetCropRotation(int32_t hundredths) override;
  void SetScaleBarOn(bool on) override;
  void SetScaleBarMicrons(int32_t value) override;
  void SetScaleBarPixels(int32_t value) override;

  // The range and gamma a channel shows now: its own, or for a channel on
  // the global contrast the cut-off its panel shows with gamma 1.
  TChannelDisplay ShownDisplay(int32_t channel) const;

private:
  TDocument& document_;
  TCropWindowLink* crop_;
  bool opened_ = false;
};

}  // namespace orbelin
