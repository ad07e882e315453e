/*
 * Creates the crop window on demand, hands it the shared TCropMemory, and forwards the document's
 * crop requests to it while it exists. window_ is a QPointer, and the OnClosed hook nulls it at
 * once, so after a close every forwarding call does nothing and Settings falls back to the memory.
 * Prepare runs Setup on new and existing windows alike, so each showing rebinds the window to the
 * current image.
 */
#include "app/CropWindowHost.h"

#include "app/CropMemory.h"
#include "document/Document.h"

namespace orbelin {

TCropWindowHost::TCropWindowHost(TDocument& document, TRoiGroup& group, QWidget* mainWindow)
    : document_(document), group_(group), mainWindow_(mainWindow), memory_(std::make_unique<TCropMemory>()) {
  document_.SetCropWindowLink(this);
}

TCropWindowHost::~TCropWindowHost() {
  // Unlinks only while still the document's link, so a host registered after this one stays
  // linked.
  if (document_.CropWindowLink() == this) document_.SetCropWindowLink(nullptr);
  if (window_) {
    // Clearing both hooks first means deleting the window here runs neither of them.
    window_->OnClosed = nullptr;
    window_->OnDestroyed = nullptr;
    delete window_.data();
  }
}

void TCropWindowHost::SetSettings(const TCropSettings& settings) { memory_->Settings = settings; }

// An open window's values are the live ones; otherwise the memory's, which the window keeps up to
// date.
TCropSettings TCropWindowHost::Settings() const { return window_ ? window_->CurrentSettings() : memory_->Settings; }

TSillyCropForm* TCropWindowHost::Window() const { return window_.data(); }

TSillyCropForm* TCropWindowHost::Prepare() {
  if (!window_) {
    window_ = new TSillyCropForm(document_, group_, *memory_, mainWindow_.data());
    // Closed means gone for the program, although Qt deletes it a moment later.
    window_->OnClosed = [this] {
      window_ = nullptr;
      if (OnWindowClosed) OnWindowClosed();
    };
    window_->OnDestroyed = [this] {
      if (OnWindowDestroyed) OnWindowDestroyed();
    };
    if (OnWindowCreated) OnWindowCreated(window_.data());
  }
  window_->Setup();
  return window_.data();
}

void TCropWindowHost::ShowCropWindow() {
  TSillyCropForm* window = Prepare();
  // Setup closes the window when no image is open; OnClosed then nulls window_, Prepare returns
  // null and nothing is shown.
  if (window == nullptr) return;
  window->show();
  window->raise();
}

void TCropWindowHost::AddCropRegion() {
  if (window_) window_->AddRegionToGroup();
}

std::optional<TCropDisplay> TCropWindowHost::CropDisplay() const {
  if (!window_) return std::nullopt;
  return window_->CropDisplay();
}

void TCropWindowHost::ImagesReplaced() {
  // Only the centre is forgotten, so the next Setup recentres on the new image while size and
  // rotation carry over.
  memory_->CentreX = memory_->CentreY = kCropCentreUnset;
  if (window_) window_->Setup();
}

void TCropWindowHost::PrepareCropWindow() {
  // Unlike ShowCropWindow, this neither shows the window nor rebinds one that already exists.
  if (!window_) Prepare();
}

void TCropWindowHost::BeginCropChange() {
  if (window_) window_->BeginChange();
}

void TCropWindowHost::EndCropChangeAndShow() {
  if (!window_) return;
  window_->EndChange();
  window_->show();
  window_->raise();
}

// Each setter passes updateControls true, so the window's edits and track bars show values that
// arrive from the document.
void TCropWindowHost::SetCropCentreX(int32_t value) {
  if (window_) window_->SetCentreX(value, true);
}
void TCropWindowHost::SetCropCentreY(int32_t value) {
  if (window_) window_->SetCentreY(value, true);
}
void TCropWindowHost::SetCropWidth(int32_t value) {
  if (window_) window_->SetCropWidth(value, true);
}
void TCropWindowHost::SetCropHeight(int32_t value) {
  if (window_) window_->SetCropHeight(value, true);
}
void TCropWindowHost::SetCropRotation(int32_t hundredths) {
  if (window_) window_->SetRotation(hundredths, true);
}
void TCropWindowHost::SetScaleBarOn(bool on) {
  if (window_) window_->SetScaleBarOn(on, true);
}
void TCropWindowHost::SetScaleBarMicrons(int32_t value) {
  if (window_) window_->SetScaleBarMicrons(value, true);
}
void TCropWindowHost::SetScaleBarPixels(int32_t value) {
  if (window_) window_->SetScaleBarPixels(value, true);
}

}  // namespace orbelin
