/*
 * Google Test checks of the command-line tool's analyse and demo commands, each run as a separate
 * process through RunCli. SetUpTestSuite makes one demo folder for the suite, with a 512-pixel
 * image, six cells and a fixed seed. Every analyse test reads that folder's cell-B.tif and
 * cells.json, and TearDownTestSuite frees the folder. Output is split on CRLF line ends and tab
 * fields. Rows then turns the measurement lines into a map from row name to the per-cell values.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

using test::RunCli;

// Splits at every occurrence of separator and keeps empty parts. For example, "a\tb\t" gives a, b
// and an empty string, and empty text gives one empty part.
std::vector<std::string> SplitText(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    parts.push_back(text.substr(start, at - start));
  // The remainder after the last separator is always pushed, even when it is empty.
  parts.push_back(text.substr(start));
  return parts;
}

// Measurement rows by name: the values after the name.
std::map<std::string, std::vector<std::string>> Rows(const std::vector<std::string>& lines) {
  std::map<std::string, std::vector<std::string>> rows;
  // Starts at 1 to skip the file-name line. A later row with the same name replaces an earlier
  // one, and an empty line becomes a row named "" with no values.
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = SplitText(lines[i], "\t");
    const std::string name = fields.front();
    fields.erase(fields.begin());
    rows[name] = fields;
  }
  return rows;
}

class CliAnalyse : public testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    // Built once for the whole suite, with a fixed seed, so every test reads the same six cells.
    const test::TRun demo = RunCli(*dir_, "demo '" + Demo() + "' --size 512 --cells 6 --seed 21");
    ASSERT_EQ(demo.status, 0) << demo.err;
  }
  static void TearDownTestSuite() {
    // Reset to null so no later use finds a dangling pointer.
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Demo() { return dir_->File("demo"); }
  // Names are wrapped in single quotes because RunCli hands the arguments to a shell.
  static std::string Quoted(const std::string& name) { return "'" + dir_->File(name) + "'"; }

  static test::TempDir* dir_;
};

test::TempDir* CliAnalyse::dir_ = nullptr;

TEST_F(CliAnalyse, DemoThenAnalyseGivesATableForEveryCell) {
  // Channels are named by their letters; the lowercase g is accepted as well.
  const std::string kinds = " --kind R=centrosome --kind g=golgi";
  const test::TRun run =
      RunCli(*dir_, "analyse '" + Demo() + "/cell-B.tif' --cells '" + Demo() + "/cells.json'" + kinds);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = SplitText(run.out, "\r\n");
  EXPECT_EQ(lines[0], Demo() + "/cell-B.tif");
  ASSERT_EQ(lines.size(), 1u + 5 + 6 + 11 + 12);  // file name, cell, nucleus, MTOC and Golgi rows
  // After its name, each measurement row holds one value per cell, six here.
  EXPECT_EQ(lines[1], "Image\t1\t1\t1\t1\t1\t1");
  EXPECT_EQ(lines[2], "Cell#\t1\t2\t3\t4\t5\t6");
  auto rows = Rows(lines);
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(std::stoll(rows["Nuclear size"][i]), 1111) << "cell " << i + 1;  // 25 µm² at 0.15 µm/px
    EXPECT_GT(std::stoll(rows["MTOC size"][i]), 0) << "cell " << i + 1;
    // None of the demo's markers were placed by hand, so no cell counts as corrected.
    EXPECT_EQ(rows["Manual correction"][i], "0");
    EXPECT_GT(std::stoll(rows["Golgi count"][i]), 0) << "cell " << i + 1;
    EXPECT_EQ(rows["Golgi size on nucleus"][i], "0");
  }

  // With no files named, the image comes from the cells file; one row per cell to a file.
  const test::TRun byCell =
      RunCli(*dir_, "analyse --cells '" + Demo() + "/cells.json'" + kinds + " --by-cell --out " + Quoted("table.tsv"));
  ASSERT_EQ(byCell.status, 0) << byCell.err;
  // With --out, the table goes to the file and standard output stays empty.
  EXPECT_EQ(byCell.out, "");
  const std::vector<std::string> cellLines = SplitText(test::Slurp(dir_->File("table.tsv")), "\r\n");
  ASSERT_EQ(cellLines.size(), 8u);
  // rfind from position 0 returns 0 only when the line starts with the given text.
  EXPECT_EQ(cellLines[1].rfind("Image\tCell#\tCell center-X\tCell center-Y\tCell size\tNucleus center-X\t", 0), 0u);
  EXPECT_EQ(SplitText(cellLines[1], "\t").size(), 34u);
  // The last row is image 1, cell 6.
  EXPECT_EQ(cellLines[7].rfind("1\t6\t", 0), 0u);
}

TEST_F(CliAnalyse, AHandPlacedMarkerIsAManualCorrection) {
  // The first cell of the demo, its marker moved to a fixed point; the second cell untouched.
  const std::string cells = test::Slurp(Demo() + "/cells.json");
  // The demo's cells file puts each cell object on its own line, so the first line with an outline
  // is the first cell.
  const std::vector<std::string> lines = SplitText(cells, "\n");
  size_t firstCell = 0;
  while (lines.at(firstCell).find("\"outline\"") == std::string::npos) ++firstCell;
  std::string first = lines[firstCell];  // {"frame": 0, "outline": [...]},
  // Adds an mtoc key at 40, 41 just before that line's last closing brace.
  first.insert(first.rfind('}'), ", \"mtoc\": [40, 41]");
  std::string second = lines[firstCell + 1];
  // The first line keeps its trailing comma, which separates the two cells. The second loses its
  // comma so that it can close the array.
  if (second.back() == ',') second.pop_back();
  const std::string text = "{\"cells\": [" + first + second + "]}";
  test::WriteFile(dir_->File("moved.json"), std::vector<uint8_t>(text.begin(), text.end()));

  const test::TRun run =
      RunCli(*dir_, "analyse '" + Demo() + "/cell-B.tif' --cells " + Quoted("moved.json") + " --kind 2=centrosome");
  ASSERT_EQ(run.status, 0) << run.err;
  auto rows = Rows(SplitText(run.out, "\r\n"));
  EXPECT_EQ(rows["MTOC center-X"][0], "40");
  EXPECT_EQ(rows["MTOC center-Y"][0], "41");
  // Two values because the file holds two cells; only the moved cell is flagged.
  EXPECT_EQ(rows["Manual correction"], (std::vector<std::string>{"1", "0"}));
  EXPECT_GT(std::stoll(rows["MTOC size"][0]), 0);  // still the detected spot
}

TEST_F(CliAnalyse, EmptyCasesBadFilesAndBadArguments) {
  // Builds the failing inputs: an empty cells list, JSON cut off after the opening bracket, 64
  // bytes that are no image, a cell on frame 1 of a one-frame image, and an outline beyond the
  // 512-pixel image.
  test::WriteFile(dir_->File("none.json"),
                  std::vector<uint8_t>{'{', '"', 'c', 'e', 'l', 'l', 's', '"', ':', '[', ']', '}'});
  test::WriteFile(dir_->File("broken.json"), std::vector<uint8_t>{'{', '"', 'c', 'e', 'l', 'l', 's', '"', ':', '['});
  test::WriteFile(dir_->File("junk.tif"), std::vector<uint8_t>(64, 'x'));
  const std::string later = "{\"cells\": [{\"frame\": 1, \"outline\": [[1, 1], [9, 1], [9, 9]]}]}";
  test::WriteFile(dir_->File("later.json"), std::vector<uint8_t>(later.begin(), later.end()));
  const std::string away = "{\"cells\": [{\"outline\": [[600, 1], [900, 1], [900, 90]]}]}";
  test::WriteFile(dir_->File("away.json"), std::vector<uint8_t>(away.begin(), away.end()));
  const std::string image = " '" + Demo() + "/cell-B.tif'";
  const std::string cells = " --cells '" + Demo() + "/cells.json'";
  // Across these cases, status 2 goes with bad arguments or nothing to analyse, and 1 goes with
  // files that cannot be read, used or written. An image with no cells file falls back to a cells
  // file named after the image.
  const struct {
    std::string arguments;
    int status;
    std::string errorStart;
  } cases[] = {
      {image + " --cells " + Quoted("none.json"), 2, "Hold Control and draw cells for analysis.\n"},
      {image + cells + " --kind B=none", 2, "No analysis method is specified.\n"},
      {image + " --cells " + Quoted("broken.json"), 1,
       "orbelin-cli analyse: " + dir_->File("broken.json") + ": malformed JSON: parse error at line 1, column 11"},
      {image + " --cells " + Quoted("missing.json"), 1, "orbelin-cli analyse: " + dir_->File("missing.json")},
      {" " + Quoted("junk.tif") + cells, 1,
       "orbelin-cli analyse: " + dir_->File("junk.tif") + ": not a readable image"},
      {image + " --cells " + Quoted("later.json"), 1,
       "orbelin-cli analyse: " + dir_->File("later.json") + ": frame 1 at /cells/0/frame, the image has 1 frames"},
      {image + " --cells " + Quoted("away.json"), 1,
       "orbelin-cli analyse: " + dir_->File("away.json") +
           ": cell 0 lies outside the 512 x 512 image at /cells/0/outline\n"},
      {image + cells + " --out " + Quoted("no/such/folder/t.tsv"), 1,
       "orbelin-cli analyse: " + dir_->File("no/such/folder/t.tsv")},
      {"", 2, "usage: orbelin-cli analyse"},
      {image, 1,
       "orbelin-cli analyse: " + Demo() + "/cell-B.tif: no saved cells (no " + Demo() + "/cell-B.tif.cells.json)"},
      {image + cells + " --kind X=nucleus", 2,
       "orbelin-cli analyse: no channel \"X\"; the channels are: 0=B 1=G 2=R\n"},
      {image + cells + " --kind B=organelle", 2, "orbelin-cli analyse: \"B=organelle\" is not CHANNEL=KIND"},
  };
  for (const auto& c : cases) {
    const test::TRun run = RunCli(*dir_, "analyse" + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
    // Only the start of standard error is compared, since some messages go on with further detail.
    EXPECT_EQ(run.err.rfind(c.errorStart, 0), 0u) << c.arguments << "\n" << run.err;
    // No failure may write anything to standard output.
    EXPECT_EQ(run.out, "") << c.arguments;
  }
}

TEST(CliDemo, RefusesBadArgumentsAndImpossibleLayouts) {
  test::TempDir dir;
  // A demo with no folder, or with a size that is not a number, is a usage error with status 2.
  // Forty cells that cannot be placed in a 256x256 image fail the run with status 1.
  EXPECT_EQ(RunCli(dir, "demo").status, 2);
  EXPECT_EQ(RunCli(dir, "demo '" + dir.File("a") + "' --size big").status, 2);
  const test::TRun crowded = RunCli(dir, "demo '" + dir.File("a") + "' --size 256 --cells 40");
  EXPECT_EQ(crowded.status, 1);
  EXPECT_EQ(crowded.err, "orbelin-cli demo: 40 cells do not fit into a 256x256 image.\n");
}

}  // namespace
}  // namespace orbelin
