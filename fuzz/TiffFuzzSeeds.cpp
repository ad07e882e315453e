// Writes small grey TIFF stacks and MetaMorph STK stacks of every layout the
// TIFF/STK function reads into a folder, as the starting corpus of its fuzzer.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/TiffWriter.h"

using orbelin::fixtures::TTiffOptions;
using orbelin::fixtures::WriteTiff;

namespace {

// Sample i of plane p is (i·37 + p·11) mod limit, so neighbouring samples and planes differ. For
// example, with limit 250, plane 1 sample 2 is (74 + 11) % 250 = 85.
std::vector<std::vector<uint32_t>> Planes(size_t count, uint32_t width, uint32_t height, uint32_t limit) {
  std::vector<std::vector<uint32_t>> planes(count);
  for (size_t p = 0; p < count; ++p)
    for (size_t i = 0; i < size_t{width} * height; ++i) planes[p].push_back(static_cast<uint32_t>((i * 37 + p * 11) % limit));
  return planes;
}

bool Save(const std::string& folder, const char* name, const TTiffOptions& options, size_t planes = 2,
          uint32_t width = 7, uint32_t height = 5) {
  // Keeps every sample below 256 for 8-bit files and below 65536 for the others, including the
  // 32-bit ones.
  const uint32_t limit = options.bitsPerSample == 8 ? 250 : 60000;
  const std::vector<uint8_t> bytes = WriteTiff(options, width, height, Planes(planes, width, height, limit));
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // True only when the stream is still good after the write, so an unwritable folder counts as a
  // failure.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tiff_fuzz_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // Save comes before "&& ok", so every seed is still written after an earlier one fails. The exit
  // code is 1 if any of them failed.
  bool ok = Save(folder, "strips.tif", {.rowsPerStrip = 2});
  ok = Save(folder, "bytes_be.tif", {.bigEndian = true, .bitsPerSample = 8}) && ok;
  ok = Save(folder, "long.tif", {.bitsPerSample = 32}, 1) && ok;
  ok = Save(folder, "tiles.tif", {.bitsPerSample = 8, .tileWidth = 4, .tileLength = 2}, 1) && ok;
  ok = Save(folder, "short_strip_tags.tif", {.rowsPerStrip = 1, .shortStripTags = true}, 1) && ok;
  ok = Save(folder, "stack.stk", {.stk = true}, 3) && ok;
  ok = Save(folder, "stack_be.stk", {.bigEndian = true, .bitsPerSample = 32, .rowsPerStrip = 1, .stk = true}, 2) && ok;
  // The header declares 40 planes while only 1 is stored, the case the fuzzer counts as a refused
  // stack.
  ok = Save(folder, "declared_more.stk", {.stk = true, .stkDeclaredPlanes = 40}, 1) && ok;
  return ok ? 0 : 1;
}
