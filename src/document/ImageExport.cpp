/*
 * Derives the default folder and name for saving a frame's picture from channel 0's file path.
 */
#include "document/ImageExport.h"

#include "foundation/FileBaseName.h"

namespace orbelin {

TProposedPictureName ProposedPictureName(const std::string& channelFile, int32_t currentFrame) {
  const size_t separator = channelFile.find_last_of("/\\");
  TProposedPictureName proposed;
  // The root folder keeps its separator.
  if (separator != std::string::npos) proposed.Folder = channelFile.substr(0, separator == 0 ? 1 : separator);
  // Adding 1 in 64 bits avoids overflow when the frame index is INT32_MAX.
  proposed.Name = FileBaseName(channelFile) + "-" + std::to_string(int64_t{currentFrame} + 1);
  return proposed;
}

}  // namespace orbelin
