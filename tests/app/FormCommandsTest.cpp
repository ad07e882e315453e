// The main window's commands as a user gives them: opening (dialog-free),
// the command line, navigation and its captions, the slideshow keys, the
// show-colour actions with Ctrl, the contrast menu, the results messages,
// closing, and errors that leave the images as they were.
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

#include "FormTestSupport.h"
#include "analysis/MeasurementTable.h"
#include "analysis/ProgramDocument.h"
#include "app/ImageView.h"
#include "app/MainStatusBar.h"
#include "app/ProgramInfo.h"
#include "app/QuantifySignalForm.h"
#include "app/ResultCommands.h"
#include "app/ResultForm.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

// Panel 0 shows the position, panel 1 the image size and scale, and panel 2 the messages and the
// pointer read-out, as the tests below read them.
QString Panel(const TQuantifySignalForm& form, int panel) { return form.StatusPanels()->PanelText(panel); }

bool Enabled(const TQuantifySignalForm& form, TMainAction action) { return form.Actions()[action]->isEnabled(); }

// A reader that complains about every file it opens and shows a grey square.
class TComplainingReader final : public TPlaneReader {
public:
  // Reports one warning on every Open and still succeeds, so the test can check that a warning
  // does not stop a file from opening.
  void Open(const std::string&) override {
    // With no sink set, the warning is dropped.
    if (report_) report_("Skip unknown data type \"x\" at 0x000040.");
  }
  // Describes a 16 × 16, 16-bit image with one plane, one position, one time point and a single
  // channel, whatever the file holds.
  TFileDescription Describe() const override {
    TFileDescription description;
    description.Width = description.Height = 16;
    description.PlaneCount = description.PositionCount = description.TimePointCount = 1;
    description.BitsPerSample = 16;
    description.ChannelNames = {"GFP"};
    return description;
  }
  bool ReadPlane(int32_t, int32_t, TWordDynArray& plane) override {
    // Every plane is 256 samples of 500: the grey square.
    plane.assign(16 * 16, 500);
    return true;
  }
  void SetReportSink(TReportSink sink) override { report_ = std::move(sink); }

private:
  TReportSink report_;
};

std::array<bool, kColorSlotCount> Visible(const TQuantifySignalForm& form) {
  return form.Document().Slots().SlotVisible;
}

}  // namespace

class FormCommandsTest : public QObject {
  Q_OBJECT
private:
  // Each test builds its own window through Show, and cleanup destroys it, so no state carries
  // from one test to the next.
  std::unique_ptr<TQuantifySignalForm> form_;
  TScratchFiles files_;

  // The command line is handed over before the window is shown; the waits for exposure and
  // activation are needed because Key sends through the window handle to the active window.
  void Show(const QStringList& commandLine = {}) {
    form_ = std::make_unique<TQuantifySignalForm>();
    form_->SetCommandLine(commandLine);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void Open(const QString& path) {
    // Run reports whether the action went through; a failed open fails the test here, while the
    // error tests call Run themselves and expect false.
    QVERIFY(form_->Run([&] { form_->OpenFiles({path}); }));
  }
  // Keys through the window system, so that Ctrl is held for the whole application.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form_->windowHandle(), key, modifiers);
  }

private slots:
  void cleanup() { form_.reset(); }

  void startsEmptyWithItsCaption() {
    Show();
    QCOMPARE(form_->windowTitle(), QStringLiteral("Orbelin v1.0.1.2024-01-24"));
    QVERIFY(Panel(*form_, 0).isEmpty());
    QVERIFY(Panel(*form_, 1).isEmpty());
    // Each listed action needs an open image, so all of them are off at start.
    for (TMainAction action : {acCloseFile, acSelectFrame, acFirstFrame, acNextFrame, acShowResultForm,
                               acCopyToClipboard, acCopyImage, acShowRed, acShowMask})
      QVERIFY2(!Enabled(*form_, action), MainActionName(action));
    QVERIFY(form_->Actions()[acZoomHalf]->isChecked());
    QVERIFY(form_->View()->Canvas()->size().isEmpty());
    QCOMPARE(form_->size(), form_->minimumSize());
    // Every key passes while nothing is open.
    Key(Qt::Key_Comma, Qt::ControlModifier | Qt::AltModifier);
    // The interval stays at its starting 200 ms; the next test lowers it to 180 with the same key
    // once a stack is open.
    QCOMPARE(form_->SlideshowInterval(), 200);
    Key(Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!form_->SlideshowRunning());
  }

  void opensTheSecondCommandLineParameterWhenTheFirstIsMissing() {
    // The first parameter names a file that does not exist, so the window falls through to the
    // next parameter, the demo's nuclei file.
    Show({QStringLiteral("orbelin"), files_.Path(QStringLiteral("missing.tif")), DemoField().NucleiFile});
    // Polled, since the opening need not be finished when Show returns.
    QTRY_VERIFY(form_->Document().IsOpen());
    QCOMPARE(form_->windowTitle(), QStringLiteral("Orbelin - ") + DemoField().NucleiFile);
    QCOMPARE(Panel(*form_, 0), QStringLiteral("Pos: 1 of 1"));
    QCOMPARE(Panel(*form_, 1), QStringLiteral("512 × 512; 0.1500 µm/px"));
    // The 512 × 512 field at the starting half zoom gives a 256 × 256 canvas.
    QVERIFY(form_->View()->Canvas()->size() == QSize(256, 256));
  }

  void badCommandLineFileLeavesTheWindowEmpty() {
    const QString garbage = files_.Garbage(QStringLiteral("bad.tif"));
    // The closer records any message box; none may appear for a bad file given on the command
    // line.
    TModalCloser closer;
    Show({QStringLiteral("orbelin"), garbage});
    // Gives the command-line opening time to run and fail before the state is checked.
    QTest::qWait(50);
    QVERIFY(!form_->Document().IsOpen());
    QVERIFY(closer.Texts.isEmpty());
  }

  void navigationClampsAndEnables() {
    Show();
    Open(files_.MultiPageTiff(QStringLiteral("stack.tif"), 64, 48, 5));
    QCOMPARE(form_->Document().FrameCount(), 5);
    QCOMPARE(form_->Actions()[acFirstFrame]->text(), QStringLiteral("Go to first position"));
    QCOMPARE(form_->Actions()[acFirstFrame]->statusTip(), QStringLiteral("Go to the first position."));
    QCOMPARE(form_->Actions()[acLastFrame]->text(), QStringLiteral("Go to last position"));
    QCOMPARE(form_->Actions()[acSelectFrame]->text(), QStringLiteral("Select frame"));
    QCOMPARE(Panel(*form_, 0), QStringLiteral("Pos: 1 of 5"));
    // On the first of five positions only the forward actions are on.
    QVERIFY(!Enabled(*form_, acFirstFrame) && !Enabled(*form_, acPrevFrame));
    QVERIFY(Enabled(*form_, acNextFrame) && Enabled(*form_, acLastFrame));

    Key(Qt::Key_PageDown);
    QCOMPARE(form_->Document().CurrentFrame(), 1);
    QVERIFY(Enabled(*form_, acFirstFrame) && Enabled(*form_, acNextFrame));
    Key(Qt::Key_End);
    QCOMPARE(Panel(*form_, 0), QStringLiteral("Pos: 5 of 5"));
    QVERIFY(!Enabled(*form_, acNextFrame) && !Enabled(*form_, acLastFrame));
    // GoToFrame clamps: 8 goes to the last index, 4, and -5 goes to 0.
    QVERIFY(form_->Run([this] { form_->GoToFrame(8); }));
    QCOMPARE(form_->Document().CurrentFrame(), 4);
    QVERIFY(form_->Run([this] { form_->GoToFrame(-5); }));
    QCOMPARE(form_->Document().CurrentFrame(), 0);
    QCOMPARE(Panel(*form_, 0), QStringLiteral("Pos: 1 of 5"));

    // The frame menu lists every position and checks the current one.
    emit form_->Menus().FrameMenu->aboutToShow();
    const QList<QAction*> items = form_->Menus().FrameMenu->actions();
    // Three fixed items come before one item per position, so items[3] is position 1 and items[6]
    // is position 4, which is frame index 3.
    QCOMPARE(items.size(), 3 + 5);
    QCOMPARE(items[3]->text(), QStringLiteral("Position 1 (0 cells selected)"));
    QVERIFY(items[3]->isChecked() && !items[4]->isChecked());
    items[6]->trigger();
    QCOMPARE(form_->Document().CurrentFrame(), 3);
  }

  void slideshowKeysAndTicks() {
    Show();
    Open(files_.MultiPageTiff(QStringLiteral("stack.tif"), 32, 32, 3));
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    Key(Qt::Key_Comma, ctrlAlt);
    // From the starting 200 ms, one Ctrl+Alt+Comma gives 180, and the message panel names the new
    // value.
    QCOMPARE(form_->SlideshowInterval(), 180);
    QCOMPARE(Panel(*form_, 2), QStringLiteral("Timer interval is set to 180 ms."));
    Key(Qt::Key_Period, ctrlAlt);
    Key(Qt::Key_Period, ctrlAlt);
    // Two Ctrl+Alt+Period presses take 180 to 250, so the steps are not all equal.
    QCOMPARE(form_->SlideshowInterval(), 250);
    // Twenty presses are more than enough to reach the floor of 10 ms, and a further press stays
    // there; from 10, one Period gives 20.
    for (int i = 0; i < 20; ++i) Key(Qt::Key_Comma, ctrlAlt);
    QCOMPARE(form_->SlideshowInterval(), 10);
    Key(Qt::Key_Comma, ctrlAlt);
    QCOMPARE(form_->SlideshowInterval(), 10);
    Key(Qt::Key_Period, ctrlAlt);
    QCOMPARE(form_->SlideshowInterval(), 20);
    // A plain comma, or one with Shift too, is not the window's.
    Key(Qt::Key_Comma, ctrlAlt | Qt::ShiftModifier);
    QCOMPARE(form_->SlideshowInterval(), 20);

    Key(Qt::Key_Return, ctrlAlt);
    QVERIFY(form_->SlideshowRunning());
    // The timer advances the frame; from the third of three frames it wraps to the first.
    QTRY_COMPARE(form_->Document().CurrentFrame(), 2);
    QTRY_COMPARE(form_->Document().CurrentFrame(), 0);  // after the last comes the first
    Key(Qt::Key_Return, ctrlAlt);
    QVERIFY(!form_->SlideshowRunning());
  }

  void showColourActionsWithCtrlShowOneChannel() {
    Show();
    Open(DemoField().NucleiFile);
    const std::array<bool, kColorSlotCount> all = Visible(*form_);
    QVERIFY(all[csGreen] && all[csRed] && all[csBlue]);
    // Green is offered for this file, while the magenta action is hidden.
    QVERIFY(form_->Actions()[acShowGreen]->isEnabled() && !form_->Actions()[acShowMagenta]->isVisible());
    // Ctrl on a shown channel hides it and nothing else (Ctrl+2 is "Show Green channel").
    Key(Qt::Key_2, Qt::ControlModifier);
    QVERIFY(!Visible(*form_)[csGreen] && Visible(*form_)[csRed] && Visible(*form_)[csBlue]);
    QVERIFY(!form_->Actions()[acShowGreen]->isChecked());
    // Ctrl on a hidden one shows it alone.
    Key(Qt::Key_2, Qt::ControlModifier);
    QVERIFY(Visible(*form_)[csGreen] && !Visible(*form_)[csRed] && !Visible(*form_)[csBlue]);
    QVERIFY(form_->Actions()[acShowGreen]->isChecked() && !form_->Actions()[acShowRed]->isChecked());
    // Without Ctrl (F7) only the one toggles.
    Key(Qt::Key_F7);
    QVERIFY(Visible(*form_)[csGreen] && !Visible(*form_)[csRed] && Visible(*form_)[csBlue]);
    // A tool-bar click with Ctrl held is the same gesture.
    QWidget* redButton = form_->Menus().ToolBar->widgetForAction(form_->Actions()[acShowRed]);
    QVERIFY(redButton != nullptr);
    // Ctrl is pressed through the window system before the click and released after it, so the
    // application's modifier state holds Ctrl during the click; red was hidden, so the click shows
    // red alone.
    QTest::keyPress(form_->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    QTest::mouseClick(redButton, Qt::LeftButton, Qt::ControlModifier);
    QTest::keyRelease(form_->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(!Visible(*form_)[csGreen] && Visible(*form_)[csRed] && !Visible(*form_)[csBlue]);
  }

  void contrastMenuChecksAndMaskMode() {
    Show();
    Open(DemoField().NucleiFile);
    const TContrastMenu& menu = form_->Menus().Contrast;
    // Collects the captions of the checked contrast items, so each check proves that exactly one
    // item is checked.
    auto checked = [&menu] {
      QStringList captions;
      for (QAction* item : menu.Items)
        if (item->isChecked()) captions << item->text();
      return captions;
    };
    QCOMPARE(checked(), QStringList{QStringLiteral("High = 1%")});
    // The first item is "Full range", which sets the document contrast to -0.001.
    menu.Items[0]->trigger();
    QCOMPARE(form_->Document().Contrast(), -0.001);
    QCOMPARE(checked(), QStringList{QStringLiteral("Full range")});
    menu.Items[1]->trigger();
    QCOMPARE(checked(), QStringList{QStringLiteral("High = 0%")});
    menu.Items[1]->trigger();  // the same item again keeps its check
    QCOMPARE(checked(), QStringList{QStringLiteral("High = 0%")});

    QVERIFY(Enabled(*form_, acContrast) && form_->Menus().ViewContrastItem->isEnabled());
    // Ctrl+M shows the mask; while the mask is shown, the contrast action and menu item are off,
    // and F8 turns the mask off again.
    Key(Qt::Key_M, Qt::ControlModifier);
    QVERIFY(form_->Document().ShowMask());
    QVERIFY(form_->Actions()[acShowMask]->isChecked());
    QVERIFY(!Enabled(*form_, acContrast) && !form_->Menus().ViewContrastItem->isEnabled());
    // No cell on the frame: the hint goes to the status bar.
    QCOMPARE(Panel(*form_, 2), QStringLiteral("Hold CTRL key and use mouse to draw a cell."));
    Key(Qt::Key_F8);
    QVERIFY(!form_->Document().ShowMask() && Enabled(*form_, acContrast));
  }

  void resultsMessagesAndTheResultsWindow() {
    Show();
    Open(DemoField().NucleiFile);
    TResultForm results(form_->Document(), form_->Actions(), form_.get());
    // The hook sends the results action to ShowResultsCommand with this results window.
    form_->Hooks.ShowResults = [&] { ShowResultsCommand(form_->Document(), results); };
    TModalCloser closer;
    // Without cells the action is off; the command says why.
    QVERIFY(!Enabled(*form_, acShowResultForm));
    // Called directly because the action is disabled without cells; the command still answers with
    // the no-cells message.
    ShowResultsCommand(form_->Document(), results);
    QCOMPARE(closer.Texts, QStringList{QString::fromUtf8(kNoCellsMessage)});

    form_->Document().AddCell(0, DemoField().Image.Cells[0].Outline);
    QVERIFY(Enabled(*form_, acShowResultForm));
    // No channel is analysed for anything.
    form_->Document().SetChannelAlgorithms({daNone, daNone, daNone});
    form_->Actions()[acShowResultForm]->trigger();
    QCOMPARE(closer.Texts.size(), 2);
    QCOMPARE(closer.Texts[1], QStringLiteral("No analysis method is specified."));
    QVERIFY(!results.isVisible());
    // With a nucleus channel the table goes to the results window.
    form_->Document().SetChannelAlgorithm(0, daNucleus);
    form_->Actions()[acShowResultForm]->trigger();
    // With a nucleus channel, the table holds the one added cell and the window shows; no further
    // message appears, since the count stays at 2.
    QCOMPARE(results.CellCount(), 1);
    QTRY_VERIFY(results.isVisible());
    results.close();
    QCOMPARE(closer.Texts.size(), 2);
  }

  void damagedFileLeavesThePreviousImagesOpenWithOneMessage() {
    Show();
    Open(DemoField().NucleiFile);
    const QString caption = form_->windowTitle();
    TModalCloser closer;
    const QString garbage = files_.Garbage(QStringLiteral("damaged.nd2"));
    // Run returns false for the failed open, and exactly one message names the damaged file.
    QVERIFY(!form_->Run([&] { form_->OpenFiles({garbage}); }));
    QCOMPARE(closer.Texts.size(), 1);
    QVERIFY(closer.Texts[0].contains(QStringLiteral("damaged.nd2")));
    // The three-channel field, the caption and the Close action all stay as they were before the
    // failed open.
    QCOMPARE(form_->Document().ChannelCount(), 3);
    QCOMPARE(form_->windowTitle(), caption);
    QVERIFY(Enabled(*form_, acCloseFile));
  }

  void sizeMismatchLeavesACleanClosedState() {
    Show();
    Open(DemoField().NucleiFile);
    // Only the -G file is named to OpenFiles, yet the mismatch is reported, so the -R file of the
    // same stem is read with it; 40 × 30 and 20 × 30 differ in width.
    files_.MultiPageTiff(QStringLiteral("odd-G.tif"), 40, 30, 1);
    files_.MultiPageTiff(QStringLiteral("odd-R.tif"), 20, 30, 1);
    TModalCloser closer;
    QVERIFY(!form_->Run([&] { form_->OpenFiles({files_.Path(QStringLiteral("odd-G.tif"))}); }));
    QCOMPARE(closer.Texts, QStringList{QStringLiteral("Error: Image must have the same dimension.")});
    // Unlike the damaged-file case, this failure leaves nothing open: the field that was open is
    // closed too, with empty panels, the bare caption and an empty canvas.
    QVERIFY(!form_->Document().IsOpen());
    QCOMPARE(form_->windowTitle(), ProgramCaption());
    QVERIFY(Panel(*form_, 0).isEmpty() && Panel(*form_, 1).isEmpty());
    QVERIFY(!Enabled(*form_, acCloseFile) && !Enabled(*form_, acNextFrame));
    QVERIFY(form_->View()->Canvas()->size().isEmpty());
  }

  void closeImageAsksWhileResultsAreNotExported() {
    Show();
    Open(DemoField().NucleiFile);
    // With unexported results, Close asks first.
    form_->Document().SetResultsNotExported(true);
    {
      // Answering No keeps the images open.
      TModalCloser no(QMessageBox::No);
      form_->Actions()[acCloseFile]->trigger();
      QCOMPARE(no.Texts, QStringList{QString::fromUtf8(kResultsNotExportedQuestion)});
      QVERIFY(form_->Document().IsOpen());
    }
    {
      // Answering Yes closes them after the one question.
      TModalCloser yes(QMessageBox::Yes);
      form_->Actions()[acCloseFile]->trigger();
      QCOMPARE(yes.Texts.size(), 1);
      QVERIFY(!form_->Document().IsOpen());
    }
    QCOMPARE(form_->windowTitle(), ProgramCaption());
    QVERIFY(!Enabled(*form_, acCloseFile));
    // Closed: nothing to ask any more.
    TModalCloser none;
    // The action is re-enabled by hand to trigger it on a closed document, which must ask nothing.
    form_->Actions()[acCloseFile]->setEnabled(true);
    form_->Actions()[acCloseFile]->trigger();
    QVERIFY(none.Texts.isEmpty());
  }

  void readerWarningsGoToTheStatusBar() {
    // The reader class pairs a name, a probe that returns 1 for any path, and a factory for the
    // complaining reader.
    static const TPlaneReaderClass complaining{"Complaining", [](const std::string&) { return 1; },
                                               [] { return std::make_unique<TComplainingReader>(); }};
    TImageFormats formats = DefaultImageFormats();
    // Every path goes to the complaining reader, so the contents of the garbage file never matter.
    formats.ChooseReader = [](const std::string&) { return &complaining; };
    // The window is built on a document with these formats instead of through Show.
    form_ = std::make_unique<TQuantifySignalForm>(CreateProgramDocument(formats));
    form_->SetCommandLine({});
    form_->show();
    const QString path = files_.Garbage(QStringLiteral("odd.warn"));
    QVERIFY(form_->Run([&] { form_->OpenFiles({path}); }));
    QVERIFY(form_->Document().IsOpen());
    // The reader's warning reaches the message panel; if it does not, the panel text is printed
    // with the failure.
    QVERIFY2(Panel(*form_, 2).contains(QStringLiteral("Skip unknown data type \"x\" at 0x000040.")),
             qPrintable(Panel(*form_, 2)));
  }

  void statusBarClickShowsAbout() {
    Show();
    TModalCloser closer;
    // A click at (30, 5) on the status panels opens the about box, whose text carries the version.
    QTest::mouseClick(form_->StatusPanels(), Qt::LeftButton, {}, QPoint(30, 5));
    QCOMPARE(closer.Texts.size(), 1);
    QVERIFY(closer.Texts[0].contains(QStringLiteral("v1.0.1.2024-01-24")));
  }

  void copyResultsPutsTheTableOnTheClipboard() {
    Show();
    Open(DemoField().NucleiFile);
    form_->Document().AddCell(0, DemoField().Image.Cells[0].Outline);
    // Copying the table clears the not-exported flag, which is checked below.
    form_->Document().SetResultsNotExported(true);
    TModalCloser closer;
    form_->Actions()[acCopyToClipboard]->trigger();
    QCOMPARE(closer.Texts, QStringList{QStringLiteral("Measurements of 1 cells have been copied to the clipboard.")});
    // The clipboard text starts with the file name, then CR LF and the table heading.
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(DemoField().NucleiFile + QStringLiteral("\r\nImage")));
    QVERIFY(!form_->Document().ResultsNotExported());
    form_->Actions()[acCopyImage]->trigger();
    // The copied image is 256 × 256, the same size as the canvas at the starting half zoom.
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(256, 256));
  }

  void toolWindowsDockBesideTheWindow() {
    Show();
    QWidget selector;
    QWidget histograms;
    selector.resize(256, 293);
    histograms.resize(300, 200);
    selector.move(5, 5);
    // Registers the channel selector and histogram windows whose visibility the two actions track.
    form_->SetToolWindows(&selector, &histograms);
    form_->Actions()[acShowSelector]->trigger();
    QVERIFY(selector.isVisible());
    QVERIFY(form_->Actions()[acShowSelector]->isChecked());
    // Hiding the window by hand unchecks its action.
    selector.hide();
    QVERIFY(!form_->Actions()[acShowSelector]->isChecked());
    form_->DockChannelSelector(false);
    const QRect main = form_->frameGeometry();
    const QRect area = form_->screen()->availableGeometry();
    // The selector goes to the right of the main window's frame but is pulled left to stay on
    // screen: with the main window at x 0 and 800 wide, the area's right edge at 1023 and a
    // 256-wide selector, it gets min(800, 768) = 768.
    QCOMPARE(selector.frameGeometry().x(),
             std::min(main.x() + main.width(), area.right() + 1 - selector.frameGeometry().width()));
    // Windows with the same borders: the histogram window right under the selector.
    selector.show();
    histograms.show();
    QVERIFY(form_->Actions()[acShowHistograms]->isChecked());
    form_->DockToolWindows();
    // bottomLeft is the selector's last row, so one pixel down is the first row below it, and the
    // histogram window sits right under it with no gap.
    QCOMPARE(histograms.frameGeometry().topLeft(), selector.frameGeometry().bottomLeft() + QPoint(0, 1));
  }
};

QTEST_MAIN(FormCommandsTest)
#include "FormCommandsTest.moc"
