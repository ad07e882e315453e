/*
 * Tests how result lines become clipboard and file text. SplitResultLine splits at tabs that lie
 * outside quote pairs. WithDotDecimal turns a decimal comma into a dot only in numbers, and
 * CsvField quotes fields. ResultFileFormatOf and ProposedResultFileName choose the format and name
 * by extension, and ResultTableText and SaveResultTable produce and write either form. CSV output
 * is read back by a local parser and must equal the clipboard cells with dot decimals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CellData.h"
#include "analysis/MeasurementTable.h"
#include "analysis/PlainCellShapes.h"
#include "analysis/ResultTableText.h"
#include "foundation/Exceptions.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

// A plain reader of comma-separated text as spreadsheets write it: quoted
// fields may hold commas, doubled quotes and line breaks; records end at CR LF.
TResultRows ParseCsv(const std::string& text) {
  // Starts with one row; the last field is pushed after the loop, so empty text gives one row
  // holding one empty field.
  TResultRows rows(1);
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes every character except a quote is kept, including commas and line breaks; a
    // doubled quote becomes one.
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  rows.back().push_back(field);
  return rows;
}

// The clipboard text as the results window shows it: lines at CR LF, cells at unquoted tabs.
TResultRows ClipboardCells(const std::string& text) {
  TResultRows rows;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    rows.push_back(SplitResultLine(text.substr(start, end - start)));
  rows.push_back(SplitResultLine(text.substr(start)));
  return rows;
}

TEST(ResultTableText, TabsInsideQuotesStayInOneCell) {
  // Double and single quote pairs both keep their tabs, an apostrophe without a partner splits as
  // usual, trailing tabs give empty cells and an empty line gives one empty cell.
  const struct {
    const char* line;
    TResultCells cells;
  } cases[] = {
      {"Image\t1\t2", {"Image", "1", "2"}},
      {"\"a\tb\"\tc", {"\"a\tb\"", "c"}},
      {"x\t'p\tq'\tr", {"x", "'p\tq'", "r"}},
      {"\"it's\tone\"\tb", {"\"it's\tone\"", "b"}},  // the apostrophe sits inside a pair
      {"it's\tfine", {"it's", "fine"}},              // a lone quote splits as usual
      {"a\t\t", {"a", "", ""}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitResultLine(c.line), c.cells) << c.line;
}

TEST(ResultTableText, NumbersTakeADotOnlyWhenTheyAreNumbers) {
  // Only a space or sign, digits, one separator and digits change: "1,2,3", "a,1", ",5" and "7,"
  // stay as they are, and a '.' separator changes nothing.
  const struct {
    const char* cell;
    char separator;
    const char* text;
  } cases[] = {
      {" 3,14", ',', " 3.14"}, {"-2,50", ',', "-2.50"}, {"1234,57", ',', "1234.57"}, {"1,2,3", ',', "1,2,3"},
      {"a,1", ',', "a,1"},     {",5", ',', ",5"},       {"12", ',', "12"},           {"3.14", '.', "3.14"},
      {"7,", ',', "7,"},       {"", ',', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithDotDecimal(c.cell, c.separator), c.text) << c.cell;
  EXPECT_EQ(CsvField("plain"), "plain");
  // Fields with a comma, a quote or a line break are quoted, and inner quotes are doubled.
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\r\nlines"), "\"two\r\nlines\"");
}

TEST(ResultTableText, FormatAndNameFollowTheExtension) {
  // The csv test ignores case; any other extension, and a bare "csv" with no dot, gives
  // tab-separated text.
  EXPECT_EQ(ResultFileFormatOf("/tmp/a.CSV"), rfCommaSeparated);
  EXPECT_EQ(ResultFileFormatOf("/tmp/a.csv"), rfCommaSeparated);
  EXPECT_EQ(ResultFileFormatOf("/tmp/a.tsv"), rfTabSeparated);
  EXPECT_EQ(ResultFileFormatOf("/tmp/a.txt"), rfTabSeparated);
  EXPECT_EQ(ResultFileFormatOf("csv"), rfTabSeparated);
  // The extension is replaced by the format's, backslash paths work too, and an empty name gives
  // Results.
  EXPECT_EQ(ProposedResultFileName("/data/cell-G.nd2", rfTabSeparated), "/data/cell-G.tsv");
  EXPECT_EQ(ProposedResultFileName("C:\\data\\cell.czi", rfCommaSeparated), "C:\\data\\cell.csv");
  EXPECT_EQ(ProposedResultFileName("", rfCommaSeparated), "Results.csv");
}

// Lines with every awkward case: commas and quotes in names, a quoted tab,
// system decimals written with a comma.
TArrayOfStrings AwkwardLines() {
  // Covers a decimal comma, a quoted tab, quotes inside a cell, a trailing tab giving an empty
  // cell, and a short row.
  return {"Image\t1\t1\t2", "Cell#\t1\t2\t1", "Nucleus to boundary\t 3,14\t0,00\t12,50", "Note\t\"a\tb\"\tsay \"x\"\t",
          "Short\t1"};
}

TEST(ResultTableText, CsvReadBackGivesTheClipboardCells) {
  const std::string image = "/data/plate 3, well \"B2\".nd2";
  for (const char separator : {'.', ','}) {
    TArrayOfStrings lines = AwkwardLines();
    // With a dot separator the numbers are already written with dots.
    if (separator == '.') lines[2] = "Nucleus to boundary\t 3.14\t0.00\t12.50";
    const std::string clipboard = ResultTableText(rfTabSeparated, image, lines, separator);
    // Tab-separated output is exactly the clipboard text.
    EXPECT_EQ(clipboard, MeasurementClipboardText(image, lines));

    TResultRows expected = ClipboardCells(clipboard);
    for (TResultCells& row : expected)
      for (std::string& cell : row) cell = WithDotDecimal(cell, separator);
    const std::string csv = ResultTableText(rfCommaSeparated, image, lines, separator);
    const TResultRows parsed = ParseCsv(csv);
    EXPECT_EQ(parsed, expected) << csv;
    // The file name line plus five table lines; the name, with its comma and quotes, comes back as
    // one cell.
    ASSERT_EQ(parsed.size(), 6u);
    EXPECT_EQ(parsed[0], TResultCells{image});
    EXPECT_EQ(parsed[3], (TResultCells{"Nucleus to boundary", " 3.14", "0.00", "12.50"}));
    // The cell holding a quoted tab keeps its quotes as characters.
    EXPECT_EQ(parsed[4], (TResultCells{"Note", "\"a\tb\"", "say \"x\"", ""}));
  }
}

TEST(ResultTableText, CsvOfAMeasuredTableKeepsEveryCell) {
  TChannelInfos channels;
  TChannelInfo nucleus;
  nucleus.FileName = "/data/cell.tif";
  nucleus.Algorithm = daNucleus;
  channels.Add(nucleus);
  TFrames frames(2);
  for (int i = 0; i < 3; ++i) {
    auto cell = std::make_unique<TCellData>(std::make_unique<TPlainCellShapes>(TPoints{{0, 0}, {12, 0}, {10, 9}}));
    cell->ResizeArrays(1);
    cell->SignalBoundaryDistance[0] = 3.14159 * (i + 1);
    // i / 2 puts cells 0 and 1 in frame 0 and cell 2 in frame 1.
    frames[static_cast<size_t>(i / 2)].AddCell(std::move(cell));
  }
  for (const bool byMeasurement : {true, false}) {
    TArrayOfStrings lines;
    ASSERT_EQ(BuildMeasurementTable(frames, channels, {}, lines, byMeasurement, ','), 3);
    const std::string clipboard = MeasurementClipboardText(nucleus.FileName, lines);
    TResultRows expected = ClipboardCells(clipboard);
    for (TResultCells& row : expected)
      for (std::string& cell : row) cell = WithDotDecimal(cell, ',');
    EXPECT_EQ(ParseCsv(ResultTableText(rfCommaSeparated, nucleus.FileName, lines, ',')), expected);
    if (byMeasurement) {
      // Row 0 is the file name, and "Nucleus to boundary" follows 5 cell lines and 4 nucleus
      // lines; 3.14159 × 3 = 9.42477 gives 9.42.
      EXPECT_EQ(expected[10], (TResultCells{"Nucleus to boundary", "3.14", "6.28", "9.42"}));
    }
  }
}

TEST(ResultTableText, SavingReplacesTheFileWholeOrNotAtAll) {
  test::TempDir dir;
  const TArrayOfStrings lines = AwkwardLines();
  const std::string tsv = dir.File("cells.tsv");
  const std::string csv = dir.File("cells.csv");
  test::WriteFile(tsv, {'o', 'l', 'd'});
  test::WriteFile(tsv + ".part", {'m', 'i', 'n', 'e'});  // a file of the user's own

  // The extension picks the format: .tsv gets the clipboard text and .csv gets CSV.
  SaveResultTable(tsv, "/data/cell.nd2", lines, ',');
  SaveResultTable(csv, "/data/cell.nd2", lines, ',');
  const auto text = [](const std::string& path) {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(text(tsv), MeasurementClipboardText("/data/cell.nd2", lines));
  EXPECT_EQ(text(csv), ResultTableText(rfCommaSeparated, "/data/cell.nd2", lines, ','));
  EXPECT_EQ(text(tsv + ".part"), "mine");
  // Exactly three files remain, so no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);

  const std::string nowhere = dir.File("missing/cells.tsv");
  // A path in a missing directory throws EInOutError, and the directory is not created.
  EXPECT_THROW(SaveResultTable(nowhere, "", lines, '.'), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

}  // namespace
}  // namespace orbelin
