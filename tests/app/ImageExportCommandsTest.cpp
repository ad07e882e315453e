// "Save image..." and "Copy image" over a document: the dialog's proposal,
// the format by the lower-cased extension, the state chunk before IEND, and
// the view's picture as it is shown (half size included).
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "ToolWindowsSupport.h"
#include "app/ImageExportCommands.h"
#include "document/PngDisplayState.h"
#include "fixtures/PngFiles.h"

using namespace orbelin;

namespace {

// Opens a two-channel ramp with a second frame. It replaces the global save chooser with a lambda
// that records each "folder|name" proposal and returns answer.
struct TExportRig {
  test::TFakeImageFiles files;
  TDocument document{files.Formats()};
  QStringList proposals;
  QString answer;

  TExportRig() {
    test::TFakeImage image = test::RampImage({"DAPI", "GFP"});
    // Copying the first frame's planes gives a second frame, so GoToFrame(1) is valid.
    image.Planes.push_back(image.Planes[0]);  // two frames
    document.OpenFiles({files.AddReaderFile("cell-G.czi", image)});
    SetSavePictureChooser([this](QWidget*, const QString& folder, const QString& name) {
      proposals << folder + "|" + name;
      return answer;
    });
  }
  // The chooser is global and captures this, so it is reset on destruction and copying is
  // forbidden.
  ~TExportRig() { SetSavePictureChooser({}); }
  TExportRig(const TExportRig&) = delete;
  TExportRig& operator=(const TExportRig&) = delete;

  QString Save(const QString& name, const QImage& picture) {
    // An empty name makes the chooser return an empty string, as a cancelled dialog would.
    answer = name.isEmpty() ? QString() : QString::fromStdString(files.Dir().File(name.toStdString()));
    // The picture is captured by value, so the command saves exactly the image the test passes in.
    return SaveImageCommand(document, nullptr, [picture] { return picture; });
  }
};

// The view at half size: every other pixel, as a stand-in for the view's picture.
QImage HalfSizeView(const TDocument& document) {
  const QImage full = ToQImage(document.Picture());
  return full.scaled(full.size() / 2);
}

}  // namespace

class ImageExportCommandsTest : public QObject {
  Q_OBJECT

private slots:
  void savesByTheLowerCasedExtensionAtTheViewsSize() {
    TExportRig rig;
    rig.document.GoToFrame(1);
    const QImage view = HalfSizeView(rig.document);
    // Half of the 40 × 30 picture gives 20 × 15.
    QCOMPARE(view.size(), QSize(20, 15));

    const QString png = rig.Save("out.tif", view);
    // The proposal is the opened file's folder and its base name with the one-based frame number:
    // frame index 1 gives "-2".
    QCOMPARE(rig.proposals, QStringList{QString::fromStdString(rig.files.Dir().Path().string()) + "|cell-G-2"});
    const std::vector<uint8_t> bytes = test::ReadFileBytes(png.toStdString());
    const std::vector<std::string> chunks = fixtures::PngChunkTypes(bytes);
    QVERIFY(chunks.size() >= 4);
    QCOMPARE(chunks.front(), std::string("IHDR"));
    QCOMPARE(chunks[chunks.size() - 2], std::string("tEXt"));  // the state, right before the end
    QCOMPARE(chunks.back(), std::string("IEND"));
    QCOMPARE(ReadPngDisplayState(png.toStdString()), std::optional(rig.document.DisplayStateText(false)));
    const fixtures::TDecodedPng decoded = fixtures::DecodePngBgr(png.toStdString());
    QCOMPARE(QSize(decoded.Width, decoded.Height), QSize(20, 15));
    QVERIFY(decoded.Bgr == ToBgrImage(view).Pixels);

    // Extensions match case-insensitively, "jfif" counts as JPEG, and a name with no extension is
    // written as PNG. Each case is checked by its leading signature bytes.
    const struct {
      const char* name;
      std::vector<uint8_t> magic;
    } cases[] = {{"out.JPG", {0xFF, 0xD8}},
                 {"out.jfif", {0xFF, 0xD8}},
                 {"out.BMP", {'B', 'M'}},
                 {"out.PNG", {0x89, 'P', 'N', 'G'}},
                 {"out", {0x89, 'P', 'N', 'G'}}};
    for (const auto& c : cases) {
      const std::vector<uint8_t> written = test::ReadFileBytes(rig.Save(c.name, view).toStdString());
      // Requiring more bytes than the signature rejects a file that holds only the header.
      QVERIFY2(written.size() > c.magic.size() && std::equal(c.magic.begin(), c.magic.end(), written.begin()), c.name);
    }
  }

  void nothingIsWrittenWhenCancelledOrClosed() {
    TExportRig rig;
    // A cancel returns an empty path after exactly one dialog.
    QCOMPARE(rig.Save(QString(), HalfSizeView(rig.document)), QString());
    QCOMPARE(rig.proposals.size(), 1);
    rig.document.CloseImages();
    // With no images open, the command returns at once. The proposal count stays at 1 and no file
    // appears.
    QCOMPARE(rig.Save("closed.png", QImage()), QString());
    QCOMPARE(rig.proposals.size(), 1);  // no dialog without images
    QVERIFY(!QFileInfo::exists(QString::fromStdString(rig.files.Dir().File("closed.png"))));
  }

  void copyPutsTheViewsPictureOnTheClipboard() {
    TExportRig rig;
    const QImage view = HalfSizeView(rig.document);
    CopyImageCommand([view] { return view; });
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             view.convertToFormat(QImage::Format_RGB32));
    // An empty view leaves the clipboard alone.
    CopyImageCommand([] { return QImage(); });
    // An empty picture leaves the previously copied image on the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->image().size(), view.size());
  }
};

QTEST_MAIN(ImageExportCommandsTest)
#include "ImageExportCommandsTest.moc"
