// The batch run's inputs and its one table.
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/BatchInputs.h"
#include "analysis/BatchTable.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

// Builds a TArrayOfStrings from literal lines, so each analysis result reads as a tab-separated
// header followed by one line per cell.
TArrayOfStrings Lines(std::initializer_list<const char*> lines) {
  TArrayOfStrings result;
  for (const char* line : lines) result.Add(line);
  return result;
}

// Columns are merged in the order first seen, cells missing a column get empty fields, and
// Text(true) turns each column into a row.
TEST(BatchTable, EveryCellUnderItsFileWithEveryColumnOfAnyImage) {
  TBatchTable table;
  // An empty table gives empty text, with no header.
  EXPECT_EQ(table.Text(false), "");
  table.Add("a/x.tif", Lines({"Image\tCell#\tNuclear size\tMTOC size", "1\t1\t10\t2", "1\t2\t11\t3"}));
  // Another image analysed for the Golgi instead of the MTOC.
  table.Add("b/y.nd2", Lines({"Image\tCell#\tNuclear size\tGolgi count", "2\t1\t12\t4"}));
  // A header with no rows adds no cells. Its columns already exist, so the header is unchanged.
  table.Add("c.tif", Lines({"Image\tCell#\tNuclear size\tMTOC size"}));  // no cells: no rows
  // Two cells from x.tif plus one from y.nd2 make 3.
  EXPECT_EQ(table.CellCount(), 3);
  // A File column comes first. Golgi count follows MTOC size because it was first seen later, and
  // each line ends in CRLF.
  EXPECT_EQ(table.Text(false),
            "File\tImage\tCell#\tNuclear size\tMTOC size\tGolgi count\r\n"
            "a/x.tif\t1\t1\t10\t2\t\r\n"
            "a/x.tif\t1\t2\t11\t3\t\r\n"
            "b/y.nd2\t2\t1\t12\t\t4\r\n");
  EXPECT_EQ(table.Text(true),
            "File\ta/x.tif\ta/x.tif\tb/y.nd2\r\n"
            "Image\t1\t1\t2\r\n"
            "Cell#\t1\t2\t1\r\n"
            "Nuclear size\t10\t11\t12\r\n"
            "MTOC size\t2\t3\t\r\n"
            "Golgi count\t\t\t4\r\n");
}

// A folder is searched through its subfolders for images that have a sidecar. Saved copies marked
// .bad or .part are not taken as sidecars, and img9 sorts before img10. img9 is reached twice,
// through the folder and through its named sidecar, yet is listed once.
TEST(BatchInputs, ImagesWithSavedCellsUnderFoldersAndAsNamed) {
  test::TempDir dir;
  auto touch = [&](const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
    test::WriteFile(dir.File(name), {'x'});
  };
  for (const char* name :
       {"p/img10-G.tif", "p/img10-G.tif.cells.json", "p/img10-R.tif", "p/img9-G.tif", "p/img9-G.tif.cells.json",
        "p/deep/er/z.nd2", "p/deep/er/z.nd2.cells.json", "p/deep/er/z.nd2.cells.json.bad-20240101-120000",
        "p/deep/er/z.nd2.cells.json.1f2e.part", "p/notes.txt", "lone.tif", "q.tif"})
    touch(name);
  test::TempDir user;
  // q.tif's folder counts as read-only here: its cells are in the user's folder.
  const std::string q = dir.File("q.tif");
  touch("elsewhere");
  // q has no sidecar beside it, only the one at SidecarInUserFolder, whose folders are created
  // first.
  std::filesystem::create_directories(std::filesystem::path(SidecarInUserFolder(q, user.Path())).parent_path());
  test::WriteFile(SidecarInUserFolder(q, user.Path()), {'x'});
  const auto readOnly = [](const std::string&) { return false; };

  const TBatchInputs found = FindBatchInputs(
      {dir.File("p"), dir.File("lone.tif"), dir.File("p/img9-G.tif.cells.json"), q, dir.File("missing")}, user.Path(),
      readOnly);
  std::vector<std::string> images;
  for (const auto& input : found.Inputs) images.push_back(input.Image);
  // Only images with cells appear; img10-R.tif and notes.txt under p are passed over without a
  // problem.
  EXPECT_EQ(images, (std::vector<std::string>{dir.File("p/deep/er/z.nd2"), dir.File("p/img9-G.tif"),
                                              dir.File("p/img10-G.tif"), q}));
  // q's sidecar is resolved to the copy in the user folder.
  EXPECT_EQ(found.Inputs.back().Sidecar, SidecarInUserFolder(q, user.Path()));
  // Only inputs named directly produce problems, in the order they were given.
  EXPECT_EQ(found.Problems, (std::vector<std::string>{
                                dir.File("lone.tif") + ": no saved cells (no " + dir.File("lone.tif") + ".cells.json)",
                                dir.File("missing") + ": no such file or folder"}));
}

}  // namespace
}  // namespace orbelin
