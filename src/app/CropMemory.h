#pragma once
// What the crop window keeps between two showings: the settings that last
// across runs, and the centre and rotation that last for the run.
#include <cstdint>

#include "document/CropFrame.h"
#include "document/SettingsModel.h"

namespace orbelin {

struct TCropMemory {
  TCropSettings Settings;              // no crop size stored while CropWidth <= 0
  int32_t CentreX = kCropCentreUnset;  // unset: the window recentres on the image
  int32_t CentreY = kCropCentreUnset;
  int32_t Rotation = -1;  // -1: none stored (reads as 0)
};

}  // namespace orbelin
