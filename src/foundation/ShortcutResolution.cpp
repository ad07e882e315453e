/*
 * Turns a dropped path into the file it stands for. Symbolic links are followed to their canonical
 * target, and ".lnk" and ".desktop" files are read for their target, one level deep even after a
 * link. Filesystem errors are swallowed and become an empty result or a false existence test.
 */
#include "foundation/ShortcutResolution.h"

#include <filesystem>
#include <system_error>

#include "foundation/DesktopLink.h"
#include "foundation/ShellLink.h"
#include "foundation/StringHelpers.h"

namespace orbelin {
namespace {

namespace fs = std::filesystem;

bool HasExtension(const std::string& path, std::string_view extension) {
  const std::string name = fs::path(path).filename().string();
  // The name must be longer than the extension, so a file named just ".lnk" is not a link file.
  return name.size() > extension.size() &&
         SameText(std::string_view(name).substr(name.size() - extension.size()), extension);
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

std::string ResolveShellLink(const std::string& path) {
  const std::optional<TShellLinkTarget> target = ReadShellLink(path);
  if (!target) return {};
  // The local path wins when it exists here. Otherwise the relative path, taken from the link's
  // folder, is used when it exists or when there is no local path. A missing local path is the
  // last resort.
  if (!target->LocalPath.empty() && Exists(target->LocalPath)) return target->LocalPath;
  if (!target->RelativePath.empty()) {
    std::string relative = target->RelativePath;
    // Backslashes become slashes so that the relative path joins as separate path elements.
    for (char& c : relative)
      if (c == '\\') c = '/';
    const fs::path beside = (fs::path(path).parent_path() / relative).lexically_normal();
    if (Exists(beside) || target->LocalPath.empty()) return beside.string();
  }
  return target->LocalPath;
}

std::string ResolveLinkFile(const std::string& path) {
  if (HasExtension(path, ".lnk")) return ResolveShellLink(path);
  if (HasExtension(path, ".desktop")) return ReadDesktopLink(path).value_or(std::string());
  return {};
}

}  // namespace

bool IsShortcutFile(const std::string& path) {
  std::error_code error;
  return fs::is_symlink(path, error) || HasExtension(path, ".lnk") || HasExtension(path, ".desktop");
}

std::string ResolveShortcut(const std::string& path) {
  std::error_code error;
  if (fs::is_symlink(path, error)) {
    // canonical fails for a broken link and for a loop of links.
    const fs::path target = fs::canonical(path, error);
    if (error) return {};
    const std::string resolved = target.string();
    return HasExtension(resolved, ".lnk") || HasExtension(resolved, ".desktop") ? ResolveLinkFile(resolved) : resolved;
  }
  return ResolveLinkFile(path);
}

std::string ResolveDroppedPath(const std::string& path) { return IsShortcutFile(path) ? ResolveShortcut(path) : path; }

}  // namespace orbelin
