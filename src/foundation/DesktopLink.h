#pragma once
// Reading freedesktop link files (".desktop" files of Type=Link), as desktop
// shells make them for links to files.
#include <optional>
#include <string>
#include <string_view>

namespace orbelin {

inline constexpr size_t kDesktopLinkMaxBytes = 64 * 1024;

// The local path of the first "[Desktop Entry]" group's URL when the group
// has Type=Link and the URL is a local file (file:///path, file://localhost/path,
// file:/path or a plain absolute path; percent escapes decoded). Nothing
// otherwise, and for malformed escapes.
std::optional<std::string> ParseDesktopLink(std::string_view content);
std::optional<std::string> ReadDesktopLink(const std::string& path);

}  // namespace orbelin
