// A figure saved today is the same view months later: the demo field's view
// and a crop of it, saved as PNG, closed, and opened again from the PNG.
#include <QLineEdit>
#include <QtTest>

#include "analysis/DemoImage.h"
#include "analysis/ProgramDocument.h"
#include "app/CropPictureView.h"
#include "app/CropWindowHost.h"
#include "app/HistogramForm.h"
#include "app/ImageExportCommands.h"
#include "fixtures/PngFiles.h"
#include "roi/RoiGroup.h"
#include "roi/RoiPolyline.h"
#include "support/TestSupport.h"

using namespace orbelin;

namespace {

// Members are listed so the temporary folder, document and ROI group exist before the crop window
// host that is built on them; the destructor still releases the host by hand before anything else
// goes.
struct TDemoRig {
  test::TempDir dir;
  std::unique_ptr<TDocument> document = CreateProgramDocument();
  TRoiGroup group;
  QWidget mainWindow;
  std::unique_ptr<TCropWindowHost> host;
  QString answer;

  TDemoRig() {
    // Writes the demo field's files into the temporary folder, so Field() names a file that exists
    // before any test opens it.
    WriteDemoImage(MakeDemoImage(TDemoOptions{}), dir.Path().string());
    host = std::make_unique<TCropWindowHost>(*document, group, &mainWindow);
    // Save commands get their path from this lambda instead of a dialog; it returns whatever
    // Answer() last stored, and because it holds this it is cleared again in the destructor.
    SetSavePictureChooser([this](QWidget*, const QString&, const QString&) { return answer; });
  }
  ~TDemoRig() {
    SetSavePictureChooser({});
    host.reset();
  }
  // Copies are barred because the installed chooser captures this rig's address.
  TDemoRig(const TDemoRig&) = delete;
  TDemoRig& operator=(const TDemoRig&) = delete;

  std::string Field() const { return dir.File(kDemoGolgiFile); }

  // A view that differs from what opening gives in every part the state keeps.
  void SetUpView() {
    document->OpenFiles({Field()});
    QCOMPARE(document->ChannelCount(), 3);
    document->GoToFrame(0);
    // Only channels 0 and 2 get their own display, written as {use global, minimum, maximum,
    // gamma}; channel 1 stays on the global contrast, so the round trip must bring back both
    // kinds.
    document->SetContrast(0.005);
    document->SetChannelDisplay(0, {false, 180, 2900, 0.7});
    document->SetChannelDisplay(2, {false, 5000, 40000, 1.8});
    document->SetSlotChannel(csGreen, 2);
    document->SetSlotChannel(csMagenta, 0);
    document->SetSlotVisible(csBlue, false);
  }

  // Stores the path the chooser will hand out and returns it, so a test can compare it with the
  // path the save reports.
  QString Answer(const char* name) { return answer = QString::fromStdString(dir.File(name)); }
};

// Decodes the written PNG back to BGR bytes; any difference in width, height or a single byte
// makes the result false.
bool SamePixels(const std::string& png, const TBgrImage& picture) {
  const fixtures::TDecodedPng decoded = fixtures::DecodePngBgr(png);
  return decoded.Width == picture.Width && decoded.Height == picture.Height && decoded.Bgr == picture.Pixels;
}

}  // namespace

class DisplayStateRoundTripTest : public QObject {
  Q_OBJECT

private slots:
  void savedViewComesBackByteForByte() {
    TDemoRig rig;
    rig.SetUpView();
    // The composite and the colour slots are taken before saving, so after reopening they are
    // compared with what was on screen at save time.
    const TBgrImage saved = rig.document->Picture();
    const TColorSlots shownSlots = rig.document->Slots();
    const QString png = rig.Answer("figure.png");
    QCOMPARE(SaveImageCommand(*rig.document, nullptr, [&] { return ToQImage(saved); }), png);
    QVERIFY(SamePixels(png.toStdString(), saved));

    // Closing first makes the reopening rebuild the view from what the PNG holds and nothing still
    // in memory.
    rig.document->CloseImages();
    // The histogram window exists before the PNG is opened, so its panels must follow the
    // reopening rather than be built from an already open document.
    THistogramForm histograms(*rig.document, nullptr);
    rig.document->OpenFiles({png.toStdString()});
    // The reopened document reports the demo field, not the PNG, as its first file: the saved
    // figure leads back to its source.
    QCOMPARE(rig.document->FirstFileName(), rig.Field());
    // The histogram window shows the restored ranges, not the global contrast.
    QCOMPARE(histograms.Panels().Count(), 3);
    QVERIFY(!histograms.Panels()[0].UseGlobal());
    QCOMPARE(int(histograms.Panels()[0].Min()), 180);
    QCOMPARE(int(histograms.Panels()[0].Max()), 2900);
    QCOMPARE(histograms.Panels()[2].Gamma(), 1.8);
    QVERIFY(histograms.Panels()[1].UseGlobal());
    QCOMPARE(histograms.Panels().Global().Contrast, 0.005);
    QCOMPARE(rig.document->ChannelCount(), 3);
    QCOMPARE(rig.document->Contrast(), 0.005);
    QVERIFY(rig.document->ChannelDisplay(0) == (TChannelDisplay{false, 180, 2900, 0.7}));
    QVERIFY(rig.document->ChannelDisplay(1).UseGlobal);
    QVERIFY(rig.document->Slots().SlotChannel == shownSlots.SlotChannel);
    QVERIFY(rig.document->Slots().SlotVisible == shownSlots.SlotVisible);
    QVERIFY(rig.document->Picture().Pixels == saved.Pixels);
    QVERIFY(!rig.host->HasWindow());  // the main window's own save has no crop
  }

  void savedCropComesBackWithItsWindow() {
    TDemoRig rig;
    rig.SetUpView();
    rig.host->ShowCropWindow();
    TSillyCropForm* form = rig.host->Window();
    form->BeginChange();
    form->SetCentreX(120, true);
    form->SetCentreY(100, true);
    form->SetCropWidth(90, true);
    form->SetCropHeight(70, true);
    // Rotation is held in hundredths of a degree: 3350 shows as "33.50" in the rotation edit after
    // reopening.
    form->SetRotation(3350, true);
    form->SetScaleBarOn(true, true);
    form->SetScaleBarMicrons(5, true);
    form->EndChange();
    // The crop picture is recomputed later, not inside EndChange, so the test waits up to a second
    // before reading it.
    QTRY_VERIFY_WITH_TIMEOUT(!form->RecomputePending(), 1000);
    QCOMPARE(form->ScaleBarLength(), std::optional<int32_t>(33));  // 5 µm at 0.15 µm per pixel
    const TBgrImage output = form->OutputPicture();
    const TCropDisplay crop = form->CropDisplay();
    const QString png = rig.Answer("crop.png");
    QCOMPARE(form->SaveImage(), png);
    QVERIFY(SamePixels(png.toStdString(), output));

    form->close();
    rig.document->CloseImages();
    // A zero wait lets queued events run, so the closed window is gone before HasWindow is asked.
    QTest::qWait(0);
    QVERIFY(!rig.host->HasWindow());
    // Opening the crop's PNG brings back a visible crop window with the saved centre, size,
    // rotation and scale bar.
    rig.document->OpenFiles({png.toStdString()});
    form = rig.host->Window();
    QVERIFY(form != nullptr);
    QVERIFY(form->isVisible());
    QCOMPARE(form->CropDisplay().CentreX, crop.CentreX);
    QCOMPARE(form->CropDisplay().CentreY, crop.CentreY);
    QCOMPARE(form->CropDisplay().Width, crop.Width);
    QCOMPARE(form->CropDisplay().Height, crop.Height);
    QCOMPARE(form->CropDisplay().Rotation, crop.Rotation);
    QVERIFY(form->CropDisplay().ScaleBarOn);
    QCOMPARE(form->CropDisplay().ScaleBarMicrons, 5);
    QCOMPARE(form->RotateEdit()->text(), QStringLiteral("33.50"));
    // The restored window recomputes its picture too; only after that may its pixels be compared
    // with the saved ones.
    QTRY_VERIFY_WITH_TIMEOUT(!form->RecomputePending(), 1000);
    QVERIFY(form->OutputPicture().Pixels == output.Pixels);
    // The crop's region is back in the rig's group as its first member.
    QCOMPARE(rig.group.IndexOf(form->CropRegion()), 0);
  }
};

QTEST_MAIN(DisplayStateRoundTripTest)
#include "DisplayStateRoundTripTest.moc"
