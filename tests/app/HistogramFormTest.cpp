// The histogram window wired to a document: drags become the channel's
// display in the document, and the composite follows once per pause.
#include <QtTest>

#include "ToolWindowsSupport.h"
#include "app/HistogramForm.h"

using namespace orbelin;

class HistogramFormTest : public QObject {
  Q_OBJECT

  struct TOpened {
    test::TFakeImageFiles files;
    TDocument document{files.Formats()};
    explicit TOpened(std::vector<std::string> names = {"DAPI", "GFP"}) {
      test::TFakeImage image = test::RampImage(names);
      image.SignificantBits = 12;
      document.OpenFiles({files.AddReaderFile("ramps.czi", image)});
    }
  };

private slots:
  void aDragSetsTheChannelDisplayAndRendersOnceItPauses() {
    TOpened opened;
    TDocument& document = opened.document;
    THistogramForm form(document, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Histogram"));
    QCOMPARE(form.Panels().Count(), 2);
    const THistogramPanel& panel = form.Panels()[0];
    QVERIFY(panel.HasSource());
    QCOMPARE(int(panel.Max()), 1188);  // the global cut-off of the ramp 0..1199

    const int64_t renders = document.RenderCount();
    THistogramImage& image = form.View().PanelWidget(0).Image();
    const int x = panel.ValueColumn(panel.Max());
    QTest::mousePress(&image, Qt::LeftButton, {}, {x, 40});
    for (int step = 1; step <= 5; ++step) QTest::mouseMove(&image, {x - 10 * step, 40});
    // The pointer never waits for the document: nothing is rendered while dragging.
    QVERIFY(document.ChannelDisplay(0).UseGlobal);
    QCOMPARE(document.RenderCount(), renders);
    QTest::mouseRelease(&image, Qt::LeftButton, {}, {x - 50, 40});
    QCOMPARE(int(panel.Max()), (x - 50 + panel.ViewStart()) * panel.BinsPerColumn());

    QTRY_COMPARE_WITH_TIMEOUT(document.RenderCount(), renders + 1, 1000);
    const TChannelDisplay display = document.ChannelDisplay(0);
    QVERIFY(!display.UseGlobal);
    QCOMPARE(display.Max, int(panel.Max()));
    QCOMPARE(display.Min, int(panel.Min()));
    QCOMPARE(document.Channels()[0].Lut.size(), size_t{65536});
    QVERIFY(document.ChannelDisplay(1).UseGlobal);
    QTest::qWait(3 * THistogramPanelsView::kRedrawDelay);
    QCOMPARE(document.RenderCount(), renders + 1);

    // Back to the global contrast for every channel: one render again.
    form.ResetAllToGlobal();
    QTRY_VERIFY_WITH_TIMEOUT(document.ChannelDisplay(0).UseGlobal, 1000);
    QCOMPARE(document.RenderCount(), renders + 2);
    QVERIFY(document.Channels()[0].Lut.empty());
  }

  void followsTheDocumentsContrastSlotsAndDisplays() {
    TOpened opened;
    TDocument& document = opened.document;
    THistogramForm form(document, nullptr);
    THistogramPanels& panels = form.Panels();

    document.SetContrast(0.1);
    QCOMPARE(int(panels[0].Max()), 1080);
    // "Full range" shows the range the composite uses then: 0 .. 2^12 - 1.
    document.SetContrast(-1);
    for (const THistogramPanel& panel : panels) {
      QCOMPARE(int(panel.Min()), 0);
      QCOMPARE(int(panel.Max()), 4095);
    }

    document.SetSlotChannel(csYellow, 1);  // GFP is Green and now Yellow too
    QCOMPARE(panels[1].Colour(), (TPanelRgb{255, 255, 0}));

    // A display set elsewhere (a restored display state) shows on its panel.
    const int64_t renders = document.RenderCount();
    document.SetChannelDisplay(1, {false, 200, 900, 2});
    QCOMPARE(int(panels[1].Min()), 200);
    QCOMPARE(int(panels[1].Max()), 900);
    QCOMPARE(panels[1].Gamma(), 2.0);
    QVERIFY(!form.ChangesPending());
    QTest::qWait(3 * THistogramPanelsView::kRedrawDelay);
    QCOMPARE(document.RenderCount(), renders + 1);

    document.CloseImages();
    QCOMPARE(panels.Count(), 0);
  }

  void manyChannelsShrinkThePanelsAndTheMinimum() {
    std::vector<std::string> names;
    for (int c = 0; c < 12; ++c) names.push_back("C" + std::to_string(c));
    TOpened opened(names);
    THistogramForm form(opened.document, nullptr, {false, 30, 40, 400, 120});
    QCOMPARE(form.Panels().PanelHeight(), 83);
    QCOMPARE(form.height(), 12 * 83 + 8);
    QVERIFY(form.minimumHeight() <= form.height());
    QCOMPARE(form.width(), 400);
    QCOMPARE(form.pos(), QPoint(30, 40));
    const THistogramPlacement placement = form.Placement();
    QCOMPARE(placement.PanelHeight, 83);
    QCOMPARE(placement.Width, 400);
  }
};

QTEST_MAIN(HistogramFormTest)
#include "HistogramFormTest.moc"
