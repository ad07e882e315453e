// The arithmetic behind the image view and the window: scales and their
// pixel mapping, the composite at 1/n, fitting the window to the work area,
// and docking the tool windows.
#include <QtTest>

#include "app/ScaledComposite.h"
#include "app/ViewZoom.h"
#include "app/WindowGeometry.h"

using namespace orbelin;

class ViewGeometryTest : public QObject {
  Q_OBJECT
private slots:
  void everyViewPixelNamesTheImagePixelItShows() {
    // For each scale, the image pixels of consecutive view pixels: 1/n steps by
    // n, enlargements repeat each pixel over its block.
    QCOMPARE(kHalfSize.ViewToImage(10), 20);
    QCOMPARE(kHalfSize.ViewToImage(7), 14);
    QCOMPARE(kHalfSize.ViewSize(1023), 511);
    for (const TViewZoom& zoom : ZoomSteps()) {
      const int32_t extent = zoom.ViewSize(301);
      int32_t previous = -1;
      for (int32_t v = 0; v < extent; ++v) {
        const int32_t i = zoom.ViewToImage(v);
        QVERIFY(i >= previous && i < 301);
        if (zoom.Reduces()) QCOMPARE(i, v * zoom.Denominator);
        // Every image pixel's first view pixel maps back to it.
        if (i != previous) QCOMPARE(zoom.ImageToView(i), v);
        previous = i;
      }
      if (!zoom.Reduces()) QCOMPARE(previous, zoom.ViewToImage(zoom.ViewSize(301) - 1));
    }
    QCOMPARE((TViewZoom{3, 2}).ViewToImage(1), 1);  // the centre of view pixel 1 lies in image pixel 1
    QCOMPARE((TViewZoom{3, 2}).ViewToImage(0), 0);
    QCOMPARE((TViewZoom{1, 3}).Percent(), 33);
  }

  void stepsAndFitting() {
    QCOMPARE(SteppedZoom(kFullSize, 1), (TViewZoom{3, 2}));
    QCOMPARE(SteppedZoom(kHalfSize, -1), (TViewZoom{1, 3}));
    QCOMPARE(SteppedZoom({1, 4}, -1), (TViewZoom{1, 4}));
    QCOMPARE(SteppedZoom({4, 1}, 1), (TViewZoom{4, 1}));
    QCOMPARE(SteppedZoom({1, 5}, 1), (TViewZoom{1, 4}));  // from between the steps
    QCOMPARE(FitZoom(512, 512, 1000, 600), kFullSize);
    QCOMPARE(FitZoom(512, 256, 1100, 900), (TViewZoom{2, 1}));
    QCOMPARE(FitZoom(2048, 2048, 1000, 900), (TViewZoom{1, 3}));
    QCOMPARE(FitZoom(8192, 1000, 1000, 900), (TViewZoom{1, 9}));
    QCOMPARE(FitZoom(0, 10, 100, 100), kFullSize);
  }

  void halfSizeIsTheMeanOfEachBlock() {
    TBgrImage picture;
    picture.Width = 5;  // the odd last column is left out, as the view size says
    picture.Height = 4;
    for (int i = 0; i < picture.Width * picture.Height * 3; ++i) picture.Pixels.push_back(uint8_t(i * 7 % 251));
    for (const TViewZoom zoom : {kHalfSize, TViewZoom{1, 3}, kFullSize}) {
      const QImage scaled = ScaledComposite(picture, zoom);
      QCOMPARE(scaled.size(), QSize(zoom.ViewSize(5), zoom.ViewSize(4)));
      const int n = zoom.Denominator;
      for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x) {
          int sums[3] = {0, 0, 0};
          for (int dy = 0; dy < n; ++dy)
            for (int dx = 0; dx < n; ++dx)
              for (int c = 0; c < 3; ++c)
                sums[c] += picture.Pixels[static_cast<size_t>(((y * n + dy) * 5 + x * n + dx) * 3 + c)];
          const QRgb rgb = scaled.pixel(x, y);
          QCOMPARE(qBlue(rgb), (sums[0] + n * n / 2) / (n * n));
          QCOMPARE(qGreen(rgb), (sums[1] + n * n / 2) / (n * n));
          QCOMPARE(qRed(rgb), (sums[2] + n * n / 2) / (n * n));
        }
    }
    QVERIFY(ScaledComposite(TBgrImage{}, kHalfSize).isNull());
  }

  void windowFitsTheImageWithinTheWorkArea() {
    TFitInput input;
    input.Chrome = QSize(10, 120);
    input.Frame = QRect(100, 50, 700, 500);
    input.WorkArea = QRect(0, 0, 1600, 1000);
    input.Minimum = QSize(700, 420);
    input.ScrollBarExtent = 15;
    // No image: the smallest window, where it was.
    QCOMPARE(FittedWindowFrame(input), QRect(100, 50, 700, 420));
    // An image that fits.
    input.View = QSize(1024, 768);
    QCOMPARE(FittedWindowFrame(input), QRect(100, 50, 1034, 888));
    // Taller than the work area: its height, with room for the vertical bar;
    // moved up onto the work area.
    input.View = QSize(1024, 2048);
    QCOMPARE(FittedWindowFrame(input), QRect(100, 0, 1049, 1000));
    // Wider only: the horizontal bar's room below; moved left onto the work area.
    input.View = QSize(2048, 600);
    QCOMPARE(FittedWindowFrame(input), QRect(0, 50, 1600, 735));
    // Both: the whole work area.
    input.View = QSize(4096, 4096);
    QCOMPARE(FittedWindowFrame(input), QRect(0, 0, 1600, 1000));
    // A small image never gives less than the minimum.
    input.View = QSize(64, 64);
    QCOMPARE(FittedWindowFrame(input).size(), QSize(700, 420));
    // A work area that does not start at the origin.
    input.WorkArea = QRect(1600, 30, 1200, 900);
    input.Frame = QRect(2500, 600, 700, 500);
    input.View = QSize(512, 512);
    QCOMPARE(FittedWindowFrame(input), QRect(2100, 298, 700, 632));
  }

  void toolWindowsDock() {
    const QRect work(0, 0, 1600, 1000);
    const QRect main(100, 80, 800, 600);
    // Frames 2 pixels wide with a 20-pixel caption.
    const TWindowRects selector{QRect(300, 300, 260, 317), QRect(302, 322, 256, 293)};
    const int mainClientTop = 130;
    QCOMPARE(DockedSelectorPosition(selector, main, mainClientTop, work, true), QPoint(900, 108));
    // Near the right edge of the work area it stays inside.
    QCOMPARE(DockedSelectorPosition(selector, QRect(1400, 80, 800, 600), mainClientTop, work, false),
             QPoint(1340, 108));
    // A selector left of the main window stays, unless it must dock.
    const TWindowRects left{QRect(-300, 10, 260, 317), QRect(-298, 32, 256, 293)};
    QCOMPARE(DockedSelectorPosition(left, main, mainClientTop, work, true), QPoint(-300, 10));
    QCOMPARE(DockedSelectorPosition(left, main, mainClientTop, work, false), QPoint(900, 108));

    // The histogram window (4-pixel borders) under the selector: d = (4 - 8) / 2 = -2.
    const TWindowRects docked{QRect(900, 108, 260, 317), QRect(902, 130, 256, 293)};
    const TWindowRects histograms{QRect(0, 0, 300, 200), QRect(4, 24, 292, 172)};
    QCOMPARE(DockedHistogramPosition(docked, histograms, main), QPoint(898, 427));
    // A selector left of the main window: the histogram aligns to its right edge.
    QCOMPARE(DockedHistogramPosition(left, histograms, main), QPoint(-300 + 260 - 300 + 2, 10 + 317 + 2));
  }
};

QTEST_MAIN(ViewGeometryTest)
#include "ViewGeometryTest.moc"
