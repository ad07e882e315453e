#pragma once
// What a dropped path stands for: shortcut files are replaced by the files
// they point to, so that a dropped link opens its target (and the target's
// sibling channel files).
#include <string>

namespace orbelin {

// True for a symbolic link, a ".lnk" Shell Link file and a ".desktop" link
// file (extensions compared ignoring case).
bool IsShortcutFile(const std::string& path);

// The target of a shortcut file, "" when it is none or cannot be resolved:
// - a symbolic link: its final target, when that exists (a link to a
//   shortcut file resolves that one in turn);
// - a ".desktop" file: the local file of a Type=Link entry;
// - a ".lnk" file: its local path; when that does not exist here but its
//   relative path does (taken from the link's folder), the latter.
std::string ResolveShortcut(const std::string& path);

// A dropped path as it is opened: ResolveShortcut for shortcut files, the
// path itself otherwise.
std::string ResolveDroppedPath(const std::string& path);

}  // namespace orbelin
