/*
 * Tests for the common picture reader: recognising a format from its first bytes, picking channels
 * from the colour components that vary, keeping 8- or 16-bit samples, mapping GIF frames onto
 * positions, time points or planes, error messages, and reuse of a decoded picture. Each test
 * writes a picture into a temporary folder, either with Qt's image writer or with the test GIF
 * writer. It opens the picture with TCommonFormatReader and compares each plane read back against
 * samples computed from the source QImage. The frame dimension is a global setting, changed
 * through SetCommonFormatFrameDimension and read when a file is opened, so the FrameDimension
 * fixture puts fdPositions back after each of its tests.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QtGlobal>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"
#include "readers/common/CommonFormatReader.h"
#include "readers/common/GifColourTables.h"
#include "readers/common/GifWriter.h"
#include "readers/common/PictureFormat.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

// Writes the image with Qt in the named format. Quality is set only when it is non-negative, so
// the default -1 leaves the writer's own setting. On failure the assertion ends this helper and
// reports the writer's error text.
void SavePicture(const QImage& image, const std::string& path, const char* format, int quality = -1) {
  QImageWriter writer(QString::fromStdString(path), format);
  if (quality >= 0) writer.setQuality(quality);
  ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
}

// Names in StackInfo order, which is also the order in which ReadImage indexes the planes.
std::vector<std::string> ChannelNames(const TSciImageReader& reader) {
  std::vector<std::string> names;
  for (const auto& channel : reader.StackInfo().Channels) names.push_back(channel.Name);
  return names;
}

// EXPECT rather than ASSERT, so a failed read is recorded and the caller still compares whatever
// the plane holds.
TWordDynArray ReadPlane(TSciImageReader& reader, int index) {
  TWordDynArray plane;
  EXPECT_TRUE(reader.ReadImage(index, plane));
  return plane;
}

// Samples of one component of every pixel, widened to 16 bits.
TWordDynArray Expected(const QImage& image, const std::function<int(QRgb)>& component) {
  TWordDynArray samples;
  // Row-major order, so the sample for (x, y) sits at y * width + x, the same layout as a plane
  // read from the reader.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) samples.push_back(static_cast<uint16_t>(component(image.pixel(x, y))));
  return samples;
}

// 5 × 3 pixels whose components all vary, so every one is informative.
QImage VaryingRgb(QImage::Format format = QImage::Format_RGB32) {
  QImage image(5, 3, format);
  // Every component differs between pixels. For example, pixel (4, 2) gives red 170, green 140,
  // blue 50 and alpha 55, and all values stay within 0..255. Alpha only matters for formats that
  // store it, such as ARGB32.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgba(10 + 40 * x, 200 - 30 * y, 7 * x + 11 * y, 255 - 50 * x));
  return image;
}

TEST(PictureFormat, RecognisedByTheFirstBytes) {
  struct TCase {
    std::vector<uint8_t> head;
    TPictureFormat format;
  };
  // Each head is paired with the format RecognisePicture must report. Several different heads map
  // to pfMetafile, an unhandled head gives pfUnknown, and the last case is the bitmap head cut to
  // seven bytes.
  const TCase cases[] = {
      {{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, TPictureFormat::pfPng},
      {{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0}, TPictureFormat::pfMetafile},
      {{0x01, 0x00, 0x09, 0x00, 0, 0, 0, 0}, TPictureFormat::pfMetafile},
      {{0x01, 0x00, 0x00, 0x00, 0x6C, 0, 0, 0}, TPictureFormat::pfMetafile},
      {{0x00, 0x00, 0x01, 0x00, 1, 0, 16, 16}, TPictureFormat::pfIcon},
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0}, TPictureFormat::pfGif},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'}, TPictureFormat::pfJpeg},
      {{'B', 'M', 0x36, 0, 0, 0, 0, 0}, TPictureFormat::pfBitmap},
      {{'I', 'I', 42, 0, 8, 0, 0, 0}, TPictureFormat::pfUnknown},
      {{'B', 'M', 0x36, 0, 0, 0, 0}, TPictureFormat::pfUnknown},  // shorter than 8 bytes
  };
  // Printing the first byte and the length shows which case failed.
  for (const TCase& c : cases)
    EXPECT_EQ(RecognisePicture(c.head.data(), c.head.size()), c.format) << int(c.head[0]) << " " << c.head.size();
}

TEST(CommonFormatReader, GreyPngIsOneChannelWithThePictureStack) {
  test::TempDir dir;
  QImage grey(4, 3, QImage::Format_Grayscale8);
  // Level x * 60 + y stays within a byte, at most 182 for (3, 2).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) grey.scanLine(y)[x] = static_cast<uchar>(x * 60 + y);
  const std::string path = dir.File("grey.png");
  SavePicture(grey, path, "png");

  // CanRead is static and judges the path before any reader is opened.
  EXPECT_EQ(TCommonFormatReader::CanRead(path), 10000);
  TCommonFormatReader reader;
  reader.Open(path);
  EXPECT_EQ(ChannelNames(reader), std::vector<std::string>{"Gray scale"});
  const TStackInfo& stack = reader.StackInfo();
  EXPECT_EQ(stack.Channels[0].Color, 0xFFFFFF);
  EXPECT_EQ(stack.ImageCount, 1);
  // Under the default fdPositions setting, the single frame is one position.
  EXPECT_EQ(stack.PositionNames.Values(), std::vector<std::string>{"Pos 1"});  // frames are positions
  EXPECT_EQ(stack.LevelTypes, (TLevelTypes{dimPosition, dimChannel}));
  EXPECT_EQ(reader.Width(), 4);
  EXPECT_EQ(reader.Height(), 3);
  EXPECT_EQ(reader.BitsPerSample(), 8);
  EXPECT_EQ(reader.SignificantBits(), 8);
  EXPECT_FLOAT_EQ(reader.PixelWidth(), 0.3e-6f);  // 0.3 µm
  // qGray of a grey pixel is its level, so the expected plane is exactly the levels written.
  EXPECT_EQ(ReadPlane(reader, 0), Expected(grey, [](QRgb p) { return qGray(p); }));
}

TEST(CommonFormatReader, SixteenBitGreyPngKeepsItsSixteenBits) {
  test::TempDir dir;
  QImage grey(3, 2, QImage::Format_Grayscale16);
  const uint16_t values[] = {0, 1, 255, 256, 40000, 65535};
  // Value i goes to row i / 3, column i % 3; for example 40000 goes to (1, 1). Pairs such as 255
  // and 256 would collide if the reader dropped either byte.
  for (int i = 0; i < 6; ++i) reinterpret_cast<uint16_t*>(grey.scanLine(i / 3))[i % 3] = values[i];
  const std::string path = dir.File("grey16.png");
  SavePicture(grey, path, "png");

  TCommonFormatReader reader;
  reader.Open(path);
  EXPECT_EQ(ChannelNames(reader), std::vector<std::string>{"Gray scale"});
  EXPECT_EQ(reader.BitsPerSample(), 16);
  // Row-major order makes the expected plane the values array in order.
  EXPECT_EQ(ReadPlane(reader, 0), TWordDynArray(std::begin(values), std::end(values)));
}

TEST(CommonFormatReader, SixteenBitColourPngKeepsItsSixteenBits) {
  test::TempDir dir;
  for (const QImage::Format format : {QImage::Format_RGBX64, QImage::Format_RGBA64}) {
    const bool alpha = format == QImage::Format_RGBA64;
    SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
    QImage image(3, 2, format);
    std::vector<QRgba64> pixels;
    for (int i = 0; i < 6; ++i) {
      // Values whose low bytes differ from their high bytes, and blue constant 0 (not informative).
      const QRgba64 pixel = QRgba64::fromRgba64(uint16_t(1000 * i + 1), uint16_t(65535 - 300 * i), 0,
                                                alpha ? uint16_t(60000 - 7 * i) : 65535);
      // Example: i = 5 gives red 5001 and green 64035, plus alpha 59965 in the RGBA64 case. Blue
      // is always 0, and without alpha the alpha is always 65535, so neither becomes a channel.
      image.setPixelColor(i % 3, i / 3, QColor::fromRgba64(pixel));
      pixels.push_back(pixel);
    }
    const std::string path = dir.File(alpha ? "rgba64.png" : "rgb64.png");
    SavePicture(image, path, "png");

    TCommonFormatReader reader;
    reader.Open(path);
    const std::vector<std::string> expected =
        alpha ? std::vector<std::string>{"Red", "Green", "Alpha"} : std::vector<std::string>{"Red", "Green"};
    // ASSERT because the plane indices read below depend on this channel order.
    ASSERT_EQ(ChannelNames(reader), expected);
    EXPECT_EQ(reader.BitsPerSample(), 16);
    TWordDynArray red, green, transparency;
    for (const QRgba64& pixel : pixels) {
      red.push_back(pixel.red());
      green.push_back(pixel.green());
      transparency.push_back(pixel.alpha());
    }
    EXPECT_EQ(ReadPlane(reader, 0), red);
    EXPECT_EQ(ReadPlane(reader, 1), green);
    if (alpha) {
      EXPECT_EQ(ReadPlane(reader, 2), transparency);
    }
  }
}

TEST(CommonFormatReader, ChannelsAreTheInformativeComponents) {
  struct TCase {
    const char* name;
    QImage image;
    const char* format;
    std::vector<std::string> channels;
  };
  QImage noBlue = VaryingRgb();
  // Keeps red and green and zeroes blue, so blue no longer varies and is dropped.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) noBlue.setPixel(x, y, qRgb(qRed(noBlue.pixel(x, y)), qGreen(noBlue.pixel(x, y)), 0));
  // All three components are constant, including the non-zero ones, so no component is a channel
  // and a single "Blank" channel remains.
  QImage yellow(4, 4, QImage::Format_RGB32);
  yellow.fill(qRgb(255, 255, 0));
  // Only two palette entries are used, index 1 everywhere except one pixel at index 2, and they
  // differ in all three components.
  QImage palette(4, 2, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(0, 0, 0), qRgb(200, 10, 90), qRgb(30, 240, 60)});
  palette.fill(1);
  palette.setPixel(2, 1, 2);
  // The used entries have equal components, so a palette image can still come out as one grey
  // channel.
  QImage greyPalette(4, 2, QImage::Format_Indexed8);
  greyPalette.setColorTable({qRgb(0, 0, 0), qRgb(77, 77, 77), qRgb(200, 200, 200)});
  greyPalette.fill(1);
  greyPalette.setPixel(3, 0, 2);
  // Every pixel has red = green = blue, which also reads as grey although the format is RGB.
  QImage greyRgb(3, 3, QImage::Format_RGB32);
  greyRgb.fill(qRgb(90, 90, 90));
  greyRgb.setPixel(1, 1, qRgb(12, 12, 12));

  const std::vector<std::string> rgb = {"Red", "Green", "Blue"};
  const TCase cases[] = {
      {"rgb png", VaryingRgb(), "png", rgb},
      {"rgba png", VaryingRgb(QImage::Format_ARGB32), "png", {"Red", "Green", "Blue", "Alpha"}},
      {"blue all zero", noBlue, "png", {"Red", "Green"}},
      {"pure yellow", yellow, "png", {"Blank"}},
      {"colour palette", palette, "png", rgb},
      {"grey palette", greyPalette, "png", {"Gray scale"}},
      {"grey in rgb", greyRgb, "png", {"Gray scale"}},
      {"24-bit bmp", VaryingRgb(QImage::Format_RGB888), "bmp", rgb},
      {"grey palette bmp", greyPalette, "bmp", {"Gray scale"}},
  };
  test::TempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + "." + c.format);
    SavePicture(c.image, path, c.format);
    TCommonFormatReader reader;
    reader.Open(path);
    ASSERT_EQ(ChannelNames(reader), c.channels);
    // One frame, so there is one image per channel.
    ASSERT_EQ(reader.StackInfo().ImageCount, static_cast<int>(c.channels.size()));
    // Converting to ARGB32 makes pixel() return the palette colour for indexed images and an
    // opaque alpha for RGB images.
    const QImage source = c.image.convertToFormat(QImage::Format_ARGB32);
    for (size_t ch = 0; ch < c.channels.size(); ++ch) {
      const std::string& name = c.channels[ch];
      // Blue, "Gray scale" and "Blank" all fall through to qBlue. This is valid for grey, where
      // the components are equal, and for the yellow image, whose blue is always 0.
      std::function<int(QRgb)> component = name == "Red"     ? [](QRgb p) { return qRed(p); }
                                           : name == "Green" ? [](QRgb p) { return qGreen(p); }
                                           : name == "Alpha" ? [](QRgb p) { return qAlpha(p); }
                                                             : [](QRgb p) { return qBlue(p); };
      EXPECT_EQ(ReadPlane(reader, static_cast<int>(ch)), Expected(source, component)) << name;
    }
  }
}

TEST(CommonFormatReader, ChannelColoursAndComponentOffsets) {
  test::TempDir dir;
  const std::string path = dir.File("rgba.png");
  SavePicture(VaryingRgb(QImage::Format_ARGB32), path, "png");
  TCommonFormatReader reader;
  reader.Open(path);
  // Expected per channel, in the order Red, Green, Blue, Alpha.
  const int32_t colours[] = {0xFF, 0x8000, 0xFF0000, 0xFFFFFF};
  const int32_t offsets[] = {2, 1, 0, 3};
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(reader.StackInfo().Channels[ch].Color, colours[ch]);
    EXPECT_EQ(reader.ImageInfos()[ch].Component, offsets[ch]);
  }
}

TEST(CommonFormatReader, JpegAndIconDecodeByTheirSignatures) {
  test::TempDir dir;
  QImage flat(16, 16, QImage::Format_RGB32);
  flat.fill(qRgb(40, 120, 200));
  const std::string jpeg = dir.File("colour.jpg");
  // Quality 100 keeps the flat colour close, but JPEG is still lossy, hence the tolerance of 3
  // below.
  SavePicture(flat, jpeg, "jpeg", 100);
  // A PNG under a JPEG name still decodes as PNG.
  const std::string renamed = dir.File("really-png.jpg");
  QImage grey(16, 16, QImage::Format_Grayscale8);
  grey.fill(33);
  SavePicture(grey, renamed, "png");
  const std::string icon = dir.File("icon.ico");
  SavePicture(flat, icon, "ico");
  // This byte matches the icon head in the recognition table, so the written icon is recognised by
  // its signature.
  EXPECT_EQ(test::ReadFileBytes(icon).at(2), 1);

  TCommonFormatReader reader;
  // One reader is reopened for three files; each Open replaces the previous picture.
  reader.Open(jpeg);
  EXPECT_EQ(ChannelNames(reader), (std::vector<std::string>{"Red", "Green", "Blue"}));
  const TWordDynArray blue = ReadPlane(reader, 2);
  // 16 × 16 pixels.
  ASSERT_EQ(blue.size(), 256u);
  EXPECT_NEAR(blue[100], 200, 3);

  reader.Open(renamed);
  EXPECT_EQ(ChannelNames(reader), std::vector<std::string>{"Gray scale"});
  EXPECT_EQ(ReadPlane(reader, 0), TWordDynArray(256, 33));

  reader.Open(icon);
  EXPECT_EQ(ChannelNames(reader), (std::vector<std::string>{"Red", "Green", "Blue"}));
  EXPECT_EQ(ReadPlane(reader, 1), TWordDynArray(256, 120));
}

TEST(CommonFormatReader, UnreadableFilesFailWithTheStepThatFailed) {
  test::TempDir dir;
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int canRead;
    const char* step;
  };
  // The metafile head from the recognition table followed by zeros: it is recognised, but decoding
  // then fails.
  std::vector<uint8_t> metafile(64, 0);
  metafile[0] = 0xD7, metafile[1] = 0xCD, metafile[2] = 0xC6, metafile[3] = 0x9A;
  QImage image = VaryingRgb();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "png");
  // The first 40 bytes of a valid PNG keep its signature, so the file is recognised but cannot be
  // loaded.
  std::vector<uint8_t> truncated(png.begin(), png.begin() + 40);
  const TCase cases[] = {
      {"drawing.wmf", metafile, 10000, "Cannot decode metafile pictures on this system."},
      {"notes.png", std::vector<uint8_t>(64, 'x'), 0, "Cannot recognise picture format."},
      {"cut.png", truncated, 10000, "Cannot load picture."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    test::WriteFile(path, c.bytes);
    EXPECT_EQ(TCommonFormatReader::CanRead(path), c.canRead);
    TCommonFormatReader reader;
    try {
      reader.Open(path);
      FAIL() << "opened";
    } catch (const ESciImageReaderError& error) {
      // The message is a fixed prefix, then the path, then the failed step in parentheses.
      EXPECT_EQ(error.Message(), "Invalid format. Cannot open file (" + path + "). (" + c.step + ")");
    }
    // A failed Open leaves the reader closed, with LastError set and no file name cached.
    EXPECT_FALSE(reader.Opened());
    EXPECT_EQ(reader.LastError(), -10003);
    EXPECT_TRUE(reader.CachedFileName().empty());
  }
}

// The message a reader opening `path` raises, "" when it opens.
std::string OpenMessage(const std::string& path) {
  TCommonFormatReader reader;
  try {
    // Only reader errors are caught; any other exception propagates to the test.
    reader.Open(path);
  } catch (const ESciImageReaderError& error) {
    return error.Message();
  }
  return "";
}

TEST(CommonFormatReader, AFolderIsSaidToBeOneInsteadOfNamingAFormatProblem) {
  test::TempDir dir;
  const std::string folder = dir.File("folder.png");
  // The .png name shows that the folder check comes before any format check.
  std::filesystem::create_directory(folder);
  EXPECT_EQ(OpenMessage(folder), "Cannot read file \"" + folder + "\": it is a folder, not a file.");
}

TEST(CommonFormatReader, AFileWithoutReadPermissionIsSaidToBeOne) {
  test::TempDir dir;
  const std::string locked = dir.File("locked.png");
  SavePicture(VaryingRgb(), locked, "png");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  // Permission bits do not stop the superuser from reading, so the test is skipped rather than
  // failed.
  if (::access(locked.c_str(), R_OK) == 0)
    GTEST_SKIP() << "running as the superuser: a file without read permission is readable";
  EXPECT_EQ(OpenMessage(locked), "Cannot read file \"" + locked + "\": permission denied.");
}

// Shared between CatchMessage and the test. The handler has no context argument, so it reaches the
// collection through this pointer; while the pointer is null, messages are dropped.
QtMessageHandler previousHandler = nullptr;
std::vector<std::string>* caughtMessages = nullptr;

void CatchMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (caughtMessages != nullptr) caughtMessages->push_back(text.toStdString());
}

TEST(CommonFormatReader, LibpngWarningsDoNotReachTheTerminal) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(VaryingRgb().save(&buffer, "png"));
  // A text chunk with a wrong checksum after the header: libpng warns and goes on.
  const char chunk[] = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b', 1, 2, 3, 4};
  // The inserted chunk makes libpng warn, but decoding continues.
  png.insert(33, chunk, sizeof chunk);
  test::TempDir dir;
  const std::string path = dir.File("warned.png");
  test::WriteFile(path, std::vector<uint8_t>(png.begin(), png.end()));

  std::vector<std::string> messages;
  caughtMessages = &messages;
  // Installed before Open and removed after ReadPlane, so warnings from either step are caught.
  previousHandler = qInstallMessageHandler(&CatchMessage);
  TCommonFormatReader reader;
  reader.Open(path);
  const TWordDynArray red = ReadPlane(reader, 0);
  qInstallMessageHandler(previousHandler);
  caughtMessages = nullptr;
  EXPECT_EQ(red, Expected(VaryingRgb(), [](QRgb rgb) { return qRed(rgb); }));
  // The warned file still decodes to the original red values, and no caught message mentions
  // libpng.
  for (const std::string& message : messages) EXPECT_EQ(message.find("libpng"), std::string::npos) << message;
}

std::array<std::array<uint8_t, 3>, 256> GreyPalette() {
  std::array<std::array<uint8_t, 3>, 256> palette{};
  // Entry i is (i, i, i), so every entry is grey.
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  return palette;
}

std::array<std::array<uint8_t, 3>, 256> ColourPalette() {
  std::array<std::array<uint8_t, 3>, 256> palette{};
  // Entry i is (i, 255 - i, i / 2); for example, entry 200 is (200, 55, 100).
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  return palette;
}

// frames × (width × height) indices, each frame with its own pattern.
std::vector<test::TGifFrame> GifFrames(int count, int width, int height, const std::vector<uint16_t>& delays) {
  std::vector<test::TGifFrame> frames;
  for (int f = 0; f < count; ++f) {
    test::TGifFrame frame;
    // The uint8_t cast wraps: frame 3, pixel 299 gives 120 + 897 = 1017, which becomes 249.
    for (int i = 0; i < width * height; ++i) frame.Indices.push_back(static_cast<uint8_t>(f * 40 + i * 3));
    // delays needs at least count entries; it is indexed without a bounds check.
    frame.DelayCs = delays[static_cast<size_t>(f)];
    frames.push_back(frame);
  }
  return frames;
}

class FrameDimension : public testing::Test {
protected:
  // The setting outlives any reader, so it is reset here to keep later tests on the default.
  ~FrameDimension() override { SetCommonFormatFrameDimension(fdPositions); }
};

TEST_F(FrameDimension, ColourGifFramesBecomePositions) {
  test::TempDir dir;
  const std::string path = dir.File("anim.gif");
  // 300 pixels per frame: the writer's clear codes are exercised too.
  test::WriteFile(path, test::WriteGif(20, 15, ColourPalette(), GifFrames(5, 20, 15, {5, 5, 5, 5, 5})));
  // Set explicitly before Open, because Open reads the setting.
  SetCommonFormatFrameDimension(fdPositions);
  TCommonFormatReader reader;
  reader.Open(path);
  EXPECT_EQ(ChannelNames(reader), (std::vector<std::string>{"Red", "Green", "Blue"}));
  EXPECT_EQ(reader.PositionCount(), 5);
  EXPECT_EQ(reader.StackInfo().PositionNames.Values(),
            (std::vector<std::string>{"Pos 1", "Pos 2", "Pos 3", "Pos 4", "Pos 5"}));
  // Position 3 is listed at (3, 0).
  EXPECT_EQ(reader.StackInfo().PositionXY[3], (TPointF{3, 0}));
  EXPECT_EQ(reader.StackInfo().Channels[1].Color, 0x8000);

  // Green of position 3: the palette's green of each index.
  reader.SetPosition(3);
  // Position 3 was chosen just above; ReadCurrentImage reads the channel and position currently
  // selected.
  reader.SetChannel(1);
  TWordDynArray plane;
  ASSERT_TRUE(reader.ReadCurrentImage(plane));
  ASSERT_EQ(plane.size(), 300u);
  // Green of entry k is 255 - k, with k = uint8_t(120 + 3i); for example, pixel 0 gives entry 120
  // and green 135.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(plane[i], 255 - uint8_t(3 * 40 + i * 3)) << i;
  EXPECT_EQ(reader.CachedFrame(), 3);
  // Red of position 0 brings frame 0 back into the cache.
  EXPECT_EQ(ReadPlane(reader, 0)[1], 3);
  // Reading image 0, the red of position 0, replaced the cached frame 3 with frame 0. Its pixel 1
  // uses entry 3, whose red is 3.
  EXPECT_EQ(reader.CachedFrame(), 0);
}

TEST_F(FrameDimension, GreyGifFramesAsTimePointsAndPlanes) {
  test::TempDir dir;
  const std::string path = dir.File("grey.gif");
  // Delays are 10, 30 and 50 centiseconds.
  test::WriteFile(path, test::WriteGif(6, 4, GreyPalette(), GifFrames(3, 6, 4, {10, 30, 50})));

  // With frames as time points, there is one position, named "Origin", as checked below.
  SetCommonFormatFrameDimension(fdTimePoints);
  TCommonFormatReader reader;
  reader.Open(path);
  EXPECT_EQ(ChannelNames(reader), std::vector<std::string>{"Gray scale"});
  EXPECT_EQ(reader.ImageInfos()[0].Component, 15);
  EXPECT_EQ(reader.TimePointCount(), 3);
  EXPECT_EQ(reader.PositionCount(), 1);
  EXPECT_EQ(reader.StackInfo().PositionNames.Values(), std::vector<std::string>{"Origin"});
  // Each frame starts once the frames before it were shown for their delays.
  ASSERT_EQ(reader.StackInfo().TimeStamps.size(), 3u);
  // Frame 1 starts after frame 0's 0.1 s, and frame 2 after 0.1 + 0.3 = 0.4 s. The interval of 0.2
  // s equals the mean of those two gaps.
  EXPECT_DOUBLE_EQ(reader.StackInfo().TimeStamps[1], 0.1);
  EXPECT_DOUBLE_EQ(reader.StackInfo().TimeStamps[2], 0.4);
  EXPECT_DOUBLE_EQ(reader.StackInfo().TimeInterval, 0.2);
  EXPECT_EQ(reader.StackInfo().LevelTypes, (TLevelTypes{dimTime, dimChannel}));
  const TWordDynArray frame2 = ReadPlane(reader, 2);
  ASSERT_EQ(frame2.size(), 24u);
  // Frame 2, pixel 5 uses entry 80 + 15 = 95, and the grey palette turns entry 95 into 95.
  EXPECT_EQ(frame2[5], 80 + 15);

  // Reopening the same path picks up the new setting.
  SetCommonFormatFrameDimension(fdPlanes);
  reader.Open(path);
  EXPECT_EQ(reader.PlaneCount(), 3);
  // Three frames are spread evenly from 0 to 1, which gives the spacing of 0.5.
  EXPECT_EQ(reader.StackInfo().PlanePositions, (std::vector<float>{0, 0.5f, 1.0f}));
  EXPECT_FLOAT_EQ(reader.ImageInfos()[2].StageZ, 1.0f);
  EXPECT_FLOAT_EQ(reader.StackInfo().PlaneSpacing, 0.5f);
  EXPECT_EQ(reader.StackInfo().LevelTypes, (TLevelTypes{dimPlane, dimChannel}));
}

TEST_F(FrameDimension, OneColouredFrameAmongGreyOnesMakesTheGifColour) {
  // Grey entries below 128, coloured ones above; only the last frame uses a coloured one.
  std::array<std::array<uint8_t, 3>, 256> palette = GreyPalette();
  // Entry i from 128 up is (i, 10, 20); it is coloured because red differs from green and blue.
  for (int i = 128; i < 256; ++i) palette[static_cast<size_t>(i)] = {uint8_t(i), 10, 20};
  std::vector<test::TGifFrame> frames(4);
  // Frame f uses entry 10f everywhere (0, 10, 20 or 30), all of them grey entries.
  for (size_t f = 0; f < frames.size(); ++f) frames[f].Indices.assign(12, static_cast<uint8_t>(10 * f));
  // Only this one pixel of the last frame uses a coloured entry.
  frames.back().Indices[7] = 200;
  test::TempDir dir;
  const std::string path = dir.File("late.gif");
  test::WriteFile(path, test::WriteGif(4, 3, palette, frames));
  SetCommonFormatFrameDimension(fdPositions);
  TCommonFormatReader reader;
  reader.Open(path);
  EXPECT_EQ(ChannelNames(reader), (std::vector<std::string>{"Red", "Green", "Blue"}));
  // Images are ordered position by position, three channels each, so 3 * 3 + 0 is red of position
  // 3.
  EXPECT_EQ(ReadPlane(reader, 3 * 3 + 0)[7], 200);  // red of the last frame
  EXPECT_EQ(ReadPlane(reader, 3 * 3 + 1)[7], 10);
  // Blue of position 2, pixel 0: entry 20 is grey, so its blue is 20.
  EXPECT_EQ(ReadPlane(reader, 2 * 3 + 2)[0], 20);

  // The palette is unchanged and still holds coloured entries, so the grey result below follows
  // from the entries the frames actually use.
  frames.back().Indices[7] = 30;  // all grey now
  test::WriteFile(path, test::WriteGif(4, 3, palette, frames));
  TCommonFormatReader greyReader;
  greyReader.Open(path);
  EXPECT_EQ(ChannelNames(greyReader), std::vector<std::string>{"Gray scale"});
  // One channel, so image 3 is frame 3.
  EXPECT_EQ(ReadPlane(greyReader, 3)[7], 30);
}

TEST(GifColourTables, GreyOnlyWhenEveryTableOfAWellFormedFileIsGrey) {
  // GifColourTablesAreGrey judges the tables alone: the frames here use only entries 0..15 and
  // 40..55.
  const auto grey = test::WriteGif(3, 2, GreyPalette(), GifFrames(2, 3, 2, {1, 1}));
  auto oneColouredEntry = GreyPalette();
  // Entry 255 is never used by these frames, yet it still makes the result false.
  oneColouredEntry[255] = {255, 255, 254};
  auto cut = grey;
  cut.resize(13 + 100);  // inside the global colour table
  auto badBlock = grey;
  // Replacing the final byte leaves an unknown block at the end.
  badBlock.back() = 0x77;  // an unknown block where the trailer was
  const std::pair<const char*, std::pair<std::vector<uint8_t>, bool>> cases[] = {
      {"grey", {grey, true}},
      {"colour", {test::WriteGif(3, 2, ColourPalette(), GifFrames(2, 3, 2, {1, 1})), false}},
      {"one coloured entry", {test::WriteGif(3, 2, oneColouredEntry, GifFrames(2, 3, 2, {1, 1})), false}},
      {"cut in the colour table", {cut, false}},
      {"unknown block", {badBlock, false}},
      {"not a GIF", {std::vector<uint8_t>(64, 'x'), false}},
  };
  // Every malformed case gives false, just like a coloured table.
  for (const auto& [name, c] : cases) {
    TMemoryStream stream(c.first);
    EXPECT_EQ(GifColourTablesAreGrey(stream), c.second) << name;
  }
}

// A picture is decoded again only when the file name changes.
TEST(CommonFormatReader, ReopeningTheSameFileKeepsTheDecodedPicture) {
  test::TempDir dir;
  const std::string first = dir.File("first.png");
  const std::string second = dir.File("second.png");
  QImage grey(2, 2, QImage::Format_Grayscale8);
  grey.fill(5);
  SavePicture(grey, first, "png");
  grey.fill(9);
  SavePicture(grey, second, "png");

  TCommonFormatReader reader;
  reader.Open(first);
  // Open records the decoded file's name.
  EXPECT_EQ(reader.CachedFileName(), first);
  // Another picture of the same size written over the file: the reopened
  // reader still shows the picture it decoded.
  test::WriteFile(first, test::ReadFileBytes(second));
  // Same name, so the reader keeps the decoded 5s even though the file on disk now holds 9s.
  reader.Open(first);
  EXPECT_EQ(ReadPlane(reader, 0), TWordDynArray(4, 5));
  // A different name decodes afresh.
  reader.Open(second);
  EXPECT_EQ(reader.CachedFileName(), second);
  EXPECT_EQ(ReadPlane(reader, 0), TWordDynArray(4, 9));
  // Close clears the cached name and sets the cached frame back to -1.
  reader.Close();
  EXPECT_TRUE(reader.CachedFileName().empty());
  EXPECT_EQ(reader.CachedFrame(), -1);
}

}  // namespace
}  // namespace orbelin
