#pragma once
// The cells of an image set as a cells file holds them: per cell its frame,
// outline and hand-placed MTOC marker, and (since format 2) the image set
// they were drawn on and the kind of every channel. The cells file of the
// command line and the sidecar kept beside an image are the same format;
// analysis/CellsFile.h reads and writes its text, this file checks it
// against the open images.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/DetectionAlgorithm.h"
#include "foundation/Types.h"

namespace orbelin {

// 1: image and cells only. 2: adds the version, the image set's size and
// frame count, the channels with their kinds, and the "manual" flag.
inline constexpr int32_t kCellsFileVersion = 2;

struct TCellsFileCell {
  int32_t Frame = 0;
  TPoints Outline;
  // Where the user moved the MTOC marker (a manual correction); empty when
  // the marker is where the analysis puts it.
  std::optional<TPoint> Mtoc;
};

struct TCellsFileChannel {
  std::string Name;
  TDetectionAlgorithm Kind = daNone;
};

struct TCellsFile {
  int32_t Version = kCellsFileVersion;
  std::string Image;  // may be empty
  // The image set the cells belong to; 0 where the file does not say.
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t FrameCount = 0;
  // Every channel in order with its kind; empty where the file does not say
  // (the kinds then stay as the channel names assign them).
  std::vector<TCellsFileChannel> Channels;
  std::vector<TCellsFileCell> Cells;
};

// How the document reads and writes the text of a cells file (the program's
// JSON, analysis/CellsFile.h). Parse raises EConvertError naming fileName.
struct TCellsFileFormat {
  std::function<TCellsFile(const std::string& text, const std::string& fileName)> Parse;
  std::function<std::string(const TCellsFile& cells)> Text;
  explicit operator bool() const { return Parse && Text; }
};

// Raises EConvertError naming fileName, the cell's index and JSON place when
// a cell's frame is not among frameCount, its outline lies wholly outside
// the width × height image, or its MTOC marker lies outside the image.
void CheckCellsFitImage(const TCellsFile& cells, const std::string& fileName, int32_t width, int32_t height,
                        int32_t frameCount);

// As CheckCellsFitImage, and first what the file says of its image set:
// size, frame count and the channel names in order must be those of the
// open images (each is checked only where the file states it).
void CheckCellsMatchImages(const TCellsFile& cells, const std::string& fileName, int32_t width, int32_t height,
                           int32_t frameCount, const std::vector<std::string>& channelNames);

}  // namespace orbelin
