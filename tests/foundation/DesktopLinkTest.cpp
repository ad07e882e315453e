/*
 * Feeds desktop entry texts to ParseDesktopLink and checks which of them give a local path. Only a
 * Link entry in a [Desktop Entry] group whose URL names a local file yields one, and its percent
 * escapes are decoded.
 */
#include "foundation/DesktopLink.h"

#include <gtest/gtest.h>

namespace orbelin {
namespace {

TEST(DesktopLinkTest, LocalFileOfALinkEntry) {
  struct TCase {
    const char* content;
    std::optional<std::string> path;
  };
  // Spaces around '=', CRLF line ends, a missing final newline, localized URL[de] keys and a
  // localhost host are tolerated. Other hosts, non-file schemes, broken or NUL escapes, relative
  // paths and a repeated group give nothing.
  const TCase cases[] = {
      {"[Desktop Entry]\nType=Link\nURL=file:///data/cell%20G.tif\n", "/data/cell G.tif"},
      {"# made by a file manager\n[Desktop Entry]\r\nName=cell\r\nType = Link\r\nURL = file://localhost/a.nd2\r\n",
       "/a.nd2"},
      {"[Desktop Entry]\nURL=/plain/path.czi\nType=Link", "/plain/path.czi"},
      {"[Desktop Entry]\nType=Link\nURL=file:/short/form.tif\n", "/short/form.tif"},
      {"[Desktop Entry]\nType=Link\nURL[de]=file:///de.tif\nURL=file:///en.tif\n", "/en.tif"},
      {"[Desktop Entry]\nType=Application\nExec=orbelin\nURL=file:///a.tif\n", std::nullopt},
      {"[Desktop Entry]\nType=Link\nURL=https://example.org/a.tif\n", std::nullopt},
      {"[Desktop Entry]\nType=Link\nURL=file://otherhost/a.tif\n", std::nullopt},
      {"[Desktop Entry]\nType=Link\nURL=file:///a%2.tif\n", std::nullopt},
      {"[Desktop Entry]\nType=Link\nURL=file:///a%00b.tif\n", std::nullopt},
      {"[Desktop Entry]\nType=Link\nURL=relative/a.tif\n", std::nullopt},
      {"[Desktop Entry]\nType=Link\n", std::nullopt},
      {"[Other Group]\nType=Link\nURL=file:///a.tif\n", std::nullopt},
      {"[Desktop Entry]\nType=Application\n[Desktop Entry]\nType=Link\nURL=file:///second.tif\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseDesktopLink(c.content), c.path) << c.content;
}

}  // namespace
}  // namespace orbelin
