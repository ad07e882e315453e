// orbelin-cli with the cells the window saved beside the image: analyse
// prints the window's clipboard text, batch runs over folders of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/CellsFile.h"
#include "analysis/DocumentMeasurements.h"
#include "analysis/ProgramDocument.h"
#include "cli/CliRun.h"

namespace orbelin {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// Splits on '\n' only, so a '\r' before a break stays at the end of its line. A last piece without
// a newline is kept, and a trailing newline adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(text.substr(start, at - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Uses the command line's demo command to write a 512-pixel image set into a subfolder. ASSERT_EQ
// inside a void helper returns from the helper only, so the calling test goes on after reporting
// the failure.
void MakeDemo(const test::TempDir& dir, const std::string& folder, int cells, int seed) {
  const test::TRun demo = RunCli(dir, "demo '" + dir.File(folder) + "' --size 512 --cells " + std::to_string(cells) +
                                          " --seed " + std::to_string(seed));
  ASSERT_EQ(demo.status, 0) << demo.err;
}

TEST(CliSavedCells, AnalysePrintsExactlyWhatTheWindowCopies) {
  test::TempDir dir;
  MakeDemo(dir, "demo", 5, 21);
  const std::string image = dir.File("demo/cell-B.tif");
  // The document lives only in the block below, so it is destroyed before any command-line run
  // reads the same image.
  TCopiedMeasurements byMeasurement, byCell;
  {
    // What the window does: draw cells, assign kinds, move a marker; the cells land in the sidecar.
    auto document = CreateProgramDocument();
    EnableProgramCellsSidecar(*document, dir.File("user data"));
    document->OpenFiles({image});
    ASSERT_EQ(document->ChannelCount(), 3);
    // Every outline from the demo's cells.json is added with first argument 0, in file order.
    for (const TCellsFileCell& cell : ReadCellsFile(dir.File("demo/cells.json")).Cells)
      document->AddCell(0, cell.Outline);
    document->SetChannelAlgorithm(1, daGolgi);
    document->SetChannelAlgorithm(2, daCentrosome);
    ASSERT_TRUE(document->MoveMarker(0, 1, {40, 41}));
    // The save must succeed, because the command-line runs below read the sidecar, image +
    // ".cells.json".
    ASSERT_TRUE(document->SaveCellsNow());
    // The true copy is ordered by measurement and matches plain analyse; the false copy matches
    // analyse --by-cell.
    byMeasurement = CopyDocumentMeasurements(*document, true, '.');
    byCell = CopyDocumentMeasurements(*document, false, '.');
  }
  ASSERT_GT(byMeasurement.CellCount, 0);
  ASSERT_TRUE(fs::exists(image + ".cells.json"));

  const test::TRun run = RunCli(dir, "analyse '" + image + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, byMeasurement.Text);
  // Output lines end in "\r\n", and the one moved marker shows as a 1 in the manual correction
  // row.
  EXPECT_NE(run.out.find("\r\nManual correction\t0\t1\t0\t0\t0\r\n"), std::string::npos) << run.out;
  const test::TRun rows = RunCli(dir, "analyse '" + image + "' --by-cell");
  ASSERT_EQ(rows.status, 0) << rows.err;
  EXPECT_EQ(rows.out, byCell.Text);
  // The saved file works as a --cells file too, kinds included.
  const test::TRun named = RunCli(dir, "analyse --cells '" + image + ".cells.json'");
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, byMeasurement.Text);
}

TEST(CliSavedCells, BatchGoesOnPastABrokenFileAndSaysSo) {
  test::TempDir dir;
  MakeDemo(dir, "runs/a", 4, 1);
  MakeDemo(dir, "runs/b", 3, 2);
  MakeDemo(dir, "runs/c", 2, 3);
  // a and c get a sidecar copied from their demo's cells.json, while b gets truncated JSON, so the
  // middle one of the three images fails.
  fs::copy_file(dir.File("runs/a/cells.json"), dir.File("runs/a/cell-B.tif.cells.json"));
  fs::copy_file(dir.File("runs/c/cells.json"), dir.File("runs/c/cell-B.tif.cells.json"));
  const std::string broken = "{\"cells\": [";
  test::WriteFile(dir.File("runs/b/cell-B.tif.cells.json"), std::vector<uint8_t>(broken.begin(), broken.end()));

  const test::TRun run = RunCli(dir, "batch '" + dir.File("runs") + "' --by-cell --out '" + dir.File("t.tsv") + "'");
  // Status 1 means the run finished and wrote the table, but at least one file failed.
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> progress = SplitLines(run.err);
  ASSERT_EQ(progress.size(), 4u) << run.err;
  EXPECT_EQ(progress[0], "[1/3] " + dir.File("runs/a/cell-B.tif") + ": 4 cells");
  // rfind(prefix, 0) == 0 checks only that the line starts with the prefix, since the message may
  // go on after "malformed JSON".
  EXPECT_EQ(progress[1].rfind("[2/3] " + dir.File("runs/b/cell-B.tif") +
                                  ": error: " + dir.File("runs/b/cell-B.tif.cells.json") + ": malformed JSON",
                              0),
            0u)
      << progress[1];
  EXPECT_EQ(progress[2], "[3/3] " + dir.File("runs/c/cell-B.tif") + ": 2 cells");
  // 6 is the 4 cells of a plus the 2 cells of c; the broken b adds none.
  EXPECT_EQ(progress[3], "Measurements of 6 cells written to " + dir.File("t.tsv"));

  const std::vector<std::string> table = SplitLines(test::Slurp(dir.File("t.tsv")));
  // The header plus one row per cell: 1 + 4 + 2 = 7.
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[0].rfind("File\tImage\tCell#\tCell center-X\t", 0), 0u) << table[0];
  for (size_t i = 1; i < table.size(); ++i) {
    // Rows 1 to 4 are cells 1 to 4 of a; rows 5 and 6 are cells 1 and 2 of c, hence i - 4.
    const std::string file = dir.File(i <= 4 ? "runs/a/cell-B.tif" : "runs/c/cell-B.tif");
    const std::string cell = std::to_string(i <= 4 ? i : i - 4);
    EXPECT_EQ(table[i].rfind(file + "\t1\t" + cell + "\t", 0), 0u) << table[i];
  }
  // The command line reads sidecars and never moves or changes one.
  EXPECT_EQ(test::Slurp(dir.File("runs/b/cell-B.tif.cells.json")), broken);

  // A named file without saved cells counts as a failure; the others still run.
  const test::TRun named =
      RunCli(dir, "batch '" + dir.File("runs/a/cell-B.tif") + "' '" + dir.File("runs/a/cell-R.tif") + "'");
  // Status 1 comes from cell-R, which has no sidecar, even though cell-B still produces output.
  EXPECT_EQ(named.status, 1);
  EXPECT_NE(named.err.find(dir.File("runs/a/cell-R.tif") + ": no saved cells"), std::string::npos) << named.err;
  // One line per measurement: "File", then the cell and nucleus columns, each with the 4 cells.
  const std::vector<std::string> lines = SplitLines(named.out);
  // Without --out the table goes to standard output with one column per cell. SplitLines leaves
  // the '\r' of each "\r\n" at the line's end, as the expected strings show.
  ASSERT_EQ(lines.size(), 1u + 11u);
  EXPECT_EQ(lines[0], "File\t" + dir.File("runs/a/cell-B.tif") + "\t" + dir.File("runs/a/cell-B.tif") + "\t" +
                          dir.File("runs/a/cell-B.tif") + "\t" + dir.File("runs/a/cell-B.tif") + "\r");
  EXPECT_EQ(lines[2], "Cell#\t1\t2\t3\t4\r");
  // batch with no path returns the usage status 2.
  EXPECT_EQ(RunCli(dir, "batch").status, 2);
  // With only the image that has saved cells, the same run returns 0.
  EXPECT_EQ(RunCli(dir, "batch '" + dir.File("runs/a/cell-B.tif") + "'").status, 0);
}

}  // namespace
}  // namespace orbelin
