#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/HistogramPanels.h"

namespace orbelin {
namespace {

// count samples at each value from first to last.
std::unique_ptr<THistogram> Flat(int first, int last, uint32_t count = 1) {
  auto h = std::make_unique<THistogram>();
  h->fill(0);
  for (int v = first; v <= last; ++v) (*h)[static_cast<size_t>(v)] = count;
  return h;
}

TCardinalDynArray AsArray(const THistogram& h) { return TCardinalDynArray(h.begin(), h.end()); }

// A 300 × 120 panel over one sample at each of the values 0..1199: the view
// fits four values per column (column x shows value 4x), the plot bottom is 104.
struct HistogramPanelOnData : testing::Test {
  std::unique_ptr<THistogram> source = Flat(0, 1199);
  THistogramPanel panel{0, 300, 120};
  void SetUp() override { panel.SetSource(source.get()); }
};

TEST(HistogramCutOff, PercentilesOfAKnownHistogram) {
  // One sample at each value 1000..10999: n = 10000.
  const TCardinalDynArray h = AsArray(*Flat(1000, 10999));
  const struct {
    double x;
    uint16_t low, high;
  } cases[] = {
      {0, 999, 11000},                             // nothing cut: one beyond each end
      {0.0005, 1074, 10995},                       // 5 off the top, 15 × 5 off the bottom
      {0.001, 1149, 10990},  {0.01, 1999, 10900},  // factor 10 from 0.01 on
      {0.1, 6999, 10000},                          // factor 6 from 0.1 on
  };
  for (const auto& c : cases) {
    const TDisplayRange range = PanelCutOff(h, c.x, 16);
    EXPECT_EQ(range.Low, c.low) << c.x;
    EXPECT_EQ(range.High, c.high) << c.x;
  }
}

TEST(HistogramCutOff, DegenerateRangesKeepMinBelowMax) {
  // All samples 0: the top cut lands on 1.
  EXPECT_EQ(PanelCutOff(AsArray(*Flat(0, 0, 500)), 0.01, 16).Low, 0);
  EXPECT_EQ(PanelCutOff(AsArray(*Flat(0, 0, 500)), 0.01, 16).High, 1);
  // Both cut-offs land on 0 exactly: Max 1.
  TDisplayRange range = PanelCutOff(AsArray(*Flat(0, 0, 1)), 0.999, 16);
  EXPECT_EQ(range.Low, 0);
  EXPECT_EQ(range.High, 1);
  // Both land on 10 (99 samples at 9, two at 11): Min steps down.
  THistogram h{};
  h[9] = 99;
  h[11] = 2;
  range = PanelCutOff(AsArray(h), 0.099, 16);
  EXPECT_EQ(range.Low, 9);
  EXPECT_EQ(range.High, 10);
  // A low cut-off that runs past the high one keeps one value below the top.
  range = PanelCutOff(AsArray(*Flat(0, 99)), 0.5, 16);
  EXPECT_EQ(range.Low, 49);
  EXPECT_EQ(range.High, 50);
  // No samples, and "Full range".
  range = PanelCutOff({}, 0.01, 16);
  EXPECT_EQ(range.Low, 0);
  EXPECT_EQ(range.High, 255);
  range = PanelCutOff(AsArray(*Flat(0, 99)), kFullRangeContrast, 12);
  EXPECT_EQ(range.Low, 0);
  EXPECT_EQ(range.High, 4095);
}

TEST(HistogramPanel, AllZeroChannelShowsMinZeroMaxOne) {
  auto zeros = Flat(0, 0, 4096);
  THistogramPanel panel(0, 300, 120);
  panel.SetSource(zeros.get());
  EXPECT_EQ(panel.DataMin(), 0);
  EXPECT_EQ(panel.DataMax(), 0);
  EXPECT_EQ(panel.Min(), 0);
  EXPECT_EQ(panel.Max(), 1);
  EXPECT_TRUE(panel.UseGlobal());
  EXPECT_TRUE(panel.DisplayLut().empty());
}

TEST(HistogramPanel, ResetViewFitsAndCentresTheData) {
  auto narrow = Flat(1000, 1100);
  THistogramPanel panel(0, 300, 120);
  panel.SetSource(narrow.get());
  EXPECT_EQ(panel.BinsPerColumn(), 1);
  EXPECT_EQ(panel.ViewStart(), 900);  // 101 columns of data in the middle of 300
  EXPECT_FALSE(panel.CanZoomIn());
  EXPECT_TRUE(panel.CanResetZoom());

  auto wide = Flat(0, 1199);
  panel.SetSource(wide.get());
  EXPECT_EQ(panel.BinsPerColumn(), 4);
  EXPECT_EQ(panel.ViewStart(), 0);
  ASSERT_EQ(panel.Binned().size(), 16384u);
  EXPECT_EQ(panel.Binned()[0], 4u);
  EXPECT_EQ(panel.Binned()[300], 0u);
  // Global with the default contrast: 12 off the top, 120 off the bottom.
  EXPECT_EQ(panel.Min(), 119);
  EXPECT_EQ(panel.Max(), 1188);
}

TEST_F(HistogramPanelOnData, ZoomStaysWithinItsLimitsAndKeepsTheMiddle) {
  EXPECT_EQ(panel.SetZoom(1000), hcView);
  EXPECT_EQ(panel.BinsPerColumn(), 64);
  EXPECT_FALSE(panel.CanZoomOut());
  EXPECT_EQ(panel.ZoomOut(), hcNone);
  EXPECT_EQ(panel.BinsPerColumn(), 64);
  EXPECT_EQ(panel.SetZoom(64), hcNone);

  EXPECT_EQ(panel.SetZoom(-5), hcView);
  EXPECT_EQ(panel.BinsPerColumn(), 1);
  // The data 0..1199 was all shown; its middle, 599, stays in the middle.
  EXPECT_EQ(panel.ViewStart(), 599 - 150);
  EXPECT_EQ(panel.ZoomIn(), hcNone);
  EXPECT_EQ(panel.Binned().size(), 65536u);
  EXPECT_EQ(panel.ResetZoom(), hcView);  // back to the data even from one value per column
  EXPECT_EQ(panel.BinsPerColumn(), 4);
  panel.SetZoom(1);

  EXPECT_EQ(panel.ZoomOut(), hcView);
  EXPECT_EQ(panel.BinsPerColumn(), 2);
  EXPECT_EQ(panel.Binned()[10], 2u);
  EXPECT_EQ(panel.ResetZoom(), hcView);
  EXPECT_EQ(panel.BinsPerColumn(), 4);
  EXPECT_EQ(panel.ViewStart(), 0);
}

TEST_F(HistogramPanelOnData, ViewStartAndSizeStayInRange) {
  EXPECT_EQ(panel.SetViewStart(-20), hcNone);  // already at 0
  EXPECT_EQ(panel.SetViewStart(100000), hcView);
  EXPECT_EQ(panel.ViewStart(), 16384 - 300);
  EXPECT_EQ(panel.AfterLastShownValue(), 65536);
  EXPECT_EQ(panel.SetPanelSize(300, 120), hcNone);
  EXPECT_EQ(panel.SetPanelSize(400, 80), hcView);
  EXPECT_EQ(panel.ViewStart(), 16384 - 400);
  EXPECT_EQ(panel.PlotBottom(), 64);
}

TEST_F(HistogramPanelOnData, HitTestFindsMarkersCurveAndPanStrip) {
  panel.SetDisplay(200, 1000, 1);  // min column 50, max column 250, curve y = 104 - 104 t
  const struct {
    int x, y;
    THistogramHit hit;
  } cases[] = {
      {50, -1, hkNone},   {10, 104, hkPan},  {10, 119, hkPan},   {48, 30, hkMin},   {52, 30, hkMin},
      {53, 30, hkNone},   {247, 40, hkNone}, {248, 0, hkMax},    {252, 60, hkMax},  {150, 52, hkGamma},
      {150, 54, hkGamma}, {150, 55, hkNone}, {200, 26, hkGamma}, {100, 26, hkNone}, {260, 52, hkNone},
  };
  for (const auto& c : cases) EXPECT_EQ(panel.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
  // Overlapping markers: the min marker wins.
  panel.SetDisplay(200, 204, 1);
  EXPECT_EQ(panel.HitTest(51, 30), hkMin);
}

TEST_F(HistogramPanelOnData, MarkerDragsStopOneShortOfEachOther) {
  ASSERT_EQ(panel.HitTest(29, 50), hkMin);  // Min 119
  ASSERT_TRUE(panel.BeginDrag(29, 50));
  EXPECT_EQ(panel.DragTo(29, 50), hcNone);  // no move
  EXPECT_EQ(panel.DragTo(100, 50), hcView | hcDisplay);
  EXPECT_EQ(panel.Min(), 400);
  EXPECT_FALSE(panel.UseGlobal());
  panel.DragTo(5000, 50);
  EXPECT_EQ(panel.Min(), 1187);  // Max 1188 - 1
  panel.EndDrag();
  EXPECT_EQ(panel.DragTo(10, 50), hcNone);

  panel.SetDisplay(400, 800, 1);
  ASSERT_TRUE(panel.BeginDrag(200, 10));  // max marker
  EXPECT_EQ(panel.DragKind(), hkMax);
  panel.DragTo(-40, 10);
  EXPECT_EQ(panel.Max(), 401);
  EXPECT_EQ(panel.DisplayLut(), BuildLut(400, 401, 1));
}

TEST_F(HistogramPanelOnData, GammaDragReachesTenAtTheTopAndATenthAtTheBottom) {
  panel.SetDisplay(200, 1000, 1);
  ASSERT_TRUE(panel.BeginDrag(150, 52));
  EXPECT_EQ(panel.DragKind(), hkGamma);
  const struct {
    int x, y;
    double gamma;
  } cases[] = {
      {150, 0, 10},      // top edge
      {150, 78, 0.5},    // t = 0.5 at e = 0.25
      {150, 104, 0.1},   // plot bottom
      {150, 300, 0.1},   // below it
      {151, -30, 10},    // above the top counts as the top
      {150, 26, 2.409},  // ln 0.5 / ln 0.75, to three decimals
      {40, 52, 0.5},     // left of Min: the height itself
      {290, 52, 0.1},    // right of Max: t above 1
  };
  for (const auto& c : cases) {
    panel.DragTo(c.x, c.y);
    EXPECT_DOUBLE_EQ(panel.Gamma(), c.gamma) << c.x << ", " << c.y;
  }
  EXPECT_EQ(panel.Min(), 200);
  EXPECT_EQ(panel.Max(), 1000);
}

TEST_F(HistogramPanelOnData, PanFollowsThePointer) {
  panel.SetZoom(1);
  const int32_t start = panel.ViewStart();
  ASSERT_TRUE(panel.BeginDrag(100, 110));
  EXPECT_EQ(panel.DragKind(), hkPan);
  panel.DragTo(60, 110);
  EXPECT_EQ(panel.ViewStart(), start + 40);
  panel.DragTo(299 + 1000, 110);  // clamped to the last column
  EXPECT_EQ(panel.ViewStart(), start - 199);
}

TEST_F(HistogramPanelOnData, SettersKeepMinBelowMax) {
  panel.SetDisplay(5000, 9000, 2);  // wholly above the current range
  EXPECT_EQ(panel.Min(), 5000);
  EXPECT_EQ(panel.Max(), 9000);
  EXPECT_EQ(panel.SetDisplayMax(3), hcView | hcDisplay);
  EXPECT_EQ(panel.Max(), 5001);
  EXPECT_EQ(panel.SetDisplayMin(70000), hcNone);  // Max - 1 is where it is
  EXPECT_EQ(panel.SetDisplayMax(70000), hcView | hcDisplay);
  EXPECT_EQ(panel.Max(), 65535);
  EXPECT_EQ(panel.SetGamma(0), hcNone);
  EXPECT_EQ(panel.SetGamma(2), hcNone);
  EXPECT_DOUBLE_EQ(panel.Gamma(), 2);
  panel.SetDisplay(70000, 70000, 1);
  EXPECT_EQ(panel.Min(), 65534);
  EXPECT_EQ(panel.Max(), 65535);
}

TEST_F(HistogramPanelOnData, PresetsAndGlobalSetting) {
  panel.SetGamma(2);
  EXPECT_EQ(panel.ApplyCutOff(0.1), hcView | hcDisplay);
  EXPECT_FALSE(panel.UseGlobal());
  EXPECT_EQ(panel.Min(), 719);  // 720 off the bottom, 120 off the top
  EXPECT_EQ(panel.Max(), 1080);
  EXPECT_DOUBLE_EQ(panel.Gamma(), 2);
  EXPECT_EQ(panel.DisplayLut(), BuildLut(719, 1080, 2));

  EXPECT_EQ(panel.UseGlobalSetting(), hcView | hcDisplay);
  EXPECT_EQ(panel.UseGlobalSetting(), hcNone);
  EXPECT_EQ(panel.Min(), 119);
  EXPECT_EQ(panel.Max(), 1188);
  EXPECT_DOUBLE_EQ(panel.Gamma(), 1);
}

TEST_F(HistogramPanelOnData, BarsFollowTheScaleModeAndTheGammaRule) {
  auto h = Flat(0, 0);
  (*h)[8] = 8;
  (*h)[9] = 1;
  panel.SetSource(h.get());
  ASSERT_EQ(panel.BinsPerColumn(), 1);
  const int column8 = panel.ValueColumn(8);
  std::vector<int32_t> heights;
  const struct {
    THistogramScaleMode mode;
    int32_t tallest, oneEighth;
  } cases[] = {{smLinear, 98, 12}, {smSquareRoot, 98, 35}, {smCubeRoot, 98, 49}};
  for (const auto& c : cases) {
    panel.BarHeights(c.mode, heights);
    ASSERT_EQ(heights.size(), 300u);
    EXPECT_EQ(heights[static_cast<size_t>(column8)], c.tallest);
    EXPECT_EQ(heights[static_cast<size_t>(column8 + 1)], c.oneEighth);
    EXPECT_EQ(heights[static_cast<size_t>(column8 + 2)], 0);
  }

  panel.SetSource(source.get());
  panel.SetColour({0, 255, 0});
  panel.SetDisplay(200, 1000, 2);
  EXPECT_EQ(panel.BarColour(10), (TPanelRgb{0, 0, 0}));     // value 40, below Min
  EXPECT_EQ(panel.BarColour(50), (TPanelRgb{0, 0, 0}));     // at Min
  EXPECT_EQ(panel.BarColour(150), (TPanelRgb{0, 64, 0}));   // t = 0.5: 255 × 0.25
  EXPECT_EQ(panel.BarColour(250), (TPanelRgb{0, 255, 0}));  // from Max on
  EXPECT_DOUBLE_EQ(panel.CurveY(150), 104 - std::sqrt(0.5) * 104);
  EXPECT_DOUBLE_EQ(panel.CurveY(20), 104);
  EXPECT_EQ(panel.MarkerColour(), (TPanelRgb{255, 255, 0}));
  EXPECT_EQ(panel.GammaText(), "Gamma=2.000");
}

TEST_F(HistogramPanelOnData, DisplayGoesToTheDocumentAndComesBack) {
  EXPECT_EQ(panel.Display(), TChannelDisplay{});  // global, whatever range the cut-off gives
  panel.SetDisplay(200, 1000, 2);
  EXPECT_EQ(panel.Display(), (TChannelDisplay{false, 200, 1000, 2}));

  THistogramPanel other{0, 300, 120};
  other.SetSource(source.get());
  EXPECT_EQ(other.ApplyDisplay(panel.Display()), hcView | hcDisplay);
  EXPECT_EQ(other.Display(), panel.Display());
  EXPECT_EQ(other.ApplyDisplay(panel.Display()), hcNone);
  EXPECT_EQ(other.ApplyDisplay(TChannelDisplay{}), hcView | hcDisplay);
  EXPECT_TRUE(other.UseGlobal());
  EXPECT_EQ(other.Max(), 1188);  // the global cut-off again
  EXPECT_EQ(other.ApplyDisplay(TChannelDisplay{}), hcNone);
}

TEST(HistogramPanels, TwelveChannelsShrinkThePanelsToFit) {
  EXPECT_EQ(RebuiltPanelHeight(12, 120), 83);
  EXPECT_EQ(RebuiltPanelHeight(8, 120), 120);
  THistogramPanels panels;
  panels.SetPanelHeight(120);
  EXPECT_EQ(panels.Rebuild(12, 300), 12 * 83 + 8);
  EXPECT_EQ(panels.PanelHeight(), 83);
  EXPECT_EQ(panels.Count(), 12);
  EXPECT_EQ(panels[11].Height(), 83 - 24);
  EXPECT_EQ(panels[11].ChannelIndex(), 11);
  EXPECT_EQ(panels[11].BinsPerColumn(), 4);

  EXPECT_EQ(panels.Rebuild(0, 300), 83 + 8);
  EXPECT_EQ(HistogramMinimumWindowHeight(0, 30), 158);
  EXPECT_EQ(HistogramMinimumWindowHeight(3, 30), 398);

  panels.Rebuild(2, 300);
  EXPECT_EQ(panels.Resize(416, 308), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(panels.PanelHeight(), 150);
  EXPECT_EQ(panels[1].Width(), 400);
  EXPECT_EQ(panels[1].Height(), 126);
}

TEST(HistogramPanels, GlobalContrastAndResetsReachEveryPanel) {
  auto a = Flat(0, 1199);
  auto b = Flat(5000, 5099);
  THistogramPanels panels;
  panels.Rebuild(2, 300);
  panels.ShowFrame({a.get(), b.get()});
  panels[0].SetDisplay(10, 20, 3);
  panels[1].ApplyCutOff(0);

  EXPECT_EQ(panels.MenuState(0), (THistogramMenuState{true, true, true, true, true}));
  EXPECT_EQ(panels.MenuState(1), (THistogramMenuState{true, false, true, true, true}));
  EXPECT_EQ(panels.MenuState(-1), (THistogramMenuState{false, false, true, true, false}));

  EXPECT_EQ(panels.ResetAllGamma(), hcView | hcDisplay);
  EXPECT_DOUBLE_EQ(panels[0].Gamma(), 1);
  EXPECT_EQ(panels.MenuState(0), (THistogramMenuState{true, false, true, false, true}));

  // "Full range" shows the display depth's range on every panel.
  EXPECT_EQ(panels.SetGlobal({kFullRangeContrast, 12}), hcView | hcDisplay);
  for (const THistogramPanel& panel : panels) {
    EXPECT_TRUE(panel.UseGlobal());
    EXPECT_EQ(panel.Min(), 0);
    EXPECT_EQ(panel.Max(), 4095);
  }
  EXPECT_EQ(panels.MenuState(0), (THistogramMenuState{false, false, false, false, true}));
  panels.SetGlobal({0.01, 16});
  EXPECT_EQ(panels[1].Min(), 5009);
  EXPECT_EQ(panels[1].Max(), 5099);
}

TEST(HistogramPanels, ColourIsTheBrightestOfTheChannelsSlots) {
  std::array<int32_t, kColorSlotCount> slots;
  slots.fill(-1);
  slots[csRed] = 1;
  slots[csGreen] = 1;
  slots[csBlue] = 0;
  EXPECT_EQ(PanelColour(slots, 1), (TPanelRgb{255, 255, 0}));
  EXPECT_EQ(PanelColour(slots, 0), (TPanelRgb{0, 0, 255}));
  EXPECT_EQ(PanelColour(slots, 2), (TPanelRgb{255, 255, 255}));
  THistogramPanels panels;
  panels.Rebuild(3, 300);
  panels.RefreshColours(slots);
  EXPECT_EQ(panels[0].MarkerColour(), (TPanelRgb{255, 255, 0}));
  EXPECT_EQ(panels[2].MarkerColour(), (TPanelRgb{255, 0, 0}));
}

}  // namespace
}  // namespace orbelin
