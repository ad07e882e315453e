// The abstract reader's protocol over a reader whose header and image bytes
// are set by the test: opening, consistency, setters, channel groups,
// de-interleaving and the conversion to 16-bit planes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "foundation/Exceptions.h"
#include "foundation/FileClasses.h"
#include "foundation/Logger.h"
#include "readers/czi/ZeissCziReader.h"
#include "readers/framework/ChannelGroups.h"
#include "readers/Registry.h"
#include "readers/framework/SciImageReader.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

// Stands in for a concrete format. Header fills the stack and image infos and returns the open
// status, and Data supplies the raw bytes of one image, so each test scripts both. The file name
// passed to ReadHeader is ignored. A hook left unset must not be reached, since calling an empty
// std::function throws.
class TScriptedReader : public TSciImageReader {
public:
  std::function<int(TStackInfo&, TImageInfos&)> Header;
  std::function<bool(int, TByteDynArray&)> Data;

protected:
  int ReadHeader(const std::string&, TStackInfo& stack, TImageInfos& images) override { return Header(stack, images); }
  bool ReadImageData(int index, TByteDynArray& data) override { return Data(index, data); }
};

class ReaderFramework : public ::testing::Test {
protected:
  test::TempDir dir;
  std::string file = dir.File("stack.bin");
  // Open needs an existing file, so three bytes are written; the scripted header never parses
  // them.
  void SetUp() override { test::WriteFile(file, {1, 2, 3}); }
};

// A stack of the given sizes, one image info of width × height per image.
std::function<int(TStackInfo&, TImageInfos&)> Stack(int times, int planes, int channels, int width = 2, int height = 1,
                                                    uint8_t pixelType = ptUInt8) {
  // Captures the sizes by value, so the returned header outlives this call.
  return [=](TStackInfo& stack, TImageInfos& images) {
    stack.Sizes[dimTime] = times;
    stack.Sizes[dimPlane] = planes;
    SetChannelCount(stack, channels);
    TImageInfo info;
    info.Width = width;
    info.Height = height;
    info.PixelType = pixelType;
    // One info per image, times × planes × channels, keeps the stack consistent; the position
    // count stays at its default.
    images.assign(static_cast<size_t>(times * planes * channels), info);
    return 0;
  };
}

// Returns the text of an ESciImageReaderError, or an empty string when the action succeeds; other
// exceptions propagate.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ESciImageReaderError& error) {
    return error.what();
  }
  return "";
}

TEST_F(ReaderFramework, OpenFailuresNameTheFileAndTheFailingStep) {
  TScriptedReader reader;
  reader.Header = [](TStackInfo& stack, TImageInfos& images) {
    stack.Sizes[dimTime] = 3;
    images.resize(2);  // three images announced, two described
    Log("Step that went wrong.");
    return 0;
  };
  // The consistency check fails after the header returns 0. The message quotes the framework's own
  // step, not the header's last log line.
  EXPECT_EQ(MessageOf([&] { reader.Open(file); }),
            "Invalid format. Cannot open file (" + file + "). (Cannot calculate Time Interval or Plane Space.)");
  // LastError -10003 goes with this inconsistent stack, and the failed open also clears the file
  // name.
  EXPECT_EQ(reader.LastError(), -10003);
  EXPECT_FALSE(reader.Opened());
  EXPECT_EQ(reader.FileName(), "");

  reader.Header = [](TStackInfo&, TImageInfos&) {
    Log("Incorrect header size.");
    return -1;
  };
  // A negative header result becomes LastError unchanged, and the step the header logged is
  // quoted.
  EXPECT_EQ(MessageOf([&] { reader.Open(file); }),
            "Invalid format. Cannot open file (" + file + "). (Incorrect header size.)");
  EXPECT_EQ(reader.LastError(), -1);

  const std::string missing = dir.File("missing.czi");
  // A missing file fails before the header runs, with its own message and code.
  EXPECT_EQ(MessageOf([&] { reader.Open(missing); }), "File (" + missing + ") doesn't exists.");
  EXPECT_EQ(reader.LastError(), -10001);
}

TEST_F(ReaderFramework, OpenFailureQuotesItsOwnStepWhileOtherThreadsLog) {
  TScriptedReader reader;
  reader.Header = [](TStackInfo&, TImageInfos&) {
    Log("Incorrect header size.");
    // A line logged from another thread in the middle of the header must not replace the step this
    // open quotes, even though it becomes the logger's last entry.
    std::thread([] { Log("Another reader's step."); }).join();
    return -1;
  };
  EXPECT_EQ(MessageOf([&] { reader.Open(file); }),
            "Invalid format. Cannot open file (" + file + "). (Incorrect header size.)");
  EXPECT_EQ(Logger().Last(), "Another reader's step.");
}

TEST_F(ReaderFramework, CloseWaitsForRunningReadsAndThenClearsTheStack) {
  TScriptedReader reader;
  reader.Header = Stack(1, 1, 1);
  // entered tells the test that the read is inside Data; release holds the read there until Close
  // has been started.
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> readFinished{false};
  reader.Data = [&](int, TByteDynArray& data) {
    entered.set_value();
    released.wait();
    data.assign(2, 7);
    readFinished = true;
    return true;
  };
  reader.Open(file);
  TWordDynArray plane;
  std::thread readThread([&] { EXPECT_TRUE(reader.ReadCurrentImage(plane)); });
  entered.get_future().wait();
  EXPECT_EQ(reader.ReadersActive(), 2);  // ReadCurrentImage counts once more around ReadImage
  std::atomic<bool> closeSawTheReadFinished{false};
  std::thread closeThread([&] {
    reader.Close();
    closeSawTheReadFinished = readFinished.load();
  });
  // The yield gives the close thread a chance to start waiting before the read is released.
  std::this_thread::yield();
  release.set_value();
  readThread.join();
  closeThread.join();
  // Close returned only after the read had finished.
  EXPECT_TRUE(closeSawTheReadFinished);
  EXPECT_FALSE(reader.Opened());
  EXPECT_EQ(reader.ReadersActive(), 0);
  // The read that Close waited for still delivered its plane.
  EXPECT_EQ(plane, (TWordDynArray{7, 7}));
}

TEST_F(ReaderFramework, OpenDerivesStepsSizesAndSampleWidths) {
  struct TCase {
    int times, planes;
    std::vector<double> stamps;
    std::vector<float> positions;
    double interval;
    float spacing;
  };
  // In these cases TimeInterval and PlaneSpacing come out as (last − first)/(count − 1). Stamps 5,
  // 6, 9 give (9 − 5)/2 = 2 and positions 1, 2, 5 give (5 − 1)/2 = 2. A single time point or plane
  // gives 0.
  const TCase cases[] = {
      {1, 1, {0}, {0}, 0, 0},
      {2, 1, {0, 10}, {0}, 10, 0},
      {3, 3, {5, 6, 9}, {1, 2, 5}, 2, 2},
  };
  for (const TCase& c : cases) {
    TScriptedReader reader;
    reader.Header = [&](TStackInfo& stack, TImageInfos& images) {
      Stack(c.times, c.planes, 1, 4, 3, ptUInt16)(stack, images);
      stack.TimeStamps = c.stamps;
      stack.PlanePositions = c.positions;
      return 0;
    };
    int changes = 0;
    reader.OnChange = [&](TSciImageReader&) { ++changes; };
    reader.Open(file);
    EXPECT_DOUBLE_EQ(reader.StackInfo().TimeInterval, c.interval);
    EXPECT_FLOAT_EQ(reader.StackInfo().PlaneSpacing, c.spacing);
    EXPECT_EQ(reader.StackInfo().ImageCount, c.times * c.planes);
    // ptUInt16 gives 16 bits and 2 bytes per sample, and PixelCount is 4 × 3 = 12.
    EXPECT_EQ(reader.BitsPerSample(), 16);
    EXPECT_EQ(reader.BytesPerSample(), 2);
    EXPECT_EQ(reader.PixelCount(), 12);
    // OnChange fires exactly once per successful open, and the log ends with the success line.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Logger().Last(), "Succeeded.");
  }
}

TEST_F(ReaderFramework, SettersCheckTheRangeAndMoveTheCurrentImage) {
  TScriptedReader reader;
  reader.Header = Stack(2, 3, 2);
  // A closed reader ignores coordinate changes.
  EXPECT_NO_THROW(reader.SetChannel(7));
  reader.Open(file);
  int changes = 0;
  reader.OnChange = [&](TSciImageReader&) { ++changes; };
  EXPECT_EQ(MessageOf([&] { reader.SetChannel(-1); }), "Index of channel (-1) out of range.");
  EXPECT_EQ(MessageOf([&] { reader.SetPlane(3); }), "Index of plane (3) out of range.");
  EXPECT_EQ(MessageOf([&] { reader.SetTimePoint(2); }), "Index of time point (2) out of range.");
  // No position size was set, so position 0 is the only valid one.
  EXPECT_EQ(MessageOf([&] { reader.SetPosition(1); }), "Index of position (1) out of range.");
  reader.SetTimePoint(1);
  reader.SetPlane(2);
  reader.SetChannel(1);
  reader.SetChannel(1);  // unchanged: no notification
  EXPECT_EQ(changes, 3);
  // Channel varies fastest, then plane, then time: (1 × 3 + 2) × 2 + 1 = 11.
  EXPECT_EQ(reader.CurrentImage(), (1 * 3 + 2) * 2 + 1);
  reader.Close();
  // Close resets the current image and the stack sizes.
  EXPECT_EQ(reader.CurrentImage(), 0);
  EXPECT_EQ(reader.ChannelCount(), 0);
}

TEST(ChannelGroups, LayoutsResizeMergeAndNameTheChannels) {
  TStackInfo stack;
  SetChannelCount(stack, 3);
  // Group 1 becomes a three-component BGR group, so the channel count grows from 3 to 5 and group
  // 2 starts at channel 4. ChannelGroupOf maps each channel to its group.
  SetChannelLayout(stack, 1, clBGR);
  ASSERT_EQ(stack.Sizes[dimChannel], 5);
  EXPECT_EQ(stack.ChannelGroups[2].First, 4);
  EXPECT_EQ(stack.ChannelGroupOf, (TCardinalDynArray{0, 1, 1, 1, 2}));

  stack.Channels = {{0, "DAPI", "", 460}, {0, "Brightfield  ", "", 0}, {0, "", "", 0}};
  // Expands the three per-group entries to five channels. The BGR group gets one channel per
  // component, named after the trimmed group name with Blue, Green and Red in storage order, and
  // with component colours and wavelengths (0xFF for Red, 530 for Green). The unnamed group stays
  // unnamed.
  NameGroupedChannels(stack);
  ASSERT_EQ(stack.Channels.size(), 5u);
  EXPECT_EQ(stack.Channels[0].Name, "DAPI");
  EXPECT_EQ(stack.Channels[1].Name, "Brightfield - Blue");
  EXPECT_EQ(stack.Channels[3].Name, "Brightfield - Red");
  EXPECT_EQ(stack.Channels[3].Color, 0xFF);
  EXPECT_FLOAT_EQ(stack.Channels[2].Wavelength, 530);
  EXPECT_EQ(stack.Channels[4].Name, "");

  SetChannelLayout(stack, 1, clNone);  // stored as a single channel
  EXPECT_EQ(stack.ChannelGroups[1].Layout, clSingle);
  EXPECT_EQ(stack.Sizes[dimChannel], 3);

  // Merging groups 0 to 2 leaves one clNone group that covers all three channels.
  MergeChannelGroup(stack, 0, 2);
  ASSERT_EQ(stack.ChannelGroups.size(), 1u);
  EXPECT_EQ(stack.ChannelGroups[0].Layout, clNone);
  EXPECT_EQ(stack.ChannelGroups[0].Count, 3);
  EXPECT_EQ(stack.ChannelGroupOf, (TCardinalDynArray{0, 0, 0}));
}

TEST_F(ReaderFramework, ReadImageTakesTheChannelOutOfItsGroup) {
  // One clNone group of two interleaved 16-bit channels, as multi-component frames are stored.
  TScriptedReader reader;
  reader.Header = [](TStackInfo& stack, TImageInfos& images) {
    stack.Sizes[dimTime] = 3;
    SetChannelCount(stack, 2);
    // Both channels sit in one clNone group, so each image's bytes hold the two channels
    // interleaved pixel by pixel.
    MergeChannelGroup(stack, 0, 1);
    TImageInfo info;
    info.Width = 2;
    info.Height = 1;
    info.PixelType = ptUInt16;
    images.assign(6, info);
    return 0;
  };
  int asked = -1;
  reader.Data = [&](int index, TByteDynArray& data) {
    asked = index;
    const uint16_t samples[] = {10, 20, 11, 21};  // channel 0, channel 1, per pixel
    data.resize(sizeof samples);
    std::memcpy(data.data(), samples, sizeof samples);
    return index != 4;
  };
  reader.Open(file);
  TWordDynArray plane;
  // Image 5 is time 2, channel 1. Data is asked for that image index, and the framework keeps
  // every second sample starting at the second one, giving 20, 21.
  ASSERT_TRUE(reader.ReadImage(5, plane));
  EXPECT_EQ(asked, 5);
  EXPECT_EQ(plane, (TWordDynArray{20, 21}));
  plane = {7};
  EXPECT_FALSE(reader.ReadImage(4, plane));
  EXPECT_EQ(plane, (TWordDynArray{7}));  // a failed read leaves the plane alone
  // Indexes outside 0 to 5 fail, and afterwards no read is counted as active.
  EXPECT_FALSE(reader.ReadImage(6, plane));
  EXPECT_FALSE(reader.ReadImage(-1, plane));
  EXPECT_EQ(reader.ReadersActive(), 0);
}

TEST(ExtractComponent, PicksEveryCountthSampleAndSkipsRowPadding) {
  const int width = 4;
  TByteDynArray rgb;
  for (int i = 0; i < 3 * width * 2; ++i) rgb.push_back(static_cast<uint8_t>(i));
  TByteDynArray dest;
  // Takes every third byte, starting at component 2, from bytes 0 to 23: 2, 5, …, 23, eight
  // samples.
  ExtractSamples(rgb, ptUInt8, 0, 3, 2, dest);
  EXPECT_EQ(dest, (TByteDynArray{2, 5, 8, 11, 14, 17, 20, 23}));

  // Rows of 3 × width + 2 bytes: the two padding bytes (200, 201) never reach the plane.
  TByteDynArray padded;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 3 * width; ++i) padded.push_back(static_cast<uint8_t>(row * 100 + i));
    padded.push_back(200);
    padded.push_back(201);
  }
  // With a row length of 14 bytes the second row starts at byte 14, whose first sample is 100, so
  // component 2 gives 102, 105, 108, 111.
  ExtractSamples(padded, ptUInt8, 3 * width + 2, 3, 2, dest);
  EXPECT_EQ(dest, (TByteDynArray{2, 5, 8, 11, 102, 105, 108, 111}));

  const uint16_t words[] = {1, 2, 3, 4, 5, 6};
  TByteDynArray wide(sizeof words);
  std::memcpy(wide.data(), words, sizeof words);
  // Two 16-bit components per pixel; component 1 gives the samples 2, 4, 6, which are then widened
  // unchanged.
  ExtractSamples(wide, ptUInt16, 0, 2, 1, dest);
  TWordDynArray plane;
  ConvertTo16(dest, ptUInt16, plane);
  EXPECT_EQ(plane, (TWordDynArray{2, 4, 6}));
}

template <class T>
TByteDynArray BytesOf(std::initializer_list<T> values) {
  TByteDynArray bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}

TEST(ConvertTo16, WidensCopiesAndStretchesEveryPixelType) {
  struct TCase {
    const char* what;
    int pixelType;
    TByteDynArray data;
    TWordDynArray expected;
  };
  // Wider types are stretched from their minimum to their maximum onto 0 to 65535, with rounding.
  // 100 of 0–1000 gives 6553.5 → 6554, and 0 of −1000–1000 gives 32768. For the integer types,
  // values that are all below 256 are kept, and an all-zero float plane stays 0. Complex samples
  // use the magnitude of each real–imaginary pair: 5, 0 and 10, so 5 maps to 32768.
  const TCase cases[] = {
      {"8-bit widened", ptUInt8, {0, 7, 255}, {0, 7, 255}},
      {"16-bit copied", ptUInt16, BytesOf<uint16_t>({1, 65535}), {1, 65535}},
      {"32-bit stretched", ptUInt32, BytesOf<uint32_t>({0, 100, 1000}), {0, 6554, 65535}},
      {"32-bit below 256 kept", ptUInt32, BytesOf<uint32_t>({3, 255}), {3, 255}},
      {"64-bit stretched", ptInt64, BytesOf<int64_t>({-1000, 0, 1000}), {0, 32768, 65535}},
      {"64-bit below 256 kept", ptInt64, BytesOf<int64_t>({0, 200}), {0, 200}},
      {"float stretched", ptFloat32, BytesOf<float>({0.25f, 0.5f, 1.25f}), {0, 16384, 65535}},
      {"flat zero float stays dark", ptFloat32, BytesOf<float>({0.0f, 0.0f}), {0, 0}},
      {"complex magnitude", ptComplex, BytesOf<double>({3, 4, 0, 0, 0, 10}), {32768, 0, 65535}},
  };
  for (const TCase& c : cases) {
    TWordDynArray plane;
    ConvertTo16(c.data, c.pixelType, plane);
    EXPECT_EQ(plane, c.expected) << c.what;
  }
}

TEST(ReaderRegistry, ChoosesTheReaderByExtension) {
  const TReaderClass* czi = ReaderClassForFile("/data/cells.CZI");
  ASSERT_NE(czi, nullptr);
  EXPECT_EQ(czi, &ZeissCziReaderClass());
  // A .tif has no reader here, and czi without a dot is not an extension.
  EXPECT_EQ(ReaderClassForFile("/data/cells.tif"), nullptr);
  EXPECT_EQ(ReaderClassForFile("/data/czi"), nullptr);
  // The class is also listed in FileClasses, whose entry carries its description.
  const int index = FileClasses().IndexOfClass(czi);
  ASSERT_GE(index, 0);
  EXPECT_EQ(FileClasses().Items[static_cast<size_t>(index)].Description, "Zeiss CZI file");
  // CreateReaderForFile builds an instance of the class that the extension selects.
  auto reader = CreateReaderForFile("a.czi");
  EXPECT_NE(dynamic_cast<TZeissCziReader*>(reader.get()), nullptr);
}

}  // namespace
}  // namespace orbelin
