/*
 * Writes to a randomly named temporary file beside the target and renames it over the target on
 * Commit, so the target changes only by that rename. The constructor creates the temporary file,
 * the caller writes through File(), and Commit flushes, optionally syncs, closes and renames. The
 * destructor removes the temporary file unless Commit got as far as the rename.
 */
#include "foundation/ReplacingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "foundation/Exceptions.h"

namespace orbelin {

namespace {

// The rename lives in the folder's entry; flushing the folder makes it last.
void SyncFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A target without a folder part has an empty parent, which stands for the working folder.
  const int handle = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  ::fsync(handle);  // not every file system can; the rename is done either way
  ::close(handle);
}

}  // namespace

TReplacingFile::TReplacingFile(const std::string& target, TReplaceMode mode) : target_(target), mode_(mode) {
  std::random_device random;
  int error = 0;
  // "x": never open a file that exists; a clash with a leftover name tries another.
  for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
    char suffix[32];
    // Eight hex digits of a random draw, e.g. "out.csv.0000a3f1.part". Up to 16 names are tried,
    // and the loop stops early on any error other than an existing file.
    std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
    temporary_ = target + suffix;
    file_ = std::fopen(temporary_.c_str(), "wbx");
    error = errno;
    if (file_ == nullptr && error != EEXIST) break;
  }
  if (file_ == nullptr)
    RaiseErrorFmt<EInOutError>("Cannot create file \"%s\". %s", target.c_str(), std::strerror(error));
}

TReplacingFile::~TReplacingFile() {
  if (committed_) return;
  if (file_ != nullptr) std::fclose(file_);
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void TReplacingFile::Commit() {
  bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  // errno is taken before fsync or fclose can change it, so the message names the first failure.
  int error = errno;
  if (written && mode_ == TReplaceMode::Durable && ::fsync(::fileno(file_)) != 0) {
    written = false;
    error = errno;
  }
  // fclose runs even after a failed write so the handle is released. Its own failure counts only
  // when nothing failed before it.
  if (std::fclose(file_) != 0 && written) {
    written = false;
    error = errno;
  }
  file_ = nullptr;
  if (!written) RaiseErrorFmt<EInOutError>("Cannot write file \"%s\". %s", target_.c_str(), std::strerror(error));
  std::error_code renameError;
  std::filesystem::rename(temporary_, target_, renameError);
  if (renameError)
    RaiseErrorFmt<EInOutError>("Cannot create file \"%s\". %s", target_.c_str(), renameError.message().c_str());
  committed_ = true;
  if (mode_ == TReplaceMode::Durable) SyncFolderOf(target_);
}

}  // namespace orbelin
