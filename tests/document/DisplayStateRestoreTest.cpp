/*
 * Tests how ApplyDisplayState turns parsed state text into a fixed sequence of calls on a
 * TDisplayStateTarget, and how RestoreDisplayState chains through PNGs whose embedded state names
 * other files. The recording target logs each call in order and clamps panel ranges the way the
 * histogram window does. It can also throw on one chosen call, which lets the tests check that
 * every bracket still closes. The tests check call order inside the display and view brackets, Min
 * before Max, slots that get emptied, failure when the file or its channels are missing, and how
 * cycles between PNGs are stopped with TRestoreVisits.
 */
#include "document/DisplayStateRestore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "document/PictureFile.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

// Records every call; the panels clamp as the histogram window's do (Min to
// [0, Max - 1], Max to [Min + 1, 65535]).
class TFakeTarget : public TDisplayStateTarget {
public:
  // A path listed here counts as existing for FileExists, and opening it gives this many channels.
  std::map<std::string, int32_t> ChannelsOf;  // what opening each path gives
  // Every call in the order made; tests compare it whole or count entries in it.
  std::vector<std::string> Calls;
  struct TPanel {
    int32_t Min = 0, Max = 1000;
    double Gamma = 1;
  };
  // One panel per channel, reset to Min 0, Max 1000 and Gamma 1 by each plain open.
  std::vector<TPanel> Panels;
  // Starts with each slot naming a different channel, so a test can see which slots a restore
  // rewrote; an emptied slot becomes -1.
  std::array<int32_t, kColorSlotCount> Slots{0, 1, 2, 3, 4, 5, 6};
  bool HistogramWindow = true;
  // Each Begin raises a depth and each End lowers it, so both are 0 once every bracket has closed,
  // even after an exception.
  int DisplayDepth = 0, ViewDepth = 0;
  std::function<void(const std::string&)> OnOpen;  // replaces the plain open
  // When not empty, the call with exactly this text is recorded and then throws.
  std::string ThrowOn;

  // Falls back to the base check so real files, such as the PNGs written into the temp dir, exist
  // too.
  bool FileExists(const std::string& path) const override {
    return ChannelsOf.contains(path) || TDisplayStateTarget::FileExists(path);
  }
  void BeginDisplayUpdate() override { Call("BeginDisplay"), ++DisplayDepth; }
  void EndDisplayUpdate() override {
    EXPECT_EQ(ViewDepth, 0) << "the view bracket closes first";
    Call("EndDisplay"), --DisplayDepth;
  }
  void BeginViewUpdate() override { Call("BeginView"), ++ViewDepth; }
  void EndViewUpdate() override { Call("EndView"), --ViewDepth; }
  void OpenFile(const std::string& path) override {
    Call("Open " + path);
    // With OnOpen set, the channel count and panels are left for it to set, for example through
    // OpenAsPicture.
    if (OnOpen) return OnOpen(path);
    // A path not in ChannelsOf opens with no channels.
    count_ = ChannelsOf.contains(path) ? ChannelsOf[path] : 0;
    Panels.assign(static_cast<size_t>(count_), TPanel{});
  }
  int32_t ChannelCount() const override { return count_; }
  void GoToFrame(int32_t frame) override { Call("Frame " + std::to_string(frame)); }
  // std::to_string prints six decimals, hence "Contrast 0.000500" in the expected list.
  void SetContrast(double fraction) override { Call("Contrast " + std::to_string(fraction)); }
  bool HasHistogramPanels() const override { return HistogramWindow; }
  void SetDisplayMin(int32_t channel, int32_t value) override {
    TPanel& panel = Panels.at(static_cast<size_t>(channel));
    // Clamped against the current Max, so the result depends on whether Min or Max is applied
    // first.
    panel.Min = std::clamp(value, 0, panel.Max - 1);
    Call("Min " + std::to_string(channel));
  }
  void SetDisplayMax(int32_t channel, int32_t value) override {
    TPanel& panel = Panels.at(static_cast<size_t>(channel));
    panel.Max = std::clamp(value, panel.Min + 1, 65535);
    Call("Max " + std::to_string(channel));
  }
  void SetGamma(int32_t channel, double gamma) override {
    Panels.at(static_cast<size_t>(channel)).Gamma = gamma;
    Call("Gamma " + std::to_string(channel));
  }
  // Not logged; tests compare the Slots array directly.
  void SetSlotChannel(int slot, int32_t channel) override { Slots[static_cast<size_t>(slot)] = channel; }
  void SetSlotVisible(int slot, bool visible) override {
    Call(std::string(kColorSlotNames[static_cast<size_t>(slot)]) + (visible ? " shown" : " hidden"));
  }
  void PrepareCropWindow() override { Call("PrepareCrop"); }
  void BeginCropChange() override { Call("BeginCrop"); }
  void EndCropChangeAndShow() override { Call("EndCropAndShow"); }
  void SetCropCentreX(int32_t value) override { Call("CentreX " + std::to_string(value)); }
  void SetCropCentreY(int32_t value) override { Call("CentreY " + std::to_string(value)); }
  void SetCropWidth(int32_t value) override { Call("Width " + std::to_string(value)); }
  void SetCropHeight(int32_t value) override { Call("Height " + std::to_string(value)); }
  void SetCropRotation(int32_t value) override { Call("Rotation " + std::to_string(value)); }
  void SetScaleBarOn(bool on) override { Call(on ? "ScaleBar on" : "ScaleBar off"); }
  void SetScaleBarMicrons(int32_t value) override { Call("Microns " + std::to_string(value)); }
  void SetScaleBarPixels(int32_t value) override { Call("Pixels " + std::to_string(value)); }

  void OpenAsPicture() { count_ = 1, Panels.assign(1, TPanel{}); }

private:
  int32_t count_ = 0;
  void Call(const std::string& call) {
    Calls.push_back(call);
    // Recorded before throwing, so the failing call is still the last matching entry in Calls.
    if (!ThrowOn.empty() && call == ThrowOn) throw std::runtime_error("failed: " + call);
  }
};

// Reads with a point as the decimal separator.
TSavedDisplayState Read(const std::string& text) { return ReadDisplayStateText(text, "."); }

// The path is stored scrambled, as DisplayStateText writes it.
std::string FileLine(const std::string& path) { return "File=" + ScramblePath(path) + "\n"; }

TEST(DisplayStateRestoreTest, AppliesEveryStepInOrderInsideTheBrackets) {
  TFakeTarget target;
  target.ChannelsOf["/data/a.nd2"] = 2;
  // The lines come in a mixed order (Gamma before Max before Min, Green before Red), yet the calls
  // follow one fixed order.
  const bool restored = ApplyDisplayState(
      Read(FileLine("/data/a.nd2") +
           "Frame=3\nContrast=0.5\nChannel-1.Gamma=800\nChannel-1.Max=500\nChannel-1.Min=100\nGreen=1\nRed=0\n"
           "Red.Visible=0\nCenter.X=40\nCenter.Y=30\nAngle=45.1\nScalebar Size=20\nScalebar Width=4"),
      target);
  EXPECT_TRUE(restored);
  // Contrast=0.5 is read as 5 tenths per mille and passed on as 5 / 10000 = 0.0005. Only Red has a
  // Visible line, so only Red gets a visibility call. With no Width or Height lines, the crop gets
  // no Width or Height calls.
  const std::vector<std::string> expected = {
      "BeginDisplay", "BeginView",  "Open /data/a.nd2", "Frame 3",       "Contrast 0.000500",
      "Min 1",        "Max 1",      "Gamma 1",          "Red hidden",    "PrepareCrop",
      "BeginCrop",    "CentreX 40", "CentreY 30",       "Rotation 4510", "ScaleBar on",
      "Microns 20",   "Pixels 4",   "EndCropAndShow",   "EndView",       "EndDisplay"};
  EXPECT_EQ(target.Calls, expected);
  EXPECT_EQ(target.Panels[1].Min, 100);
  EXPECT_EQ(target.Panels[1].Max, 500);
  EXPECT_DOUBLE_EQ(target.Panels[1].Gamma, 0.8);
  // Green=1 and Red=0 are set; every slot the text does not name is emptied to -1.
  EXPECT_EQ(target.Slots, (std::array<int32_t, kColorSlotCount>{1, 0, -1, -1, -1, -1, -1}));
}

TEST(DisplayStateRestoreTest, MinIsAppliedBeforeMaxAndClampedAgainstIt) {
  TFakeTarget target;
  target.ChannelsOf["/a.tif"] = 1;
  ApplyDisplayState(Read(FileLine("/a.tif") + "Channel-0.Max=5000\nChannel-0.Min=3000"), target);
  // Min=3000 comes first and is clamped to the old Max 1000 - 1 = 999; Max=5000 is then applied.
  EXPECT_EQ(target.Panels[0].Min, 999);
  EXPECT_EQ(target.Panels[0].Max, 5000);

  // Without the histogram window the ranges are left alone.
  TFakeTarget noHistogram;
  noHistogram.ChannelsOf["/a.tif"] = 1;
  noHistogram.HistogramWindow = false;
  ApplyDisplayState(Read(FileLine("/a.tif") + "Channel-0.Min=3000\nChannel-0.Max=5000"), noHistogram);
  // With no histogram panels, no Min or Max call is made and the defaults stay.
  EXPECT_EQ(noHistogram.Panels[0].Min, 0);
  EXPECT_EQ(noHistogram.Panels[0].Max, 1000);
}

TEST(DisplayStateRestoreTest, SlotsNamingMissingChannelsAreEmptied) {
  TFakeTarget target;
  target.ChannelsOf["/a.tif"] = 2;
  // With two channels, Red=3 and Blue=-4 are out of range and Gray=x is no number, so all three
  // are emptied; Channel-5 gets no Min call either.
  ApplyDisplayState(Read(FileLine("/a.tif") + "Green=1\nRed=3\nBlue=-4\nGray=x\nChannel-5.Min=3"), target);
  EXPECT_EQ(target.Slots, (std::array<int32_t, kColorSlotCount>{1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(std::count(target.Calls.begin(), target.Calls.end(), "Min 5"), 0);
}

TEST(DisplayStateRestoreTest, NothingHappensWithoutTheNamedFile) {
  TFakeTarget target;
  // If FileExists is false, no bracket is opened at all. Text with no File line fails the same
  // way.
  EXPECT_FALSE(ApplyDisplayState(Read(FileLine("/gone/a.nd2") + "Frame=1"), target));
  EXPECT_TRUE(target.Calls.empty());
  EXPECT_FALSE(ApplyDisplayState(Read("Frame=1"), target));
  EXPECT_TRUE(target.Calls.empty());
}

TEST(DisplayStateRestoreTest, AFileWithoutChannelsClosesTheBracketsAndFails) {
  TFakeTarget target;
  target.ChannelsOf["/a.tif"] = 0;
  EXPECT_FALSE(ApplyDisplayState(Read(FileLine("/a.tif") + "Frame=1"), target));
  // Opening gives zero channels, so nothing after the open is applied; both brackets close and the
  // result is false.
  EXPECT_EQ(target.Calls,
            (std::vector<std::string>{"BeginDisplay", "BeginView", "Open /a.tif", "EndView", "EndDisplay"}));
}

TEST(DisplayStateRestoreTest, ErrorsCloseTheBrackets) {
  TFakeTarget target;
  target.ChannelsOf["/a.tif"] = 1;
  target.ThrowOn = "Width 60";
  // The throw on Width 60 skips Height, yet EndCropAndShow, EndView and EndDisplay still run, in
  // that order.
  EXPECT_THROW(ApplyDisplayState(Read(FileLine("/a.tif") + "Center.X=1\nWidth=60\nHeight=70"), target),
               std::runtime_error);
  EXPECT_EQ(target.DisplayDepth, 0);
  EXPECT_EQ(target.ViewDepth, 0);
  const std::vector<std::string> tail(target.Calls.end() - 4, target.Calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Width 60", "EndCropAndShow", "EndView", "EndDisplay"}));

  // A crop without a scale bar size turns the bar off.
  TFakeTarget noBar;
  noBar.ChannelsOf["/a.tif"] = 1;
  // Scalebar Width alone is not applied once the bar is off.
  ApplyDisplayState(Read(FileLine("/a.tif") + "Center.X=1\nScalebar Width=3"), noBar);
  EXPECT_EQ(std::count(noBar.Calls.begin(), noBar.Calls.end(), "ScaleBar off"), 1);
  EXPECT_EQ(std::count(noBar.Calls.begin(), noBar.Calls.end(), "Pixels 3"), 0);
}

// Saved PNGs whose states name files; opening a PNG restores its state, as the program does.
class RestoreChainTest : public ::testing::Test {
protected:
  test::TempDir dir;
  TFakeTarget target;
  TRestoreVisits visits;
  int opens = 0;

  // Each open of a PNG first tries to restore that PNG's state; if that fails, it opens as a
  // one-channel picture. The assertion stops an endless chain of restores at ten opens.
  void SetUp() override {
    target.OnOpen = [this](const std::string& path) {
      ASSERT_LT(++opens, 10) << "restores without end";
      // The shared visits set lets a nested restore see which PNGs are still being restored.
      if (path.ends_with(".png") && RestoreDisplayState(path, target, visits)) return;
      target.OpenAsPicture();
    };
  }

  std::string SavePngNaming(const std::string& name, const std::string& named) {
    const std::string path = dir.File(name);
    // The state has a File line naming another path, plus Frame=1 and Green=0.
    SavePng(path, TBgrImage{2, 2, std::vector<uint8_t>(12, 9)}, FileLine(named) + "Frame=1\nGreen=0");
    return path;
  }
};

TEST_F(RestoreChainTest, StateNamingItsOwnPngOpensThePicture) {
  const std::string png = SavePngNaming("self.png", dir.File("self.png"));
  // The state names the PNG itself, so no restore is allowed, nothing is opened and visits stays
  // empty.
  EXPECT_FALSE(MayRestore(visits, png, png));
  EXPECT_FALSE(RestoreDisplayState(png, target, visits));
  EXPECT_EQ(opens, 0);
  EXPECT_TRUE(visits.empty());
}

TEST_F(RestoreChainTest, PngsNamingEachOtherStop) {
  const std::string a = dir.File("a.png");
  const std::string b = SavePngNaming("b.png", a);
  SavePngNaming("a.png", b);
  // a names b, whose state names a, which is being restored: b opens as a picture.
  EXPECT_TRUE(RestoreDisplayState(a, target, visits));
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(target.ChannelCount(), 1);
  EXPECT_TRUE(visits.empty());
  // The same through a relative name of a.
  const std::string relative = dir.File("sub/../a.png");
  std::filesystem::create_directory(dir.Path() / "sub");
  // The sub directory exists, so the relative path through it leads to a; MayRestore still
  // refuses, so keys match by file and not by spelling.
  visits.insert(RestoreVisitKey(a));
  EXPECT_FALSE(MayRestore(visits, b, relative));
}

TEST_F(RestoreChainTest, PngWithoutStateIsNotRestored) {
  const std::string plain = dir.File("plain.png");
  // A nullopt state writes a PNG with no state text, so there is nothing to restore and nothing is
  // opened.
  SavePng(plain, TBgrImage{1, 1, {1, 2, 3}}, std::nullopt);
  EXPECT_FALSE(RestoreDisplayState(plain, target, visits));
  EXPECT_TRUE(target.Calls.empty());
}

}  // namespace
}  // namespace orbelin
