#pragma once
// What the document needs of the crop window, which lives in the GUI and
// exists only while it is shown. The program gives the document one link
// (TDocument::SetCropWindowLink) that stays for the document's life and
// creates the window when a restore asks for it.
#include <cstdint>
#include <optional>

#include "document/DisplayState.h"

namespace orbelin {

class TCropWindowLink {
public:
  virtual ~TCropWindowLink() = default;

  // The crop rectangle and scale bar while the window exists; nothing otherwise.
  virtual std::optional<TCropDisplay> CropDisplay() const = 0;

  // Images were opened or closed. Called at once, inside the operation: the
  // remembered centre becomes unset (the window recentres on the new image)
  // and an open window binds to the new image, or closes when none is open.
  virtual void ImagesReplaced() = 0;

  // A restore: the window is created and bound to the image when it does not
  // exist yet; its change bracket collects the setters (which clamp as the
  // window's own and update its controls); the end closes the bracket and
  // shows the window.
  virtual void PrepareCropWindow() = 0;
  virtual void BeginCropChange() = 0;
  virtual void EndCropChangeAndShow() = 0;
  virtual void SetCropCentreX(int32_t value) = 0;
  virtual void SetCropCentreY(int32_t value) = 0;
  virtual void SetCropWidth(int32_t value) = 0;
  virtual void SetCropHeight(int32_t value) = 0;
  virtual void SetCropRotation(int32_t hundredths) = 0;
  virtual void SetScaleBarOn(bool on) = 0;
  virtual void SetScaleBarMicrons(int32_t value) = 0;
  virtual void SetScaleBarPixels(int32_t value) = 0;
};

}  // namespace orbelin
