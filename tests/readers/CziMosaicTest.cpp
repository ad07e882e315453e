// Tile scans in CZI files: the tiles of a scene laid into one frame, frames of
// one size for all scenes, pyramid levels for regions too large to hold, and
// damaged layouts refused before anything is allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "document/ResidentSet.h"
#include "fixtures/CziWriter.h"
#include "foundation/Exceptions.h"
#include "readers/czi/ZeissCziReader.h"
#include "support/Sha256.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

using test::CziMetadataXml;
using test::TCziDimensionRecipe;
using test::TCziFileRecipe;
using test::TCziSubblockRecipe;

// Compilation stops if the mosaic frame limit and kWorkingSetLimit ever differ, so a region
// refused below is refused by that same bound.
static_assert(kCziMosaicMaxFrameBytes == static_cast<int64_t>(kWorkingSetLimit));

// A tile as the test lays it down: full-resolution place and its samples.
struct TTile {
  // Place in full-resolution pixels, possibly negative; for a pyramid tile, width and height are
  // its stored size.
  int x, y, width, height;
  // Row-major, width × height values.
  std::vector<uint16_t> samples;
};

// Sample i is seed * 1000 + i + 1, so seed 2 over a 6 × 4 tile gives 2001 to 2024. Small tiles
// never hold 0, which gaps keep, and tiles of different seeds never share a value. Tiles of more
// than about 65000 samples wrap modulo 65536.
std::vector<uint16_t> Samples(int seed, int count) {
  std::vector<uint16_t> samples(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) samples[i] = static_cast<uint16_t>(seed * 1000 + i + 1);
  return samples;
}

TTile MakeTile(int x, int y, int width, int height, int seed) {
  return {x, y, width, height, Samples(seed, width * height)};
}

// The subblock of a tile: `others` holds the letters besides X and Y (C, S, M ...).
TCziSubblockRecipe Subblock(const TTile& tile, const std::vector<std::pair<char, int>>& others, int pixelType = 1,
                            int compression = 0, int reduction = 1) {
  TCziSubblockRecipe block;
  block.PixelType = pixelType;
  block.Compression = compression;
  // Only a reduction above 1 marks the subblock as a pyramid level.
  block.PyramidType = reduction > 1 ? 1 : 0;
  // Full-resolution tiles store 0 as their stored size. A pyramid tile stores its own samples
  // while its logical extent covers reduction times as much: a 6 × 4 tile at reduction 4 gets X
  // size 24 with 6 stored, and Y size 16 with 4 stored.
  const int stored = reduction > 1 ? tile.width : 0, storedHeight = reduction > 1 ? tile.height : 0;
  // The start stays in full-resolution coordinates, even for a pyramid tile.
  block.Dimensions = {{'X', tile.x, tile.width * reduction, stored}, {'Y', tile.y, tile.height * reduction, storedHeight}};
  // Every further letter is a single position (size 1) at the given start.
  for (const auto& [letter, start] : others) block.Dimensions.push_back({letter, start, 1, 0});
  std::vector<uint8_t> raw;
  // Pixel type 0 keeps one byte per sample, the low one; Expected masks with eightBit to match.
  if (pixelType == 0) {
    for (uint16_t v : tile.samples) raw.push_back(static_cast<uint8_t>(v));
  } else {
    raw = test::WordBytes(tile.samples);
  }
  // Compression 5 gets a zstd frame, and any other code stores the raw bytes as they are, so only
  // 0 and 5 give a readable tile here.
  block.Data = compression == 5 ? test::CompressZstdFrame(raw) : raw;
  return block;
}

// The frame the tiles make, later tiles over earlier ones, gaps 0.
std::vector<uint16_t> Expected(const std::vector<TTile>& tiles, int left, int top, int width, int height,
                               bool eightBit = false) {
  // Pixels that no tile covers stay 0.
  std::vector<uint16_t> frame(static_cast<size_t>(width * height), 0);
  // Tiles are painted in vector order, so a later tile overwrites an earlier one where they
  // overlap.
  for (const TTile& t : tiles)
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x) {
        // Frame coordinates are taken relative to the region's top-left. With left -10 and top -5,
        // the tile at (-6, -5) puts its first sample at frame (4, 0).
        const int fx = t.x - left + x, fy = t.y - top + y;
        // Parts of a tile outside the frame are dropped.
        if (fx < 0 || fy < 0 || fx >= width || fy >= height) continue;
        const uint16_t v = t.samples[static_cast<size_t>(y * t.width + x)];
        frame[static_cast<size_t>(fy * width + fx)] = eightBit ? static_cast<uint16_t>(v & 0xFF) : v;
      }
  return frame;
}

class CziMosaic : public ::testing::Test {
protected:
  test::TempDir dir;

  // Every call writes the same mosaic.czi and so replaces the file an earlier reader opened.
  std::string Write(const TCziFileRecipe& recipe) {
    const std::string path = dir.File("mosaic.czi");
    test::WriteFile(path, test::BuildCzi(recipe).Bytes);
    return path;
  }

  // Returns an empty string when Open succeeds, so a find on it gives npos and the caller's
  // EXPECT_NE fails.
  std::string OpenError(const TCziFileRecipe& recipe) {
    TZeissCziReader reader;
    try {
      reader.Open(Write(recipe));
    } catch (const ESciImageReaderError& error) {
      return error.what();
    }
    return "";
  }
};

TEST_F(CziMosaic, TilesLandInTheirPlacesLaterTilesWinAndGapsStayZero) {
  // Four tiles around a negative origin: the second overlaps the first, the
  // fourth leaves a gap below the third; then a strip of tiles as wide as the frame.
  const std::vector<TTile> square = {MakeTile(-10, -5, 6, 4, 1), MakeTile(-6, -5, 6, 4, 2),
                                     MakeTile(-10, -1, 6, 4, 3), MakeTile(-4, -1, 6, 3, 4)};
  // The strip is 5 wide at x 7; its second and third tiles overlap on row 10, where the third
  // wins.
  const std::vector<TTile> strip = {MakeTile(7, 3, 5, 4, 5), MakeTile(7, 7, 5, 4, 6), MakeTile(7, 10, 5, 2, 7)};
  // Tiles a frame wide enough to be read in bands of a few hundred rows when
  // they overlap nothing: a grid with a gap below its last tile, and a pair of
  // which the later one wins beside a tile that overlaps nothing.
  const std::vector<TTile> wideGrid = {MakeTile(0, 0, 1024, 300, 1), MakeTile(1024, 0, 1024, 300, 2),
                                       MakeTile(0, 300, 1024, 250, 3), MakeTile(1024, 300, 1024, 180, 4)};
  // The second tile overlaps the first from (512, 170), and the 500-high third makes the region
  // 2048 × 500.
  const std::vector<TTile> wideOverlap = {MakeTile(0, 0, 1024, 300, 1), MakeTile(512, 170, 1024, 300, 2),
                                          MakeTile(1536, 0, 512, 500, 3)};
  // Holds the tile vectors by reference; they outlive the cases array.
  struct TCase {
    const char* name;
    const std::vector<TTile>& tiles;
    int pixelType, compression;
  };
  const TCase cases[] = {
      {"plain 16-bit", square, 1, 0}, {"zstd 16-bit", square, 1, 5}, {"plain 8-bit", square, 0, 0},
      {"strip 16-bit", strip, 1, 0},  {"strip zstd", strip, 1, 5},
      {"wide grid", wideGrid, 1, 0},  {"wide overlap", wideOverlap, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TCziFileRecipe recipe;
    recipe.MetadataXml = CziMetadataXml({{"SizeC", 2}}, "");
    // Each channel repeats the tiles with samples raised by 100. M numbers the tiles in the order
    // they are written, so the later tile is also the later subblock.
    for (int channel = 0; channel < 2; ++channel)
      for (size_t m = 0; m < c.tiles.size(); ++m) {
        TTile tile = c.tiles[m];
        for (uint16_t& v : tile.samples) v = static_cast<uint16_t>(v + channel * 100);
        recipe.Subblocks.push_back(Subblock(tile, {{'C', channel}, {'M', static_cast<int>(m)}}, c.pixelType,
                                            c.compression));
      }
    TZeissCziReader reader;
    reader.Open(Write(recipe));
    // Region bounds from the tiles. For the square: left -10, top -5, right 2 (-4 + 6), bottom 3
    // (-1 + 4), which makes a 12 × 8 frame whose bottom row stays empty from x -4 on.
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const TTile& t : c.tiles) {
      left = std::min(left, t.x), top = std::min(top, t.y);
      right = std::max(right, t.x + t.width), bottom = std::max(bottom, t.y + t.height);
    }
    EXPECT_TRUE(reader.Mosaic().Active());
    EXPECT_EQ(reader.Width(), right - left);
    EXPECT_EQ(reader.Height(), bottom - top);
    EXPECT_EQ(reader.ChannelCount(), 2);
    // The M dimension collapses: all tiles of a channel make one image.
    EXPECT_EQ(reader.StackInfo().Sizes[dimMosaic], 1);
    // The image's origin is the region's left edge in stage pixels, not 0.
    EXPECT_EQ(reader.ImageInfo().OriginX, left);
    for (int channel = 0; channel < 2; ++channel) {
      std::vector<TTile> tiles = c.tiles;
      for (TTile& t : tiles)
        for (uint16_t& v : t.samples) v = static_cast<uint16_t>(v + channel * 100);
      // The plane starts as three 7s, and ReadImage must replace them with the whole frame.
      TWordDynArray plane(3, 7);
      ASSERT_TRUE(reader.ReadImage(channel, plane));
      EXPECT_EQ(std::vector<uint16_t>(plane.begin(), plane.end()),
                Expected(tiles, left, top, right - left, bottom - top, c.pixelType == 0));
    }
  }
}

TEST_F(CziMosaic, ScenesShareTheLargestRegionAtTheirTopLeft) {
  // Scene 0 is a single tile far out on the stage, scene 1 a row of two tiles.
  const TTile single = MakeTile(90000, 300, 6, 5, 1);
  const std::vector<TTile> row = {MakeTile(40, 10, 6, 4, 2), MakeTile(46, 10, 6, 4, 3)};
  TCziFileRecipe recipe;
  recipe.MetadataXml = CziMetadataXml({{"SizeC", 1}, {"SizeS", 2}}, "");
  // Written out of scene order, and scene 0's tile carries no M.
  recipe.Subblocks = {Subblock(row[0], {{'C', 0}, {'S', 1}, {'M', 0}}), Subblock(single, {{'C', 0}, {'S', 0}}),
                      Subblock(row[1], {{'C', 0}, {'S', 1}, {'M', 1}})};
  TZeissCziReader reader;
  reader.Open(Write(recipe));
  ASSERT_EQ(reader.PositionCount(), 2);
  // The frame takes the widest and the tallest region over all scenes. Width 12 comes from scene
  // 1's row (x 40 to 52) and height 5 from scene 0's single tile.
  EXPECT_EQ(reader.Width(), 12);
  EXPECT_EQ(reader.Height(), 5);
  TWordDynArray plane;
  ASSERT_TRUE(reader.ReadImage(0, plane));
  // Each scene sits at the frame's top-left, and the rest of the frame stays 0.
  EXPECT_EQ(std::vector<uint16_t>(plane.begin(), plane.end()), Expected({single}, 90000, 300, 12, 5));
  ASSERT_TRUE(reader.ReadImage(1, plane));
  EXPECT_EQ(std::vector<uint16_t>(plane.begin(), plane.end()), Expected(row, 40, 10, 12, 5));
  // Each image keeps its own scene's origin.
  EXPECT_EQ(reader.ImageInfos()[1].OriginX, 40);

  // Without a second tile anywhere nothing changes: each image is its subblock.
  recipe.Subblocks.pop_back();
  TZeissCziReader singles;
  singles.Open(Write(recipe));
  // No scene now holds two tiles, so no mosaic is built and 6 × 5 comes from the subblocks
  // themselves.
  EXPECT_FALSE(singles.Mosaic().Active());
  EXPECT_EQ(singles.Width(), 6);
  EXPECT_EQ(singles.Height(), 5);
}

TEST_F(CziMosaic, ARegionTooLargeOpensAtThePyramidLevelThatFits) {
  // Two 6 × 4 tiles 20000 pixels apart, or in opposite corners of a square
  // whose two channels would pass the memory limit; channel 1 has no pyramid
  // and is sampled from its full-resolution tiles.
  struct TCase {
    const char* name;
    int farX, farY, channels;
  };
  // Regions of 20006 × 4 (wide) and 16000 × 16000 (heavy); only the heavy one has two channels.
  const TCase cases[] = {{"wide", 20000, 0, 1}, {"heavy", 15994, 15996, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TTile> full = {MakeTile(0, 0, 6, 4, 1), MakeTile(c.farX, c.farY, 6, 4, 2)};
    TCziFileRecipe recipe;
    // Pixel size 5e-7 m at full resolution; at reduction 4 the reader reports 2e-6.
    recipe.MetadataXml = CziMetadataXml(
        {{"SizeC", c.channels}}, "",
        "<Distance Id=\"X\"><Value>5E-07</Value></Distance><Distance Id=\"Y\"><Value>5E-07</Value></Distance>");
    // Full-resolution tiles for every channel and no pyramid yet, so Open must refuse.
    for (int channel = 0; channel < c.channels; ++channel)
      for (int m = 0; m < 2; ++m) recipe.Subblocks.push_back(Subblock(full[m], {{'C', channel}, {'M', m}}));
    // The refusal's message says that no pyramid level is small enough.
    EXPECT_NE(OpenError(recipe).find("too large to open, and the file holds no pyramid level small enough"),
              std::string::npos);

    // Pyramid tiles of reduction 4 (none at 2) store each 24 × 16 region as 6 × 4.
    const std::vector<TTile> reduced = {MakeTile(0, 0, 6, 4, 3), MakeTile(c.farX, c.farY, 6, 4, 4)};
    // Pyramid tiles exist only for channel 0 and carry no M; with no level at 2, reduction 4 is
    // the one expected.
    recipe.Subblocks.push_back(Subblock(reduced[0], {{'C', 0}}, 1, 0, 4));
    recipe.Subblocks.push_back(Subblock(reduced[1], {{'C', 0}}, 1, 0, 4));
    TZeissCziReader reader;
    reader.Open(Write(recipe));
    // The reduced size rounds up. Wide gives (20006 + 3) / 4 = 5002 by (4 + 3) / 4 = 1, and heavy
    // gives 4000 × 4000.
    const int width = (c.farX + 6 + 3) / 4, height = (c.farY + 4 + 3) / 4;
    EXPECT_EQ(reader.Mosaic().Reduction(), 4);
    EXPECT_EQ(reader.Width(), width);
    EXPECT_EQ(reader.Height(), height);
    EXPECT_FLOAT_EQ(reader.PixelWidth(), 2e-6f);
    const tNamedStrings& text = reader.StackInfo().TextInfo;
    // The reader leaves a text entry named Mosaic that reports the reduction.
    const int note = text.IndexOfName("Mosaic");
    ASSERT_GE(note, 0);
    EXPECT_NE(text.Pairs[static_cast<size_t>(note)].Value.find("too large at full resolution: shown at 1/4 from the pyramid"), std::string::npos);
    TWordDynArray plane;
    ASSERT_TRUE(reader.ReadImage(0, plane));
    std::vector<TTile> placed = reduced;
    // Reduced tiles land at their full-resolution place divided by 4, so the far tile of wide
    // lands at x 5000.
    placed[1].x /= 4, placed[1].y /= 4;
    EXPECT_EQ(std::vector<uint16_t>(plane.begin(), plane.end()), Expected(placed, 0, 0, width, height));
    // Channel 1 has no pyramid tiles, so each reduced pixel takes every fourth full-resolution
    // sample, and frame pixel (1, 0) takes tile sample 4.
    if (c.channels == 2) {
      ASSERT_TRUE(reader.ReadImage(1, plane));
      EXPECT_EQ(plane[1], full[0].samples[4]);                          // (4, 0)
      EXPECT_EQ(plane[static_cast<size_t>(width) + 1], 0);  // (4, 4) lies below the tile
      // The far tile starts at (15994 / 4, 15996 / 4) = (3998, 3999) and is sampled from its own
      // corner, so the pixel one to the right is its column 4.
      EXPECT_EQ(plane[static_cast<size_t>((c.farY / 4) * width + c.farX / 4 + 1)], full[1].samples[4]);
    }
  }
}

TEST_F(CziMosaic, DamagedLayoutsAreRefusedWithoutAllocatingTheirRegion) {
  struct TCase {
    const char* name;
    TCziDimensionRecipe x, y;
    const char* message;
  };
  // These replace the second subblock's X and Y. Far apart spans 2000000006 × 2000000004 with the
  // first tile at 0, which still fits in 32 bits; the other two give negative extents.
  const TCase cases[] = {
      {"far apart", {'X', 2000000000, 6, 0}, {'Y', -2000000000, 4, 0}, "2000000006 x 2000000004 pixels is too large"},
      {"negative width", {'X', 0, -6, 0}, {'Y', 0, 4, 0}, "has an invalid size (-6 x 4)"},
      {"negative height", {'X', 0, 6, 0}, {'Y', 0, -2147483647, 0}, "has an invalid size"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TCziFileRecipe recipe;
    recipe.MetadataXml = CziMetadataXml({{"SizeC", 1}}, "");
    recipe.Subblocks = {Subblock(MakeTile(0, 0, 6, 4, 1), {{'C', 0}, {'M', 0}}),
                        Subblock(MakeTile(0, 0, 6, 4, 2), {{'C', 0}, {'M', 1}})};
    // Subblock puts X and Y first, so indices 0 and 1 are those two dimensions.
    recipe.Subblocks[1].Dimensions[0] = c.x;
    recipe.Subblocks[1].Dimensions[1] = c.y;
    // OpenError runs a second time only to print the message when the check fails.
    EXPECT_NE(OpenError(recipe).find(c.message), std::string::npos) << OpenError(recipe);
  }
}

TEST_F(CziMosaic, AnUnreadableTileFailsTheReadAndLeavesThePlaneAlone) {
  TCziFileRecipe recipe;
  recipe.MetadataXml = CziMetadataXml({{"SizeC", 1}}, "");
  recipe.Subblocks = {Subblock(MakeTile(0, 0, 6, 4, 1), {{'C', 0}, {'M', 0}}),
                      Subblock(MakeTile(6, 0, 6, 4, 2), {{'C', 0}, {'M', 1}})};
  test::TCziFile file = test::BuildCzi(recipe);
  // The directory still points at this subblock, so Open succeeds and only reading the tile fails.
  file.Bytes[static_cast<size_t>(file.SubblockPositions[1])] = 'X';  // no subblock segment there
  const std::string path = dir.File("broken.czi");
  test::WriteFile(path, file.Bytes);
  TZeissCziReader reader;
  reader.Open(path);
  // Whether the plane is smaller than the 12 × 4 frame or already that size, a failed read leaves
  // its values as they were.
  for (size_t size : {size_t{3}, size_t{12 * 4}}) {
    TWordDynArray plane(size, 7);
    EXPECT_FALSE(reader.ReadImage(0, plane));
    EXPECT_EQ(plane, TWordDynArray(size, 7));
  }
}

// Tile scans written by the acquisition software, against their subblocks
// read here straight from the file.
struct TStoredTile {
  int64_t x = 0, y = 0;
  int width = 0, height = 0;
  std::map<char, int> at;  // C, Z, T, S ...
  std::vector<uint16_t> samples;
};

// Parses the file without the reader. From the directory it collects each full-resolution
// subblock's place, the starts of its other letters and its raw samples, and it skips pyramid
// entries. It reads samples as stored, so it serves only uncompressed files, with 16-bit words low
// byte first when sampleBytes is 2.
std::vector<TStoredTile> FullResolutionTiles(const std::string& path, int sampleBytes) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  // at() checks the last of the four bytes, so a read past the file's end throws before anything
  // is copied.
  const auto int32At = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, &bytes.at(at + 3) - 3, 4);
    return v;
  };
  const auto int64At = [&](size_t at) {
    int64_t v;
    std::memcpy(&v, &bytes.at(at + 7) - 7, 8);
    return v;
  };
  std::vector<TStoredTile> tiles;
  // The file header follows a 32-byte segment header and holds the directory position at offset
  // 52; the 32 added here skip the directory's own segment header.
  size_t at = static_cast<size_t>(int64At(32 + 52)) + 32;  // the directory's entry count
  const int count = int32At(at);
  // Past the 128-byte directory header to the first entry.
  at += 128;
  for (int e = 0; e < count; ++e) {
    // In each entry, the subblock's file position sits at offset 6 and the dimension count at 28,
    // followed by 20 bytes per dimension.
    const int64_t position = int64At(at + 6);
    const int dimensions = int32At(at + 28);
    TStoredTile tile;
    bool reduced = false;
    for (int d = 0; d < dimensions; ++d) {
      const size_t entry = at + 32 + static_cast<size_t>(d) * 20;
      const char letter = static_cast<char>(bytes.at(entry));
      // Within a dimension: letter at 0, start at 4, size at 8, stored size at 16.
      const int start = int32At(entry + 4), size = int32At(entry + 8), stored = int32At(entry + 16);
      // An X or Y whose stored size is set and differs from its size marks a pyramid tile; a
      // stored size of 0 counts as full resolution.
      if (letter == 'X') tile.x = start, tile.width = size, reduced |= stored > 0 && stored != size;
      else if (letter == 'Y') tile.y = start, tile.height = size, reduced |= stored > 0 && stored != size;
      else tile.at[letter] = start;
    }
    at += 32 + static_cast<size_t>(dimensions) * 20;
    if (reduced) continue;
    // The subblock's data follow its fixed part (at least 256 bytes) and metadata.
    const size_t segment = static_cast<size_t>(position) + 32;
    const int metadataSize = int32At(segment);
    // The fixed part is the larger of 256 and 16 bytes plus the subblock's own copy of its entry
    // (32 + 20 per dimension, with the count at 16 + 28). Four dimensions give 128, so 256.
    const size_t fixed = std::max<size_t>(256, 16 + 32 + static_cast<size_t>(int32At(segment + 16 + 28)) * 20);
    // The data begin after the fixed part and the metadata.
    const size_t data = segment + fixed + static_cast<size_t>(metadataSize);
    for (int i = 0; i < tile.width * tile.height; ++i)
      tile.samples.push_back(sampleBytes == 1 ? bytes.at(data + i)
                                              : static_cast<uint16_t>(bytes.at(data + 2 * i) |
                                                                      bytes.at(data + 2 * i + 1) << 8));
    tiles.push_back(std::move(tile));
  }
  return tiles;
}

TEST(CziMosaicCorpus, EveryFrameHoldsItsScenesTilesInTheirPlaces) {
  ORBELIN_REQUIRE_CORPUS(corpus);
  struct TFile {
    const char* name;
    int sampleBytes, width, height, scenes;
    const char* firstTileDigest;  // the corpus reference of the lowest-index subblock
  };
  const TFile files[] = {{"czi/zen36_S3_mosaic_T2Z3C2_raw.czi", 2, 352, 237, 3, "50409d4f5030c2b0"},
                         {"czi/lsm_gray8_M4_T2Z2C2.czi", 1, 512, 512, 1, "91b9f79d804231c3"}};
  for (const TFile& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = (corpus / f.name).string();
    // The digest of the first tile's bytes ties the parser's offsets to this file before the
    // reader is compared with it.
    const std::vector<TStoredTile> tiles = FullResolutionTiles(path, f.sampleBytes);
    ASSERT_FALSE(tiles.empty());
    std::vector<uint8_t> first;
    // Rebuild the stored bytes, low byte first.
    for (uint16_t v : tiles[0].samples) {
      first.push_back(static_cast<uint8_t>(v));
      if (f.sampleBytes == 2) first.push_back(static_cast<uint8_t>(v >> 8));
    }
    EXPECT_EQ(test::Sha256Hex(first.data(), first.size()).substr(0, 16), f.firstTileDigest);

    TZeissCziReader reader;
    reader.Open(path);
    ASSERT_TRUE(reader.Mosaic().Active());
    ASSERT_EQ(reader.PositionCount(), f.scenes);
    // The frame is the largest scene's region.
    std::map<int, std::array<int64_t, 4>> regions;
    for (const TStoredTile& t : tiles) {
      // Tiles without S count as scene 0.
      const int scene = t.at.count('S') ? t.at.at('S') : 0;
      // A scene's first tile seeds its bounds as a point; the next line widens them to right and
      // bottom edges.
      auto [it, fresh] = regions.try_emplace(scene, std::array<int64_t, 4>{t.x, t.y, t.x, t.y});
      auto& r = it->second;
      r = {std::min(r[0], t.x), std::min(r[1], t.y), std::max(r[2], t.x + t.width), std::max(r[3], t.y + t.height)};
    }
    int64_t width = 0, height = 0;
    // Width and height are maxima over all scenes, possibly from different ones, because the frame
    // has one size for every scene.
    for (const auto& [scene, r] : regions) width = std::max(width, r[2] - r[0]), height = std::max(height, r[3] - r[1]);
    EXPECT_EQ(width, f.width);
    EXPECT_EQ(height, f.height);
    ASSERT_EQ(reader.Width(), width);
    ASSERT_EQ(reader.Height(), height);

    // Every image against its tiles, and a pixel of each tile that no later tile covers.
    const TDimensionSizes& sizes = reader.StackInfo().Sizes;
    const TDimensionSizes& origins = reader.StackInfo().Origins;
    int images = 0, pixels = 0;
    for (int index = 0; index < reader.StackInfo().ImageCount; ++index) {
      TCoordinate coordinate{};
      // Splits the image index like a mixed-radix number, with the last dimension varying fastest.
      for (int d = kDimensionCount - 1, rest = index; d >= 0; --d) coordinate[d] = rest % sizes[d], rest /= sizes[d];
      std::vector<TTile> mine;
      for (const TStoredTile& t : tiles) {
        bool match = true;
        for (const auto& [letter, start] : t.at) {
          const int d = CziDimensionIndex(letter);
          // A tile belongs to the image when each of its known letters other than M matches after
          // the origin is subtracted. Dimensions of size 1 are not compared.
          if (d >= 0 && d != dimMosaic && sizes[d] > 1 && start - origins[d] != coordinate[d]) match = false;
        }
        if (match) mine.push_back({static_cast<int>(t.x), static_cast<int>(t.y), t.width, t.height, t.samples});
      }
      ASSERT_FALSE(mine.empty()) << index;
      // The scene number in file terms, used to find its region.
      const int scene = coordinate[dimPosition] + origins[dimPosition];
      const auto& r = regions.at(scene);
      TWordDynArray plane;
      ASSERT_TRUE(reader.ReadImage(index, plane)) << index;
      const std::vector<uint16_t> expected =
          Expected(mine, static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(width),
                   static_cast<int>(height));
      EXPECT_EQ(std::vector<uint16_t>(plane.begin(), plane.end()), expected) << index;
      ++images;
      // For each tile, check the first pixel in row order that no later tile covers, since its own
      // sample must show there. Each tile matches one image and adds one pixel, so the count at
      // the end equals the tile count.
      for (size_t k = 0; k < mine.size(); ++k) {
        const TTile& t = mine[k];
        for (int y = 0, found = 0; y < t.height && !found; ++y)
          for (int x = 0; x < t.width && !found; ++x) {
            const bool covered = std::any_of(mine.begin() + static_cast<long>(k) + 1, mine.end(), [&](const TTile& o) {
              return t.x + x >= o.x && t.x + x < o.x + o.width && t.y + y >= o.y && t.y + y < o.y + o.height;
            });
            if (covered) continue;
            found = 1;
            const size_t at = static_cast<size_t>((t.y + y - r[1]) * width + (t.x + x - r[0]));
            EXPECT_EQ(plane[at], t.samples[static_cast<size_t>(y * t.width + x)]) << index << " tile " << k;
            ++pixels;
          }
      }
    }
    EXPECT_EQ(images, reader.StackInfo().ImageCount);
    EXPECT_EQ(pixels, static_cast<int>(tiles.size()));  // no tile is hidden entirely
  }
}

}  // namespace
}  // namespace orbelin
