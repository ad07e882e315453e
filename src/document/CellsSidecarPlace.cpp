/*
 * Decides where an image's cells sidecar is read from and written to. FindCellsSidecar builds two
 * candidates: the file beside the image, and a name under the user data folder made from a hash of
 * the image's resolved absolute path. It chooses the write place by whether the image's folder is
 * writable. It chooses the read place as whichever candidate already exists as a regular file,
 * trying the write place first. DamagedSidecarName picks a time-stamped name that is not yet
 * taken, for moving an unreadable sidecar aside.
 */
#include "document/CellsSidecarPlace.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orbelin {

namespace fs = std::filesystem;

namespace {

// FNV-1a: stable across runs and machines, unlike std::hash.
uint64_t PathHash(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string AbsolutePath(const std::string& file) {
  std::error_code error;
  // Links resolved: the same image reached by two names keeps one set of cells.
  fs::path path = fs::weakly_canonical(fs::absolute(file, error), error);
  // When the link-resolving form fails, the lexically normalised absolute path is used instead, so
  // an unreachable image still gets a stable name.
  if (error) path = fs::absolute(file, error).lexically_normal();
  return path.string();
}

bool Exists(const std::string& path) {
  std::error_code error;
  // An empty path counts as absent, so the empty user candidate can never become ReadPath; errors
  // from the check also count as absent.
  return !path.empty() && fs::is_regular_file(path, error);
}

}  // namespace

bool FolderIsWritable(const std::string& folder) {
  // Creating a file needs both write and search permission on the folder. An empty folder, from an
  // image named without a directory, means the current directory.
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

std::string DefaultUserDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  fs::path base;
  // Only an absolute XDG_DATA_HOME is used. A relative or empty one falls back to HOME, and
  // without HOME to /tmp.
  if (data != nullptr && *data == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home != nullptr && *home != '\0' ? home : "/tmp") / ".local" / "share";
  }
  return (base / "Halvane" / "orbelin").string();
}

std::string SidecarBesideImage(const std::string& imageFile) { return imageFile + kCellsSidecarSuffix; }

std::string SidecarInUserFolder(const std::string& imageFile, const std::string& userDataFolder) {
  const std::string absolute = AbsolutePath(imageFile);
  char hash[24];
  // Sixteen zero-padded hex digits of the 64-bit hash; the 24-byte buffer holds them and the
  // terminator.
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(PathHash(absolute)));
  return (fs::path(userDataFolder) / "cells" /
          (std::string(hash) + "-" + fs::path(absolute).filename().string() + kCellsSidecarSuffix))
      .string();
}

TCellsSidecarPlace FindCellsSidecar(const std::string& imageFile, const std::string& userDataFolder,
                                    const TFolderWritable& writable) {
  const std::string beside = SidecarBesideImage(imageFile);
  // With no user folder the user candidate stays empty, so InUserFolder is false and the write
  // place is beside the image even when that folder is read-only.
  const std::string user = userDataFolder.empty() ? std::string() : SidecarInUserFolder(imageFile, userDataFolder);
  TCellsSidecarPlace place;
  const std::string folder = fs::path(imageFile).parent_path().string();
  // A given writable callback replaces the system check; the default argument is FolderIsWritable
  // itself.
  place.InUserFolder = !user.empty() && !(writable ? writable(folder) : FolderIsWritable(folder));
  place.WritePath = place.InUserFolder ? user : beside;
  const std::string& other = place.InUserFolder ? beside : user;
  if (Exists(place.WritePath))
    place.ReadPath = place.WritePath;
  else if (Exists(other))
    place.ReadPath = other;
  return place;
}

std::string DamagedSidecarName(const std::string& path, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".bad-" + stamp;
  std::string name = base;
  std::error_code error;
  // Tries base, then base-2, base-3 and so on while the name exists, trying at most up to
  // base-999.
  for (int n = 2; fs::exists(name, error) && n < 1000; ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace orbelin
