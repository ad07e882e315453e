// JPEG XR subblocks are decoded by a helper program: the same pixels as the
// codec called in this process, and a crash or hang of the codec costs the
// plane it was decoding, never the program.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "fixtures/CziWriter.h"
#include "foundation/AnonymousMemoryFile.h"
#include "foundation/ChildProcess.h"
#include "foundation/Exceptions.h"
#include "foundation/Logger.h"
#include "readers/czi/CziJpegXr.h"
#include "readers/czi/ZeissCziReader.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

using test::CziMetadataXml;
using test::CziSampleMetadataXml;
using test::CziPlaneDimensions;
using test::TCziFileRecipe;
using test::TCziSubblockRecipe;

std::vector<uint8_t> Texture(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245 + 12345;
    bytes[i] = static_cast<uint8_t>((i / 5) % 29 * 7 + ((seed >> 16) & 7));
  }
  return bytes;
}

TCziPlaneShape Shape(int width, int height, int components, int sampleBytes) {
  TCziPlaneShape shape;
  shape.Width = width;
  shape.Height = height;
  shape.Components = components;
  shape.SampleBytes = sampleBytes;
  return shape;
}

std::string ErrorOf(const std::function<void()>& action) { return test::MessageOf<ESciImageReaderError>(action); }

class CziJpegXr : public ::testing::Test {
protected:
  test::TempDir dir;
  void TearDown() override { SetCziJpegXrDecoder({}); }

  // A shell script standing in for the decoder program.
  std::string StandIn(const std::string& name, const std::string& body) {
    const std::string path = dir.File(name);
    const std::string script = "#!/bin/sh\n" + body + "\n";
    test::WriteFile(path, std::vector<uint8_t>(script.begin(), script.end()));
    chmod(path.c_str(), 0755);
    return path;
  }
};

TEST_F(CziJpegXr, TheHelperGivesTheSamePixelsAsTheCodecInThisProcess) {
  struct TCase {
    int width, height, components, sampleBytes;
  };
  // Widths and heights off and on the 16-pixel macroblocks, grey 8 and 16 bit, colour.
  for (const TCase& c : {TCase{20, 18, 1, 1}, TCase{20, 18, 1, 2}, TCase{20, 18, 3, 1}, TCase{32, 16, 1, 2},
                         TCase{301, 77, 1, 2}, TCase{1, 1, 1, 1}}) {
    const std::vector<uint8_t> pixels =
        Texture(static_cast<size_t>(c.width * c.height * c.components * c.sampleBytes), 7);
    const std::vector<uint8_t> stream = test::CompressJpegXr(pixels, c.width, c.height, c.components, c.sampleBytes);
    const TCziPlaneShape shape = Shape(c.width, c.height, c.components, c.sampleBytes);
    const TByteDynArray isolated = DecodeCziJpegXr(stream.data(), stream.size(), shape);
    EXPECT_EQ(isolated, DecodeCziJpegXrInProcess(stream.data(), stream.size(), shape)) << c.width << "x" << c.height;
    EXPECT_EQ(isolated, pixels) << c.width << "x" << c.height;  // lossless
  }
}

// Planes of several threads decode at once (the analysis reads files in
// parallel), each into its own pixels.
TEST_F(CziJpegXr, SeveralThreadsDecodeAtOnce) {
  std::vector<std::vector<uint8_t>> pixels, streams;
  for (uint32_t t = 0; t < 4; ++t) {
    pixels.push_back(Texture(40 * 24 * 2, t + 1));
    streams.push_back(test::CompressJpegXr(pixels.back(), 40, 24, 1, 2));
  }
  auto decodes = [&](size_t t) {
    try {
      return DecodeCziJpegXr(streams[t].data(), streams[t].size(), Shape(40, 24, 1, 2)) == pixels[t];
    } catch (const ESciImageReaderError&) {
      return false;
    }
  };
  std::vector<int> matches(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) matches[t] += decodes(t) ? 1 : 0;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(matches, std::vector<int>(4, 3));
}

// The fuzzer's JPEG XR seed (fuzz/CziFuzzSeeds.cpp) with two bytes changed:
// the directory gives the first subblock a width of 1544 instead of 8, and
// one bit of the second subblock's codestream is flipped. The codec crashed
// the program on it (SEGV in DecodeSignificantRun).
std::vector<uint8_t> CodecCrasher() {
  std::vector<uint16_t> samples(32);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(i * 1000);
  std::vector<uint8_t> bgr(96);
  for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 2);
  auto plane = [](int pixelType, std::vector<uint8_t> data, int channel) {
    TCziSubblockRecipe block;
    block.PixelType = pixelType;
    block.Compression = 4;
    block.Dimensions = CziPlaneDimensions(8, 4, {{'C', channel}, {'Z', 0}, {'S', 0}, {'T', 0}});
    block.Data = std::move(data);
    return block;
  };
  TCziFileRecipe recipe;
  recipe.MetadataXml = CziSampleMetadataXml();
  recipe.Subblocks = {plane(1, test::CompressJpegXr(test::WordBytes(samples), 8, 4, 1, 2), 0),
                      plane(3, test::CompressJpegXr(bgr, 8, 4, 3, 1), 1)};
  test::TCziFile file = test::BuildCzi(recipe);
  std::vector<uint8_t>& bytes = file.Bytes;
  // Directory segment: 32-byte header, 128-byte directory header, then the
  // first entry's 32 bytes and its X dimension (letter, start, size).
  const size_t widthAt = static_cast<size_t>(file.DirectoryPosition) + 32 + 128 + 32 + 8;
  EXPECT_EQ(bytes.at(widthAt), 8);
  bytes.at(widthAt + 1) = 6;
  const char magic[] = "WMPHOTO";
  const auto codestream = std::search(bytes.begin() + file.SubblockPositions.at(1), bytes.end(), magic, magic + 7);
  EXPECT_NE(codestream, bytes.end());
  bytes.at(static_cast<size_t>(codestream - bytes.begin()) + 128) ^= 1;
  return bytes;
}

TEST_F(CziJpegXr, ACodecCrashCostsThePlaneAndNotTheProgram) {
  const std::string path = dir.File("crasher.czi");
  test::WriteFile(path, CodecCrasher());
  TZeissCziReader reader;
  reader.Open(path);
  bool anyUnreadable = false;
  for (int index = 0; index < reader.StackInfo().ImageCount; ++index) {
    TWordDynArray plane;
    anyUnreadable |= !reader.ReadImage(index, plane);
  }
  EXPECT_TRUE(anyUnreadable);
}

TEST_F(CziJpegXr, AFailingHelperIsAnUnreadablePlane) {
  const std::vector<uint8_t> pixels = Texture(16 * 16, 3);
  const std::vector<uint8_t> stream = test::CompressJpegXr(pixels, 16, 16, 1, 1);
  const TCziPlaneShape shape = Shape(16, 16, 1, 1);
  struct TCase {
    std::string program, message;
  };
  for (const TCase& c : {TCase{StandIn("crash", "kill -SEGV $$"), "decoder was stopped by signal 11"},
                         TCase{StandIn("hang", "exec sleep 60"), "decoder did not finish within its time limit"},
                         TCase{StandIn("refuse", "echo error cannot go on; exit 1"), "JPEG XR subblock: cannot go on."},
                         TCase{StandIn("mumble", "echo nonsense"), "decoder ended with exit code 0"},
                         TCase{dir.File("missing"), "could not be started"}}) {
    SetCziJpegXrDecoder({c.program, std::chrono::milliseconds(300)});
    const std::string error = ErrorOf([&] { DecodeCziJpegXr(stream.data(), stream.size(), shape); });
    EXPECT_NE(error.find(c.message), std::string::npos) << c.program << ": " << error;
  }
}

// Through the reader, the helper's failure is a plane that reads as False,
// and the next plane is read by a working helper again.
TEST_F(CziJpegXr, TheReaderReportsAFailedHelperAsAnUnreadablePlane) {
  const std::vector<uint8_t> pixels = Texture(16 * 16, 5);
  TCziSubblockRecipe block;
  block.PixelType = 0;
  block.Compression = 4;
  block.Dimensions = CziPlaneDimensions(16, 16, {{'C', 0}});
  block.Data = test::CompressJpegXr(pixels, 16, 16, 1, 1);
  TCziFileRecipe recipe;
  recipe.MetadataXml = CziMetadataXml({{"SizeC", 1}}, "");
  recipe.Subblocks = {block};
  const std::string path = dir.File("plane.czi");
  test::WriteFile(path, test::BuildCzi(recipe).Bytes);
  TZeissCziReader reader;
  reader.Open(path);
  TWordDynArray plane;
  SetCziJpegXrDecoder({StandIn("crash", "kill -SEGV $$"), {}});
  EXPECT_FALSE(reader.ReadImage(0, plane));
  EXPECT_NE(Logger().Last().find("signal 11"), std::string::npos) << Logger().Last();
  SetCziJpegXrDecoder({});
  ASSERT_TRUE(reader.ReadImage(0, plane));
  EXPECT_EQ(plane, TWordDynArray(pixels.begin(), pixels.end()));
}

// The in-memory files go from one subblock to the next: a helper that
// scribbled over both and grew them before it crashed leaves nothing behind
// for the plane after it.
TEST_F(CziJpegXr, AFailedHelperLeavesNothingForTheNextPlane) {
  const std::vector<uint8_t> pixels = Texture(20 * 18 * 2, 11);
  const std::vector<uint8_t> stream = test::CompressJpegXr(pixels, 20, 18, 1, 2);
  const TCziPlaneShape shape = Shape(20, 18, 1, 2);
  ASSERT_EQ(DecodeCziJpegXr(stream.data(), stream.size(), shape), pixels);
  SetCziJpegXrDecoder(
      {StandIn("scribble", "head -c 300000 /dev/urandom >&3; head -c 300000 /dev/urandom >&0; kill -SEGV $$"), {}});
  EXPECT_NE(ErrorOf([&] { DecodeCziJpegXr(stream.data(), stream.size(), shape); }).find("signal 11"),
            std::string::npos);
  SetCziJpegXrDecoder({});
  for (int round = 0; round < 2; ++round) EXPECT_EQ(DecodeCziJpegXr(stream.data(), stream.size(), shape), pixels);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The helper holds itself to the memory it is given before it reads its
// input (sanitizer builds leave this out: their shadow memory is larger).
TEST_F(CziJpegXr, TheHelperKeepsToItsMemoryLimit) {
  const std::string program = CziJpegXrDecoderProgram();
  ASSERT_FALSE(program.empty());
  const std::vector<uint8_t> stream = test::CompressJpegXr(Texture(64 * 64, 9), 64, 64, 1, 1);
  TAnonymousMemoryFile input("input"), output("output");
  input.WriteAt(0, stream.data(), stream.size());
  output.Resize(64 * 64);
  for (const auto& [memory, succeeds] : {std::pair{"1048576", false}, std::pair{"268435456", true}}) {
    TChildProcessRun run;
    run.Program = program;
    run.Arguments = {"64", "64", "1", "5", memory};
    run.Descriptors = {{0, input.Descriptor()}, {3, output.Descriptor()}};
    const TChildProcessOutcome outcome = RunChildProcess(run);
    EXPECT_EQ(outcome.Succeeded(), succeeds) << memory << ": " << outcome.Describe() << " " << outcome.Output;
  }
}
#endif

}  // namespace
}  // namespace orbelin
