// Cells drawn through the document with ROI-backed shapes, as the window does.
#include <gtest/gtest.h>

#include <QImage>

#include "analysis/ProgramDocument.h"
#include "document/FakeImageFiles.h"
#include "roi/RoiCellShapes.h"
#include "roi/RoiGroup.h"

namespace orbelin {
namespace {

// A 90 × 80 image of 100 with one bright square.
TWordDynArray Square(int32_t x0, int32_t y0, int32_t size, uint16_t value) {
  TWordDynArray plane(90 * 80, 100);
  for (int32_t y = y0; y < y0 + size; ++y)
    for (int32_t x = x0; x < x0 + size; ++x) plane[static_cast<size_t>(y) * 90 + x] = value;
  return plane;
}

struct RoiCellShapes : ::testing::Test {
  // The group outlives the document: a group frees the regions it still lists.
  TRoiGroup group;
  test::TFakeImageFiles files;
  std::unique_ptr<TDocument> document = CreateProgramDocument(files.Formats());

  void SetUp() override {
    test::TFakeImage image;
    image.Width = 90;
    image.Height = 80;
    image.ChannelNames = {"DAPI", "Spot"};
    image.Planes = {{Square(5, 5, 55, 1000), Square(70, 40, 5, 3000)},
                    {Square(5, 5, 55, 1000), Square(60, 30, 5, 3000)}};
    document->SetCellShapesFactory(RoiCellShapesFactory(group));
    document->OpenFiles({files.AddReaderFile("cells.czi", image)});
    document->SetChannelAlgorithm(1, daCentrosome);
  }

  TRoiCellShapes& Shapes(size_t cell) const {
    return dynamic_cast<TRoiCellShapes&>(document->Frames()[0].Cells.at(cell)->Shapes());
  }

  void DrawCell(const TPoints& points) {
    ASSERT_TRUE(document->StartOutline(points.front()));
    for (size_t i = 1; i < points.size(); ++i) document->DrawOutlineTo(points[i]);
    document->PauseOutline();
    document->FinishOutline();
  }
};

TEST_F(RoiCellShapes, ADrawnCellShowsItsOutlineAndMarkerInTheGroup) {
  ASSERT_TRUE(document->StartOutline({2, 2}));
  ASSERT_EQ(group.Count(), 1);
  const TRoiPolyline& outline = Shapes(0).Outline();
  EXPECT_EQ(group.Items(0), &outline);
  EXPECT_EQ(outline.Color(), kCellOutlineColor);
  EXPECT_EQ(outline.MarkerSize(), 4);
  EXPECT_EQ(outline.PenWidth(), 1);
  EXPECT_EQ(outline.MarkerShape(), 1);
  EXPECT_FALSE(outline.Closed());
  document->DrawOutlineTo({85, 2});
  document->DrawOutlineTo({85, 2});  // the same pixel again is no new vertex
  document->PauseOutline();          // the last vertex doubles and follows the pointer
  document->DrawOutlineTo({85, 75});
  document->ContinueOutline({85, 75});
  document->DrawOutlineTo({2, 75});
  EXPECT_EQ(outline.Points(), (TPoints{{2, 2}, {85, 2}, {85, 75}, {2, 75}}));
  document->FinishOutline();

  EXPECT_TRUE(outline.Closed());
  EXPECT_EQ(group.SelectedRegion(), &outline);
  EXPECT_EQ(document->SelectedCell(), 0);
  // The analysis placed the MTOC marker on the spot and it joined the view.
  TROIDot* marker = Shapes(0).Marker();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(group.Count(), 2);
  EXPECT_EQ(group.IndexOf(marker), 1);
  EXPECT_EQ(marker->Color(), kMtocMarkerColor);
  EXPECT_EQ(marker->MarkerSize(), 8);
  EXPECT_EQ(marker->PenWidth(), 2);
  EXPECT_EQ(marker->GetPoint(0), (TPoint{72, 42}));

  // The group's edit queries: the marker may be dragged, the outline edited.
  EXPECT_EQ(document->AllowedEdits(1, group.Count(), true, 1, 1), 0x0B);
  EXPECT_EQ(document->AllowedEdits(0, group.Count(), false, 6, outline.PointCount()), 0x29);

  // The user drags the marker; the edit-done callback makes it a manual correction.
  marker->SetPointAt(0, {30, 31});
  document->RoiEdited(marker, true);
  const TCellData& cell = *document->Frames()[0].Cells[0];
  EXPECT_TRUE(cell.ManualCorrection());
  EXPECT_EQ(cell.MtocPosition, (TPoint{30, 31}));
  EXPECT_EQ(document->FindCell(marker), 0);
  EXPECT_EQ(document->FindCell(&outline), 0);
}

TEST_F(RoiCellShapes, CancelledDiscardedAndDeletedCellsLeaveTheGroup) {
  ASSERT_TRUE(document->StartOutline({2, 2}));
  document->DrawOutlineTo({40, 2});
  document->CancelDrawing();
  EXPECT_EQ(group.Count(), 0);

  DrawCell({{2, 2}, {9, 9}});  // two vertices: discarded
  EXPECT_EQ(group.Count(), 0);

  DrawCell({{2, 2}, {85, 2}, {85, 75}, {2, 75}});
  ASSERT_EQ(group.Count(), 2);  // outline and marker
  group.ClearSelection();
  document->SelectRoi(nullptr);
  EXPECT_FALSE(document->DeleteSelectedCell());
  group.Select(&Shapes(0).Outline());
  document->SelectRoi(group.SelectedRegion());
  EXPECT_TRUE(document->DeleteSelectedCell());
  EXPECT_EQ(group.Count(), 0);
  EXPECT_TRUE(document->Frames()[0].Cells.empty());
}

TEST_F(RoiCellShapes, CellsOfOtherFramesWaitOutsideTheGroup) {
  document->AddCell(1, {{2, 2}, {85, 2}, {85, 75}, {2, 75}});
  document->AnalyseFrame(1, false);
  EXPECT_EQ(group.Count(), 0);
  const auto& frame = document->Frames()[1];
  ASSERT_NE(frame.Cells[0]->DotRoi(), nullptr);

  // What the window does on a frame change.
  document->GoToFrame(1);
  group.Clear();
  frame.AddRoisTo([this](TRegionOfInterest* roi) { group.Add(roi); });
  EXPECT_EQ(group.Count(), 2);
  EXPECT_TRUE(dynamic_cast<TRoiPolyline&>(*group.Items(0)).Closed());
}

TEST_F(RoiCellShapes, TheCompositeIsShownWithoutACopy) {
  const TBgrImage& picture = document->Picture();
  // As the view wraps it: no pixel is copied.
  const QImage view(picture.Pixels.data(), picture.Width, picture.Height, static_cast<qsizetype>(picture.RowBytes()),
                    QImage::Format_BGR888);
  EXPECT_EQ(view.constBits(), picture.Pixels.data());
  ASSERT_EQ(view.width(), 90);
  ASSERT_EQ(view.height(), 80);
  // The bytes are read as blue, green, red: DAPI (Blue slot) is bright on the
  // nucleus, the spot channel (Green) on the spot; nothing feeds red.
  for (const TPoint p : {TPoint{72, 42}, TPoint{30, 30}, TPoint{1, 78}}) {
    const uint8_t* bgr =
        picture.Pixels.data() + static_cast<size_t>(p.y) * picture.RowBytes() + 3 * static_cast<size_t>(p.x);
    EXPECT_EQ(view.pixel(p.x, p.y), qRgb(bgr[2], bgr[1], bgr[0])) << p.x << ", " << p.y;
  }
  EXPECT_EQ(view.pixelColor(72, 42).green(), 255);
  EXPECT_GT(view.pixelColor(30, 30).blue(), 200);
  EXPECT_EQ(view.pixelColor(30, 30).red(), 0);
}

}  // namespace
}  // namespace orbelin
