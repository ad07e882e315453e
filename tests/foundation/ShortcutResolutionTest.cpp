/*
 * Checks ResolveDroppedPath, which turns a dropped path into the file it stands for. Ordinary
 * files stay as they are, symbolic links are followed to their canonical target, and .desktop and
 * .lnk files are read for the path they name. An empty result means nothing could be resolved. The
 * fixture writes one real target file per test in a fresh temporary folder.
 */
#include "foundation/ShortcutResolution.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/ShellLinkWriter.h"
#include "support/TestSupport.h"

namespace orbelin {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class ShortcutResolutionTest : public ::testing::Test {
protected:
  test::TempDir dir;
  std::string target = dir.File("cell-G.tif");
  void SetUp() override { WriteText(target, "pixels"); }
};

TEST_F(ShortcutResolutionTest, OrdinaryFilesStayAsTheyAre) {
  EXPECT_FALSE(IsShortcutFile(target));
  EXPECT_EQ(ResolveDroppedPath(target), target);
  // ResolveShortcut gives empty text for a file that is not a shortcut.
  EXPECT_EQ(ResolveShortcut(target), "");
}

TEST_F(ShortcutResolutionTest, SymbolicLinksResolveToTheirFinalTarget) {
  fs::create_directory(dir.Path() / "links");
  fs::create_symlink("../cell-G.tif", dir.Path() / "links" / "first");
  fs::create_symlink("first", dir.Path() / "links" / "second");
  EXPECT_EQ(ResolveDroppedPath(dir.File("links/second")), fs::canonical(target).string());

  fs::create_symlink("missing.tif", dir.Path() / "broken");
  fs::create_symlink("loop-b", dir.Path() / "loop-a");
  fs::create_symlink("loop-a", dir.Path() / "loop-b");
  EXPECT_EQ(ResolveDroppedPath(dir.File("broken")), "");
  // A dangling link and a two-link loop both resolve to empty text rather than a path.
  EXPECT_EQ(ResolveDroppedPath(dir.File("loop-a")), "");
}

TEST_F(ShortcutResolutionTest, DesktopLinksResolveToTheirFile) {
  WriteText(dir.File("cell.desktop"), "[Desktop Entry]\nType=Link\nURL=file://" + target + "\n");
  // The extension is matched regardless of case, but an Application entry resolves to nothing.
  WriteText(dir.File("app.DESKTOP"), "[Desktop Entry]\nType=Application\nExec=true\n");
  EXPECT_TRUE(IsShortcutFile(dir.File("cell.desktop")));
  EXPECT_EQ(ResolveDroppedPath(dir.File("cell.desktop")), target);
  EXPECT_EQ(ResolveDroppedPath(dir.File("app.DESKTOP")), "");
  // A symbolic link to a link file resolves that one too.
  fs::create_symlink("cell.desktop", dir.Path() / "via-symlink");
  EXPECT_EQ(ResolveDroppedPath(dir.File("via-symlink")), target);
}

TEST_F(ShortcutResolutionTest, ShellLinksResolveToTheirLocalPath) {
  fixtures::TShellLinkRecipe local;
  local.LocalBasePath = target;
  test::WriteFile(dir.File("cell.lnk"), fixtures::BuildShellLink(local).Bytes);
  EXPECT_EQ(ResolveDroppedPath(dir.File("cell.lnk")), target);

  // A link made on another computer: its drive path does not exist here, its relative path does.
  fixtures::TShellLinkRecipe moved;
  moved.LocalBasePath = "D:\\data\\cell-G.tif";
  moved.RelativePath = ".\\cell-G.tif";
  test::WriteFile(dir.File("moved.LNK"), fixtures::BuildShellLink(moved).Bytes);
  // The drive path is missing here, so the relative path is taken from the link's own folder.
  EXPECT_EQ(ResolveDroppedPath(dir.File("moved.LNK")), target);

  fixtures::TShellLinkRecipe elsewhere;
  elsewhere.LocalBasePath = "D:\\data\\cell-G.tif";
  test::WriteFile(dir.File("elsewhere.lnk"), fixtures::BuildShellLink(elsewhere).Bytes);
  // With no relative path to try, the drive path is returned even though it does not exist here.
  EXPECT_EQ(ResolveDroppedPath(dir.File("elsewhere.lnk")), "D:\\data\\cell-G.tif");

  WriteText(dir.File("x.lnk"), "not a shortcut");
  // A .lnk file that fails to parse resolves to empty text.
  EXPECT_EQ(ResolveDroppedPath(dir.File("x.lnk")), "");
}

}  // namespace
}  // namespace orbelin
