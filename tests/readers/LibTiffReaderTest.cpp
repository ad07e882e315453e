/*
 * Writes small TIFFs through libtiff with chosen compression, layout, byte order and sample types,
 * then checks what TLibTiffReader delivers. The reader must deliver 16-bit planes equal to the
 * written values, colour channels with their names, and pixel size from the resolution tags. It
 * must report malformed or truncated files through ESciImageReaderError or LastReadError without
 * printing anything. A final test covers CanRead, which judges a file by its first bytes.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <random>

#include "fixtures/TiffWriter.h"
#include "foundation/Exceptions.h"
#include "readers/LibTiffTestSupport.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

using fixtures::TLibTiffOptions;
using fixtures::WriteLibTiff;
using test::AsWords;
using test::ReadFramePlane;
using test::SampleOf;
using test::TestPattern;

// 37 = 2 × 16 + 5, so 16-pixel tiles leave a 5-wide edge column. 23 rows in strips of 5 leave a
// last strip of 3 rows.
constexpr uint32_t kWidth = 37;  // odd sizes leave partly filled edge tiles and strips
constexpr uint32_t kHeight = 23;

struct TStorageCase {
  const char* name;
  TLibTiffOptions options;
};

// Applies each setting lambda in order through a fold expression, so a later setting overwrites an
// earlier one on the same field.
TLibTiffOptions Storage(uint16_t compression, auto&&... settings) {
  TLibTiffOptions options;
  options.compression = compression;
  (settings(options), ...);
  return options;
}

auto Tiles = [](TLibTiffOptions& o) { o.tileWidth = o.tileLength = 16; };
auto Rows5 = [](TLibTiffOptions& o) { o.rowsPerStrip = 5; };
auto Big = [](TLibTiffOptions& o) { o.bigTiff = true; };
auto BigEndian = [](TLibTiffOptions& o) { o.bigEndian = true; };
auto Predictor = [](TLibTiffOptions& o) { o.predictor = PREDICTOR_HORIZONTAL; };

TEST(LibTiffReader, EveryStorageDeliversTheWrittenSamples) {
  const TStorageCase cases[] = {
      {"uncompressed", Storage(COMPRESSION_NONE)},
      {"LZW", Storage(COMPRESSION_LZW)},
      {"LZW with predictor", Storage(COMPRESSION_LZW, Predictor)},
      {"Deflate in strips of 5 rows", Storage(COMPRESSION_ADOBE_DEFLATE, Rows5)},
      {"PackBits", Storage(COMPRESSION_PACKBITS)},
      {"tiled Deflate", Storage(COMPRESSION_ADOBE_DEFLATE, Tiles)},
      {"tiled uncompressed", Storage(COMPRESSION_NONE, Tiles)},
      {"BigTIFF LZW", Storage(COMPRESSION_LZW, Big)},
      {"big-endian Deflate", Storage(COMPRESSION_ADOBE_DEFLATE, BigEndian)},
      {"big-endian tiled BigTIFF LZW", Storage(COMPRESSION_LZW, BigEndian, Big, Tiles, Predictor)},
      {"zstd", Storage(COMPRESSION_ZSTD)},
  };
  test::TempDir dir;
  for (const TStorageCase& storage : cases) {
    SCOPED_TRACE(storage.name);
    // Codecs missing from this libtiff build are skipped without failing, so the zstd case checks
    // nothing where zstd is absent.
    if (!TIFFIsCODECConfigured(storage.options.compression)) continue;
    const std::string path = dir.File("stack.tif");
    const std::vector<double> first = TestPattern(kWidth, kHeight, 1, 65536, 1);
    // A different seed from the first page makes the pages differ, so a reader that returned page
    // 0 for both would fail.
    const std::vector<double> second = TestPattern(kWidth, kHeight, 1, 65536, 2);
    WriteLibTiff(path, storage.options, kWidth, kHeight, {first, second});
    TLibTiffReader reader;
    reader.Open(path);
    EXPECT_EQ(reader.Width(), static_cast<int>(kWidth));
    EXPECT_EQ(reader.Height(), static_cast<int>(kHeight));
    EXPECT_EQ(reader.ChannelCount(), 1);
    EXPECT_EQ(reader.PositionCount(), 2);
    EXPECT_EQ(ReadFramePlane(reader, 0, 0), AsWords(first));
    EXPECT_EQ(ReadFramePlane(reader, 1, 0), AsWords(second));
    EXPECT_EQ(ReadFramePlane(reader, 0, 0), AsWords(first)) << "going back to an earlier page";
  }
}

struct TSampleCase {
  const char* name;
  uint16_t bits;
  uint16_t format;
  // From the 16-bit sample the plane must hold to the value the file stores.
  double (*stored)(double);
};

TEST(LibTiffReader, SampleTypesBecomeUnsigned16BitPlanes) {
  // Signed samples move up by half their range; 32-bit and floating samples
  // are stretched from their minimum–maximum range, so a range exactly 65535
  // (or 65535 / 4) wide comes back as the original 16-bit values.
  const TSampleCase cases[] = {
      {"unsigned 8-bit", 8, SAMPLEFORMAT_UINT, [](double v) { return std::fmod(v, 256); }},
      {"signed 8-bit", 8, SAMPLEFORMAT_INT, [](double v) { return std::fmod(v, 256) - 128; }},
      {"signed 16-bit", 16, SAMPLEFORMAT_INT, [](double v) { return v - 32768; }},
      {"unsigned 32-bit", 32, SAMPLEFORMAT_UINT, [](double v) { return v + 70000; }},
      {"signed 32-bit", 32, SAMPLEFORMAT_INT, [](double v) { return v - 40000; }},
      {"32-bit float", 32, SAMPLEFORMAT_IEEEFP, [](double v) { return v / 4 - 100; }},
      {"64-bit float", 64, SAMPLEFORMAT_IEEEFP, [](double v) { return v / 4 - 100; }},
  };
  test::TempDir dir;
  // Pinning the first sample to 0 and the last to 65535 makes the stored minimum and maximum span
  // the whole range, so stretching maps them back exactly. For unsigned 32-bit, the stored
  // 70000..135535 returns to 0..65535. For floats, -100..16283.75 is 65535 / 4 wide.
  std::vector<double> wanted = TestPattern(kWidth, kHeight, 1, 65536, 3);
  wanted.front() = 0;
  wanted.back() = 65535;
  for (const TSampleCase& sample : cases) {
    SCOPED_TRACE(sample.name);
    TLibTiffOptions options;
    options.compression = COMPRESSION_LZW;
    options.bitsPerSample = sample.bits;
    options.sampleFormat = sample.format;
    std::vector<double> stored(wanted.size());
    std::transform(wanted.begin(), wanted.end(), stored.begin(), sample.stored);
    WriteLibTiff(dir.File("samples.tif"), options, kWidth, kHeight, {stored});
    TLibTiffReader reader;
    reader.Open(dir.File("samples.tif"));
    std::vector<double> expected = wanted;
    // Eight-bit planes hold the byte value. For signed 8-bit, the stored v mod 256 - 128 moves up
    // by 128 back to v mod 256.
    if (sample.bits == 8)
      for (double& v : expected) v = std::fmod(v, 256);
    EXPECT_EQ(ReadFramePlane(reader, 0, 0), AsWords(expected));
  }
}

TEST(LibTiffReader, ColourSamplesBecomeNamedChannelsInterleavedOrInPlanes) {
  test::TempDir dir;
  const std::vector<double> rgb = TestPattern(kWidth, kHeight, 3, 256, 4);
  // Covers four layouts: interleaved or separate planes, each in strips or in 16-pixel tiles.
  for (uint16_t planar : {PLANARCONFIG_CONTIG, PLANARCONFIG_SEPARATE}) {
    for (bool tiled : {false, true}) {
      SCOPED_TRACE(testing::Message() << "planar " << planar << (tiled ? " tiled" : " strips"));
      TLibTiffOptions options;
      options.compression = COMPRESSION_LZW;
      options.bitsPerSample = 8;
      options.samplesPerPixel = 3;
      options.photometric = PHOTOMETRIC_RGB;
      options.planar = planar;
      options.rowsPerStrip = 4;
      if (tiled) options.tileWidth = options.tileLength = 16;
      WriteLibTiff(dir.File("rgb.tif"), options, kWidth, kHeight, {rgb});
      TLibTiffReader reader;
      reader.Open(dir.File("rgb.tif"));
      ASSERT_EQ(reader.ChannelCount(), 3);
      const char* names[] = {"Red", "Green", "Blue"};
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(reader.StackInfo().Channels[static_cast<size_t>(c)].Name, names[c]);
        // The expected plane is channel c taken from the interleaved pattern, whatever the file's
        // planar layout.
        EXPECT_EQ(ReadFramePlane(reader, 0, c), AsWords(SampleOf(rgb, 3, static_cast<unsigned>(c))));
      }
    }
  }
}

TEST(LibTiffReader, JpegInYCbCrIsDeliveredAsRgbChannels) {
  if (!TIFFIsCODECConfigured(COMPRESSION_JPEG)) GTEST_SKIP() << "libtiff without JPEG";
  test::TempDir dir;
  // Smooth colour gradients survive lossy compression within a few levels.
  std::vector<double> rgb;
  // Red runs 40..164 across x, green 200..107 down y, and blue stays 128. All values stay inside
  // 0..255, and neighbours differ by at most 4 levels, so a tolerance of 12 absorbs JPEG loss.
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x) rgb.insert(rgb.end(), {40.0 + 4 * x, 200.0 - 3 * y, 128.0});
  TLibTiffOptions options;
  options.compression = COMPRESSION_JPEG;
  options.photometric = PHOTOMETRIC_YCBCR;
  options.bitsPerSample = 8;
  options.samplesPerPixel = 3;
  // The 32 rows are written as two strips of 16.
  options.rowsPerStrip = 16;
  WriteLibTiff(dir.File("jpeg.tif"), options, 32, 32, {rgb});
  TLibTiffReader reader;
  reader.Open(dir.File("jpeg.tif"));
  ASSERT_EQ(reader.ChannelCount(), 3);
  EXPECT_EQ(reader.StackInfo().Channels[1].Name, "Green");
  for (int c = 0; c < 3; ++c) {
    const TWordDynArray plane = ReadFramePlane(reader, 0, c);
    const std::vector<double> expected = SampleOf(rgb, 3, static_cast<unsigned>(c));
    ASSERT_EQ(plane.size(), expected.size());
    for (size_t i = 0; i < plane.size(); ++i) ASSERT_NEAR(plane[i], expected[i], 12) << c << " " << i;
  }
}

TEST(LibTiffReader, PixelSizeFromTheResolutionAndTheChannelNameFromTheFileName) {
  test::TempDir dir;
  TLibTiffOptions options;
  options.compression = COMPRESSION_LZW;
  options.xResolution = 20000;  // pixels per centimetre: 0.5 µm
  options.resolutionUnit = RESUNIT_CENTIMETER;
  WriteLibTiff(dir.File("cell-g.tif"), options, 8, 8, {TestPattern(8, 8, 1, 65536, 5)});
  TLibTiffReader reader;
  reader.Open(dir.File("cell-g.tif"));
  EXPECT_FLOAT_EQ(reader.PixelWidth(), 0.5e-6f);
  // The expected channel name is the file name's trailing "g", upper-cased.
  EXPECT_EQ(reader.StackInfo().Channels[0].Name, "G");
}

// Returns the error text when Open throws ESciImageReaderError, after checking the reader is left
// unopened. It returns an empty string when Open succeeds, which makes the callers' find checks
// fail. Other exception types propagate.
std::string OpenFailure(const std::string& path) {
  TLibTiffReader reader;
  try {
    reader.Open(path);
  } catch (const ESciImageReaderError& error) {
    EXPECT_FALSE(reader.Opened());
    return error.what();
  }
  return {};
}

TEST(LibTiffReader, MalformedFilesGiveAClearErrorAndNothingOnTheTerminal) {
  test::TempDir dir;
  // Capturing spans the whole test, so any message written to stderr while opening or reading
  // these files fails the final check.
  testing::internal::CaptureStderr();

  // Headers claiming more pixels than the ceiling, or than a few hundred bytes of LZW data can hold.
  struct TForged {
    uint32_t side;
    const char* message;
  };
  for (const TForged& claim : {TForged{60000, "The image (60000 x 60000) is too large."},
                               TForged{20000, "cannot hold a 20000 x 20000 image"}}) {
    fixtures::TTiffOptions forged;
    forged.bitsPerSample = 8;
    // Tags 256, 257 and 259 are ImageWidth, ImageLength and Compression. They claim a side × side
    // LZW image, while only 256 sample values were supplied. 60000² exceeds the size ceiling,
    // while 20000² must be rejected against the data present.
    forged.extraTags = {fixtures::LongTag(256, {claim.side}), fixtures::LongTag(257, {claim.side}),
                        fixtures::ShortTag(259, {COMPRESSION_LZW})};
    test::WriteFile(dir.File("huge.tif"), fixtures::WriteTiff(forged, 16, 16, {std::vector<uint32_t>(256, 7)}));
    EXPECT_NE(OpenFailure(dir.File("huge.tif")).find(claim.message), std::string::npos) << claim.message;
  }

  fixtures::TTiffOptions bilevel;
  bilevel.bitsPerSample = 8;
  // Tag 258 is BitsPerSample, set to 1 here.
  bilevel.extraTags = {fixtures::ShortTag(258, {1}), fixtures::ShortTag(259, {COMPRESSION_LZW})};
  test::WriteFile(dir.File("bilevel.tif"), fixtures::WriteTiff(bilevel, 16, 16, {std::vector<uint32_t>(256, 1)}));
  EXPECT_NE(OpenFailure(dir.File("bilevel.tif")).find("1-bit samples are not supported."), std::string::npos);

  // A valid little-endian classic header pointing at a directory at offset 8, followed by 200
  // bytes from a fixed seed, so the broken directory is the same on every run.
  std::vector<uint8_t> garbage = {'I', 'I', 42, 0, 8, 0, 0, 0};
  std::mt19937 random(11);
  for (int i = 0; i < 200; ++i) garbage.push_back(static_cast<uint8_t>(random()));
  test::WriteFile(dir.File("garbage.tif"), garbage);
  EXPECT_NE(OpenFailure(dir.File("garbage.tif")).find("Invalid format. Cannot open file"), std::string::npos);

  // Cut in the middle of its compressed data: it opens, and reading the plane fails with libtiff's reason.
  TLibTiffOptions options;
  options.compression = COMPRESSION_ADOBE_DEFLATE;
  WriteLibTiff(dir.File("whole.tif"), options, 64, 64, {TestPattern(64, 64, 1, 65536, 6)});
  std::vector<uint8_t> bytes = test::ReadFileBytes(dir.File("whole.tif"));
  // Cuts at half the file and at 12 bytes. Either outcome passes: Open succeeds and ReadImage
  // fails with a non-empty LastReadError, or Open throws the invalid-format error.
  for (size_t cut : {bytes.size() / 2, size_t{12}}) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
    test::WriteFile(dir.File("cut.tif"), truncated);
    TLibTiffReader reader;
    try {
      reader.Open(dir.File("cut.tif"));
      TWordDynArray plane;
      EXPECT_FALSE(reader.ReadImage(0, plane));
      EXPECT_FALSE(reader.LastReadError().empty());
    } catch (const ESciImageReaderError& error) {
      EXPECT_NE(std::string(error.what()).find("Invalid format. Cannot open file"), std::string::npos);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// a.png has a TIFF header and is accepted despite its extension. b.tif carries big-endian BigTIFF
// magic 43. c.tif's 41 is rejected, and a missing file gives 0 instead of throwing.
TEST(LibTiffReader, CanReadLooksAtTheHeaderOnly) {
  test::TempDir dir;
  test::WriteFile(dir.File("a.png"), {'I', 'I', 42, 0, 8, 0, 0, 0});
  test::WriteFile(dir.File("b.tif"), {'M', 'M', 0, 43, 0, 8, 0, 0});
  test::WriteFile(dir.File("c.tif"), {'I', 'I', 41, 0, 8, 0, 0, 0});
  EXPECT_EQ(TLibTiffReader::CanRead(dir.File("a.png")), kCanReadCertain);
  EXPECT_EQ(TLibTiffReader::CanRead(dir.File("b.tif")), kCanReadCertain);
  EXPECT_EQ(TLibTiffReader::CanRead(dir.File("c.tif")), 0);
  EXPECT_EQ(TLibTiffReader::CanRead(dir.File("missing.tif")), 0);
}

}  // namespace
}  // namespace orbelin
