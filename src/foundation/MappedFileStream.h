#pragma once
// A read-only file seen through a memory mapping. Reading the page cache this
// way, the program copies the bytes itself, and runs of rows larger than the
// cache go around it (BypassingCopy.h): a tile laid into a wider frame is read
// in well under the time a read system call per batch of rows takes.
//
// The size is taken when the file is opened and reads never go past it; a
// file that another program cuts short while it is mapped would still end the
// process with SIGBUS, so callers keep a mapping only for the length of one read.
#include <memory>
#include <string>

#include "foundation/Stream.h"

namespace orbelin {

class TMappedFileStream final : public TStream {
public:
  // Raises EInOutError when the file cannot be opened or mapped.
  explicit TMappedFileStream(const std::string& fileName);
  ~TMappedFileStream() override;
  TMappedFileStream(const TMappedFileStream&) = delete;
  TMappedFileStream& operator=(const TMappedFileStream&) = delete;

  int64_t Size() const override { return size_; }
  size_t ReadAt(int64_t offset, void* buffer, size_t count) const override;
  bool ReadRowsAt(int64_t offset, size_t rowBytes, size_t rows, uint8_t* dest, size_t destStride) const override;

private:
  const uint8_t* bytes_ = nullptr;
  int64_t size_ = 0;
};

// The mapped stream when the file can be mapped, otherwise (an empty file, a
// system without room for the mapping) a plain file stream.
std::unique_ptr<TStream> OpenMappedFileRead(const std::string& fileName);

}  // namespace orbelin
