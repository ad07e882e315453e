// The document with the real cell analysis, as the window and the command line build it.
#include <gtest/gtest.h>

#include "analysis/ProgramDocument.h"
#include "document/FakeImageFiles.h"
#include "document/PlainCellShapes.h"

namespace orbelin {
namespace {

// A 90 × 80 image of 100 with one bright square.
TWordDynArray Square(int32_t x0, int32_t y0, int32_t size, uint16_t value) {
  TWordDynArray plane(90 * 80, 100);
  for (int32_t y = y0; y < y0 + size; ++y)
    for (int32_t x = x0; x < x0 + size; ++x) plane[static_cast<size_t>(y) * 90 + x] = value;
  return plane;
}

// Two positions: a nucleus and a centrosome spot that moves between them.
struct DocumentAnalysis : ::testing::Test {
  test::TFakeImageFiles files;
  std::unique_ptr<TDocument> document = CreateProgramDocument(files.Formats());
  std::vector<bool> placedShown;  // per marker placed: was its frame the shown one

  void SetUp() override {
    test::TFakeImage image;
    image.Width = 90;
    image.Height = 80;
    image.ChannelNames = {"DAPI", "Spot"};
    image.Planes = {{Square(5, 5, 55, 1000), Square(70, 40, 5, 3000)},
                    {Square(5, 5, 55, 1000), Square(60, 30, 5, 3000)}};
    document->SetCellShapesFactory([this](const TNewCellShapes& request) {
      class TShapes final : public TCellShapes {
      public:
        TShapes(TPoints outline, std::vector<bool>& placed) : plain_(std::move(outline)), placed_(placed) {}
        const TPoints& OutlinePoints() const override { return plain_.OutlinePoints(); }
        void SetOutlinePoints(const TPoints& points) override { plain_.SetOutlinePoints(points); }
        void AddOutlinePoint(const TPoint& point) override { plain_.AddOutlinePoint(point); }
        void SetLastOutlinePoint(const TPoint& point) override { plain_.SetLastOutlinePoint(point); }
        void DuplicateLastOutlinePoint() override { plain_.DuplicateLastOutlinePoint(); }
        void CloseOutline() override { plain_.CloseOutline(); }
        bool HasMarker() const override { return plain_.HasMarker(); }
        TPoint MarkerPoint() const override { return plain_.MarkerPoint(); }
        void SetMarkerPoint(const TPoint& point) override { plain_.SetMarkerPoint(point); }
        void PlaceMarker(const TPoint& point, bool shown) override {
          placed_.push_back(shown);
          plain_.PlaceMarker(point, shown);
        }
        void RemoveMarker() override { plain_.RemoveMarker(); }
        TRegionOfInterest* OutlineRoi() const override { return nullptr; }
        TRegionOfInterest* MarkerRoi() const override { return nullptr; }

      private:
        TPlainCellShapes plain_;
        std::vector<bool>& placed_;
      };
      return std::make_unique<TShapes>(request.Outline, placedShown);
    });
    document->OpenFiles({files.AddReaderFile("cells.czi", image)});
    document->SetChannelAlgorithm(1, daCentrosome);
  }

  const TCellData& Cell(int32_t frame, size_t i) const {
    return *document->Frames()[static_cast<size_t>(frame)].Cells.at(i);
  }
  void DrawCell(const TPoints& points) {
    ASSERT_TRUE(document->StartOutline(points.front()));
    for (size_t i = 1; i < points.size(); ++i) document->DrawOutlineTo(points[i]);
    document->FinishOutline();
  }
};

TEST_F(DocumentAnalysis, AFinishedCellIsMeasuredAndGetsItsMarkerInTheView) {
  ASSERT_EQ(document->Channels().Algorithm(0), daNucleus);
  DrawCell({{2, 2}, {85, 2}, {85, 75}, {2, 75}});
  const TCellData& cell = Cell(0, 0);
  EXPECT_EQ(cell.ObjectCount[0], 1u);
  EXPECT_EQ(cell.MtocDetected, (TPoint{72, 42}));
  EXPECT_EQ(cell.Shapes().MarkerPoint(), (TPoint{72, 42}));
  EXPECT_FALSE(cell.ManualCorrection());
  EXPECT_EQ(placedShown, (std::vector<bool>{true}));

  // A cell added to another frame from a file is analysed there, its marker not shown.
  document->AddCell(1, {{2, 2}, {85, 2}, {85, 75}, {2, 75}});
  document->AnalyseFrame(1, false);
  EXPECT_EQ(Cell(1, 0).MtocDetected, (TPoint{62, 32}));
  EXPECT_EQ(placedShown, (std::vector<bool>{true, false}));
}

TEST_F(DocumentAnalysis, AMarkerMovedByHandStaysThroughReanalysis) {
  DrawCell({{2, 2}, {85, 2}, {85, 75}, {2, 75}});
  DrawCell({{50, 20}, {88, 20}, {88, 60}, {50, 60}});
  ASSERT_TRUE(document->MoveMarker(0, 0, {30, 31}));
  EXPECT_TRUE(Cell(0, 0).ManualCorrection());

  // Re-detection (an edited outline) keeps the moved marker and moves the untouched one.
  document->RoiEdited(nullptr, false);
  EXPECT_EQ(Cell(0, 0).Shapes().MarkerPoint(), (TPoint{30, 31}));
  EXPECT_EQ(Cell(0, 0).MtocPosition, (TPoint{30, 31}));
  EXPECT_EQ(Cell(0, 0).MtocDetected, (TPoint{72, 42}));
  EXPECT_FALSE(Cell(0, 1).ManualCorrection());

  // Moved back onto the detected place it follows the detection again.
  ASSERT_TRUE(document->MoveMarker(0, 0, {72, 42}));
  EXPECT_FALSE(Cell(0, 0).ManualCorrection());
}

TEST_F(DocumentAnalysis, MaskModeShowsTheDetectedObjects) {
  DrawCell({{2, 2}, {85, 2}, {85, 75}, {2, 75}});
  document->SetShowMask(true);
  EXPECT_EQ(document->MaskMessage(), "");
  const TBgrImage& picture = document->Picture();
  auto at = [&](int32_t x, int32_t y, int c) {
    return picture.Pixels[static_cast<size_t>(y) * picture.RowBytes() + 3 * static_cast<size_t>(x) + c];
  };
  // DAPI is Blue, the spot channel Green: 255 on objects, 0 elsewhere.
  EXPECT_EQ(at(30, 30, 0), 255);
  EXPECT_EQ(at(72, 42, 1), 255);
  EXPECT_EQ(at(80, 70, 0), 0);
  EXPECT_EQ(at(80, 70, 1), 0);
}

}  // namespace
}  // namespace orbelin
