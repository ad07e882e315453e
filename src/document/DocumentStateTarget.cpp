/*
 * Carries a saved display state's steps onto the document. Update brackets, frame and contrast
 * calls pass straight through. Colour slots are range-checked before the cast to TColorSlot. Each
 * crop and scale-bar step goes to the crop link only when one was given. The range and gamma
 * setters start from ShownDisplay and write a whole TChannelDisplay back, so a change to a channel
 * on the global contrast turns it to its own range. opened_ holds whether the latest OpenFile
 * succeeded and gates ChannelCount.
 */
#include "document/DocumentStateTarget.h"

#include <algorithm>
#include <cmath>

#include "document/CropWindowLink.h"
#include "document/Document.h"
#include "document/HistogramPanel.h"
#include "foundation/Exceptions.h"

namespace orbelin {
namespace {

// Highest 16-bit sample value: Max may reach it, while Min stays at least one below it.
constexpr int32_t kTopValue = 65535;

}  // namespace

void TDocumentStateTarget::BeginDisplayUpdate() { document_.BeginDisplayUpdate(); }
void TDocumentStateTarget::EndDisplayUpdate() { document_.EndDisplayUpdate(); }
void TDocumentStateTarget::BeginViewUpdate() { document_.BeginViewUpdate(); }
void TDocumentStateTarget::EndViewUpdate() { document_.EndViewUpdate(); }

void TDocumentStateTarget::OpenFile(const std::string& path) {
  // Cleared before the attempt, so a failed open leaves ChannelCount at 0 instead of reporting the
  // channels of whatever was open before.
  opened_ = false;
  try {
    document_.OpenFiles({path});
    opened_ = true;
  } catch (const Exception& error) {
    // The images open before may still be there; the state must not land on them.
    document_.SetStatusText(error.Message());
  }
}

int32_t TDocumentStateTarget::ChannelCount() const { return opened_ ? document_.ChannelCount() : 0; }

void TDocumentStateTarget::GoToFrame(int32_t frame) { document_.GoToFrame(frame); }

void TDocumentStateTarget::SetContrast(double fraction) { document_.SetContrast(fraction); }

TChannelDisplay TDocumentStateTarget::ShownDisplay(int32_t channel) const {
  const TChannelDisplay& own = document_.ChannelDisplay(channel);
  if (!own.UseGlobal) return own;
  // Stays empty when the current frame or the channel lies outside the store. PanelCutOff then
  // gives its no-data range with High 255, or the full display range for a negative contrast.
  TCardinalDynArray histogram;
  const int32_t frame = document_.CurrentFrame();
  if (frame >= 0 && frame < document_.FrameCount()) {
    const TChannelDatas& data = document_.Frames()[static_cast<size_t>(frame)].ChannelData;
    if (channel >= 0 && static_cast<size_t>(channel) < data.size()) {
      const THistogram& counts = data[static_cast<size_t>(channel)].Histogram.Bins();
      histogram.assign(counts.begin(), counts.end());
    }
  }
  const TDisplayRange range = PanelCutOff(histogram, document_.Contrast(), document_.DisplayBits());
  return {false, range.Low, range.High, 1};
}

void TDocumentStateTarget::SetDisplayMin(int32_t channel, int32_t value) {
  TChannelDisplay display = ShownDisplay(channel);
  // Example: restoring 40000..50000 over a shown 100..2000 sets Min 40000 and lifts Max to 40001;
  // the following SetDisplayMax then takes 50000.
  const int32_t min = std::clamp(value, 0, kTopValue - 1);
  // Returning before the write keeps a global channel global when its shown Min already matches.
  if (min == display.Min) return;
  display.Min = min;
  display.Max = std::max(display.Max, min + 1);
  document_.SetChannelDisplay(channel, display);
}

void TDocumentStateTarget::SetDisplayMax(int32_t channel, int32_t value) {
  TChannelDisplay display = ShownDisplay(channel);
  // Clamped against the Min now shown: a value of 10 with Min 100 gives 101.
  const int32_t max = std::clamp(value, display.Min + 1, kTopValue);
  if (max == display.Max) return;
  display.Max = max;
  document_.SetChannelDisplay(channel, display);
}

void TDocumentStateTarget::SetGamma(int32_t channel, double gamma) {
  TChannelDisplay display = ShownDisplay(channel);
  // The first test also rejects NaN, and an unchanged gamma writes nothing.
  if (!(gamma > 0) || !std::isfinite(gamma) || gamma == display.Gamma) return;
  display.Gamma = gamma;
  document_.SetChannelDisplay(channel, display);
}

void TDocumentStateTarget::SetSlotChannel(int slot, int32_t channel) {
  if (slot >= 0 && slot < kColorSlotCount) document_.SetSlotChannel(static_cast<TColorSlot>(slot), channel);
}

void TDocumentStateTarget::SetSlotVisible(int slot, bool visible) {
  if (slot >= 0 && slot < kColorSlotCount) document_.SetSlotVisible(static_cast<TColorSlot>(slot), visible);
}

void TDocumentStateTarget::PrepareCropWindow() {
  if (crop_) crop_->PrepareCropWindow();
}
void TDocumentStateTarget::BeginCropChange() {
  if (crop_) crop_->BeginCropChange();
}
void TDocumentStateTarget::EndCropChangeAndShow() {
  if (crop_) crop_->EndCropChangeAndShow();
}
void TDocumentStateTarget::SetCropCentreX(int32_t value) {
  if (crop_) crop_->SetCropCentreX(value);
}
void TDocumentStateTarget::SetCropCentreY(int32_t value) {
  if (crop_) crop_->SetCropCentreY(value);
}
void TDocumentStateTarget::SetCropWidth(int32_t value) {
  if (crop_) crop_->SetCropWidth(value);
}
void TDocumentStateTarget::SetCropHeight(int32_t value) {
  if (crop_) crop_->SetCropHeight(value);
}
void TDocumentStateTarget::SetCropRotation(int32_t hundredths) {
  if (crop_) crop_->SetCropRotation(hundredths);
}
void TDocumentStateTarget::SetScaleBarOn(bool on) {
  if (crop_) crop_->SetScaleBarOn(on);
}
void TDocumentStateTarget::SetScaleBarMicrons(int32_t value) {
  if (crop_) crop_->SetScaleBarMicrons(value);
}
void TDocumentStateTarget::SetScaleBarPixels(int32_t value) {
  if (crop_) crop_->SetScaleBarPixels(value);
}

}  // namespace orbelin
