#pragma once
// Where the crop window lives while the program runs: the host creates it on
// demand, keeps its values between showings (and for the settings), and is
// the document's link to it (document/CropWindowLink.h), so that opening an
// image rebinds it and a saved display state can bring a crop back.
//
// The main window owns one host, created after its ROI group and document
// and destroyed before them:
//
//   cropHost_ = std::make_unique<TCropWindowHost>(*document_, *cellGroup_, this);
//   cropHost_->OnWindowCreated = [this](QWidget* crop) { SetCropWindow(crop); };
//   cropHost_->OnWindowClosed = [this] { SetCropWindow(nullptr); };  // "Crop image" again when images are open
//   Hooks.CropImage = [this] { cropHost_->ShowCropWindow(); };
//   Hooks.AddCropRoi = [this](TRoiGroup&) { cropHost_->AddCropRegion(); };
//   settings: cropHost_->SetSettings(values.Crop) after loading, values.Crop = cropHost_->Settings() before saving.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/CropForm.h"
#include "document/CropWindowLink.h"

namespace orbelin {

class TDocument;
class TRoiGroup;

class TCropWindowHost : public TCropWindowLink {
public:
  // Registers itself as the document's crop window link.
  TCropWindowHost(TDocument& document, TRoiGroup& group, QWidget* mainWindow);
  // Destroys the window (its frame leaves the group) and unlinks itself.
  ~TCropWindowHost() override;
  TCropWindowHost(const TCropWindowHost&) = delete;
  TCropWindowHost& operator=(const TCropWindowHost&) = delete;

  // "Crop image": creates the window when there is none, binds it to the
  // open image and shows it.
  void ShowCropWindow();
  // The window while it exists (not once it was closed); null otherwise.
  TSillyCropForm* Window() const;
  bool HasWindow() const { return Window() != nullptr; }
  // Showing a frame refilled the group: the crop frame goes back in.
  void AddCropRegion();

  // The values the settings keep across runs; Settings reads an open window's
  // current ones.
  void SetSettings(const TCropSettings& settings);
  TCropSettings Settings() const;

  // A new window exists (not shown yet); the main window remembers it and
  // disables "Crop image" and "Copy image".
  std::function<void(QWidget* window)> OnWindowCreated;
  // The window was closed (by the user, or because no image is open any
  // more); it is no longer the host's and Qt deletes it a moment later. The
  // main window forgets it here and enables "Crop image" and "Copy image"
  // again: by the time Qt tells of its destruction, guards may still point at it.
  std::function<void()> OnWindowClosed;
  // The window is being destroyed (also when the host deletes it).
  std::function<void()> OnWindowDestroyed;

  // TCropWindowLink
  std::optional<TCropDisplay> CropDisplay() const override;
  void ImagesReplaced() override;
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

private:
  // Creates the window when there is none and binds it to the image.
  TSillyCropForm* Prepare();

  TDocument& document_;
  TRoiGroup& group_;
  QPointer<QWidget> mainWindow_;
  std::unique_ptr<TCropMemory> memory_;
  QPointer<TSillyCropForm> window_;
};

}  // namespace orbelin
