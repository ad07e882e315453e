// What orbelin-cli says about files it cannot use, and the readers' warnings.
#include <gtest/gtest.h>

#include "cli/CliRun.h"
#include "fixtures/Nd2Writer.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

using test::RunCli;
using test::TRun;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

TEST(CliFileProblems, ReadersWarningsGoToStandardError) {
  test::TempDir dir;
  fixtures::TNd2FileRecipe recipe;
  // Cutting the stage X field 8 bytes short makes the reader warn but still open the file.
  recipe.StageXBytesShort = 8;
  const std::string path = dir.File("stage.nd2");
  test::WriteFile(path, fixtures::WriteNd2File(recipe));

  const TRun info = RunCli(dir, "info " + Quoted(path));
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("width: 8"), std::string::npos) << info.out;
  // info and plane name the warned file by its full path.
  EXPECT_EQ(info.err, "warning: " + path + ": CustomData|X size mismatch.\n");

  const TRun plane =
      RunCli(dir, "plane " + Quoted(path) + " --position 0 --channel 0 --out " + Quoted(dir.File("p.pgm")));
  EXPECT_EQ(plane.status, 0) << plane.err;
  EXPECT_EQ(plane.err, info.err);

  const TRun render = RunCli(dir, "render " + Quoted(path) + " --out " + Quoted(dir.File("r.png")));
  EXPECT_EQ(render.status, 0) << render.err;
  // render names the warned file by its base name only.
  EXPECT_EQ(render.err, "warning: stage.nd2: CustomData|X size mismatch.\n");
}

TEST(CliFileProblems, RenderSaysWhyNoFileOpens) {
  test::TempDir dir;
  const std::string junk = dir.File("junk.tif");
  test::WriteFile(junk, std::vector<uint8_t>(64, 'x'));
  const std::string folder = dir.Path().string();
  // Both inputs fail, so the status is 1 and their messages follow each other on standard error.
  const TRun run = RunCli(dir, "render " + Quoted(junk) + " " + Quoted(folder) + " --out " + Quoted(dir.File("o.png")));
  EXPECT_EQ(run.status, 1);
  // A folder is refused as not a regular file, both by render and by info.
  EXPECT_EQ(run.err, "orbelin-cli render: " + junk + ": not a supported image\nCannot open file \"" + folder +
                         "\". Not a regular file\n");
  const TRun info = RunCli(dir, "info " + Quoted(folder));
  EXPECT_EQ(info.err, folder + ": Cannot open file \"" + folder + "\". Not a regular file\n");
}

}  // namespace
}  // namespace orbelin
