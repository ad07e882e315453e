#pragma once
// Writing a file so that it either appears complete or not at all: the bytes
// go to a new file beside the target, which replaces the target only on
// Commit. Until then an existing file of that name stays untouched.
//
// Durable: Commit also forces the bytes to the disk before the rename, and
// the rename itself after it, so that even a power cut leaves either the old
// file or the new one (never an empty or torn one). Costs a disk flush.
#include <cstdint>
#include <cstdio>
#include <string>

namespace orbelin {

enum class TReplaceMode : uint8_t { Plain, Durable };

class TReplacingFile {
public:
  // Creates the temporary file; raises EInOutError when the folder cannot take it.
  explicit TReplacingFile(const std::string& target, TReplaceMode mode = TReplaceMode::Plain);
  // Removes the temporary file unless it was committed.
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  std::FILE* File() const { return file_; }
  // Closes the temporary file and renames it over the target; raises
  // EInOutError when the data could not be written or the rename fails.
  void Commit();

private:
  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  TReplaceMode mode_;
  bool committed_ = false;
};

}  // namespace orbelin
