#pragma once
// Reading Windows Shell Link (".lnk") files: the local path of the target.
// Everything in the file is bound-checked against its size; a file that is
// not a well-formed shell link gives nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orbelin {

struct TShellLinkTarget {
  // The target's local path from the link information (base path and common
  // path suffix), UTF-8, as Windows wrote it; "" when the link has none.
  std::string LocalPath;
  // The target relative to the link's own folder, as Windows wrote it; "" when absent.
  std::string RelativePath;
};

// The largest link file looked at; real ones take a few kilobytes.
inline constexpr size_t kShellLinkMaxBytes = 1 << 20;

std::optional<TShellLinkTarget> ParseShellLink(const uint8_t* data, size_t size);
// Reads at most kShellLinkMaxBytes; a larger or unreadable file gives nothing.
std::optional<TShellLinkTarget> ReadShellLink(const std::string& path);

}  // namespace orbelin
