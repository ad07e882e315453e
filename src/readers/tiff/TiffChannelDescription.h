#pragma once
// The one question the TIFF/STK function asks of a file's description: does
// it make the file a multi-channel image (an ImageJ hyperstack with several
// channels, or an OME-TIFF)? Such files are left to the libtiff-based reader,
// which lays them out as channels and frames.
#include "readers/tiff/TiffEntry.h"

namespace orbelin {

// True when the directory's ImageDescription describes channels.
bool HasChannelDescription(const tIFDItems& directory);

}  // namespace orbelin
