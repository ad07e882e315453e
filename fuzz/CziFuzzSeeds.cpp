// Writes small CZI files of every kind the reader handles into a folder, as
// the starting corpus of the CZI fuzzer.
#include <cstdio>
#include <fstream>
#include <string>

#include "fixtures/CziWriter.h"

using namespace orbelin::test;

namespace {

// Serialises the recipe with BuildCzi and writes its bytes to folder/name.
void Save(const std::string& folder, const std::string& name, const TCziFileRecipe& recipe) {
  const std::vector<uint8_t> bytes = BuildCzi(recipe).Bytes;
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One subblock, 8 × 4 unless told otherwise, at the given C and Z with S and T at 0.
TCziSubblockRecipe Plane(int pixelType, int compression, std::vector<uint8_t> data, int channel = 0, int z = 0,
                         int width = 8, int height = 4) {
  TCziSubblockRecipe block;
  block.PixelType = pixelType;
  block.Compression = compression;
  block.Dimensions = CziPlaneDimensions(width, height, {{'C', channel}, {'Z', z}, {'S', 0}, {'T', 0}});
  block.Data = std::move(data);
  return block;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: czi_fuzz_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // Thirty-two 16-bit samples, from 0 to 31,000 in steps of 1000, fill one 8 × 4 plane of two-byte
  // samples.
  std::vector<uint16_t> samples(32);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(i * 1000);
  const std::vector<uint8_t> words = WordBytes(samples);
  // 32 zero bytes fit an 8 × 4 plane at one byte per pixel, and 96 bytes fit it at three.
  std::vector<uint8_t> bytes(32), bgr(96);
  for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 2);
  const std::string metadata = CziSampleMetadataXml();

  TCziFileRecipe recipe;
  recipe.MetadataXml = metadata;
  recipe.Subblocks = {Plane(1, 0, words), Plane(3, 0, bgr, 1), Plane(1, 0, words, 0, 1)};
  Save(folder, "plain.czi", recipe);
  // Only the subblocks change between seeds; the metadata stays in the recipe until it is cleared
  // for the last one.
  recipe.Subblocks = {Plane(1, 5, CompressZstdFrame(words)), Plane(1, 6, CompressZstdWithHeader(words, true), 0, 1)};
  Save(folder, "zstd.czi", recipe);
  recipe.Subblocks = {Plane(1, 6, CompressZstdWithHeader(words, false)), Plane(1, 2, CompressLzw(words), 0, 1)};
  Save(folder, "lzw.czi", recipe);
  // The JPEG planes are 8 × 8, with 64 bytes for one component and 192 for three.
  recipe.Subblocks = {Plane(0, 1, CompressJpeg(std::vector<uint8_t>(64, 90), 8, 8, 1), 0, 0, 8, 8),
                      Plane(3, 1, CompressJpeg(std::vector<uint8_t>(192, 30), 8, 8, 3), 1, 0, 8, 8)};
  Save(folder, "jpeg.czi", recipe);
  recipe.Subblocks = {Plane(1, 4, CompressJpegXr(words, 8, 4, 1, 2)), Plane(3, 4, CompressJpegXr(bgr, 8, 4, 3, 1), 1)};
  Save(folder, "jpegxr.czi", recipe);
  // A reduced subblock of 16 bytes, the first 8 samples, stored at 4 × 2 instead of 8 × 4.
  TCziSubblockRecipe reduced = Plane(1, 0, std::vector<uint8_t>(words.begin(), words.begin() + 16));
  reduced.Dimensions[0].StoredSize = 4;
  reduced.Dimensions[1].StoredSize = 2;
  reduced.PyramidType = 1;
  recipe.Subblocks = {reduced, Plane(1, 0, words)};
  Save(folder, "pyramid.czi", recipe);
  // A tile scan: two overlapping tiles of scene 0, one of scene 1, a pyramid tile.
  recipe.Subblocks.clear();
  // m / 2 puts tiles 0 and 1 in scene 0 and tile 2 in scene 1, and the starts step by 6 and 2 per
  // tile; the middle tile is Zstd-compressed.
  for (int m = 0; m < 3; ++m) {
    TCziSubblockRecipe tile = Plane(1, m == 1 ? 5 : 0, m == 1 ? CompressZstdFrame(words) : words);
    tile.Dimensions[0].Start = m * 6;
    tile.Dimensions[1].Start = m * 2;
    tile.Dimensions[4].Start = m / 2;  // S
    tile.Dimensions.push_back({'M', m, 1, 0});
    recipe.Subblocks.push_back(tile);
  }
  // The pyramid tile reuses the reduced subblock, moved to start 6.
  reduced.Dimensions[0].Start = 6;
  recipe.Subblocks.push_back(reduced);
  Save(folder, "mosaic.czi", recipe);
  recipe.MetadataXml.clear();
  // Without metadata there are two planes of one byte per pixel and a third of 128 bytes, four per
  // pixel of 8 × 4.
  recipe.Subblocks = {Plane(0, 0, bytes), Plane(0, 0, bytes, 1), Plane(12, 0, std::vector<uint8_t>(128, 7), 2)};
  Save(folder, "nometadata.czi", recipe);
  return 0;
}
