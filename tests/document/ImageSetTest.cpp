/*
 * Tests TImageSet, which opens channel files through the formats of a TFakeImageFiles folder and
 * groups them into frames of per-channel planes, then moves between those frames and frees their
 * planes. Each test builds fake files, hands files.Formats() to the set and calls OpenFiles. It
 * then reads the result back through Channels, Frames, the counters and the text helpers. Planes
 * are read by GoToFrame, PrepareFrame and LoadPlane. The Trimming fixture supplies a resident-set
 * source, so PrepareFrame sees memory above or at kWorkingSetLimit on demand and the tests can
 * watch which planes it drops.
 */
#include "document/ImageSet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FakeImageFiles.h"
#include "document/ChannelFiles.h"
#include "foundation/Exceptions.h"

namespace orbelin {
namespace {

using test::TFakeImage;
using test::TFakeImageFiles;

// A one-channel image with one plane per value, every sample of a plane equal to it.
TFakeImage Stack(std::vector<uint16_t> values, int32_t width = 4, int32_t height = 3) {
  // Planes holds one entry per position, each a list of channel planes; for example, Stack({7, 8})
  // gives two positions with one 4 × 3 plane each.
  TFakeImage image;
  image.Width = width;
  image.Height = height;
  // Each value adds one position whose only channel plane is filled with that value.
  for (uint16_t value : values) image.Planes.push_back({test::FilledPlane(image, value)});
  return image;
}

// Keeps the set's channel order, so the tests can check the order in which OpenFiles put the
// files.
std::vector<std::string> FileNames(const TImageSet& set) {
  std::vector<std::string> names;
  for (const auto& channel : set.Channels()) names.push_back(channel.FileName);
  return names;
}

TEST(SplitChannelFileName, SuffixIsTheTextAfterTheLastHyphen) {
  struct TCase {
    const char* path;
    const char* stem;
    const char* suffix;
    const char* ext;
  } cases[] = {
      {"/data/cell-g.tif", "/data/cell", "G", ".tif"},
      {"/data/cell-FAR RED.tiff", "/data/cell", "FAR RED", ".tiff"},
      {"/my-data/cells.tif", "/my", "DATA/CELLS", ".tif"},  // the folder's hyphen counts
      {"/data/plain.tif", "/data/plain.tif", "", ".tif"},
      {"/data/cell-r", "/data/cell", "R", ""},
  };
  // As the cases show, the split is at the last hyphen anywhere in the path and the suffix is
  // upper-cased, so "/my-data/cells.tif" gives suffix "DATA/CELLS". Without a hyphen the stem
  // keeps the whole path and the extension is still reported.
  for (const auto& c : cases) {
    const TChannelFileName parts = SplitChannelFileName(c.path);
    EXPECT_EQ(parts.Stem, c.stem) << c.path;
    EXPECT_EQ(parts.Suffix, c.suffix) << c.path;
    EXPECT_EQ(parts.Ext, c.ext) << c.path;
  }
}

TEST(OpenFiles, LoneChannelFilePullsInItsSiblingsInOrder) {
  TFakeImageFiles files;
  const std::string green = files.AddTiff("a-G.tif", Stack({1}));
  const std::string farRed = files.AddTiff("a-FAR RED.tif", Stack({3}));
  // Added out of order: the expected order below is G, R, FAR RED, not the order of creation.
  // b-B.tif has another stem and must stay out.
  const std::string red = files.AddTiff("a-R.tif", Stack({2}));
  files.AddTiff("b-B.tif", Stack({4}));

  TImageSet set(files.Formats());
  // A single file makes the set look for files that share its stem. Each OpenFiles call replaces
  // the channels of the previous call.
  set.OpenFiles({green});
  EXPECT_EQ(FileNames(set), (std::vector<std::string>{green, red, farRed}));
  EXPECT_EQ(set.Channels()[2].Name, "FAR RED");
  EXPECT_EQ(set.ChannelCount(), 3);

  // Starting from another member finds the same set, itself first.
  set.OpenFiles({farRed});
  EXPECT_EQ(FileNames(set), (std::vector<std::string>{farRed, green, red}));

  // Two files given: no siblings are looked for.
  set.OpenFiles({green, red});
  EXPECT_EQ(FileNames(set), (std::vector<std::string>{green, red}));
}

TEST(OpenFiles, UnreadableFilesAreSkipped) {
  TFakeImageFiles files;
  const std::string junk = files.AddJunk("junk.tif");
  const std::string good = files.AddTiff("good.tif", Stack({7, 8}));
  const std::string empty = files.AddTiff("empty.tif", Stack({1}, 0, 3));
  const std::string negative = files.AddReaderFile("negative.czi", Stack({1}, 4, -3));
  TImageSet set(files.Formats());
  // The files are dropped for five different reasons: junk bytes, a missing file, zero width,
  // negative height reported by a reader, and one readable TIFF that stays. The set then starts at
  // frame 0.
  set.OpenFiles({junk, files.Dir().File("missing.tif"), empty, negative, good});
  EXPECT_EQ(FileNames(set), (std::vector<std::string>{good}));
  EXPECT_EQ(set.CurrentFrame(), 0);

  // Nothing readable: the error says why for every file, and the open images stay.
  try {
    // The folder path is rejected as not a regular file.
    set.OpenFiles({junk, files.Dir().File("missing.tif"), files.Dir().Path().string()});
    FAIL() << "no error";
  } catch (const ESciImageReaderError& error) {
    // One reason per file, in the order given, joined by newlines.
    EXPECT_EQ(std::string(error.what()), junk + ": not a supported image\nCannot open file \"" +
                                             files.Dir().File("missing.tif") +
                                             "\". No such file or directory\nCannot open file \"" +
                                             files.Dir().Path().string() + "\". Not a regular file");
  }
  // A failed open leaves the set that was already open untouched.
  EXPECT_EQ(FileNames(set), (std::vector<std::string>{good}));
  EXPECT_EQ(set.CurrentFrame(), 0);
}

TEST(OpenFiles, AFileThatCannotBeReadSaysWhy) {
  // Root ignores permission bits, so the open below would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TFakeImageFiles files;
  const std::string locked = files.AddTiff("locked.tif", Stack({1}));
  // Mode 0 removes every permission bit, so opening fails with "Permission denied".
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  TImageSet set(files.Formats());
  try {
    set.OpenFiles({locked});
    FAIL() << "no error";
  } catch (const ESciImageReaderError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + locked + "\". Permission denied");
  }
  EXPECT_FALSE(set.IsOpen());
}

TEST(OpenFiles, FrameCountIsTheSmallestPositionCount) {
  TFakeImageFiles files;
  TImageSet set(files.Formats());
  // The files hold 5, 3 and 7 positions, so the set has 3 frames, each with one data entry per
  // file.
  set.OpenFiles({files.AddTiff("p5.tif", Stack({1, 1, 1, 1, 1})), files.AddTiff("p3.tif", Stack({1, 2, 3})),
                 files.AddTiff("p7.tif", Stack({1, 1, 1, 1, 1, 1, 1}))});
  EXPECT_EQ(set.FrameCount(), 3);
  EXPECT_EQ(set.Frames().size(), 3u);
  EXPECT_EQ(set.Frames()[0].ChannelData.size(), 3u);
}

TEST(GoToFrame, ClampsToTheFrames) {
  TFakeImageFiles files;
  TImageSet set(files.Formats());
  set.OpenFiles({files.AddTiff("s.tif", Stack({10, 20, 30}))});
  EXPECT_EQ(set.CurrentFrame(), 0);
  // -5 clamps to frame 0, which is already current, so nothing changes and the call returns false.
  // FrameCount() + 3 = 6 clamps to the last frame, 2.
  EXPECT_FALSE(set.GoToFrame(-5));
  EXPECT_TRUE(set.GoToFrame(set.FrameCount() + 3));
  EXPECT_EQ(set.CurrentFrame(), 2);
  // Frame 2 is the stack's third plane, filled with 30.
  EXPECT_EQ(set.Frames()[2].ChannelData[0].RawPlane.front(), 30);
  EXPECT_FALSE(set.GoToFrame(2));
  EXPECT_TRUE(set.GoToFrame(1));
  EXPECT_EQ(set.Frames()[1].ChannelData[0].MaxValue, 20);
  // Shown 1-based: frame 1 reads as position 2.
  EXPECT_EQ(set.PositionText(), "Pos: 2 of 3");
  // TImageSetAccess gives the test write access to the frames. The added cell shows up both in the
  // 1-based menu caption and in the total.
  test::TImageSetAccess::Frames(set)[2].AddCell(test::PlainCell());
  EXPECT_EQ(set.FrameMenuCaption(2), "Position 3 (1 cells selected)");
  EXPECT_EQ(set.TotalCellCount(), 1);
}

TEST(OpenFiles, DisplayBitsFromSignificantBitsOrTheLargestSample) {
  struct TCase {
    uint16_t largest;
    int32_t significantBits;
    int32_t bitsPerSample;
    bool viaReader;
    int32_t displayBits;
  } cases[] = {
      {255, 0, 8, false, 8},     {300, 0, 8, false, 10},  {4095, 0, 16, false, 12}, {5000, 0, 16, false, 14},
      {40000, 0, 16, false, 16}, {300, 12, 16, true, 12},  // the reader's significant bits win
      {300, 0, 8, true, 8},                                // a reader of 8-bit samples means 8 bits
      {300, 0, 16, true, 10},
  };
  // In the TIFF cases the result is the smallest even bit count that holds the largest sample: 300
  // needs 9 bits and gives 10, and 5000 needs 13 and gives 14. A reader's nonzero significant bits
  // are used as they stand, and a reader's 8-bit samples give 8.
  for (const auto& c : cases) {
    TFakeImageFiles files;
    // The second position's 60000 samples never raise the result, so only the first plane decides
    // here.
    TFakeImage image = Stack({0, 60000});
    // Position 0, channel 0, sample 5.
    image.Planes[0][0][5] = c.largest;
    image.SignificantBits = c.significantBits;
    image.BitsPerSample = c.bitsPerSample;
    TImageSet set(files.Formats());
    set.OpenFiles({c.viaReader ? files.AddReaderFile("x.czi", image) : files.AddTiff("x.tif", image)});
    EXPECT_EQ(set.DisplayBits(), c.displayBits) << c.largest << " " << c.significantBits;
  }
}

TEST(OpenFiles, SizeMismatchLeavesTheSetClosed) {
  TFakeImageFiles files;
  const std::string small = files.AddTiff("small.tif", Stack({1}, 4, 3));
  // 5 × 3 against the 4 × 3 of small.tif.
  const std::string wide = files.AddTiff("wide.tif", Stack({1}, 5, 3));
  TImageSet set(files.Formats());
  // Opening a set first shows that the mismatch below closes it, unlike the unreadable-files case.
  set.OpenFiles({small});
  try {
    set.OpenFiles({small, wide});
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Error: Image must have the same dimension.");
  }
  EXPECT_FALSE(set.IsOpen());
  EXPECT_EQ(set.ChannelCount(), 0);
  EXPECT_EQ(set.Channels().Count(), 0);
  EXPECT_TRUE(set.Frames().empty());
  // A closed set reports -1 as its current frame and 0 as its width.
  EXPECT_EQ(set.CurrentFrame(), -1);
  EXPECT_EQ(set.ImageWidth(), 0);

  // A set that fails later, on its first plane, is closed as well.
  TFakeImage broken = Stack({1, 2});
  // Position 0 is left with no channel plane, so the file is described without trouble and only
  // the load of the first plane fails.
  broken.Planes[0].clear();
  try {
    set.OpenFiles({files.AddTiff("broken.tif", broken)});
    FAIL() << "no error";
  } catch (const Exception& error) {
    // rfind from position 0 returns 0 only when the message begins with this text.
    EXPECT_EQ(std::string(error.what()).rfind("Failed to open file.", 0), 0u) << error.what();
  }
  EXPECT_FALSE(set.IsOpen());
  EXPECT_TRUE(set.Frames().empty());

  // A set closed by an error can be opened again.
  set.OpenFiles({small});
  EXPECT_TRUE(set.IsOpen());
}

TEST(LoadPlane, CountsTheHistogramAndKeepsTheReaderOpen) {
  TFakeImageFiles files;
  TFakeImage image;
  image.Width = 3;
  image.Height = 2;
  image.ChannelNames = {"DAPI", "EGFP"};
  // Two positions of two channels. Position 0's DAPI plane {5, 5, 9, 0, 7, 5} holds value 5 three
  // times, 0 once, a minimum of 0 and a maximum of 9.
  image.Planes = {{{5, 5, 9, 0, 7, 5}, {0, 0, 0, 0, 0, 0}}, {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 70}}};
  const std::string first = files.AddReaderFile("one.czi", image);
  const std::string second = files.AddReaderFile("two.czi", image);

  TImageSet set(files.Formats());
  set.OpenFiles({first, second});
  // Two reader files of two channels each give four channels in a row; channels 2 and 3 come from
  // two.czi.
  ASSERT_EQ(set.ChannelCount(), 4);
  const TChannelData& data = set.Frames()[0].ChannelData[0];
  EXPECT_EQ(data.Histogram[5], 3u);
  EXPECT_EQ(data.Histogram[0], 1u);
  EXPECT_EQ(data.MinValue, 0);
  EXPECT_EQ(data.MaxValue, 9);
  const TChannelData& zeros = set.Frames()[0].ChannelData[1];
  EXPECT_EQ(zeros.MinValue, 0);
  EXPECT_EQ(zeros.MaxValue, 0);

  // The plane reader is reopened only when the file changes.
  EXPECT_EQ(files.ReadersCreated(), 2 + 1);  // one per description, one kept for planes
  EXPECT_EQ(files.ReaderOpens(), 2 + 2);     // two describing opens, then one per file
  // Frame 1 reads channels 0 to 3. The plane reader was last on two.czi, so it reopens one.czi and
  // then two.czi: two more opens.
  set.GoToFrame(1);
  EXPECT_EQ(files.ReaderOpens(), 4 + 2);
  EXPECT_EQ(set.Frames()[1].ChannelData[3].MinValue, 2);
  EXPECT_EQ(set.Frames()[1].ChannelData[3].MaxValue, 70);
  // Channel 1 lives in one.czi while the reader is still on two.czi, so it reopens once.
  set.LoadPlane(1, 1);
  EXPECT_EQ(files.ReaderOpens(), 6 + 1);  // back to the first file

  EXPECT_TRUE(set.SetChannelBackground(3, 40));
  EXPECT_EQ(set.Frames()[1].ChannelData[3].Background, 40);
  // Reloading the plane resets the background set just before to 0.
  set.LoadPlane(3, 1);
  EXPECT_EQ(set.Frames()[1].ChannelData[3].Background, 0);
}

TEST(LoadPlane, AnUnreadablePlaneRaisesNamingItAndLeavesTheOthers) {
  TFakeImageFiles files;
  TFakeImage image;
  image.Width = 3;
  image.Height = 2;
  image.ChannelNames = {"DAPI", "EGFP"};
  image.Planes = {{test::FilledPlane(image, 1), test::FilledPlane(image, 2)},
                  {test::FilledPlane(image, 3), {}}};  // position 2's EGFP is damaged
  const std::string path = files.AddReaderFile("damaged.czi", image);
  TImageSet set(files.Formats());
  set.OpenFiles({path});
  try {
    set.GoToFrame(1);
    FAIL() << "no error";
  } catch (const ESciImageReaderError& error) {
    // Channel and position are counted from 1, and the channel's name is included.
    EXPECT_EQ(std::string(error.what()),
              "Failed to open file. The plane of channel 2 (EGFP) at position 2 of \"" + path + "\" cannot be read.");
  }
  // The current frame has already moved to 1 when the load fails.
  EXPECT_EQ(set.CurrentFrame(), 1);
  // Planes read before the failing one keep their data.
  EXPECT_EQ(set.Frames()[1].ChannelData[0].RawPlane, test::FilledPlane(image, 3));
  EXPECT_TRUE(set.Frames()[1].ChannelData[1].RawPlane.empty());  // never shown as zeros
  EXPECT_EQ(set.Frames()[0].ChannelData[1].RawPlane, test::FilledPlane(image, 2));
  // The failed plane stays empty, so preparing the frame again reads it again and fails again.
  EXPECT_THROW(set.PrepareFrame(1), ESciImageReaderError);  // asked again, the same answer

  // TIFF stacks say the same.
  TFakeImage stack = Stack({1, 2});
  // Position 2 loses its only channel plane.
  stack.Planes[1].clear();
  const std::string tiff = files.AddTiff("stack.tif", stack);
  set.OpenFiles({tiff});
  try {
    set.GoToFrame(1);
    FAIL() << "no error";
  } catch (const ESciImageReaderError& error) {
    // The channel's name is the file name's suffix, here from the temporary folder's name.
    EXPECT_EQ(std::string(error.what()), "Failed to open file. The plane of channel 1 (" + set.Channels()[0].Name +
                                             ") at position 2 of \"" + tiff + "\" cannot be read.");
  }
}

TEST(OpenFiles, ReaderWarningsReachTheSinkWithTheFileName) {
  TFakeImageFiles files;
  TFakeImage image = Stack({1, 2});
  image.Warnings = {"\"uiWidth\" is not signed."};
  const std::string path = files.AddReaderFile("warned.czi", image);
  std::vector<std::string> warnings;
  TImageSet set(files.Formats());
  set.SetReportSink([&](const std::string& text) { warnings.push_back(text); });
  set.OpenFiles({path});
  // Once when the file is described, once when the plane reader opens it.
  EXPECT_EQ(warnings, (std::vector<std::string>(2, "warned.czi: \"uiWidth\" is not signed.")));
}

TEST(LoadPlane, ShortPlanesArePaddedToTheImageSize) {
  TFakeImageFiles files;
  TFakeImage image = Stack({4});
  // The plane has 5 samples where a 4 × 3 image needs 12. The 7 padding samples are 0, which is
  // why Histogram[0] is 7.
  image.Planes[0][0].resize(5);
  TImageSet set(files.Formats());
  set.OpenFiles({files.AddTiff("short.tif", image)});
  EXPECT_EQ(set.Frames()[0].ChannelData[0].RawPlane.size(), 12u);
  EXPECT_EQ(set.Frames()[0].ChannelData[0].Histogram[0], 7u);
}

// Seven frames, every plane loaded, every frame with a cell and with processed and mask planes.
struct Trimming : ::testing::Test {
  TFakeImageFiles files;
  // Declared after files, so files already exists when its formats are passed in here.
  TImageSet set{files.Formats()};
  int measurements = 0;
  int aboveLimitFor = 0;  // measurements that report too much memory

  void SetUp() override {
    set.SetResidentSetSource(
        [this] { return ++measurements <= aboveLimitFor ? kWorkingSetLimit + 1 : kWorkingSetLimit; });
    set.OpenFiles({files.AddTiff("seven.tif", Stack({1, 2, 3, 4, 5, 6, 7}))});
    for (int32_t f = 0; f < 7; ++f) {
      set.LoadPlane(0, f);
      TFrame& frame = test::TImageSetAccess::Frames(set)[static_cast<size_t>(f)];
      frame.AddCell(test::PlainCell());
      // Planes of 12 and 3 samples are enough for the tests to see whether each plane is present.
      frame.ChannelData[0].ProcessedPlane.assign(12, 1);
      frame.ChannelData[0].MaskPlane.assign(3, 1);
    }
  }

  // Which of processed, raw and mask planes each frame still holds, as "PRM" letters or "-".
  std::string Planes() const {
    std::string text;
    for (const auto& frame : set.Frames()) {
      const TChannelData& data = frame.ChannelData[0];
      text += data.ProcessedPlane.empty() ? '-' : 'P';
      text += data.RawPlane.empty() ? '-' : 'R';
      text += data.MaskPlane.empty() ? '-' : 'M';
      text += ' ';
    }
    return text;
  }

  void Prepare(int above, int32_t frame) {
    // Resets the count so each call starts with a fresh run of over-limit readings.
    measurements = 0;
    aboveLimitFor = above;
    set.PrepareFrame(frame);
  }
};

TEST_F(Trimming, FreesProcessedThenRawThenMaskPlanesOfDistantFrames) {
  // Current frame 0, requested frame 4: frames 2 and 6 are at distance >= 2 from both.
  Prepare(0, 4);
  EXPECT_EQ(Planes(), "PRM PRM PRM PRM PRM PRM PRM ");
  Prepare(1, 4);
  // Each over-limit reading frees one more kind of plane in the distant frames, in the order
  // processed, raw, mask.
  EXPECT_EQ(Planes(), "PRM PRM -RM PRM PRM PRM -RM ");
  Prepare(2, 4);
  EXPECT_EQ(Planes(), "PRM PRM --M PRM PRM PRM --M ");
  Prepare(3, 4);
  EXPECT_EQ(Planes(), "PRM PRM --- PRM PRM PRM --- ");
  // After the third kind is freed, no fourth reading is taken.
  EXPECT_EQ(measurements, 3);

  // A freed raw plane is read again when its frame is prepared.
  Prepare(0, 2);
  // Stack values run 1 to 7, so frame 2's raw plane holds 3 again after it is read back.
  EXPECT_EQ(set.Frames()[2].ChannelData[0].RawPlane.front(), 3);
}

TEST_F(Trimming, FramesWithoutCellsLoseDerivedPlanes) {
  test::TImageSetAccess::Frames(set)[5].DeleteLastCell();
  // With no reading over the limit, only frame 5, which has no cell, loses its processed and mask
  // planes; its raw plane stays.
  Prepare(0, 0);
  EXPECT_EQ(Planes(), "PRM PRM PRM PRM PRM -R- PRM ");
}

TEST(ImageSet, SlotsAndAlgorithmsFromChannelNamesAcrossOpenings) {
  TFakeImageFiles files;
  TFakeImage image = Stack({1});
  image.ChannelNames = {"DAPI", "EGFP", "mCherry"};
  image.Planes[0] = {test::FilledPlane(image, 1), test::FilledPlane(image, 2), test::FilledPlane(image, 3)};
  image.PixelSize = 0.645e-6;
  const std::string path = files.AddReaderFile("cells.czi", image);

  TImageSet set(files.Formats());
  set.OpenFiles({path});
  // From the names DAPI, EGFP and mCherry the first three slots get EGFP, mCherry and DAPI; -1
  // leaves the other slots empty.
  EXPECT_EQ(set.Slots().SlotChannel, (std::array<int32_t, kColorSlotCount>{1, 2, 0, -1, -1, -1, -1}));
  EXPECT_EQ(set.Channels().Algorithm(0), daNucleus);
  // 0.645e-6 m per pixel is shown as 0.6450 µm with four decimals.
  EXPECT_EQ(set.SizeText(), "4 × 3; 0.6450 µm/px");

  EXPECT_FALSE(set.SetSlotChannel(csRed, 3));  // index equal to the channel count
  EXPECT_TRUE(set.SetSlotChannel(csRed, 1));
  EXPECT_TRUE(set.SetSlotChannel(csGreen, 2));
  EXPECT_TRUE(set.SetSlotVisible(csGreen, false));
  EXPECT_TRUE(set.SetChannelAlgorithm(0, daNone));
  EXPECT_TRUE(set.SetChannelAlgorithm(2, daNucleus));
  // Setting a value that is already set returns false, so the return value tells whether anything
  // changed.
  EXPECT_FALSE(set.SetChannelAlgorithm(2, daNucleus));
  EXPECT_FALSE(set.SetChannelAlgorithm(3, daNucleus));

  // Reopening remembers the user's choices and restores visibility.
  set.OpenFiles({path});
  EXPECT_EQ(set.LastSlotNames()[csRed], "EGFP");
  // The channel names are stored upper-cased, here "MCHERRY".
  EXPECT_EQ(set.LastAlgorithmChannels()[daNucleus], "MCHERRY");
  // The slots follow the remembered names rather than the defaults from the channel names, and
  // green is visible again.
  EXPECT_EQ(set.Slots().SlotChannel, (std::array<int32_t, kColorSlotCount>{2, 1, 0, -1, -1, -1, -1}));
  EXPECT_TRUE(set.Slots().SlotVisible[csGreen]);
  EXPECT_EQ(set.Channels().Algorithm(0), daNone);
  EXPECT_EQ(set.Channels().Algorithm(2), daNucleus);
}

TEST(ImageSet, SetContrastClampsAndReportsChanges) {
  TImageSet set;
  EXPECT_DOUBLE_EQ(set.Contrast(), 0.01);
  EXPECT_FALSE(set.SetContrast(0.01));
  EXPECT_TRUE(set.SetContrast(1.5));
  EXPECT_DOUBLE_EQ(set.Contrast(), 0.999);
  EXPECT_TRUE(set.SetContrast(-5));
  EXPECT_DOUBLE_EQ(set.Contrast(), -0.001);
  // Negative values are clamped to -0.001 and the contrast already holds that value, so the Full
  // range value counts as no change.
  EXPECT_FALSE(set.SetContrast(-1.0 / 10000));  // the "Full range" item
}

}  // namespace
}  // namespace orbelin
