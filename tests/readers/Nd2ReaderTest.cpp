/*
 * Builds synthetic ND2 files from fixture recipes, writes them into a temporary directory and
 * opens them with TNikonNd2Reader. It compares counts, sizes, channel and stack metadata, and
 * every plane read, against the values Nd2FixturePixel gives for a sequence step and component.
 * The failure tests check the exception text and the LastError code that a rejected open leaves,
 * and that the reader stays closed. Further tests cover the CanRead scores for files with and
 * without a chunk map and for box-style files, a damaged image chunk failing only its own plane,
 * the message for an unreadable file, and plane digests from a real corpus.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "fixtures/Nd2Writer.h"
#include "foundation/Exceptions.h"
#include "readers/Registry.h"
#include "readers/nd2/NikonNd2Reader.h"
#include "support/Sha256.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

using namespace fixtures;

// A 5 × 3 two-channel recipe with one position loop of four entries. The valid flags {1, 1, 0, 1}
// drop the third entry, so the reader is expected to report three positions named A, B and C, and
// six images.
TNd2FileRecipe TwoChannelsThreePositions() {
  TNd2FileRecipe recipe;
  recipe.Width = 5;
  recipe.Height = 3;
  // Each row carries 5 pixels × 2 components × 2 bytes = 20 bytes of samples plus 4 padding bytes,
  // 24 in all, so the reader has to skip the padding to return the 15-sample planes that Expected
  // builds.
  recipe.RowBytes = 5 * 2 * 2 + 4;  // padded rows
  // The third field reaches the reader as the channel wavelength: the test below reads 461 back
  // for DAPI.
  recipe.Channels = {{"DAPI", 0xFF0000, 461}, {"FITC", 0xFF00, 0}};
  recipe.Loops = {Loop(lkPosition, 4, {1, 1, 0, 1}, {"A", "B", "gone", "C"}, {1, 2, 3, 4}, {5, 6, 7, 8})};
  // The text item comes back as the value of the ImageID pair in the stack's TextInfo.
  recipe.TextItems = {"id-7"};
  return recipe;
}

// Builds the plane the reader should deliver for one sequence step and component: Width × Height
// samples in row order with no row padding, which is 15 samples for the recipe above.
TWordDynArray Expected(const TNd2FileRecipe& recipe, int64_t sequence, int component) {
  TWordDynArray plane;
  for (uint32_t y = 0; y < recipe.Height; ++y)
    for (uint32_t x = 0; x < recipe.Width; ++x) plane.push_back(Nd2FixturePixel(sequence, component, x, y));
  return plane;
}

TEST(NikonNd2Reader, OpensAndDeliversThePlaneOfEveryCoordinate) {
  test::TempDir dir;
  const TNd2FileRecipe recipe = TwoChannelsThreePositions();
  const std::string path = dir.File("cells.nd2");
  test::WriteFile(path, WriteNd2File(recipe));
  TNikonNd2Reader reader;
  reader.Open(path);
  EXPECT_EQ(reader.ChannelCount(), 2);
  EXPECT_EQ(reader.PositionCount(), 3);
  EXPECT_EQ(reader.TimePointCount(), 1);
  EXPECT_EQ(reader.PlaneCount(), 1);
  EXPECT_EQ(reader.Width(), 5);
  EXPECT_EQ(reader.Height(), 3);
  EXPECT_EQ(reader.BitsPerSample(), 16);
  EXPECT_FLOAT_EQ(reader.PixelWidth(), 0.5e-6f);
  TSciImageReader::TChannelInfo channel;
  reader.GetChannelInfo(0, channel);
  EXPECT_EQ(channel.Name, "DAPI");
  EXPECT_FLOAT_EQ(channel.Wavelength, 461);
  const TStackInfo& stack = reader.StackInfo();
  // Six images: three valid positions times two channels, with one time point and one plane.
  EXPECT_EQ(stack.ImageCount, 6);
  EXPECT_EQ(stack.PositionNames.Values(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(stack.ChannelGroups.size(), 1u);
  EXPECT_EQ(stack.ChannelGroups[0].Count, 2);
  EXPECT_EQ(stack.TextInfo.Pairs[static_cast<size_t>(stack.TextInfo.IndexOfName("ImageID"))].Value, "id-7");
  ASSERT_EQ(reader.ImageInfos().size(), 6u);
  EXPECT_FLOAT_EQ(reader.ImageInfos()[5].StageX, 102e-6f);

  // Image index 5 is position 2, channel 1: sequence step 2 of the file.
  TWordDynArray plane;
  ASSERT_TRUE(reader.ReadImage(5, plane));
  EXPECT_EQ(plane, Expected(recipe, 2, 1));
  // Channel varies fastest, so position 1, channel 0 is image 1 × 2 + 0 = 2, which the file stores
  // as sequence step 1.
  reader.SetPosition(1);
  reader.SetChannel(0);
  EXPECT_EQ(reader.CurrentImage(), 2);
  ASSERT_TRUE(reader.ReadCurrentImage(plane));
  EXPECT_EQ(plane, Expected(recipe, 1, 0));
}

TEST(NikonNd2Reader, FailedOpensNameTheCause) {
  test::TempDir dir;
  TNd2FileRecipe lossy = TwoChannelsThreePositions();
  // Compression 1 is not accepted, and the message names the value.
  lossy.Compression = 1;
  test::WriteFile(dir.File("lossy.nd2"), WriteNd2File(lossy));
  TNikonNd2Reader reader;
  try {
    reader.Open(dir.File("lossy.nd2"));
    ADD_FAILURE() << "opened";
  } catch (const ESciImageReaderError& error) {
    EXPECT_NE(std::string(error.what()).find("Unknown compression type: 1."), std::string::npos) << error.what();
  }
  // A rejected open leaves the reader closed, here with LastError -1.
  EXPECT_FALSE(reader.Opened());
  EXPECT_EQ(reader.LastError(), -1);

  TNd2FileRecipe twelve = TwoChannelsThreePositions();
  // A 12-bit sample depth is also refused, with a different LastError code.
  twelve.BitsPerSample = 12;
  test::WriteFile(dir.File("twelve.nd2"), WriteNd2File(twelve));
  EXPECT_THROW(reader.Open(dir.File("twelve.nd2")), ESciImageReaderError);
  EXPECT_EQ(reader.LastError(), -10005);
}

TEST(NikonNd2Reader, ScoresFilesItCanRead) {
  test::TempDir dir;
  TNd2FileRecipe recipe = TwoChannelsThreePositions();
  test::WriteFile(dir.File("trailer.nd2"), WriteNd2File(recipe));
  // The same file without its trailing chunk map. The reader can still find the chunks by walking
  // them, but the file scores lower.
  recipe.Container.Trailer = false;
  test::WriteFile(dir.File("walk.nd2"), WriteNd2File(recipe));
  // A hundred zero bytes carry no recognised signature and must score 0.
  test::WriteFile(dir.File("small.nd2"), std::vector<uint8_t>(100, 0));

  // A JPEG 2000 box file: signature box of length 12, then "ftyp", box map at the end.
  std::vector<uint8_t> box(512, 0);
  const uint8_t head[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 135, 10, 0, 0, 0, 20, 'f', 't', 'y', 'p'};
  std::memcpy(box.data(), head, sizeof(head));
  test::WriteFile(dir.File("box2.nd2"), box);
  // Writes the 32-character map marker 40 bytes before the end of the 512-byte buffer. box.nd2 and
  // box2.nd2 then differ only by this marker, and they score 10000 and 1000.
  std::memcpy(box.data() + box.size() - 40, "LABORATORY IMAGING ND BOX MAP 00", 32);
  test::WriteFile(dir.File("box.nd2"), box);

  EXPECT_EQ(TNikonNd2Reader::CanRead(dir.File("trailer.nd2")), 10000);
  EXPECT_EQ(TNikonNd2Reader::CanRead(dir.File("walk.nd2")), 1000);
  EXPECT_EQ(TNikonNd2Reader::CanRead(dir.File("small.nd2")), 0);
  EXPECT_EQ(TNikonNd2Reader::CanRead(dir.File("box.nd2")), 10000);
  EXPECT_EQ(TNikonNd2Reader::CanRead(dir.File("box2.nd2")), 1000);
  // A file that does not exist scores 0 rather than raising.
  EXPECT_EQ(TNikonNd2Reader::CanRead(dir.File("missing.nd2")), 0);
  // The registry matches the extension in upper case as well.
  EXPECT_EQ(ReaderClassForFile(dir.File("trailer.ND2")), &NikonNd2ReaderClass());

  // Recognised but not read: the box kind opens as an inconsistent stack.
  TNikonNd2Reader reader;
  EXPECT_THROW(reader.Open(dir.File("box.nd2")), ESciImageReaderError);
  EXPECT_EQ(reader.LastError(), -10003);
}

// One damaged image-data chunk costs its own plane, not the file: the others
// are found by the sequence number in their names, also when the chunk map is
// gone and the walk over the chunks has to skip the damaged one.
TEST(NikonNd2Reader, ADamagedImageChunkFailsOnlyItsPlane) {
  struct Case {
    const char* name;
    bool trailer;
    int64_t compression;
    size_t damagedByte;  // offset within the chunk header
  };
  const Case cases[] = {
      {"map gone, magic broken", false, 2, 0},
      {"map gone, lossless, magic broken", false, 0, 0},
      {"map kept, length forged", true, 2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    TNd2FileRecipe recipe;
    recipe.Loops = {Loop(lkTime, 53)};
    recipe.Container.Trailer = c.trailer;
    recipe.Compression = c.compression;
    // The chunk list is kept so that Nd2ChunkPosition can find where "ImageDataSeq|6", the chunk
    // of time point 6, landed in the container.
    const std::vector<TNd2Chunk> chunks = Nd2FileChunks(recipe);
    std::vector<uint8_t> bytes = WriteNd2Container(chunks, recipe.Container);
    const auto chunk = static_cast<size_t>(Nd2ChunkPosition(chunks, recipe.Container, "ImageDataSeq|6"));
    // XOR with 0x7F always changes the byte. As the case names say, byte 0 lies in the chunk's
    // magic and byte 12 in its length field.
    bytes[chunk + c.damagedByte] ^= 0x7F;
    const std::string path = dir.File("damaged.nd2");
    test::WriteFile(path, bytes);

    TNikonNd2Reader reader;
    reader.Open(path);
    ASSERT_EQ(reader.TimePointCount(), 53);
    TWordDynArray plane;
    // Both neighbours of the damaged step, and both ends of the loop, still read correctly. This
    // shows that the reader locates planes by sequence number rather than by counting chunks.
    for (int time : {0, 5, 7, 52}) {
      reader.SetTimePoint(time);
      ASSERT_TRUE(reader.ReadCurrentImage(plane)) << time;
      EXPECT_EQ(plane, Expected(recipe, time, 0)) << time;
    }
    // Only time point 6 maps to the damaged chunk, so only its read fails.
    reader.SetTimePoint(6);
    EXPECT_FALSE(reader.ReadCurrentImage(plane));
  }
}

// Without read permission the file is not a format problem: the message says
// that it cannot be read, and why.
TEST(NikonNd2Reader, AnUnreadableFileSaysWhy) {
  test::TempDir dir;
  const std::string path = dir.File("locked.nd2");
  test::WriteFile(path, WriteNd2File(TwoChannelsThreePositions()));
  // Mode 0 removes every permission bit.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // A superuser could still read the file, so the test drops those rights and asserts that the
  // drop took effect before opening.
  test::WithoutSuperuserRights user;
  ASSERT_TRUE(user.Active());
  TNikonNd2Reader reader;
  try {
    reader.Open(path);
    ADD_FAILURE() << "opened";
  } catch (const ESciImageReaderError& error) {
    // The whole message is compared: the file name in quotes, then the reason.
    EXPECT_EQ(std::string(error.what()), "Cannot read file \"" + path + "\": permission denied.");
  }
  EXPECT_FALSE(reader.Opened());
}

// The whole road of a real file: open, pick the channel, de-interleave, widen.
TEST(NikonNd2Reader, CorpusPlanesMatchTheReferenceDigests) {
  ORBELIN_REQUIRE_CORPUS(corpus);
  std::ifstream reference(corpus / "REFERENCE.tsv");
  std::string line;
  int checked = 0;
  while (std::getline(reference, line)) {
    // Only rows whose first field starts with nd2/ are checked; rfind at position 0 is a prefix
    // test.
    if (line.rfind("nd2/", 0) != 0) continue;
    std::istringstream fields(line);
    std::vector<std::string> field(7);
    // Splits the row into its seven tab-separated fields. Field 0 is the path under the corpus,
    // field 2 the image index and field 6 the expected digest prefix.
    for (std::string& f : field) std::getline(fields, f, '\t');
    SCOPED_TRACE(line);
    TNikonNd2Reader reader;
    reader.Open((corpus / field[0]).string());
    TWordDynArray plane;
    ASSERT_TRUE(reader.ReadImage(std::stoi(field[2]), plane));
    // Hashes the plane's raw bytes, two per 16-bit sample, and compares the first 16 hex digits of
    // the SHA-256.
    EXPECT_EQ(test::Sha256Hex(plane.data(), plane.size() * 2).substr(0, 16), field[6]);
    ++checked;
  }
  // The reference is expected to list seven ND2 planes; a smaller count means rows went unchecked.
  EXPECT_EQ(checked, 7);
}

}  // namespace
}  // namespace orbelin
