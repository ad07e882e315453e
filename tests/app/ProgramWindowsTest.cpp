// The whole program as a user meets it: the main window with its channel
// selector, histogram, results and crop windows, files dropped from a file
// manager, the settings written at exit and found again at the next start,
// and a figure saved from the window that reopens to the same view.
#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "FormTestSupport.h"
#include "ToolWindowsSupport.h"
#include "app/ChannelSelector.h"
#include "app/CropWindowHost.h"
#include "app/HistogramForm.h"
#include "app/ImageExportCommands.h"
#include "app/ImageView.h"
#include "app/ProgramWindows.h"
#include "app/QuantifySignalForm.h"
#include "app/ResultForm.h"
#include "controls/DataGrid.h"
#include "controls/SimpleDropFile.h"
#include "roi/RoiGroup.h"
#include "roi/RoiPolyline.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// Drags the files over the middle of the window (the image) and drops them,
// delivered as Qt delivers a drag from a file manager: to the widget under the
// pointer that accepts drops, or its nearest ancestor that does. False when
// nothing takes it.
bool DropFiles(QWidget& window, const QStringList& paths) {
  const QPoint at = window.rect().center();
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  data.setUrls(urls);
  QWidget* target = window.childAt(at);
  if (target == nullptr) target = &window;
  while (target != nullptr && !target->acceptDrops()) target = target->parentWidget();
  if (target == nullptr) return false;
  const QPoint local = target->mapFrom(&window, at);
  QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(local), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

QStringList ChannelFiles(const TDocument& document) {
  QStringList files;
  for (const TChannelInfo& channel : document.Channels()) files << QString::fromStdString(channel.FileName);
  return files;
}

}  // namespace

class ProgramWindowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> settingsFolder_;
  std::unique_ptr<TProgramWindows> program_;

  TProgramWindows& Start() {
    program_ = std::make_unique<TProgramWindows>();
    program_->MainWindow().SetCommandLine({});
    program_->Show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(&program_->MainWindow())); }();
    return *program_;
  }
  TQuantifySignalForm& Main() const { return program_->MainWindow(); }
  QAction* Action(TMainAction action) const { return Main().Actions()[action]; }
  // "Open files..." answered with the demo field.
  void OpenDemo() {
    QVERIFY(Main().Run([this] { Main().OpenFiles({DemoField().NucleiFile}); }));
    Main().Hooks.RebuildChannelSelector();
    QCOMPARE(Main().Document().ChannelCount(), 3);
  }
  // Closes the program as the user does and waits until it is gone.
  void Quit() {
    QVERIFY(Main().close());
    program_.reset();
  }

private slots:
  void init() {
    settingsFolder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(settingsFolder_->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_->path());
  }
  void cleanup() {
    SetSavePictureChooser({});
    program_.reset();
  }

  void toolWindowsFollowTheirActions() {
    TProgramWindows& program = Start();
    // The first show brings the channel selector even without an image.
    QTRY_VERIFY(program.Selector().isVisible());
    QVERIFY(Action(acShowSelector)->isChecked());
    QVERIFY(!program.Histograms().isVisible());
    QVERIFY(!Action(acShowHistograms)->isChecked());
    QVERIFY(!program.Results().isVisible());

    Action(acShowSelector)->trigger();
    QVERIFY(!program.Selector().isVisible());
    QVERIFY(!Action(acShowSelector)->isChecked());
    Main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Main()));
    QTest::keyClick(&Main(), Qt::Key_F9);
    QVERIFY(program.Selector().isVisible());
    QVERIFY(Action(acShowSelector)->isChecked());

    Action(acShowHistograms)->trigger();
    QVERIFY(program.Histograms().isVisible());
    QVERIFY(Action(acShowHistograms)->isChecked());

    // Opening rebuilds the selector and the histogram panels; fitting the
    // window docks the selector beside it and the histogram window under the selector.
    OpenDemo();
    QCOMPARE(program.Selector().ChannelRowCount(), 3);
    QCOMPARE(program.Histograms().Panels().Count(), 3);
    Main().FitWindowToImage();
    const QRect selector = program.Selector().frameGeometry();
    const QRect histogram = program.Histograms().frameGeometry();
    QVERIFY2(qAbs(histogram.top() - (selector.bottom() + 1)) <= 8, qPrintable(QString::number(histogram.top())));
    QVERIFY(qAbs(histogram.left() - selector.left()) <= 8);

    Action(acShowHistograms)->trigger();
    QVERIFY(!program.Histograms().isVisible());
    QVERIFY(!Action(acShowHistograms)->isChecked());
  }

  void resultsWindowShowsTheCellsAndSelectsOne() {
    TProgramWindows& program = Start();
    OpenDemo();
    TMessageRecorder messages;
    for (size_t cell : {0, 1})
      DrawOutline(Main().View()->Canvas(), ViewPoints(Main(), DemoField().Image.Cells[cell].Outline));
    QCOMPARE(Main().Document().TotalCellCount(), 2);
    QCOMPARE(Main().Document().SelectedCell(), 1);
    QVERIFY(Action(acShowResultForm)->isEnabled());

    Action(acShowResultForm)->trigger();
    TResultForm& results = program.Results();
    QVERIFY(QTest::qWaitForWindowExposed(&results));
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join('\n')));
    QCOMPARE(results.CellCount(), 2);
    TqzDataGrid& grid = results.Grid();
    const QPoint at = grid.viewport()->mapFrom(&grid, grid.CellRect(1, 4).center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(Main().Document().SelectedCell(), 0);
    results.close();
  }

  void droppedFilesOpenInOrderUnlessBusy() {
    TProgramWindows& program = Start();
    TScratchFiles files;
    const QStringList dropped = {files.MultiPageTiff("c.tif", 40, 30, 2), files.MultiPageTiff("a.tif", 40, 30, 2),
                                 files.MultiPageTiff("b.tif", 40, 30, 2)};
    QVERIFY(DropFiles(Main(), dropped));
    QCOMPARE(ChannelFiles(Main().Document()), dropped);
    QCOMPARE(program.Selector().ChannelRowCount(), 3);
    QVERIFY(program.Selector().isVisible());

    // While a command runs the window refuses drops; afterwards it takes them again.
    const QString other = files.MultiPageTiff("d.tif", 40, 30, 1);
    Main().Document().BeginBusy();
    QVERIFY(!program.DropTarget().Accept());
    QVERIFY(!DropFiles(Main(), {other}));
    QCOMPARE(ChannelFiles(Main().Document()), dropped);
    Main().Document().EndBusy();
    QVERIFY(program.DropTarget().Accept());
    QVERIFY(DropFiles(Main(), {other}));
    QCOMPARE(ChannelFiles(Main().Document()), QStringList{other});
    QCOMPARE(program.Selector().ChannelRowCount(), 1);
  }

  void cropWindowFramesTheCutInTheMainView() {
    TProgramWindows& program = Start();
    OpenDemo();
    QVERIFY(Action(acCropImage)->isEnabled());
    QVERIFY(Action(acCopyImage)->isEnabled());
    Action(acCopyImage)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->image().size(), Main().View()->ViewPicture().size());

    Action(acCropImage)->trigger();
    TSillyCropForm* crop = program.CropHost().Window();
    QVERIFY(crop != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(crop));
    QCOMPARE(Main().CropWindow(), static_cast<QWidget*>(crop));
    QVERIFY(!Action(acCropImage)->isEnabled());
    QVERIFY(!Action(acCopyImage)->isEnabled());
    QTRY_VERIFY(!crop->RecomputePending());
    TRoiGroup& group = Main().CellGroup();
    TRoiPolyline* frame = crop->CropRegion();
    QCOMPARE(frame->PointCount(), 4);
    const int index = group.IndexOf(frame);
    QVERIFY(index >= 0);

    // The frame follows the crop window only: the mouse cannot take a corner.
    TRoiActions actions = 0xFF;
    group.OnQueryAction(index, 0, kHitVertex, actions);
    QCOMPARE(actions, TRoiActions{0});
    const TPoints before = frame->Points();
    TMouse mouse(Main().View()->Canvas());
    const QPoint corner = Main().View()->ImageToView(before[0]);
    mouse.Move(corner);
    mouse.Press(corner);
    mouse.Move(corner + QPoint(30, 20));
    mouse.Release(corner + QPoint(30, 20));
    QVERIFY(frame->Points() == before);

    // Showing the frame again refills the group: the crop frame goes back in.
    Main().GoToFrame(0);
    QVERIFY(group.IndexOf(frame) >= 0);

    crop->close();
    QVERIFY(program.CropHost().Window() == nullptr);
    QVERIFY(Action(acCropImage)->isEnabled());
    QVERIFY(Action(acCopyImage)->isEnabled());
    QTRY_COMPARE(group.IndexOf(frame), -1);
  }

  void savedImageReopensToTheSameView() {
    Start();
    OpenDemo();
    TDocument& document = Main().Document();
    QVERIFY(Main().Run([&] {
      document.SetContrast(0.005);
      document.SetChannelDisplay(0, {false, 180, 2900, 0.7});
      document.SetSlotVisible(csBlue, false);
    }));
    const TBgrImage shown = document.Picture();
    const QImage viewPicture = Main().View()->ViewPicture();
    QTemporaryDir folder;
    const QString png = folder.filePath("figure.png");
    SetSavePictureChooser([&](QWidget*, const QString&, const QString&) { return png; });

    Action(acSaveImage)->trigger();
    const QImage written(png);
    QCOMPARE(written.size(), viewPicture.size());
    QVERIFY(written.convertToFormat(QImage::Format_RGB32) == viewPicture.convertToFormat(QImage::Format_RGB32));

    Action(acCloseFile)->trigger();
    QVERIFY(!document.IsOpen());
    QVERIFY(DropFiles(Main(), {png}));
    QCOMPARE(QString::fromStdString(document.FirstFileName()), DemoField().NucleiFile);
    QCOMPARE(document.Contrast(), 0.005);
    QVERIFY(!document.Slots().SlotVisible[csBlue]);
    QVERIFY(document.Picture().Pixels == shown.Pixels);
    QVERIFY(Main().View()->ViewPicture() == viewPicture);
  }

  void settingsComeBackAtTheNextStart() {
    TProgramWindows& first = Start();
    // What a first run finds: the defaults.
    QVERIFY(Main().ZoomHalf());
    QVERIFY(!Main().Document().ForceGray());
    QCOMPARE(Main().Document().Contrast(), 0.01);

    OpenDemo();
    Action(acZoomHalf)->trigger();
    Action(acForceGrayScale)->trigger();
    QVERIFY(Main().Run([this] { Main().Document().SetContrast(-0.001); }));
    Action(acShowHistograms)->trigger();
    first.Histograms().move(40, 300);
    first.Histograms().resize(420, first.Histograms().height());
    const THistogramPlacement histogram = first.Histograms().Placement();
    Action(acCropImage)->trigger();
    TSillyCropForm* crop = first.CropHost().Window();
    QVERIFY(crop != nullptr);
    crop->SetCropWidth(120, true);
    crop->SetScaleBarOn(true, true);
    Main().setGeometry(100, 80, 900, 700);
    const QRect bounds = Main().geometry();
    // Ending the session closes every window after the main one: the histogram
    // window still counts as open, as it was when the program was closed.
    QVERIFY(Main().close());
    first.Histograms().close();
    program_.reset();

    {
      QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "Halvane", QCoreApplication::applicationName());
      QCOMPARE(stored.value("Main/ZoomHalf").toString(), QStringLiteral("0"));
      QCOMPARE(stored.value("Main/Force Gray Scale").toString(), QStringLiteral("1"));
      QCOMPARE(stored.value("Main/Contrast").toDouble(), -1.0);
      QCOMPARE(stored.value("Main/Show Histogram").toString(), QStringLiteral("1"));
      QCOMPARE(stored.value("Main/Histogram Top").toInt(), 300);
      QCOMPARE(stored.value("Main/Crop Width").toInt(), 120);
      QCOMPARE(stored.value("Main/Width").toInt(), bounds.width());
    }

    TProgramWindows& second = Start();
    QCOMPARE(Main().geometry(), bounds);
    QVERIFY(!Main().ZoomHalf());
    QVERIFY(Main().Document().ForceGray());
    QCOMPARE(Main().Document().Contrast(), -0.001);
    QVERIFY(second.Histograms().isVisible());
    QVERIFY(Action(acShowHistograms)->isChecked());
    QCOMPARE(second.Histograms().Placement().Left, histogram.Left);
    // (its top follows the channel selector, which the first show puts beside the main window)
    QCOMPARE(second.Histograms().Placement().Width, histogram.Width);
    QCOMPARE(second.CropHost().Settings().CropWidth, 120);
    QVERIFY(second.CropHost().Settings().AddScaleBar);
    // The channels were remembered by the slots they were shown in.
    QCOMPARE(Main().Document().LastSlotNames()[csBlue], std::string("B"));

    // Maximised: saved with the normal bounds, and opened maximised again.
    Main().showMaximized();
    QTRY_VERIFY(Main().isMaximized());
    Quit();
    Start();
    QTRY_VERIFY(Main().isMaximized());
    QCOMPARE(Main().normalGeometry(), bounds);
  }
};

QTEST_MAIN(ProgramWindowsTest)
#include "ProgramWindowsTest.moc"
