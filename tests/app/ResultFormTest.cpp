// The results window and the two result commands on a document with the real
// cell analysis over two generated frames (2 cells and 1 cell).
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "ToolWindowsSupport.h"
#include "analysis/MeasurementTable.h"
#include "analysis/ProgramDocument.h"
#include "analysis/ResultTableText.h"
#include "app/ActionIcons.h"
#include "app/MainActions.h"
#include "app/ResultForm.h"
#include "controls/DataGrid.h"

using namespace orbelin;

namespace {

using TTable = std::vector<std::vector<std::string>>;

// A 90 × 80 plane of 100 with one bright square.
TWordDynArray Square(int32_t x0, int32_t y0, int32_t size, uint16_t value) {
  // The plane is stored row by row with 90 values per row, so a square must fit inside it:
  // Square(70, 40, 5, 3000) sets x 70..74 on rows 40..44 and leaves every other value at 100.
  TWordDynArray plane(90 * 80, 100);
  for (int32_t y = y0; y < y0 + size; ++y)
    for (int32_t x = x0; x < x0 + size; ++x) plane[static_cast<size_t>(y) * 90 + x] = value;
  return plane;
}

// Lines at CR LF, cells at tabs (the clipboard's text).
TTable SplitClipboardText(const std::string& text) {
  // Each CR LF ends a line, and the text after the last one is the final line, so a text ending in
  // CR LF would give a last line with no cells.
  TTable table;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> cells;
    std::istringstream stream(line);
    // getline does not report the empty field after a trailing tab, so it is added back below:
    // "a\t" gives the cells "a" and "".
    for (std::string cell; std::getline(stream, cell, '\t');) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    table.push_back(cells);
    if (end == std::string::npos) return table;
    // Skips both characters of the CR LF.
    start = end + 2;
  }
}

// Comma-separated values as spreadsheets read them: quoted fields may hold
// commas, line breaks and doubled quotes; records end with CR LF or LF.
TTable ParseCsv(const std::string& text) {
  // Starts with one empty record, so even an empty text parses as a single record holding one
  // empty field.
  TTable table(1);
  std::string field;
  // wasQuoted stays set until the field ends, so a field opens a quote at most once: after "" a
  // further quote is kept as text.
  bool quoted = false, wasQuoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote and both characters are used up: "a""b"
      // reads as a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty() && !wasQuoted) {
      // A quote opens quoting only at the start of a field; elsewhere it is ordinary text.
      quoted = wasQuoted = true;
    } else if (c == ',') {
      // std::exchange moves the finished field into the record and leaves it empty for the next
      // one.
      table.back().push_back(std::exchange(field, {}));
      wasQuoted = false;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    } else if (c == '\n') {
      table.back().push_back(std::exchange(field, {}));
      table.emplace_back();
      wasQuoted = false;
    } else {
      field += c;
    }
  }
  // The last field is always stored, so "a,b\n" parses as two records, {"a","b"} and {""}.
  table.back().push_back(field);
  return table;
}

std::string ReadText(const std::string& path) {
  // Binary mode keeps CR LF bytes as written, so the text can be compared with the clipboard byte
  // for byte.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

class ResultFormTest : public QObject {
  Q_OBJECT

  // Two positions of a nucleus (DAPI, Blue) and a centrosome spot; the file's
  // name needs quoting in a comma-separated file.
  struct TAnalysed {
    // files is declared before document, so it is built first and can supply Formats() to the
    // document, and it is destroyed after the document.
    test::TFakeImageFiles files;
    std::unique_ptr<TDocument> document = CreateProgramDocument(files.Formats());
    std::string path;
    // With cells the document holds three: two on frame 0 and one on frame 1, which are the cell
    // counts the commands report below.
    explicit TAnalysed(bool withCells = true) {
      test::TFakeImage image;
      image.Width = 90;
      image.Height = 80;
      image.ChannelNames = {"DAPI", "Spot"};
      image.Planes = {{Square(5, 5, 55, 1000), Square(70, 40, 5, 3000)},
                      {Square(5, 5, 55, 1000), Square(60, 30, 5, 3000)}};
      // The name holds quotes and a comma, so a comma-separated file can only keep it as one field
      // by quoting it.
      path = files.AddReaderFile("cells \"A\", two.czi", image);
      document->OpenFiles({path});
      document->SetChannelAlgorithm(1, daCentrosome);
      if (!withCells) return;
      document->AddCell(0, {{2, 2}, {85, 2}, {85, 75}, {2, 75}});
      // The second cell on frame 0 encloses the spot square at 70..74, 40..44 in the Spot channel.
      document->AddCell(0, {{50, 20}, {88, 20}, {88, 60}, {50, 60}});
      document->AddCell(1, {{2, 2}, {85, 2}, {85, 75}, {2, 75}});
    }
  };

  // main is declared first, so it exists when the actions and the form take it as their parent.
  struct TWindows {
    QWidget main;
    TMainActions actions = CreateMainActions(&main, MakeActionIcons());
    TResultForm form;
    explicit TWindows(TDocument& document) : form(document, actions, &main) {}
  };

  static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

private slots:
  // Without cells every command reports kNoCellsMessage and returns 0; with cells but no channel
  // algorithm they report kNoKindMessage and return -1.
  void withoutCellsOrKindsTheCommandsOnlySayWhy() {
    struct TCase {
      bool cells;
      const char* message;
    };
    for (const TCase& c : {TCase{false, kNoCellsMessage}, TCase{true, kNoKindMessage}}) {
      TAnalysed analysed(c.cells);
      analysed.document->SetChannelAlgorithms({daNone, daNone});
      TWindows windows(*analysed.document);
      test::TMessageRecorder messages;
      QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));

      QCOMPARE(CopyResultsToClipboard(*analysed.document, &windows.main, false), c.cells ? -1 : 0);
      QCOMPARE(CopyResultsToClipboard(*analysed.document, &windows.main, true), c.cells ? -1 : 0);
      QCOMPARE(ShowResultsCommand(*analysed.document, windows.form), c.cells ? -1 : 0);
      // One message per call, three calls in all, and none of them may change the clipboard or
      // show the form.
      QCOMPARE(messages.texts, QStringList(3, QString::fromUtf8(c.message)));
      QCOMPARE(Clipboard(), std::string("untouched"));
      QVERIFY(!windows.form.isVisible());
    }
  }

  void theClipboardHoldsBothLayouts() {
    TAnalysed analysed;
    TDocument& document = *analysed.document;
    test::TMessageRecorder messages;
    document.SetResultsNotExported(true);

    QCOMPARE(CopyResultsToClipboard(document, nullptr, false), 3);
    QCOMPARE(messages.texts.last(), QStringLiteral("Measurements of 3 cells have been copied to the clipboard."));
    QVERIFY(!document.ResultsNotExported());
    // By measurement: row 0 holds the path, then each row is a title followed by one value per
    // cell, so the Image row 1, 1, 2 names the frame of each of the three cells.
    const TTable byMeasurement = SplitClipboardText(Clipboard());
    QCOMPARE(byMeasurement[0], std::vector<std::string>{analysed.path});
    QCOMPARE(byMeasurement[1], (std::vector<std::string>{"Image", "1", "1", "2"}));
    QCOMPARE(byMeasurement[2], (std::vector<std::string>{"Cell#", "1", "2", "1"}));
    QCOMPARE(byMeasurement[8][0], std::string("Nuclear size"));
    QVERIFY(byMeasurement.back()[0] == "MTOC to nuclear center");
    // Lines are joined by CR LF with none after the last.
    QVERIFY(Clipboard().find("\r\n") != std::string::npos && Clipboard().substr(Clipboard().size() - 2) != "\r\n");

    // With Ctrl held: a header line, then one line per cell, the same table on its side.
    QCOMPARE(CopyResultsToClipboard(document, nullptr, true), 3);
    const TTable byCell = SplitClipboardText(Clipboard());
    // The path line, the header line, then one line for each of the three cells.
    QCOMPARE(byCell.size(), size_t{1 + 1 + 3});
    QCOMPARE(byCell[0], std::vector<std::string>{analysed.path});
    // Every measurement row after the path row, including Image and Cell#, becomes one column of
    // the sideways table.
    const size_t columns = byMeasurement.size() - 1;
    QCOMPARE(byCell[1].size(), columns);
    for (size_t m = 0; m < columns; ++m) {
      QCOMPARE(byCell[1][m], byMeasurement[m + 1][0]);
      for (size_t cell = 0; cell < 3; ++cell) QCOMPARE(byCell[2 + cell][m], byMeasurement[m + 1][1 + cell]);
    }
  }

  void theWindowShowsTheTableAndADoubleClickSelectsTheCell() {
    TAnalysed analysed;
    TDocument& document = *analysed.document;
    TWindows windows(document);
    windows.main.show();
    test::TMessageRecorder messages;
    TResultForm& form = windows.form;
    QCOMPARE(ShowResultsCommand(document, form), 3);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Results"));
    QCOMPARE(form.windowModality(), Qt::WindowModal);
    QVERIFY(messages.texts.isEmpty());

    // The tool bar: the main window's colour, mask and copy actions, then saving and closing.
    const QList<QAction*> tools = form.ToolBar().actions();
    QCOMPARE(tools.size(), 14);
    QCOMPARE(tools[0], windows.actions[acShowGreen]);
    QCOMPARE(tools[6], windows.actions[acShowGray]);
    QCOMPARE(tools[8], windows.actions[acShowMask]);
    QCOMPARE(tools[9], windows.actions[acCopyToClipboard]);
    QCOMPARE(tools[11], form.SaveAction());
    QCOMPARE(tools[13], form.ExitAction());

    TqzDataGrid& grid = form.Grid();
    // One title column plus one column per cell; Cell(3, 0) is the Image entry of the third cell,
    // which lies on frame 2.
    QCOMPARE(grid.ColCount(), 4);
    QCOMPARE(grid.RowCount(), form.Lines().Count());
    QCOMPARE(grid.Cell(3, 0), QStringLiteral("2"));
    QCOMPARE(grid.Cell(0, 7), QStringLiteral("Nuclear size"));
    // Each column is at least 8 pixels wider than the widest text it holds.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < grid.RowCount(); ++r)
        QVERIFY(grid.ColWidth(c) >= grid.fontMetrics().horizontalAdvance(grid.Cell(c, r)) + 8);

    auto doubleClick = [&](int col, int row) {
      const QPoint at = grid.viewport()->mapFrom(&grid, grid.CellRect(col, row).center());
      QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    };
    // The column picks the cell: column 3 is the only cell on the second frame, so the frame
    // becomes 1 and the zero-based selection 0; column 2 is the second cell of frame 0.
    doubleClick(3, 5);
    QCOMPARE(document.CurrentFrame(), 1);
    QCOMPARE(document.SelectedCell(), 0);
    doubleClick(2, 8);
    QCOMPARE(document.CurrentFrame(), 0);
    QCOMPARE(document.SelectedCell(), 1);
    doubleClick(0, 8);  // a row title: nothing
    QCOMPARE(document.CurrentFrame(), 0);
    QCOMPARE(document.SelectedCell(), 1);

    // A title that is no number is reported, not thrown through Qt.
    grid.SetCell(1, 0, QStringLiteral("one"));
    doubleClick(1, 5);
    QCOMPARE(messages.kinds, std::vector<TToolMessageKind>{tmError});
    QCOMPARE(messages.texts.last(), QStringLiteral("'one' is not a valid integer value"));

    form.ExitAction()->trigger();
    QVERIFY(!form.isVisible());
  }

  void linesAreSplitAtTabsOutsideQuotes() {
    TAnalysed analysed(false);
    TWindows windows(*analysed.document);
    // With a count of two the grid has three columns; the quoted tab stays inside one cell, quotes
    // included.
    windows.form.ShowResults({"Image\t1\t2", "Cell#\t1", "Note\t\"a\tb\"\tc\textra"}, 2);
    const TqzDataGrid& grid = windows.form.Grid();
    QCOMPARE(grid.ColCount(), 3);
    QCOMPARE(grid.Cell(2, 1), QString());  // a short line leaves its cells empty
    QCOMPARE(grid.Cell(1, 2), QStringLiteral("\"a\tb\""));
    QCOMPARE(grid.Cell(2, 2), QStringLiteral("c"));
  }

  void savedFilesHoldTheClipboardsCells() {
    TAnalysed analysed;
    TDocument& document = *analysed.document;
    TWindows windows(document);
    test::TMessageRecorder messages;
    QCOMPARE(CopyResultsToClipboard(document, nullptr, false), 3);
    const std::string clipboard = Clipboard();
    QCOMPARE(ShowResultsCommand(document, windows.form), 3);

    QString proposed;
    QString target;
    windows.form.AskSavePath = [&](QWidget*, const QString& path) {
      proposed = path;
      return target;
    };
    const test::TempDir dir;
    target = QString::fromStdString(dir.File("results.csv"));
    document.SetResultsNotExported(true);
    windows.form.SaveAction()->trigger();
    // The proposed name is the image path with its four-character extension ".czi" replaced by
    // ".tsv".
    QCOMPARE(proposed.toStdString(), analysed.path.substr(0, analysed.path.size() - 4) + ".tsv");
    QVERIFY(!document.ResultsNotExported());

    // The saved file, read as spreadsheets read comma-separated values, must hold the clipboard's
    // cells, with numbers written using a dot.
    const TTable csv = ParseCsv(ReadText(target.toStdString()));
    const TTable expected = SplitClipboardText(clipboard);
    QCOMPARE(csv.size(), expected.size());
    // WithDotDecimal uses the system separator to turn the clipboard's locale-formatted numbers
    // into dot form for the comparison.
    const char separator = SystemDecimalSeparator();
    for (size_t r = 0; r < expected.size(); ++r) {
      QCOMPARE(csv[r].size(), expected[r].size());
      for (size_t c = 0; c < expected[r].size(); ++c) QCOMPARE(csv[r][c], WithDotDecimal(expected[r][c], separator));
    }

    // Tab-separated it is the clipboard's text itself; cancelling writes nothing.
    target = QString::fromStdString(dir.File("results.tsv"));
    // A .tsv target receives exactly the clipboard text.
    windows.form.SaveAction()->trigger();
    QCOMPARE(ReadText(target.toStdString()), clipboard);
    // An empty path stands for a cancelled dialog: nothing is written and no message is added.
    target.clear();
    windows.form.SaveAction()->trigger();
    QVERIFY(messages.kinds.size() == 1 && messages.kinds[0] == tmInformation);  // the copy's message only

    // The chosen filter's first extension is added only when the path has none; an existing
    // extension such as .TXT is kept whatever the filter.
    QCOMPARE(ResultPathWithExtension(QStringLiteral("/d/r"), QStringLiteral("Comma-separated values (*.csv)")),
             QStringLiteral("/d/r.csv"));
    QCOMPARE(ResultPathWithExtension(QStringLiteral("/d/r"), QStringLiteral("Tab-separated text (*.tsv *.txt)")),
             QStringLiteral("/d/r.tsv"));
    QCOMPARE(ResultPathWithExtension(QStringLiteral("/d/r.TXT"), QStringLiteral("Comma-separated values (*.csv)")),
             QStringLiteral("/d/r.TXT"));
  }
};

// Creates the application object and runs each private slot in turn.
QTEST_MAIN(ResultFormTest)
#include "ResultFormTest.moc"
