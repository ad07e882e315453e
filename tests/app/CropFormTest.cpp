// The crop window driven as a user would: edits with their timer and Return,
// track bars, the scale bar, the frame in the main window's group, saving,
// and its life through the host (values kept between showings, rebinding).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QtTest>

#include "ToolWindowsSupport.h"
#include "app/CropMemory.h"
#include "app/CropPictureView.h"
#include "app/CropWindowHost.h"
#include "app/ImageExportCommands.h"
#include "document/PngDisplayState.h"
#include "document/ScaleBar.h"
#include "roi/RoiGroup.h"
#include "roi/RoiPolyline.h"

using namespace orbelin;

namespace {

// A document with one open channel, the main window's group and the host.
struct TCropRig {
  test::TFakeImageFiles files;
  TDocument document{files.Formats()};
  TRoiGroup group;
  QWidget mainWindow;
  std::unique_ptr<TCropWindowHost> host;
  int closed = 0;
  int destroyed = 0;

  explicit TCropRig(int width = 512, int height = 256, double metresPerPixel = 0.1e-6) {
    test::TFakeImage image = test::RampImage({"GFP"}, width, height);
    image.PixelSize = metresPerPixel;
    document.OpenFiles({files.AddReaderFile("field.czi", image)});
    host = std::make_unique<TCropWindowHost>(document, group, &mainWindow);
    host->OnWindowClosed = [this] {
      QVERIFY(!host->HasWindow());
      ++closed;
    };
    host->OnWindowDestroyed = [this] { ++destroyed; };
  }

  TSillyCropForm& Show() {
    host->ShowCropWindow();
    return *host->Window();
  }
};

// Types text into an edit as the user does: the old text selected and replaced.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

void TypeAndReturn(QLineEdit* edit, const QString& text) {
  Type(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

TPoints Corners(const TSillyCropForm& form) {
  const TCropFrame& f = form.Frame();
  const std::array<TPoint, 4> corners =
      CropCorners({f.CentreX(), f.CentreY(), f.CropWidth(), f.CropHeight(), f.Rotation()});
  return {corners.begin(), corners.end()};
}

// The pixels of picture that differ from reference, as the rectangle around them.
QRect ChangedArea(const TBgrImage& picture, const TBgrImage& reference) {
  QRect area;
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      const size_t at = picture.RowBytes() * static_cast<size_t>(y) + static_cast<size_t>(x) * 3;
      if (std::equal(picture.Pixels.begin() + at, picture.Pixels.begin() + at + 3, reference.Pixels.begin() + at))
        continue;
      area |= QRect(x, y, 1, 1);
      if (picture.Pixels[at] != 255 || picture.Pixels[at + 1] != 255 || picture.Pixels[at + 2] != 255)
        return QRect(-1, -1, 1, 1);  // a changed pixel that is not the bar's white
    }
  return area;
}

}  // namespace

class CropFormTest : public QObject {
  Q_OBJECT

private slots:
  void editsClampWithTheImageSizeAfterTheTimerOrAtReturn() {
    TCropRig rig;
    TSillyCropForm& form = rig.Show();
    QCOMPARE(form.windowTitle(), QStringLiteral("User-unfreidly cropping"));
    QCOMPARE(form.WidthEdit()->text(), QStringLiteral("800"));
    QCOMPARE(form.CenterXEdit()->text(), QStringLiteral("256"));  // the middle of the image
    QCOMPARE(form.CenterYEdit()->text(), QStringLiteral("128"));
    QCOMPARE(form.XTrackBar()->maximum(), 511);
    QCOMPARE(form.YTrackBar()->maximum(), 255);

    // The width is bounded by the image height, the height by its width.
    TypeAndReturn(form.WidthEdit(), "800");
    QCOMPARE(form.Frame().CropWidth(), 256);
    QCOMPARE(form.WidthEdit()->text(), QStringLiteral("256"));
    TypeAndReturn(form.HeightEdit(), "800");
    QCOMPARE(form.Frame().CropHeight(), 512);
    TypeAndReturn(form.CenterXEdit(), "9999");
    QCOMPARE(form.Frame().CentreX(), 512);
    QCOMPARE(form.XTrackBar()->value(), 511);  // the track bar ends one short of the edge
    // Digits only: a minus sign never reaches the edit.
    Type(form.CenterYEdit(), "-7");
    QCOMPARE(form.CenterYEdit()->text(), QStringLiteral("7"));

    // Typed text waits for the timer and is applied without rewriting the edit; Return shows the value.
    Type(form.WidthEdit(), "20");
    QCOMPARE(form.Frame().CropWidth(), 256);
    QTRY_COMPARE_WITH_TIMEOUT(form.Frame().CropWidth(), 50, 2 * TSillyCropForm::kEditDelayMs);
    QCOMPARE(form.WidthEdit()->text(), QStringLiteral("20"));
    QTest::keyClick(form.WidthEdit(), Qt::Key_Return);
    QCOMPARE(form.WidthEdit()->text(), QStringLiteral("50"));
    QCOMPARE(form.WidthEdit()->selectedText(), QStringLiteral("50"));

    // A track bar moved by the user goes to the centre and rewrites the edit.
    form.XTrackBar()->setValue(100);
    QCOMPARE(form.Frame().CentreX(), 100);
    QCOMPARE(form.CenterXEdit()->text(), QStringLiteral("100"));
  }

  void rotationShowsTwoDecimalsOnlyWhenNeeded() {
    TCropRig rig;
    TSillyCropForm& form = rig.Show();
    const struct {
      int32_t hundredths;
      const char* text;
    } cases[] = {{4510, "45.10"}, {4501, "45.01"}, {9000, "90"}, {5, "0.05"}};
    for (const auto& c : cases) {
      form.SetRotation(c.hundredths, true);
      QCOMPARE(form.RotateEdit()->text(), QString::fromLatin1(c.text));
      QCOMPARE(form.RotateTrackBar()->value(), c.hundredths);
    }
    TypeAndReturn(form.RotateEdit(), "45.1");
    QCOMPARE(form.Frame().Rotation(), 4510);
    QCOMPARE(form.RotateEdit()->text(), QStringLiteral("45.10"));
    TypeAndReturn(form.RotateEdit(), "400");
    QCOMPARE(form.Frame().Rotation(), 36000);
    // Text that does not parse leaves the rotation; Return shows it again.
    TypeAndReturn(form.RotateEdit(), "abc");
    QCOMPARE(form.Frame().Rotation(), 36000);
    QCOMPARE(form.RotateEdit()->text(), QStringLiteral("360"));
    // A double click on the label rounds to 5 degrees.
    form.SetRotation(4740, true);
    QTest::mouseDClick(form.RotateLabel(), Qt::LeftButton);
    QCOMPARE(form.Frame().Rotation(), 4500);
    QCOMPARE(form.RotateEdit()->text(), QStringLiteral("45"));
  }

  void frameShowsInTheGroupAfterThePauseAndLeavesWithTheWindow() {
    TCropRig rig;
    TSillyCropForm& form = rig.Show();
    TRoiPolyline* region = form.CropRegion();
    QVERIFY(region != nullptr);
    QCOMPARE(rig.group.IndexOf(region), 0);
    QVERIFY(!region->Enabled());
    QCOMPARE(region->DisabledColor(), TColor{0x00FFFF});
    QCOMPARE(region->PenStyle(), psDash);
    QVERIFY(region->Closed() && !region->Filled());
    QTRY_COMPARE_WITH_TIMEOUT(region->Points(), Corners(form), 1000);
    QCOMPARE(form.View()->Picture().size(), QSize(256, 512));  // 800 × 600 clamped to the image

    // Changes within 40 ms make one recomputation.
    const TPoints before = region->Points();
    form.SetCentreX(200, true);
    form.SetRotation(3000, true);
    QVERIFY(form.RecomputePending());
    QCOMPARE(region->Points(), before);
    QTRY_VERIFY_WITH_TIMEOUT(!form.RecomputePending(), 1000);
    QCOMPARE(region->Points(), Corners(form));

    // Showing another frame refills the group; the host puts the frame back once.
    rig.group.Clear();
    rig.host->AddCropRegion();
    rig.host->AddCropRegion();
    QCOMPARE(rig.group.Count(), 1);

    form.close();
    QVERIFY(!rig.host->HasWindow());
    QCOMPARE(rig.closed, 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.destroyed, 1, 1000);
    QCOMPARE(rig.group.Count(), 0);
  }

  void displayChangesCutThePictureAgain() {
    TCropRig rig(64, 64);
    TSillyCropForm& form = rig.Show();
    QTRY_VERIFY_WITH_TIMEOUT(!form.View()->Picture().isNull(), 1000);
    const QImage before = form.View()->Picture();
    rig.document.SetSlotVisible(csGreen, !rig.document.Slots().SlotVisible[csGreen]);
    QVERIFY(form.View()->Picture() != before);
  }

  void scaleBarOfTenMicronsAtATenthOfAMicronIsOneHundredPixels() {
    TCropRig rig;
    TSillyCropForm& form = rig.Show();
    TypeAndReturn(form.WidthEdit(), "256");
    TypeAndReturn(form.HeightEdit(), "200");
    QTRY_VERIFY_WITH_TIMEOUT(!form.RecomputePending(), 1000);
    const TBgrImage plain = form.OutputPicture();
    QVERIFY(!form.ScaleBarSizeBox()->isEnabled());

    form.ScaleBarBox()->click();
    QVERIFY(form.Frame().ScaleBarOn());
    QVERIFY(form.ScaleBarSizeBox()->isEnabled() && form.ScaleBarWidthBox()->isEnabled());
    QCOMPARE(form.ScaleBarSizeBox()->currentText(), QStringLiteral("10 µm"));
    QCOMPARE(form.ScaleBarLength(), std::optional<int32_t>(100));
    // 100 columns and 5 rows of white, inset by 2 % + 10 pixels and the outline's pixel.
    QCOMPARE(ChangedArea(form.OutputPicture(), plain), QRect(256 - 5 - 10 - 101, 200 - 4 - 10 - 6, 100, 5));
    QVERIFY(form.ScaleBarNote().isEmpty());

    form.ScaleBarSizeBox()->setCurrentIndex(4);   // "20 µm"
    form.ScaleBarWidthBox()->setCurrentIndex(1);  // "2 px"
    QCOMPARE(form.Frame().ScaleBarMicrons(), 20);
    QCOMPARE(form.Frame().ScaleBarPixels(), 2);
    QCOMPARE(ChangedArea(form.OutputPicture(), plain).size(), QSize(200, 2));

    // A bar that would be cut at the picture's edge is not drawn: the window says why.
    form.ScaleBarSizeBox()->setCurrentIndex(6);  // "100 µm": 1000 pixels
    QCOMPARE(form.ScaleBarLength(), std::optional<int32_t>(1000));
    QCOMPARE(form.OutputPicture().Pixels, plain.Pixels);
    QCOMPARE(form.ScaleBarNote(), QString::fromUtf8(kScaleBarTooLong));
    QCOMPARE(form.View()->Note(), form.ScaleBarNote());
  }

  void unknownPixelSizeSaysSoInsteadOfABar() {
    TCropRig rig(512, 256, 0);
    TSillyCropForm& form = rig.Show();
    QTRY_VERIFY_WITH_TIMEOUT(!form.RecomputePending(), 1000);
    const TBgrImage plain = form.OutputPicture();
    form.ScaleBarBox()->click();
    QCOMPARE(form.ScaleBarLength(), std::nullopt);
    QCOMPARE(form.ScaleBarNote(), QString::fromUtf8(kScaleBarUnknownPixelSize));
    QCOMPARE(form.View()->Note(), form.ScaleBarNote());
    QCOMPARE(form.OutputPicture().Pixels, plain.Pixels);
  }

  void savedPngCarriesTheCropLines() {
    TCropRig rig;
    TSillyCropForm& form = rig.Show();
    QTRY_VERIFY_WITH_TIMEOUT(!form.RecomputePending(), 1000);
    QString folder, proposed;
    QString answer = QString::fromStdString(rig.files.Dir().File("crop.tif"));
    SetSavePictureChooser([&](QWidget*, const QString& f, const QString& name) {
      folder = f;
      proposed = name;
      return answer;
    });
    QCOMPARE(form.SaveImage(), answer);
    QCOMPARE(folder, QString::fromStdString(rig.files.Dir().Path().string()));
    QCOMPARE(proposed, QStringLiteral("field-1"));
    const std::optional<std::string> state = ReadPngDisplayState(answer.toStdString());
    QVERIFY(state.has_value());
    QVERIFY(state->find("\nCenter.X=256\nCenter.Y=128\nWidth=256\nHeight=512\nAngle=0") != std::string::npos);
    QVERIFY(state->find("Scalebar") == std::string::npos);

    answer = QString::fromStdString(rig.files.Dir().File("crop.JPG"));
    form.SaveImage();
    const std::vector<uint8_t> jpeg = test::ReadFileBytes(answer.toStdString());
    QVERIFY(jpeg.size() > 2 && jpeg[0] == 0xFF && jpeg[1] == 0xD8);
    SetSavePictureChooser({});
  }

  void valuesLastBetweenShowingsAndRebindOnNewImages() {
    TCropRig rig;
    TCropSettings stored;
    stored.CropWidth = 120;
    stored.CropHeight = 90;
    stored.AddScaleBar = true;
    stored.ScaleBarMicrons = 20;
    stored.ScaleBarPixels = 3;
    rig.host->SetSettings(stored);
    TSillyCropForm* form = &rig.Show();
    QCOMPARE(form->WidthEdit()->text(), QStringLiteral("120"));
    QCOMPARE(form->HeightEdit()->text(), QStringLiteral("90"));
    QVERIFY(form->ScaleBarBox()->isChecked());
    QCOMPARE(form->ScaleBarSizeBox()->currentText(), QStringLiteral("20 µm"));
    QCOMPARE(form->ScaleBarWidthBox()->currentText(), QStringLiteral("3 px"));

    TypeAndReturn(form->WidthEdit(), "150");
    form->SetCentreX(40, true);
    form->SetRotation(1234, true);
    QCOMPARE(rig.host->Settings().CropWidth, 150);  // what the settings save at exit, window open or not
    form->close();
    QTRY_COMPARE_WITH_TIMEOUT(rig.destroyed, 1, 1000);
    QVERIFY(rig.host->Settings().FormRect.right > rig.host->Settings().FormRect.left);

    form = &rig.Show();
    QCOMPARE(form->Frame().CropWidth(), 150);
    QCOMPARE(form->Frame().CentreX(), 40);
    QCOMPARE(form->RotateEdit()->text(), QStringLiteral("12.34"));

    // A new image: the window recentres on it.
    test::TFakeImage other = test::RampImage({"RFP"}, 300, 200);
    rig.document.OpenFiles({rig.files.AddReaderFile("other.czi", other)});
    QCOMPARE(rig.host->Window(), form);
    QCOMPARE(form->Frame().CentreX(), 150);
    QCOMPARE(form->Frame().CentreY(), 100);
    QCOMPARE(form->XTrackBar()->maximum(), 299);

    // No image: the window closes and its frame leaves the group.
    rig.document.CloseImages();
    QVERIFY(!rig.host->HasWindow());
    QCOMPARE(rig.closed, 2);
    QTRY_COMPARE_WITH_TIMEOUT(rig.destroyed, 2, 1000);
    QCOMPARE(rig.group.Count(), 0);
  }
};

QTEST_MAIN(CropFormTest)
#include "CropFormTest.moc"
