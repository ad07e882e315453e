// Feeds arbitrary bytes to the TIFF/STK function the open-images code asks
// first: describe the file, then read its first, second and last planes. Any
// crash, leak, sanitizer report or runaway allocation is a fault; a refused
// stack (planes declared but not stored) is an answer, not a fault.
#include <cstddef>
#include <cstdint>

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"
#include "readers/tiff/TiffImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orbelin::TMemoryStream stream(data, size);
  orbelin::TWordDynArray plane;
  int width = 0, height = 0, planeCount = 0;
  double pixelSize = 0;
  try {
    if (!orbelin::ReadTiffPlane(stream, -1, plane, width, height, planeCount, pixelSize)) return 0;
    for (const int index : {0, 1, planeCount - 1}) {
      if (index >= 0 && orbelin::ReadTiffPlane(stream, index, plane, width, height, planeCount, pixelSize) &&
          plane.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        __builtin_trap();  // a plane that does not match the size it was described with
    }
  } catch (const orbelin::ESciImageReaderError&) {
  }
  return 0;
}
