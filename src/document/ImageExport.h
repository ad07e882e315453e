#pragma once
// The rules of "Save image..." that need no window: the proposed name and
// the size of the picture that is saved.
#include <cstdint>
#include <string>

namespace orbelin {

struct TProposedPictureName {
  std::string Folder;  // the folder of channel 0's file ("" when it has none)
  std::string Name;    // its base name, "-" and the frame counted from 1
};

// "sample.nd2" showing frame index 3 proposes "sample-4" in the folder of sample.nd2.
TProposedPictureName ProposedPictureName(const std::string& channelFile, int32_t currentFrame);

// The view's size, which is the saved picture's size: half of the image's
// (integer division) while "Zoom to half size" is on.
constexpr int32_t ViewSize(int32_t imageSize, bool zoomHalf) { return zoomHalf ? imageSize / 2 : imageSize; }

}  // namespace orbelin
