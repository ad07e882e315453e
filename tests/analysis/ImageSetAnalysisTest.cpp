/*
 * Checks that cell analysis reads its planes through a TImageSet rather than from planes already
 * in memory, and that the MTOC marker lands on the current frame's cell. Two fake TIFFs are opened
 * as channels and given the nucleus and centrosome algorithms. Their raw planes are then cleared,
 * and one cell enclosing both bright squares is analysed. TRecordingShapes stands in for the
 * cell's shapes so the test can read back the marker the analysis placed.
 */
#include <gtest/gtest.h>

#include "analysis/CellAnalyser.h"
#include "document/CellData.h"
#include "document/FakeImageFiles.h"
#include "document/ImageSet.h"

namespace orbelin {
namespace {

// Records how the analysis placed the marker.
class TRecordingShapes final : public TCellShapes {
public:
  // Keeps the outline and marker in plain fields so the test can read back what the analysis set;
  // the two region getters return no regions.
  explicit TRecordingShapes(TPoints outline) : outline_(std::move(outline)) {}
  const TPoints& OutlinePoints() const override { return outline_; }
  void SetOutlinePoints(const TPoints& points) override { outline_ = points; }
  void AddOutlinePoint(const TPoint& point) override { outline_.push_back(point); }
  void SetLastOutlinePoint(const TPoint& point) override { outline_.back() = point; }
  void CloseOutline() override {}
  bool HasMarker() const override { return hasMarker_; }
  TPoint MarkerPoint() const override { return marker_; }
  void SetMarkerPoint(const TPoint& point) override { marker_ = point; }
  // Unlike SetMarkerPoint, this also records the shown flag, which the test checks after the
  // analysis.
  void PlaceMarker(const TPoint& point, bool shown) override {
    hasMarker_ = true;
    marker_ = point;
    placedShown = shown;
  }
  void RemoveMarker() override { hasMarker_ = false; }
  TRegionOfInterest* OutlineRoi() const override { return nullptr; }
  TRegionOfInterest* MarkerRoi() const override { return nullptr; }

  bool placedShown = false;

private:
  TPoints outline_;
  bool hasMarker_ = false;
  TPoint marker_;
};

// A 90 × 80 image of 100 with one bright square.
test::TFakeImage Square(int32_t x0, int32_t y0, int32_t size, uint16_t value) {
  test::TFakeImage image;
  image.Width = 90;
  image.Height = 80;
  TWordDynArray plane = test::FilledPlane(image, 100);
  for (int32_t y = y0; y < y0 + size; ++y)
    for (int32_t x = x0; x < x0 + size; ++x) plane[static_cast<size_t>(y) * 90 + x] = value;
  image.Planes = {{plane}};
  return image;
}

TEST(ImageSetAnalysisTest, LoadsPlanesThroughTheSetAndShowsMarkersOfTheCurrentFrame) {
  test::TFakeImageFiles files;
  const std::string blue = files.AddTiff("cell-B.tif", Square(5, 5, 55, 1000));
  const std::string red = files.AddTiff("cell-R.tif", Square(70, 40, 5, 3000));
  TImageSet set(files.Formats());
  set.OpenFiles({blue, red});
  ASSERT_EQ(set.ChannelCount(), 2);
  ASSERT_EQ(set.CurrentFrame(), 0);
  // The order of Channels() after OpenFiles is not assumed, so the spot channel is found by its
  // file name and the other index gets the nucleus algorithm.
  const int32_t spotChannel = set.Channels()[0].FileName == red ? 0 : 1;
  set.Channels().SetAlgorithm(spotChannel, daCentrosome);
  set.Channels().SetAlgorithm(1 - spotChannel, daNucleus);
  for (auto& data : set.Frames()[0].ChannelData) data.RawPlane.clear();  // read again on demand

  // The outline spans 2..85 by 2..75, enclosing the blue square (5..59) and the red one (70..74 by
  // 40..44).
  auto shapes = std::make_unique<TRecordingShapes>(TPoints{{2, 2}, {85, 2}, {85, 75}, {2, 75}});
  // The reference is taken before ownership of the shapes moves into the cell.
  TRecordingShapes& recorded = *shapes;
  set.Frames()[0].AddCell(std::make_unique<TCellData>(std::move(shapes)));
  TCellAnalyser analyser(set);
  ASSERT_TRUE(analyser.AnalyseFrame(0, false));

  const TCellData& cell = *set.Frames()[0].Cells[0];
  EXPECT_EQ(cell.ObjectCount[1 - spotChannel], 1u);
  // The red square covers x 70..74 and y 40..44, so its middle pixel is (70 + 2, 40 + 2) = (72,
  // 42).
  EXPECT_EQ(cell.MtocDetected, (TPoint{72, 42}));
  EXPECT_TRUE(recorded.HasMarker());
  EXPECT_TRUE(recorded.placedShown);
}

}  // namespace
}  // namespace orbelin
