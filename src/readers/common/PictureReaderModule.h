#pragma once
// The common-picture reader built as a module of its own (orbelin-pictures.so)
// for orbelin-cli, which loads it at the first picture it reads: Qt's graphics
// libraries take longer to load than a small image takes to analyse, and most
// runs read no picture. The module holds only what decodes through Qt; the
// rest it takes from the program that loads it. Free of Qt itself.
#include <cstdint>

#include "readers/framework/ReaderClass.h"

namespace orbelin {

// What the frames of an animated picture become.
enum TFrameDimension : uint8_t {
  fdTimePoints = 0,
  fdPositions = 1,
  fdPlanes = 2,
};

// The module's one entry point, looked up by this name: sets the frame
// dimension and gives the reader class.
inline constexpr const char* kPictureReaderModuleEntry = "OrbelinPictureReaderClass";
using TPictureReaderModuleEntry = const TReaderClass* (*)(uint8_t frameDimension);

}  // namespace orbelin
