#pragma once
// JPEG XR subblocks beyond DecodeCziJpegXr (CziDecode.h): the decode in this
// process, which the isolated one is measured and tested against, and where
// the isolated one finds its helper program.
#include <chrono>
#include <string>

#include "readers/czi/CziDecode.h"

namespace orbelin {

// The same checks and pixels as DecodeCziJpegXr, with the codec called in
// this process. Never used for reading files: a damaged stream can crash it.
TByteDynArray DecodeCziJpegXrInProcess(const uint8_t* data, size_t size, const TCziPlaneShape& shape);

// The program that decodes JPEG XR for DecodeCziJpegXr and the wall time it
// is given. By default the program is "orbelin-jxr-decode" beside the running
// program, else the one of the build tree, and the time grows with the plane.
// Tests put a stand-in here; an empty settings object restores the default.
struct TCziJpegXrDecoderSettings {
  std::string Program;
  std::chrono::milliseconds TimeLimit{0};
};
void SetCziJpegXrDecoder(const TCziJpegXrDecoderSettings& settings);

// The default program's path; empty when it is nowhere to be found.
std::string CziJpegXrDecoderProgram();

}  // namespace orbelin
