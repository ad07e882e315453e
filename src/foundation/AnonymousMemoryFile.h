#pragma once
// A file in memory without a name (memfd), to hand bytes to a child process
// and take its results back without copying them through a pipe.
#include <cstddef>
#include <cstdint>

namespace orbelin {

class TAnonymousMemoryFile {
public:
  // Raises EInOutError when the system gives none. The descriptor is close-on-exec.
  explicit TAnonymousMemoryFile(const char* name);
  ~TAnonymousMemoryFile();
  TAnonymousMemoryFile(const TAnonymousMemoryFile&) = delete;
  TAnonymousMemoryFile& operator=(const TAnonymousMemoryFile&) = delete;

  int Descriptor() const { return descriptor_; }
  // Each raises EInOutError when the system refuses (for ReadAt: fewer bytes than asked).
  void Resize(uint64_t size);
  void WriteAt(uint64_t offset, const void* data, size_t size);
  void ReadAt(uint64_t offset, void* data, size_t size) const;

private:
  int descriptor_ = -1;
};

}  // namespace orbelin
