// The document's display state: filled from the open images, written into a
// saved PNG, and put back when that PNG is opened.
#include <gtest/gtest.h>

#include "DocumentSupport.h"
#include "document/CropWindowLink.h"
#include "document/DocumentStateTarget.h"
#include "document/PictureFile.h"
#include "fixtures/PngFiles.h"

namespace orbelin {
namespace {

using Strings = std::vector<std::string>;

// Stands in for the crop window: records what the document asks of it.
class TFakeCropLink : public TCropWindowLink {
public:
  std::optional<TCropDisplay> Crop;  // the window's values while it exists
  Strings Calls;
  int ImagesReplacedCount = 0;

  std::optional<TCropDisplay> CropDisplay() const override { return Crop; }
  void ImagesReplaced() override { ++ImagesReplacedCount; }
  void PrepareCropWindow() override {
    Calls.push_back("prepare");
    if (!Crop) Crop = TCropDisplay{};
  }
  void BeginCropChange() override { Calls.push_back("begin"); }
  void EndCropChangeAndShow() override { Calls.push_back("end"); }
  void SetCropCentreX(int32_t value) override { Set("x", Crop->CentreX, value); }
  void SetCropCentreY(int32_t value) override { Set("y", Crop->CentreY, value); }
  void SetCropWidth(int32_t value) override { Set("w", Crop->Width, value); }
  void SetCropHeight(int32_t value) override { Set("h", Crop->Height, value); }
  void SetCropRotation(int32_t value) override { Set("r", Crop->Rotation, value); }
  void SetScaleBarOn(bool on) override {
    Calls.push_back(on ? "bar on" : "bar off");
    Crop->ScaleBarOn = on;
  }
  void SetScaleBarMicrons(int32_t value) override { Set("um", Crop->ScaleBarMicrons, value); }
  void SetScaleBarPixels(int32_t value) override { Set("px", Crop->ScaleBarPixels, value); }

private:
  void Set(const std::string& name, int32_t& field, int32_t value) {
    Calls.push_back(name + " " + std::to_string(value));
    field = value;
  }
};

std::string FileLine(const std::string& path) { return "File=" + ScramblePath(path) + "\n"; }

TBgrImage SmallPicture() { return {2, 2, std::vector<uint8_t>(12, 77)}; }

struct DocumentDisplayState : ::testing::Test, test::TDocumentFixture {
  TFakeCropLink crop;

  DocumentDisplayState() { document.SetCropWindowLink(&crop); }

  // Two channels of 40 × 30 samples over three positions; channel c climbs
  // from 1000 × (c + 1) + 100 × position along the rows.
  std::string AddTwoChannels(const std::string& name) {
    test::TFakeImage image;
    image.Width = 40;
    image.Height = 30;
    image.ChannelNames = {"GFP", "RFP"};
    for (int f = 0; f < 3; ++f) {
      std::vector<TWordDynArray> planes;
      for (int c = 0; c < 2; ++c) {
        TWordDynArray plane(40 * 30);
        for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint16_t>(1000 * (c + 1) + 100 * f + i);
        planes.push_back(plane);
      }
      image.Planes.push_back(planes);
    }
    return files.AddReaderFile(name, image);
  }

  // A picture file the fake formats open as one 4 × 3 channel, written as a real PNG carrying state.
  std::string AddPng(const std::string& name, const std::optional<std::string>& state) {
    test::TFakeImage picture;
    picture.Planes = {{test::FilledPlane(picture, 9)}};
    const std::string path = files.AddTiff(name, picture);
    SavePng(path, SmallPicture(), state);
    return path;
  }

  void EmptyAllSlots() {
    for (int s = 0; s < kColorSlotCount; ++s) document.SetSlotChannel(static_cast<TColorSlot>(s), -1);
  }
};

TEST_F(DocumentDisplayState, TextHoldsWhatTheViewShows) {
  const std::string file = AddTwoChannels("a.czi");
  document.OpenFiles({file});
  EmptyAllSlots();
  document.SetSlotChannel(csGreen, 0);
  document.SetSlotChannel(csRed, 1);
  EXPECT_EQ(document.DisplayStateText(false),
            "File=" + ScramblePath(file) + "\nFrame=0\nContrast=10\nGreen=0\nGreen.Visible=1\nRed=1\nRed.Visible=1");

  document.GoToFrame(2);
  document.SetContrast(0.0005);
  document.SetChannelDisplay(1, {false, 100, 500, 0.8});
  document.SetSlotVisible(csRed, false);
  document.SetSlotChannel(csGray, 0);
  const std::string lines = "File=" + ScramblePath(file) +
                            "\nFrame=2\nContrast=0.5\nChannel-1.Min=100\nChannel-1.Max=500\nChannel-1.Gamma=800\n"
                            "Green=0\nGreen.Visible=1\nRed=1\nRed.Visible=0\nGray=0\nGray.Visible=1";
  // The crop lines come only from the crop window's own save, and only while it exists.
  EXPECT_EQ(document.DisplayStateText(true), lines);
  crop.Crop = TCropDisplay{300, 200, 120, 80, 4510, true, 10, 5};
  EXPECT_EQ(document.DisplayStateText(false), lines);
  EXPECT_EQ(document.DisplayStateText(true), lines +
                                                 "\nCenter.X=300\nCenter.Y=200\nWidth=120\nHeight=80\nAngle=45.1\n"
                                                 "Scalebar Size=10\nScalebar Width=5");
}

TEST_F(DocumentDisplayState, SavedPngReopensTheImageWithTheSameView) {
  const std::string file = AddTwoChannels("a.czi");
  document.OpenFiles({file});
  EXPECT_EQ(crop.ImagesReplacedCount, 1);
  document.GoToFrame(1);
  document.SetContrast(0.002);
  document.SetChannelDisplay(0, {false, 1500, 2500, 0.5});
  document.SetChannelDisplay(1, {false, 2000, 3000, 2.25});
  EmptyAllSlots();
  document.SetSlotChannel(csMagenta, 1);
  document.SetSlotChannel(csGray, 0);
  document.SetSlotVisible(csGray, false);
  crop.Crop = TCropDisplay{20, 15, 60, 55, 9000, true, 20, 3};
  const TBgrImage saved = document.Picture();
  const TColorSlots slots = document.Slots();
  const std::string png = files.Dir().File("Saved.PNG");  // the extension counts in any case
  SavePng(png, saved, document.DisplayStateText(true));

  document.CloseImages();
  crop = TFakeCropLink{};
  document.OpenFiles({png});
  EXPECT_EQ(document.FirstFileName(), file);
  EXPECT_EQ(document.CurrentFrame(), 1);
  EXPECT_DOUBLE_EQ(document.Contrast(), 0.002);
  EXPECT_EQ(document.ChannelDisplay(0), (TChannelDisplay{false, 1500, 2500, 0.5}));
  EXPECT_EQ(document.ChannelDisplay(1), (TChannelDisplay{false, 2000, 3000, 2.25}));
  EXPECT_EQ(document.Slots().SlotChannel, slots.SlotChannel);
  EXPECT_EQ(document.Slots().SlotVisible, slots.SlotVisible);
  EXPECT_EQ(document.Picture().Pixels, saved.Pixels);
  EXPECT_EQ(crop.Calls,
            (Strings{"prepare", "begin", "x 20", "y 15", "w 60", "h 55", "r 9000", "bar on", "um 20", "px 3", "end"}));
  // Opened once by the restore: the crop window was rebound once, before its values came.
  EXPECT_EQ(crop.ImagesReplacedCount, 1);
}

TEST_F(DocumentDisplayState, RangesComeBackMinFirstAndClamped) {
  const std::string file = AddTwoChannels("a.czi");
  document.OpenFiles({file});
  TDocumentStateTarget target(document, nullptr);
  const TChannelDisplay shown = target.ShownDisplay(0);
  ASSERT_TRUE(document.ChannelDisplay(0).UseGlobal);
  ASSERT_GT(shown.Min, 1000);  // the global cut-off of 1000 .. 2199
  ASSERT_LT(shown.Max, 2200);

  struct TCase {
    std::string lines;
    TChannelDisplay expected;
  };
  const TCase cases[] = {
      // A saved range above the shown one comes back whole: Min pushes Max up, then Max is set.
      {"Channel-0.Min=30000\nChannel-0.Max=50000", {false, 30000, 50000, 1}},
      // The order of the lines does not matter.
      {"Channel-0.Max=50000\nChannel-0.Min=30000", {false, 30000, 50000, 1}},
      // A Max alone below the shown Min is clamped against it.
      {"Channel-0.Max=5", {false, shown.Min, shown.Min + 1, 1}},
      // Out of range values end at the ends; a damaged pair keeps Min < Max.
      {"Channel-0.Min=70000\nChannel-0.Max=-3", {false, 65534, 65535, 1}},
      {"Channel-0.Min=900\nChannel-0.Max=700\nChannel-0.Gamma=2500", {false, 900, 901, 2.5}},
  };
  for (const TCase& c : cases) {
    const std::string png = AddPng("state.png", FileLine(file) + c.lines);
    document.OpenFiles({png});
    EXPECT_EQ(document.ChannelDisplay(0), c.expected) << c.lines;
    EXPECT_TRUE(document.ChannelDisplay(1).UseGlobal) << "a channel without lines follows the global contrast";
  }
}

TEST_F(DocumentDisplayState, SlotsNotNamedOrNamingMissingChannelsAreEmptied) {
  const std::string file = AddTwoChannels("a.czi");
  const std::string png = AddPng("state.png", FileLine(file) + "Red=3\nBlue=1\nBlue.Visible=0\nGreen=-7\nGray=x");
  document.OpenFiles({png});
  EXPECT_EQ(document.FirstFileName(), file);
  EXPECT_EQ(document.Slots().SlotChannel, (std::array<int32_t, kColorSlotCount>{-1, -1, 1, -1, -1, -1, -1}));
  EXPECT_FALSE(document.Slots().SlotVisible[csBlue]);
}

TEST_F(DocumentDisplayState, PngsThatCannotBeRestoredOpenAsPictures) {
  const std::string file = AddTwoChannels("a.czi");
  const std::string plain = AddPng("plain.png", std::nullopt);
  const std::string self = files.Dir().File("self.png");
  AddPng("self.png", FileLine(self) + "Frame=2");
  const std::string a = files.Dir().File("a.png");
  const std::string b = AddPng("b.png", FileLine(a) + "Frame=1");
  AddPng("a.png", FileLine(b) + "Gray=0");
  const std::string gone = AddPng("gone.png", FileLine(files.Dir().File("missing.czi")));
  const std::string junk = AddPng("junk.png", FileLine(files.AddJunk("junk.czi")));

  for (const std::string& png : {plain, self, gone, junk}) {
    document.OpenFiles({file});
    document.OpenFiles({png});
    EXPECT_EQ(document.FirstFileName(), png);
    EXPECT_EQ(document.ChannelCount(), 1);
  }
  // The unreadable file named by the state: the reason reaches the status bar.
  ASSERT_FALSE(observer.texts.empty());
  EXPECT_NE(observer.texts.back().find("junk.czi"), std::string::npos) << observer.texts.back();

  // a names b, whose state names a: b opens as a picture, and a's state is put on it.
  for (int round = 0; round < 2; ++round) {
    document.OpenFiles({a});
    EXPECT_EQ(document.FirstFileName(), b);
    EXPECT_EQ(document.Slots().SlotChannel[csGray], 0);
  }
  // Two PNGs at once never restore.
  document.OpenFiles({b, a});
  EXPECT_EQ(document.FirstFileName(), b);
  EXPECT_EQ(document.ChannelCount(), 2);
}

TEST_F(DocumentDisplayState, CompressedStateRestores) {
  const std::string file = AddTwoChannels("a.czi");
  const std::string png = files.Dir().File("z.png");
  ASSERT_TRUE(fixtures::WriteZtxtPng(png, FileLine(file) + "Frame=2\nGreen=1"));
  document.OpenFiles({png});
  EXPECT_EQ(document.FirstFileName(), file);
  EXPECT_EQ(document.CurrentFrame(), 2);
  EXPECT_EQ(document.Slots().SlotChannel[csGreen], 1);
}

TEST_F(DocumentDisplayState, CropWindowIsToldOfEveryOpenAndClose) {
  document.OpenFiles({AddTwoChannels("a.czi")});
  document.CloseImages();
  EXPECT_EQ(crop.ImagesReplacedCount, 2);
  document.SetCropWindowLink(nullptr);
  document.OpenFiles({AddPng("b.png", std::nullopt)});
  EXPECT_EQ(crop.ImagesReplacedCount, 2);
}

}  // namespace
}  // namespace orbelin
