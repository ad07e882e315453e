// The main window keeping hand-drawn cells beside the image: drawn cells come
// back after closing and after the program was killed, a damaged sidecar is
// moved aside with one message, a read-only image folder uses the user's
// folder, the copied table equals orbelin-cli's, and the closing question
// follows the table's export.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "FormTestSupport.h"
#include "analysis/CellsFile.h"
#include "analysis/DocumentMeasurements.h"
#include "app/CellsSidecarKeeper.h"
#include "app/ImageView.h"
#include "app/MainStatusBar.h"
#include "app/QuantifySignalForm.h"
#include "app/ResultCommands.h"
#include "document/CellData.h"
#include "document/CellsSidecarPlace.h"
#include "roi/RoiGroup.h"

using namespace orbelin;
using namespace orbelin::test;

namespace {

namespace fs = std::filesystem;

const TDemoImage& Demo() {
  static const TDemoImage image = [] {
    TDemoOptions options;
    options.Seed = 7;
    options.Size = 512;
    options.CellCount = 4;
    return MakeDemoImage(options);
  }();
  return image;
}

struct TSavedOutline {
  int32_t Frame;
  TPoints Outline;
  bool operator==(const TSavedOutline&) const = default;
};

std::vector<TSavedOutline> Outlines(const TDocument& document) {
  std::vector<TSavedOutline> outlines;
  for (int32_t f = 0; f < static_cast<int32_t>(document.Frames().size()); ++f)
    for (const auto& cell : document.Frames()[static_cast<size_t>(f)].Cells)
      outlines.push_back({f, cell->OutlinePoints()});
  return outlines;
}

// A cells file with outlines of the demo's cells on frame 0.
TCellsFile DemoCells(std::initializer_list<size_t> cells) {
  TCellsFile file;
  for (size_t cell : cells) file.Cells.push_back({0, Demo().Cells[cell].Outline, std::nullopt});
  return file;
}

// The cells in a sidecar, -1 while there is none (its writes are atomic: never a torn file).
int SavedCellCount(const QString& sidecar) {
  if (!QFile::exists(sidecar)) return -1;
  return static_cast<int>(ReadCellsFile(sidecar.toStdString()).Cells.size());
}

QString Panel(const TQuantifySignalForm& form) { return form.StatusPanels()->PanelText(2); }

struct TRun {
  int Status = -1;
  QByteArray Out;
  QByteArray Err;
};

TRun RunCli(const QStringList& arguments) {
  QProcess cli;
  cli.start(QStringLiteral(ORBELIN_CLI_PATH), arguments);
  TRun run;
  if (!cli.waitForFinished(60000)) return run;
  run.Status = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
  run.Out = cli.readAllStandardOutput();
  run.Err = cli.readAllStandardError();
  return run;
}

}  // namespace

class CellsSidecarWindowTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<QTemporaryDir> scratch_;
  QString folder_;  // the demo field's three channel files
  QString image_;   // cell-B.tif, which pulls in its two siblings
  QString userFolder_;

  QString Sidecar() const { return image_ + QString::fromLatin1(kCellsSidecarSuffix); }

  std::unique_ptr<TQuantifySignalForm> ShowForm(TCellsSidecarOptions options = {}) {
    auto form = std::make_unique<TQuantifySignalForm>();
    form->SetCommandLine({});
    options.UserDataFolder = userFolder_.toStdString();
    form->EnableCellsSidecar(std::move(options));
    form->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(form.get())); }();
    return form;
  }
  static bool Open(TQuantifySignalForm& form, const QString& path) {
    return form.Run([&] { form.OpenFiles({path}); });
  }
  static void Draw(TQuantifySignalForm& form, size_t demoCell) {
    DrawOutline(form.View()->Canvas(), ViewPoints(form, Demo().Cells[demoCell].Outline));
  }
  // The Golgi and centrosome channels measured, as a user sets them in the channel selector.
  static void AssignKinds(TQuantifySignalForm& form) {
    QVERIFY(form.Run([&] {
      form.Document().SetChannelAlgorithm(1, daGolgi);
      form.Document().SetChannelAlgorithm(2, daCentrosome);
    }));
  }

private slots:
  void init() {
    scratch_ = std::make_unique<QTemporaryDir>();
    QVERIFY(scratch_->isValid());
    folder_ = scratch_->filePath(QStringLiteral("demo"));
    WriteDemoImage(Demo(), folder_.toStdString());
    image_ = QDir(folder_).filePath(QString::fromLatin1(kDemoNucleiFile));
    userFolder_ = scratch_->filePath(QStringLiteral("user data"));
  }
  void cleanup() {
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    scratch_.reset();
  }

  void drawnCellsComeBackAfterClosing() {
    std::vector<TSavedOutline> drawn;
    TCopiedMeasurements table;
    {
      auto form = ShowForm();
      QVERIFY(Open(*form, image_));
      AssignKinds(*form);
      Draw(*form, 0);
      Draw(*form, 2);
      QCOMPARE(form->Document().TotalCellCount(), int64_t{2});
      drawn = Outlines(form->Document());
      table = CopyDocumentMeasurements(form->Document(), true, '.');
      QVERIFY(table.CellCount == 2);
      // A change after the copy: the window asks, and the user quits all the same.
      Draw(*form, 3);
      QVERIFY(form->Run([&] { form->Document().SelectCell(0, 2); }));
      QTest::keyClick(form->View()->Canvas(), Qt::Key_Delete);
      QCOMPARE(form->Document().TotalCellCount(), int64_t{2});
      TModalCloser closer(QMessageBox::Yes);
      QVERIFY(form->close());
      QCOMPARE(closer.Texts, QStringList{QString::fromUtf8(kResultsNotExportedQuestion)});
    }
    QCOMPARE(SavedCellCount(Sidecar()), 2);

    auto form = ShowForm();
    QVERIFY(Open(*form, image_));
    QCOMPARE(Panel(*form), QStringLiteral("Restored 2 cells from cell-B.tif.cells.json"));
    QVERIFY(Outlines(form->Document()) == drawn);
    QCOMPARE(form->Document().Channels().Algorithm(1), daGolgi);
    QCOMPARE(form->Document().Channels().Algorithm(2), daCentrosome);
    // The restored cells are shown and analysed; restoring is not a change to export.
    QCOMPARE(form->CellGroup().IndexOf(form->Document().Frames()[0].Cells[1]->OutlineRoi()) >= 0, true);
    QVERIFY(form->Actions()[acCopyToClipboard]->isEnabled());
    QVERIFY(!form->Document().MustAskBeforeClosing());
    QCOMPARE(CopyDocumentMeasurements(form->Document(), true, '.').Text, table.Text);
  }

  void outlinesFinishedBeforeAKillComeBack() {
    // The program itself, finishing outlines through its test-only switch, killed without warning.
    const QString firstTwo = scratch_->filePath(QStringLiteral("first two.json"));
    const QString third = scratch_->filePath(QStringLiteral("third.json"));
    WriteCellsFile(firstTwo.toStdString(), DemoCells({0, 1}));
    WriteCellsFile(third.toStdString(), DemoCells({3}));
    const auto start = [&](QProcess& program, const QString& outlines) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      environment.insert(QString::fromLatin1(kTestOutlinesVariable), outlines);
      // The user's own folders stay out of it.
      environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch_->filePath(QStringLiteral("data home")));
      environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch_->filePath(QStringLiteral("config home")));
      program.setProcessEnvironment(environment);
      program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      program.start(QStringLiteral(ORBELIN_PROGRAM_PATH), {image_});
      QVERIFY(program.waitForStarted(20000));
    };
    const auto kill = [](QProcess& program) {
      program.kill();  // SIGKILL: nothing of the program runs any more
      QVERIFY(program.waitForFinished(20000));
      QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    };
    {
      QProcess program;
      start(program, firstTwo);
      QTRY_COMPARE_WITH_TIMEOUT(SavedCellCount(Sidecar()), 2, 30000);
      kill(program);
    }
    {
      // Started again: the two come back, and with a third cell all three are kept.
      QProcess program;
      start(program, third);
      QTRY_COMPARE_WITH_TIMEOUT(SavedCellCount(Sidecar()), 3, 30000);
      kill(program);
    }
    // As the drawing tool keeps outlines: the same as the cells file reads them.
    std::vector<TCellsFileCell> expected = ReadCellsFile(firstTwo.toStdString()).Cells;
    expected.push_back(ReadCellsFile(third.toStdString()).Cells[0]);
    const TCellsFile saved = ReadCellsFile(Sidecar().toStdString());
    QCOMPARE(saved.Cells.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) QVERIFY(saved.Cells[i].Outline == expected[i].Outline);
    // Reproduced without the window: one row per cell after the header.
    const TRun rows = RunCli({QStringLiteral("analyse"), image_, QStringLiteral("--by-cell")});
    QVERIFY2(rows.Status == 0, rows.Err.constData());
    QCOMPARE(rows.Out.count("\r\n"), 4);
  }

  void damagedSidecarIsMovedAsideWithOneMessage() {
    struct TCase {
      const char* name;
      QByteArray text;
    };
    const TCase cases[] = {
        {"malformed JSON", "{\"cells\": ["},
        {"other frame count", "{\"version\": 2, \"frames\": 3, \"cells\": []}"},
        {"outline outside the image", "{\"cells\": [{\"frame\": 0, \"outline\": [[900, 900], [950, 900], [950, 950]]}]}"},
    };
    for (const TCase& c : cases) {
      for (const QString& name : QDir(folder_).entryList({QStringLiteral("*.bad-*")})) QDir(folder_).remove(name);
      QFile file(Sidecar());
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(c.text);
      file.close();

      TModalCloser closer(QMessageBox::Ok);
      auto form = ShowForm();
      QVERIFY(Open(*form, image_));
      QCOMPARE(form->Document().ChannelCount(), 3);
      QCOMPARE(form->Document().TotalCellCount(), int64_t{0});
      QTRY_COMPARE(closer.Texts.size(), 1);
      const QStringList moved = QDir(folder_).entryList({QStringLiteral("cell-B.tif.cells.json.bad-*")});
      QVERIFY2(moved.size() == 1, c.name);
      QVERIFY2(!QFile::exists(Sidecar()), c.name);
      QVERIFY2(closer.Texts[0].contains(QDir(folder_).filePath(moved[0])), qPrintable(closer.Texts[0]));
      QFile kept(QDir(folder_).filePath(moved[0]));
      QVERIFY(kept.open(QIODevice::ReadOnly));
      QCOMPARE(kept.readAll(), c.text);

      // New cells go to a new sidecar; the damaged one is left alone and nothing more is said.
      Draw(*form, 1);
      QVERIFY(form->Document().SaveCellsNow());
      QCOMPARE(SavedCellCount(Sidecar()), 1);
      QTest::qWait(50);
      QCOMPARE(closer.Texts.size(), 1);
      QCOMPARE(QDir(folder_).entryList({QStringLiteral("*.bad-*")}), moved);
    }
  }

  void cellsThatCannotBeSavedAreToldOnceAndAskedAboutAtClosing() {
    auto form = ShowForm();
    QVERIFY(Open(*form, image_));
    // A folder where the sidecar belongs: every write of it fails.
    QVERIFY(QDir().mkdir(Sidecar()));
    TModalCloser closer(QMessageBox::No);
    Draw(*form, 0);
    QTRY_COMPARE(closer.Texts.size(), 1);
    QVERIFY2(closer.Texts[0].startsWith(QStringLiteral("The cells of cell-B.tif could not be saved:")),
             qPrintable(closer.Texts[0]));
    // Copying the table does not make unsaved cells safe to close.
    QVERIFY(form->Run([&] { CopyResultsToClipboard(form->Document(), form.get(), false); }));
    QVERIFY(!form->CloseImages());
    QCOMPARE(closer.Texts.size(), 3);  // the problem, the copy's message, the question
    QCOMPARE(closer.Texts[2], QString::fromUtf8(kResultsNotExportedQuestion));
    QVERIFY2(closer.Details[2].startsWith(QStringLiteral("The cells could not be saved (")), qPrintable(closer.Details[2]));
    QVERIFY(form->Document().IsOpen());
    // The way cleared, closing writes them and asks nothing.
    QVERIFY(QDir().rmdir(Sidecar()));
    QVERIFY(form->CloseImages());
    QCOMPARE(closer.Texts.size(), 3);
    QCOMPARE(SavedCellCount(Sidecar()), 1);
  }

  void readOnlyImageFolderKeepsCellsInTheUserFolder() {
    QVERIFY(QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner));
    // The super-user may write anywhere; the check answers as for anyone else.
    TCellsSidecarOptions options;
    const fs::path readOnly(folder_.toStdString());
    options.FolderWritable = [readOnly](const std::string& folder) {
      std::error_code error;
      return !fs::equivalent(folder, readOnly, error) && FolderIsWritable(folder);
    };
    const QString userSidecar =
        QString::fromStdString(SidecarInUserFolder(image_.toStdString(), userFolder_.toStdString()));
    {
      auto form = ShowForm(options);
      QVERIFY(Open(*form, image_));
      Draw(*form, 0);
      // The autosave timer writes it, and the status bar says where (once).
      QTRY_COMPARE(SavedCellCount(userSidecar), 1);
      QTRY_COMPARE(Panel(*form), QStringLiteral("The folder of cell-B.tif cannot be written; its cells are kept in %1")
                                     .arg(userSidecar));
      QVERIFY(!QFile::exists(Sidecar()));
      form->Document().ResultsExported();
    }
    auto form = ShowForm(options);
    QVERIFY(Open(*form, image_));
    QCOMPARE(form->Document().TotalCellCount(), int64_t{1});
    QCOMPARE(Panel(*form), QStringLiteral("Restored 1 cells from %1").arg(userSidecar));
    QVERIFY(!QFile::exists(Sidecar()));
  }

  void userFolderIsWhereTheCommandLineLooks() {
    // Under the program's names the window's data folder is the one orbelin-cli searches.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Halvane"));
    QCoreApplication::setApplicationName(QStringLiteral("orbelin"));
    const QString folder = CellsUserDataFolder();
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    QCOMPARE(folder, QString::fromStdString(DefaultUserDataFolder()));
  }

  void copiedTableEqualsTheCommandLineTable() {
    auto form = ShowForm();
    QVERIFY(Open(*form, image_));
    AssignKinds(*form);
    Draw(*form, 0);
    Draw(*form, 1);
    Draw(*form, 3);
    TModalCloser closer;
    form->Actions()[acCopyToClipboard]->trigger();
    QCOMPARE(closer.Texts, QStringList{QStringLiteral("Measurements of 3 cells have been copied to the clipboard.")});
    const QByteArray byMeasurement = QGuiApplication::clipboard()->text().toUtf8();
    QVERIFY(form->Run([&] { CopyResultsToClipboard(form->Document(), form.get(), true); }));
    const QByteArray byCell = QGuiApplication::clipboard()->text().toUtf8();
    QVERIFY(form->Document().SaveCellsNow());

    const TRun table = RunCli({QStringLiteral("analyse"), image_});
    QVERIFY2(table.Status == 0, table.Err.constData());
    QCOMPARE(table.Out, byMeasurement);
    const TRun rows = RunCli({QStringLiteral("analyse"), image_, QStringLiteral("--by-cell")});
    QVERIFY2(rows.Status == 0, rows.Err.constData());
    QCOMPARE(rows.Out, byCell);
  }

  void closingAsksAfterANewCellAndNotAfterCopying() {
    const QString question = QString::fromUtf8(kResultsNotExportedQuestion);
    auto form = ShowForm();
    QVERIFY(Open(*form, image_));
    AssignKinds(*form);
    {
      TModalCloser closer(QMessageBox::No);
      Draw(*form, 0);
      QVERIFY(!form->CloseImages());
      QVERIFY(form->Document().IsOpen());
      QCOMPARE(closer.Texts, QStringList{question});
      // The cells are on disk by the time the question is asked, and its details say so.
      QCOMPARE(closer.Details, QStringList{QString::fromUtf8(kResultsNotExportedDetails)});
      QCOMPARE(SavedCellCount(Sidecar()), 1);
    }
    {
      TModalCloser closer(QMessageBox::No);
      form->Actions()[acCopyToClipboard]->trigger();
      QVERIFY(form->CloseImages());
      QCOMPARE(closer.Texts.size(), 1);  // the copy's own message, no question
      QVERIFY(closer.Texts[0] != question);
    }
    {
      // Reopened: the restored cell asks nothing; one more cell does, for opening others too.
      TModalCloser closer(QMessageBox::No);
      QVERIFY(Open(*form, image_));
      QCOMPARE(form->Document().TotalCellCount(), int64_t{1});
      QVERIFY(form->OpenFiles({image_}));
      QVERIFY(closer.Texts.isEmpty());
      Draw(*form, 2);
      QVERIFY(!form->OpenFiles({image_}));
      QCOMPARE(form->Document().TotalCellCount(), int64_t{2});
      QCOMPARE(closer.Texts, QStringList{question});
    }
  }
};

QTEST_MAIN(CellsSidecarWindowTest)
#include "CellsSidecarWindowTest.moc"
