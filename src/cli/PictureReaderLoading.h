#pragma once
// The command line's reader classes. The common pictures are read by a
// stand-in class that probes files itself and loads the picture reader module
// (readers/common/PictureReaderModule.h) when the first picture is opened.
#include <cstdint>

namespace orbelin::cli {

// Registers every reader class; the frames of an animated picture become frameDimension.
void RegisterReadersLoadingPicturesLater(uint8_t frameDimension);

}  // namespace orbelin::cli
