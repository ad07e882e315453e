// Writes Shell Link files of the kinds Windows makes into a folder, as the
// starting corpus of the Shell Link fuzzer.
#include <cstdio>
#include <fstream>
#include <string>

#include "fixtures/ShellLinkWriter.h"

// The only argument is the folder. Without it the program exits with 2. A failed write exits with
// 1 and leaves the remaining seeds unwritten.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: shell_link_fuzz_seeds FOLDER\n");
    return 2;
  }
  using orbelin::fixtures::TShellLinkRecipe;
  TShellLinkRecipe local;
  local.LocalBasePath = "D:\\data\\cell-G.tif";
  // Starts as a copy of local and differs only in the fields set below. The base path becomes the
  // folder and the file name moves into the common path suffix.
  TShellLinkRecipe unicode = local;
  unicode.LocalBasePath = "D:\\data";
  unicode.CommonPathSuffix = "cell-R.tif";
  unicode.UnicodeLinkInfo = true;
  unicode.RelativePath = ".\\cell-R.tif";
  TShellLinkRecipe ansi;
  // The escape puts one byte above 0x7F into the narrow path, so this seed carries a non-ASCII
  // byte in its ANSI strings.
  ansi.LocalBasePath = "C:\\x\\caf\xE9.nd2";
  ansi.WithIdList = false;
  ansi.UnicodeStrings = false;
  ansi.RelativePath = "..\\caf\xE9.nd2";
  TShellLinkRecipe relativeOnly;
  relativeOnly.RelativePath = "cell.czi";
  relativeOnly.WithExtraData = false;

  // A slash is added whether or not the argument already ends in one.
  const std::string folder = std::string(argv[1]) + "/";
  const std::pair<const char*, TShellLinkRecipe> seeds[] = {
      {"local.lnk", local}, {"unicode.lnk", unicode}, {"ansi.lnk", ansi}, {"relative.lnk", relativeOnly}};
  for (const auto& [name, recipe] : seeds) {
    const std::vector<uint8_t> bytes = orbelin::fixtures::BuildShellLink(recipe).Bytes;
    std::ofstream file(folder + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state after write covers both a failed open and a failed write.
    if (!file) {
      std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name);
      return 1;
    }
  }
  return 0;
}
