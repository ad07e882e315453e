/*
 * Checks ParseShellLink against shell link files built from a fixture recipe. The parser returns
 * the local path, made from the base path and the suffix, along with the relative path. It refuses
 * a file whose sizes or offsets point past the data or into headers. Each refused case is the good
 * file with a single field changed, so each failure can come only from that check.
 */
#include "foundation/ShellLink.h"

#include <gtest/gtest.h>

#include "fixtures/ShellLinkWriter.h"

namespace orbelin {
namespace {

using fixtures::BuildShellLink;
using fixtures::TShellLinkRecipe;

std::optional<TShellLinkTarget> Parse(const std::vector<uint8_t>& bytes) {
  // Turns the byte vector into the pointer and length that the parser takes.
  return ParseShellLink(bytes.data(), bytes.size());
}

void Set32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  // Writes the value little-endian over the four bytes starting at 'at', the same layout as the
  // sizes and offsets the tests overwrite.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(ShellLinkTest, ReadsTheLocalPathOfTheLinkInformation) {
  TShellLinkRecipe recipe;
  recipe.LocalBasePath = "D:\\data\\cell-G.tif";
  const std::optional<TShellLinkTarget> target = Parse(BuildShellLink(recipe).Bytes);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->LocalPath, "D:\\data\\cell-G.tif");
  EXPECT_EQ(target->RelativePath, "");
}

TEST(ShellLinkTest, PrefersTheUnicodePathsAndJoinsTheSuffix) {
  TShellLinkRecipe recipe;
  recipe.LocalBasePath = "D:\\data";
  recipe.CommonPathSuffix = "cell-R.tif";
  recipe.UnicodeLinkInfo = true;
  recipe.RelativePath = ".\\cell-R.tif";
  std::vector<uint8_t> bytes = BuildShellLink(recipe).Bytes;
  const std::optional<TShellLinkTarget> target = Parse(bytes);
  ASSERT_TRUE(target);
  // The base path and the suffix are joined with a backslash, giving D:\data\cell-R.tif.
  EXPECT_EQ(target->LocalPath, "D:\\data\\cell-R.tif");
  EXPECT_EQ(target->RelativePath, ".\\cell-R.tif");
}

TEST(ShellLinkTest, ReadsEightBitStringsAndLinksWithoutIdListOrExtraData) {
  TShellLinkRecipe recipe;
  recipe.LocalBasePath = "C:\\x\\caf\xE9.tif";  // Windows-1252 e acute
  recipe.WithIdList = false;
  recipe.UnicodeStrings = false;
  recipe.WithExtraData = false;
  recipe.RelativePath = "..\\a.nd2";
  const std::optional<TShellLinkTarget> target = Parse(BuildShellLink(recipe).Bytes);
  ASSERT_TRUE(target);
  // Eight-bit strings come back as UTF-8, so the byte E9 becomes C3 A9.
  EXPECT_EQ(target->LocalPath, "C:\\x\\caf\xC3\xA9.tif");
  EXPECT_EQ(target->RelativePath, "..\\a.nd2");
}

TEST(ShellLinkTest, LinkWithoutLocalPathHasNone) {
  TShellLinkRecipe recipe;
  recipe.RelativePath = "cell.tif";
  const std::optional<TShellLinkTarget> target = Parse(BuildShellLink(recipe).Bytes);
  ASSERT_TRUE(target);
  // A link that has only a relative path still parses, and its local path is empty.
  EXPECT_EQ(target->LocalPath, "");
}

TEST(ShellLinkTest, RefusesMalformedFiles) {
  TShellLinkRecipe recipe;
  recipe.LocalBasePath = "D:\\data\\cell-G.tif";
  recipe.RelativePath = "cell-G.tif";
  const fixtures::TShellLinkFile good = BuildShellLink(recipe);
  // This is where the link information starts in the built file; the cases below patch fields at
  // fixed distances from it.
  const size_t info = good.LinkInfoOffset;
  ASSERT_TRUE(Parse(good.Bytes));

  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<TCase> cases;
  // Copies the good file, applies one change to the copy and records it under the given name.
  const auto variant = [&](const char* what, auto change) {
    std::vector<uint8_t> bytes = good.Bytes;
    change(bytes);
    cases.push_back({what, std::move(bytes)});
  };
  variant("empty", [](auto& b) { b.clear(); });
  variant("header cut", [](auto& b) { b.resize(60); });
  variant("header size", [](auto& b) { Set32(b, 0, 0x4D); });
  variant("class id", [](auto& b) { b[4] ^= 1; });
  variant("id list past the end", [](auto& b) { b[0x4C] = 0xFF, b[0x4D] = 0xFF; });
  variant("id list item past the list", [](auto& b) { b[0x4E] = 0x40; });
  variant("link info past the end", [&](auto& b) { Set32(b, info, 0x10000); });
  variant("link info header size", [&](auto& b) { Set32(b, info + 4, 0x20); });
  variant("base path offset past the info", [&](auto& b) { Set32(b, info + 16, 0x1000); });
  variant("base path offset inside the header", [&](auto& b) { Set32(b, info + 16, 4); });
  variant("volume id too small", [&](auto& b) { Set32(b, info + 0x1C, 0x08); });
  variant("base path without terminator", [&](auto& b) {
    // Shrink the information to end inside the base path.
    Set32(b, info, 0x1C + 0x11 + 4);
  });
  variant("string data past the end", [](auto& b) { b.resize(b.size() - 30); });
  // Both cases rewrite the 32-bit word 16 bytes before the end, which their labels treat as an
  // extra data block's size.
  variant("extra data block past the end", [](auto& b) { Set32(b, b.size() - 16, 0x100); });
  variant("extra data block too small", [](auto& b) { Set32(b, b.size() - 16, 6); });
  for (const TCase& c : cases) EXPECT_FALSE(Parse(c.bytes)) << c.what;
  // A null pointer with zero length is refused too.
  EXPECT_FALSE(ParseShellLink(nullptr, 0));
}

}  // namespace
}  // namespace orbelin
