// Feeds arbitrary bytes to the libtiff-based TIFF reader: probe, open (pages,
// description, ImageJ and OME layouts) and read the first and last images.
// Any crash, leak, sanitizer report, runaway allocation or output from
// libtiff on the terminal is a fault.
#include <cstddef>
#include <cstdint>

#include "MemoryFile.h"
#include "foundation/Exceptions.h"
#include "readers/tiff/LibTiffReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orbelin::fuzz::TMemoryFile file;
  const std::string path = file.Store(data, size);
  if (path.empty()) return 0;
  orbelin::TLibTiffReader::CanRead(path);
  orbelin::TLibTiffReader reader;
  try {
    reader.Open(path);
  } catch (const orbelin::ESciImageReaderError&) {
    return 0;
  }
  const int count = reader.StackInfo().ImageCount;
  orbelin::TWordDynArray plane;
  for (int index = 0; index < count && index < 8; ++index) reader.ReadImage(index, plane);
  reader.ReadImage(count - 1, plane);
  return 0;
}
