// Writes the generated ND2 files the fuzzer starts from into a folder.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/Nd2Writer.h"

int main(int argc, char** argv) {
  using namespace orbelin::fixtures;
  // Takes exactly one argument, the folder.
  if (argc != 2) {
    std::fprintf(stderr, "usage: nd2_fuzz_seeds FOLDER\n");
    return 2;
  }
  // Each seed is the recipe's bytes from WriteNd2File, saved as folder/name.
  const auto write = [&](const std::string& name, const TNd2FileRecipe& recipe) {
    const std::vector<uint8_t> bytes = WriteNd2File(recipe);
    std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  TNd2FileRecipe base;
  base.Width = 4;
  base.Height = 2;
  base.Channels = {{"DAPI", 0xFF0000, 461}, {"FITC", 0xFF00, 0}};
  base.TextItems = {"id", "type"};
  base.Container.Version = "Ver2.0";  // unpadded chunks keep the seeds small

  // Most seeds start from a copy of base; the XML variants build on the seed written just before
  // them.
  TNd2FileRecipe recipe = base;
  write("lv_trailer.nd2", recipe);
  recipe.XmlMetadata = true;
  write("xml_trailer.nd2", recipe);
  recipe = base;
  recipe.Container.Trailer = false;
  write("lv_walk.nd2", recipe);
  recipe = base;
  recipe.Compression = 0;
  // 18 bytes per row, two more than 4 × 2 × 2 = 16.
  recipe.RowBytes = 4 * 2 * 2 + 2;
  write("lossless_padded.nd2", recipe);
  recipe = base;
  recipe.Loops = {Loop(lkTime, 3, {1, 0, 1}), Loop(lkPosition, 2, {}, {"A", "B"}, {1, 2}, {3, 4}), Loop(lkZ, 2)};
  write("loops.nd2", recipe);
  recipe.XmlMetadata = true;
  // Builds on the loops seed, with XML metadata turned on and two new loops replacing the three.
  recipe.Loops = {Loop(lkPosition, 2, {}, {"A", "B"}), Loop(lkTime, 2)};
  write("xml_loops.nd2", recipe);
  recipe = base;
  recipe.Container.Version = "Ver3.0";
  recipe.Container.Trailer = false;
  recipe.Width = 2;
  recipe.Height = 1;
  write("aligned_walk.nd2", recipe);

  // Without a map, one image chunk damaged: the walk searches for the next chunk.
  recipe = base;
  recipe.Container.Trailer = false;
  recipe.Loops = {Loop(lkTime, 4)};
  // Chunks and container are built separately so that the position of one chunk can be looked up
  // and a byte of it altered.
  std::vector<TNd2Chunk> chunks = Nd2FileChunks(recipe);
  std::vector<uint8_t> bytes = WriteNd2Container(chunks, recipe.Container);
  // XOR with 0x7F changes the first byte of ImageDataSeq|1, so the walk meets a broken chunk among
  // good ones.
  bytes[static_cast<size_t>(Nd2ChunkPosition(chunks, recipe.Container, "ImageDataSeq|1"))] ^= 0x7F;
  std::ofstream(std::string(argv[1]) + "/damaged_walk.nd2", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return 0;
}
