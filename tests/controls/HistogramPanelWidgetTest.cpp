/*
 * Drives the histogram panel widget and the stacked panel view with simulated mouse input and menu
 * actions. Each test fills a histogram with one count at each value from 0 to 1199 and shows it in
 * a THistogramPanels model through a widget or a view. The tests then check the model's min, max,
 * gamma, zoom and sizes, along with the cursor, the drawn pixels and the callbacks that fire.
 * TPanelOnScreen bundles the histogram, a one-panel model, its widget and the recorded change
 * masks, in that member order, so the histogram exists before ShowFrame is given its pointer.
 */
#include <QPainter>
#include <QtTest>
#include <memory>

#include "controls/HistogramPanelsView.h"

using namespace orbelin;

namespace {

// One sample at each value 0..1199: the 300-pixel picture shows four values
// per column, its plot bottom is at 104.
std::unique_ptr<THistogram> Ramp() {
  auto h = std::make_unique<THistogram>();
  h->fill(0);
  for (size_t v = 0; v < 1200; ++v) (*h)[v] = 1;
  return h;
}

struct TPanelOnScreen {
  std::unique_ptr<THistogram> histogram = Ramp();
  THistogramPanels panels;
  std::unique_ptr<THistogramPanelWidget> widget;
  std::vector<THistogramChanges> changes;

  TPanelOnScreen() {
    panels.Rebuild(1, 300);
    panels.ShowFrame({histogram.get()});
    widget = std::make_unique<THistogramPanelWidget>(panels, 0);
    // Records each change mask and ignores the panel index.
    widget->OnChanged = [this](int, THistogramChanges c) { changes.push_back(c); };
    // The widget is 16 pixels wider than its image: 316 gives the 300-pixel picture, as 416 gives
    // 400 later.
    widget->resize(316, kHistogramDefaultPanelHeight);
    widget->show();
  }
  THistogramPanel& Panel() { return panels[0]; }
  THistogramImage& Image() { return widget->Image(); }
  // Press, a move to the midpoint, a move to the end, then release, so the widget sees motion
  // between press and release.
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(&Image(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&Image(), (from + to) / 2);
    QTest::mouseMove(&Image(), to);
    QTest::mouseRelease(&Image(), Qt::LeftButton, {}, to);
  }
};

}  // namespace

class HistogramPanelWidgetTest : public QObject {
  Q_OBJECT
private slots:
  void draggingTheMarkersSetsTheRange() {
    TPanelOnScreen screen;
    QVERIFY(QTest::qWaitForWindowExposed(screen.widget.get()));
    QCOMPARE(screen.Image().size(), QSize(300, 120));
    QCOMPARE(screen.Panel().Min(), 119);  // the global cut-off, min marker at column 29
    QCOMPARE(screen.Panel().Max(), 1188);

    screen.Drag({29, 50}, {100, 50});
    // Column 100 at four values per column is value 400.
    QCOMPARE(screen.Panel().Min(), 400);
    QVERIFY(!screen.Panel().UseGlobal());
    QVERIFY(!screen.changes.empty());
    // A marker drag reports the view and display flags together in one mask.
    QCOMPARE(screen.changes.back(), THistogramChanges(hcView | hcDisplay));

    screen.Drag({100, 50}, {5000, 50});
    QCOMPARE(screen.Panel().Min(), 1187);  // stops at Max - 1

    screen.Drag({299, 30}, {250, 30});     // the max marker: the min marker is nearer to 297
    QCOMPARE(screen.Panel().Max(), 1188);  // cannot pass Min + 1, where it is
    QCOMPARE(screen.Panel().Min(), 1187);
  }

  void draggingTheCurveSetsTheGamma() {
    TPanelOnScreen screen;
    QVERIFY(QTest::qWaitForWindowExposed(screen.widget.get()));
    screen.Panel().SetDisplay(200, 1000, 1);
    screen.Drag({150, 52}, {150, 0});
    QCOMPARE(screen.Panel().Gamma(), 10.0);
    screen.Drag({150, 7}, {150, 104});  // at gamma 10 the curve passes (150, 7)
    QCOMPARE(screen.Panel().Gamma(), 0.1);
    // Gamma drags leave the range as SetDisplay set it.
    QCOMPARE(screen.Panel().Min(), 200);
    QCOMPARE(screen.Panel().Max(), 1000);

    // Hovering shows what a press would drag.
    QTest::mouseMove(&screen.Image(), {50, 30});
    // Column 50 is value 200, the min marker after SetDisplay. Hovering there gives the horizontal
    // resize cursor; hovering at y 110, below the plot bottom at 104, gives the move cursor;
    // hovering elsewhere gives the arrow.
    QCOMPARE(screen.Image().cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(&screen.Image(), {20, 110});
    QCOMPARE(screen.Image().cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(&screen.Image(), {20, 30});
    QCOMPARE(screen.Image().cursor().shape(), Qt::ArrowCursor);
  }

  void buttonsZoomAndAskForTheMenu() {
    TPanelOnScreen screen;
    QVERIFY(QTest::qWaitForWindowExposed(screen.widget.get()));
    QVERIFY(screen.widget->ZoomInButton().isEnabled());
    QTest::mouseClick(&screen.widget->ZoomInButton(), Qt::LeftButton);
    QTest::mouseClick(&screen.widget->ZoomInButton(), Qt::LeftButton);
    // After two clicks each column holds one value, and zooming in is disabled; reset returns to
    // 4.
    QCOMPARE(screen.Panel().BinsPerColumn(), 1);
    QVERIFY(!screen.widget->ZoomInButton().isEnabled());
    QTest::mouseClick(&screen.widget->ResetZoomButton(), Qt::LeftButton);
    QCOMPARE(screen.Panel().BinsPerColumn(), 4);

    int asked = -1;
    screen.widget->OnMenuRequested = [&](int index, QPoint) { asked = index; };
    QTest::mouseClick(&screen.widget->MenuButton(), Qt::LeftButton);
    // The callback receives the panel's index, 0 for this single panel.
    QCOMPARE(asked, 0);

    screen.widget->resize(416, 200);
    QCOMPARE(screen.Panel().Width(), 400);
    // Width 416 - 16 = 400 and height 200 - 24 = 176, the same margins the panel keeps around its
    // picture.
    QCOMPARE(screen.Panel().Height(), 176);
    QCOMPARE(screen.Image().size(), QSize(400, 176));
  }

  void barsAndMarkersAreDrawnInTheirColours() {
    TPanelOnScreen screen;
    screen.Panel().SetColour({0, 255, 0});
    screen.Panel().SetDisplay(200, 1000, 1);
    QImage picture(screen.Image().size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    screen.Image().Draw(painter);
    painter.end();
    // Column 150 is value 600, and (600 - 200) / (1000 - 200) = 0.5, so green is 255 × 0.5 =
    // 127.5, drawn as 128. Column 20 is value 80, below Min, and column 280 is value 1120, above
    // Max.
    QCOMPARE(QColor(picture.pixel(150, 103)), QColor(0, 128, 0));  // t = 0.5 of green
    QCOMPARE(QColor(picture.pixel(20, 103)), QColor(0, 0, 0));     // below Min: black
    QCOMPARE(QColor(picture.pixel(280, 103)), QColor(0, 255, 0));  // above Max: the colour
    const QColor marker(picture.pixel(50, 5));
    // Column 50 is value 200, where the min marker sits.
    QVERIFY(marker.red() > 180 && marker.green() > 180 && marker.blue() < 100);  // yellow over green panels
  }

  void twelveChannelsStackAtPanelHeight83() {
    THistogramPanels panels;
    THistogramPanelsView view(panels);
    view.resize(360, kHistogramDefaultPanelHeight + 8);
    QStringList names;
    for (int i = 0; i < 12; ++i) names << QStringLiteral("Channel %1").arg(i + 1);
    // RebuildPanels returns the total height needed: 12 panels of 83 plus the 8 extra pixels of
    // the view.
    QCOMPARE(view.RebuildPanels(names), 12 * 83 + 8);
    QCOMPARE(panels.PanelHeight(), 83);
    QCOMPARE(view.PanelCount(), 12);
    QCOMPARE(view.PanelWidget(11).geometry(), QRect(0, 11 * 83, 360, 83));
    // 12 × 120 + 30 + 8: 120 per panel, plus the argument, plus the view's 8.
    QCOMPARE(view.MinimumWindowHeight(30), 12 * 120 + 38);

    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.resize(360, 608);
    // 608 = 12 × 50 + 8, so each panel shrinks to 50 and panel 11 starts at 11 × 50 = 550.
    QCOMPARE(panels.PanelHeight(), 50);
    QCOMPARE(view.PanelWidget(11).geometry().top(), 550);
    // The panel model keeps 24 pixels less than the widget's height and 16 less than its width: 50
    // - 24 = 26 and 360 - 16 = 344.
    QCOMPARE(panels[11].Height(), 26);
    QCOMPARE(panels[11].Width(), 344);

    view.RebuildPanels({});  // one empty, disabled panel remains
    QCOMPARE(view.PanelCount(), 0);
    QVERIFY(!view.PanelWidget(0).Image().isEnabled());
    QVERIFY(!view.PanelWidget(0).MenuButton().isEnabled());
  }

  void theMenuFollowsItsEnableRules() {
    auto histogram = Ramp();
    THistogramPanels panels;
    THistogramPanelsView view(panels);
    view.resize(316, 2 * kHistogramDefaultPanelHeight + 8);
    view.RebuildPanels({QStringLiteral("DAPI"), QStringLiteral("GFP")});
    view.ShowFrame({histogram.get(), histogram.get()});
    std::vector<std::pair<int, bool>> displays;  // channel, global
    view.OnDisplayChanged = [&](int channel, const TChannelDisplay& display) {
      displays.emplace_back(channel, display.UseGlobal);
    };

    view.PrepareMenu(0);
    QVERIFY(!view.Action("acReset")->isEnabled());
    QVERIFY(!view.Action("acResetAll")->isEnabled());
    QVERIFY(view.Action("acRange100")->isEnabled());
    QCOMPARE(view.Action("acRange100")->text(), QStringLiteral("Cutoff: L: 6%, H: 1%"));
    QVERIFY(view.Action("acHistCuRt")->isChecked());

    view.Action("acRange100")->trigger();
    QVERIFY(!panels[0].UseGlobal());
    QVERIFY(panels[1].UseGlobal());
    // Only channel 0 is reported, and it has left the global display.
    QCOMPARE(displays, (std::vector<std::pair<int, bool>>{{0, false}}));
    QCOMPARE(panels[0].Max(), 1188);  // 12 of 1200 off the top
    QCOMPARE(panels[0].Min(), 119);   // 120 off the bottom

    view.PrepareMenu(1);
    // For channel 1, which is still global, its own reset is off, but reset all is on because
    // channel 0 is not global.
    QVERIFY(!view.Action("acReset")->isEnabled());
    QVERIFY(view.Action("acResetAll")->isEnabled());
    QVERIFY(!view.Action("acResetAllGamma")->isEnabled());
    panels[0].SetGamma(2);
    view.PrepareMenu(0);
    QVERIFY(view.Action("acResetGamma")->isEnabled());
    // With -1 no panel is chosen, so per-panel actions such as acRange100 are disabled while the
    // all-panel gamma reset follows panel 0's gamma of 2.
    view.PrepareMenu(-1);
    QVERIFY(!view.Action("acRange100")->isEnabled());
    QVERIFY(view.Action("acResetAllGamma")->isEnabled());

    view.Action("acResetAll")->trigger();
    QVERIFY(panels[0].UseGlobal());
    // Reset all reports each channel; the last report is channel 1, back on global.
    QCOMPARE(displays.back(), (std::pair<int, bool>{1, true}));

    view.Action("acHistLinear")->trigger();
    QCOMPARE(panels.ScaleMode(), smLinear);
    view.PrepareMenu(0);
    QVERIFY(view.Action("acHistLinear")->isChecked());
    QVERIFY(!view.Action("acHistCuRt")->isChecked());
  }

  void aDragRendersOnceItPauses() {
    auto histogram = Ramp();
    THistogramPanels panels;
    THistogramPanelsView view(panels);
    view.resize(316, kHistogramDefaultPanelHeight + 8);
    view.RebuildPanels({QStringLiteral("DAPI")});
    view.ShowFrame({histogram.get()});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int renders = 0, changes = 0;
    view.OnRenderComposite = [&] { ++renders; };
    view.OnDisplayChanged = [&](int, const TChannelDisplay&) { ++changes; };

    THistogramImage& image = view.PanelWidget(0).Image();
    QTest::mousePress(&image, Qt::LeftButton, {}, {297, 40});  // the max marker
    for (int x = 290; x > 240; x -= 10) QTest::mouseMove(&image, {x, 40});
    QTest::mouseRelease(&image, Qt::LeftButton, {}, {240, 40});
    // Each of the five moves, from 290 down to 250, reports one change; the release at 240 adds
    // none. 250 × 4 gives the Max of 1000.
    QCOMPARE(changes, 5);
    QCOMPARE(panels[0].Max(), 1000);  // the last move, to column 250
    QVERIFY(view.RedrawScheduled());
    // The redraw waits for the drag to pause, then renders once; waiting three more delays adds no
    // render.
    QTRY_COMPARE_WITH_TIMEOUT(renders, 1, 1000);
    QTest::qWait(3 * THistogramPanelsView::kRedrawDelay);
    QCOMPARE(renders, 1);

    view.SetGlobal({0.1, 16});
    QTRY_COMPARE_WITH_TIMEOUT(renders, 2, 1000);
    // SetGlobal also leads to exactly one more render through the same delay.
    QCOMPARE(panels[0].Max(), 1080);
  }
};

QTEST_MAIN(HistogramPanelWidgetTest)
#include "HistogramPanelWidgetTest.moc"
