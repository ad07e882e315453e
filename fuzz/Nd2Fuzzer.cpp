// Feeds arbitrary bytes to the ND2 reader the way the program opens a file:
// probe, open, and read the first and the last images through the reader
// class (both the whole-frame and the one-channel road). Any crash, leak,
// sanitizer report or runaway allocation is a fault.
#include <cstddef>
#include <cstdint>

#include "MemoryFile.h"
#include "foundation/Exceptions.h"
#include "readers/nd2/NikonNd2Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orbelin::fuzz::TMemoryFile file;
  const std::string path = file.Store(data, size);
  if (path.empty()) return 0;
  orbelin::TNikonNd2Reader::CanRead(path);
  orbelin::TNikonNd2Reader reader;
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
