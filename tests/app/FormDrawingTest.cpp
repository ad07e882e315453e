// The main window driven like a user on the demo field: drawing cells with
// Ctrl held, finishing, discarding and cancelling outlines, deleting a cell,
// the view's scales and what the view shows.
#include <QAction>
#include <QMenu>
#include <QtTest>
#include <cmath>

#include "FormTestSupport.h"
#include "app/ImageView.h"
#include "app/MainStatusBar.h"
#include "app/QuantifySignalForm.h"
#include "document/CellData.h"
#include "roi/RoiDot.h"
#include "roi/RoiGroup.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// A circle of n image points around the demo's cell.
TPoints Circle(const TPointD& centre, double radius, int n) {
  // Rounds each point to the nearest pixel; for example, centre (100, 100), radius 60 and i = 0
  // give (160, 100). With a small radius, neighbouring points can round to the same pixel.
  TPoints points;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * i / n;
    points.push_back({static_cast<int32_t>(std::lround(centre.x + radius * std::cos(angle))),
                      static_cast<int32_t>(std::lround(centre.y + radius * std::sin(angle)))});
  }
  return points;
}

const TDemoCell& FirstDemoCell() { return DemoField().Image.Cells[0]; }

// Counts the cells of frame 0 only; the demo field is opened at its first frame.
size_t CellCount(const TQuantifySignalForm& form) { return form.Document().Frames()[0].Cells.size(); }

const TCellData& Cell(const TQuantifySignalForm& form, size_t index) {
  return *form.Document().Frames()[0].Cells[index];
}

// Maps the image point to view coordinates and reads the view picture there, so the result depends
// on the current zoom.
QRgb ViewPixel(const TQuantifySignalForm& form, const TPoint& imagePoint) {
  return form.View()->ViewPicture().pixel(form.View()->ImageToView(imagePoint));
}

// Yellow here means high red and green with low blue.
bool IsYellow(QRgb rgb) { return qRed(rgb) > 200 && qGreen(rgb) > 200 && qBlue(rgb) < 120; }

}  // namespace

class FormDrawingTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<TQuantifySignalForm> form_;
  QWidget* Canvas() const { return form_->View()->Canvas(); }

private slots:
  // Each test gets a fresh window with the demo's three-channel nuclei file open.
  void init() {
    form_ = std::make_unique<TQuantifySignalForm>();
    form_->SetCommandLine({});
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QVERIFY(form_->Run([this] { form_->OpenFiles({DemoField().NucleiFile}); }));
    QCOMPARE(form_->Document().ChannelCount(), 3);
  }
  void cleanup() { form_.reset(); }

  void finishedOutlineBecomesAnAnalysedCell() {
    // The red channel holds the centrosomes: the analysis places a marker.
    const int red = 2;
    QCOMPARE(QString::fromStdString(form_->Document().Channels()[red].Name), QStringLiteral("R"));
    form_->Document().SetChannelAlgorithm(red, daCentrosome);
    // No cell exists yet, so the results action is off.
    QVERIFY(!form_->Actions()[acShowResultForm]->isEnabled());

    DrawOutline(Canvas(), ViewPoints(*form_, FirstDemoCell().Outline));

    QCOMPARE(CellCount(*form_), size_t{1});
    QVERIFY(!form_->Document().IsDrawing());
    const TCellData& cell = Cell(*form_, 0);
    // The new cell is analysed as soon as its outline is finished.
    QVERIFY(!cell.NeedsAnalysis);
    // AlgorithmChannels gives the channel index used for each algorithm; a negative value would
    // mean there is no nucleus channel.
    const int nucleus = form_->Document().Channels().AlgorithmChannels()[daNucleus];
    QVERIFY(nucleus >= 0);
    QVERIFY(cell.ObjectSize[static_cast<size_t>(nucleus)] > 500);
    QVERIFY(form_->Actions()[acShowResultForm]->isEnabled());
    QVERIFY(form_->Actions()[acCopyToClipboard]->isEnabled());
    // The marker sits on the drawn centrosome and is shown in the view.
    QVERIFY(cell.Shapes().HasMarker());
    const TPoint marker = cell.Shapes().MarkerPoint();
    // The marker lies within 3 pixels of the centrosome drawn into the demo image.
    QVERIFY(std::hypot(marker.x - FirstDemoCell().Centrosome.x, marker.y - FirstDemoCell().Centrosome.y) < 3);
    QVERIFY(form_->CellGroup().IndexOf(cell.DotRoi()) >= 0);
    QVERIFY(form_->CellGroup().IndexOf(cell.OutlineRoi()) >= 0);
    // The finished cell becomes the selected one.
    QCOMPARE(form_->Document().SelectedCell(), 0);
  }

  void drawnOutlineAppearsInTheViewPicture() {
    const TPoint vertex = FirstDemoCell().Outline[0];
    // The vertex pixel is checked before drawing, so the later yellow must come from the outline.
    QVERIFY(!IsYellow(ViewPixel(*form_, vertex)));
    DrawOutline(Canvas(), ViewPoints(*form_, FirstDemoCell().Outline));
    QCOMPARE(CellCount(*form_), size_t{1});
    // Selected outlines are yellow; the vertex lies on the outline.
    QVERIFY(IsYellow(ViewPixel(*form_, {vertex.x / 2 * 2, vertex.y / 2 * 2})));
    QTRY_VERIFY(form_->View()->Canvas()->PaintCount() > 0);
  }

  void twoVertexOutlineIsDiscarded() {
    TMouse mouse(Canvas());
    // A Ctrl-held press starts drawing and adds a provisional cell at once, so the count is
    // already 1.
    mouse.Press({40, 40}, Qt::LeftButton, Qt::ControlModifier);
    QVERIFY(form_->Document().IsDrawing());
    QCOMPARE(CellCount(*form_), size_t{1});
    mouse.Move({60, 50});
    mouse.Release({60, 50});
    // The double click ends an outline of only two vertices, which is too few to keep, so the
    // provisional cell is removed.
    mouse.DoubleClick({60, 50});
    QVERIFY(!form_->Document().IsDrawing());
    QCOMPARE(CellCount(*form_), size_t{0});
    QVERIFY(!form_->Actions()[acShowResultForm]->isEnabled());
  }

  void longOutlineIsSimplified() {
    // Full size is chosen so that the radius-60 circle is drawn at one view pixel per image pixel.
    form_->SetZoom(kFullSize);
    const TPoints circle = Circle(FirstDemoCell().NucleusCentre, 60, 200);
    TMouse mouse(Canvas());
    const std::vector<QPoint> points = ViewPoints(*form_, circle);
    mouse.Press(points[0], Qt::LeftButton, Qt::ControlModifier);
    for (const QPoint& p : points) mouse.Move(p);
    // During the drag the outline keeps more than 150 of the points moved to; finishing it reduces
    // the outline to between 3 and 50 vertices.
    QVERIFY(Cell(*form_, 0).OutlinePoints().size() > 150);
    mouse.Release(points.back());
    mouse.DoubleClick(points.back());
    QCOMPARE(CellCount(*form_), size_t{1});
    QVERIFY(Cell(*form_, 0).OutlinePoints().size() <= 50);
    QVERIFY(Cell(*form_, 0).OutlinePoints().size() >= 3);
  }

  void rightButtonCancelsTheOutline() {
    TMouse mouse(Canvas());
    mouse.Press({40, 40}, Qt::LeftButton, Qt::ControlModifier);
    mouse.Move({80, 50});
    mouse.Release({80, 50});
    mouse.Move({70, 90});
    mouse.Press({70, 90}, Qt::RightButton);
    // QTest mouse presses do not produce context menu requests, so the request is sent by hand
    // after the right press.
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, QPoint(70, 90), Canvas()->mapToGlobal(QPoint(70, 90)));
    QApplication::sendEvent(Canvas(), &menuRequest);
    mouse.Release({70, 90}, Qt::RightButton);
    QVERIFY(!form_->Document().IsDrawing());
    QCOMPARE(CellCount(*form_), size_t{0});
    QCOMPARE(form_->CellGroup().Count(), 0);
    // The press that cancelled shows no menu; the next right click does.
    QVERIFY(!form_->Menus().ImageMenu->isVisible());
    QApplication::sendEvent(Canvas(), &menuRequest);
    QVERIFY(form_->Menus().ImageMenu->isVisible());
    form_->Menus().ImageMenu->hide();
  }

  void deleteRemovesTheSelectedCellAndEscapeCancelsDrawing() {
    DrawOutline(Canvas(), ViewPoints(*form_, FirstDemoCell().Outline));
    DrawOutline(Canvas(), ViewPoints(*form_, DemoField().Image.Cells[1].Outline));
    QCOMPARE(CellCount(*form_), size_t{2});
    // The second outline drawn is the selected one, at index 1, so Delete removes it and the first
    // cell keeps its outline in the group.
    QCOMPARE(form_->Document().SelectedCell(), 1);
    QTest::keyClick(Canvas(), Qt::Key_Delete);
    QCOMPARE(CellCount(*form_), size_t{1});
    QCOMPARE(form_->CellGroup().IndexOf(Cell(*form_, 0).OutlineRoi()) >= 0, true);
    // Nothing selected now: Delete passes.
    QTest::keyClick(Canvas(), Qt::Key_Delete);
    QCOMPARE(CellCount(*form_), size_t{1});

    TMouse mouse(Canvas());
    // A new Ctrl-held outline again adds a provisional cell, and Escape cancels it and removes
    // that cell.
    mouse.Press({20, 200}, Qt::LeftButton, Qt::ControlModifier);
    mouse.Move({40, 220});
    QCOMPARE(CellCount(*form_), size_t{2});
    QTest::keyClick(Canvas(), Qt::Key_Escape);
    QVERIFY(!form_->Document().IsDrawing());
    QCOMPARE(CellCount(*form_), size_t{1});
    // The release only completes the press begun above.
    mouse.Release({40, 220});
  }

  void clickingAnOutlineSelectsItForDelete() {
    DrawOutline(Canvas(), ViewPoints(*form_, FirstDemoCell().Outline));
    TMouse mouse(Canvas());
    mouse.Click({2, 2});  // empty space: nothing selected
    QCOMPARE(form_->Document().SelectedCell(), -1);
    // Clicking a vertex of the outline selects its cell.
    mouse.Click(form_->View()->ImageToView(FirstDemoCell().Outline[3]));
    QCOMPARE(form_->Document().SelectedCell(), 0);
    QTest::keyClick(Canvas(), Qt::Key_Delete);
    QCOMPARE(CellCount(*form_), size_t{0});
  }

  void viewPositionsAddressImagePixelsAtEveryScale() {
    struct TCase {
      TViewZoom zoom;
      QPoint view;
      TPoint image;
    };
    // Each case pairs a zoom with a view position and the image pixel it must name: at half size
    // view (10, 7) names (20, 14), at {1, 4} it names (40, 28), at {2, 1} (5, 3) and at {3, 2} (7,
    // 5).
    const TCase cases[] = {
        {kHalfSize, {10, 7}, {20, 14}}, {{1, 4}, {10, 7}, {40, 28}}, {kFullSize, {10, 7}, {10, 7}},
        {{2, 1}, {10, 7}, {5, 3}},      {{3, 2}, {10, 7}, {7, 5}},   {{1, 3}, {1, 100}, {3, 300}},
    };
    for (const TCase& c : cases) {
      form_->SetZoom(c.zoom);
      QCOMPARE(form_->View()->ViewToImage(c.view), c.image);
      // The read-out names the pixel under the pointer.
      TMouse(Canvas()).Move(c.view);
      QVERIFY2(
          form_->StatusPanels()->PanelText(2).startsWith(QStringLiteral("(%1, %2) B = ").arg(c.image.x).arg(c.image.y)),
          qPrintable(form_->StatusPanels()->PanelText(2)));
      // The canvas is the 512-pixel field scaled by the zoom.
      QCOMPARE(form_->View()->Canvas()->size(), QSize(c.zoom.ViewSize(512), c.zoom.ViewSize(512)));
    }
    // The bottom-right view pixel of an odd image never reads past the last column.
    form_->SetZoom(kHalfSize);
    // The pointer is far past the 256-pixel canvas, and the read-out gives (510, 510), the
    // top-left of the last 2 × 2 block.
    TMouse(Canvas()).Move({1000, 1000});
    QVERIFY(form_->StatusPanels()->PanelText(2).startsWith(QStringLiteral("(510, 510) ")));
  }

  void outlineVerticesLandOnThePixelsUnderThePointerWhenEnlarged() {
    form_->SetZoom({2, 1});
    // {2, 1} is not half size, so ZoomHalf and its action are off.
    QVERIFY(!form_->ZoomHalf());
    QVERIFY(!form_->Actions()[acZoomHalf]->isChecked());
    const TPoints square = {{30, 30}, {60, 31}, {61, 62}, {29, 60}};
    DrawOutline(Canvas(), ViewPoints(*form_, square));
    QCOMPARE(CellCount(*form_), size_t{1});
    // When the view is enlarged, each vertex lands on the very image pixel drawn, so the outline
    // equals the square exactly.
    QCOMPARE(Cell(*form_, 0).OutlinePoints(), square);
    // A vertex dragged by the group lands exactly where the pointer is.
    TMouse mouse(Canvas());
    mouse.Press(form_->View()->ImageToView({60, 31}));
    mouse.Move(form_->View()->ImageToView({70, 25}));
    mouse.Release(form_->View()->ImageToView({70, 25}));
    QCOMPARE(Cell(*form_, 0).OutlinePoints()[1], (TPoint{70, 25}));
  }

  void zoomActionsAndTheWheel() {
    QVERIFY(form_->ZoomHalf());
    QVERIFY(form_->Actions()[acZoomHalf]->isChecked());
    // Zoom half toggles off to full size, and zooming in from there gives {3, 2}.
    form_->Actions()[acZoomHalf]->trigger();
    QCOMPARE(form_->View()->Zoom(), kFullSize);
    QVERIFY(!form_->Actions()[acZoomHalf]->isChecked());
    form_->ZoomInAction()->trigger();
    QCOMPARE(form_->View()->Zoom(), (TViewZoom{3, 2}));
    // Only the platform's own wheel events travel up from the image to the
    // scroll area, so this one goes to the scroll area's viewport at once.
    QWidget* viewport = form_->View()->viewport();
    QWheelEvent wheel(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // Each downward Ctrl wheel turn zooms out one step, from {3, 2} to full size and then to half
    // size, which checks the zoom half action again.
    QApplication::sendEvent(viewport, &wheel);
    QCOMPARE(form_->View()->Zoom(), kFullSize);
    QApplication::sendEvent(viewport, &wheel);
    QCOMPARE(form_->View()->Zoom(), kHalfSize);
    QVERIFY(form_->Actions()[acZoomHalf]->isChecked());
    // Fit to window picks a zoom whose canvas fits inside the view on both axes.
    form_->FitToWindowAction()->trigger();
    const QSize room = form_->View()->size();
    const QSize shown = form_->View()->Canvas()->size();
    QVERIFY(shown.width() <= room.width() && shown.height() <= room.height());
  }

  void viewShowsTheCompositeAtHalfSize() {
    // One composite pixel: the middle of the first nucleus is blue on screen,
    // and the view pixel is the mean of the four composite pixels under it.
    const TPointD centre = FirstDemoCell().NucleusCentre;
    // Snapped to even coordinates, so the four pixels read below are exactly the 2 × 2 block under
    // one view pixel.
    const TPoint at{static_cast<int32_t>(centre.x) / 2 * 2, static_cast<int32_t>(centre.y) / 2 * 2};
    const QRgb shown = form_->View()->Canvas()->grab().toImage().pixel(form_->View()->ImageToView(at));
    QVERIFY(qBlue(shown) > 150);
    QVERIFY(qBlue(shown) > qRed(shown) + 50);
    const TBgrImage& picture = form_->Document().Picture();
    int blue = 0;
    // Rows are RowBytes apart and each pixel is 3 bytes in BGR order, so offset 0 of each pixel is
    // its blue byte.
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        blue +=
            picture.Pixels[static_cast<size_t>(at.y + dy) * picture.RowBytes() + static_cast<size_t>(at.x + dx) * 3];
    // The mean is rounded to nearest: blues of 200, 201, 202 and 203 sum to 806, and (806 + 2) / 4
    // = 202.
    QCOMPARE(qBlue(shown), (blue + 2) / 4);
  }
};

QTEST_MAIN(FormDrawingTest)
#include "FormDrawingTest.moc"
