/*
 * Maps a whole regular file read-only once at construction and serves reads by copying from the
 * mapping, clamped to the size taken then. ReadRowsAt lays rows into a strided destination and
 * hands runs of at least 1 MiB to CopyRowsBypassingCache. OpenMappedFileRead tries the mapping
 * and, on any EInOutError from it, opens the file through OpenFileRead instead.
 */
#include "foundation/MappedFileStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/BypassingCopy.h"
#include "foundation/Exceptions.h"

namespace orbelin {

namespace {
// Runs from this size on are copied around the cache: about a core's own cache.
constexpr size_t kBypassCacheBytes = size_t{1} << 20;
}  // namespace

TMappedFileStream::TMappedFileStream(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseErrorFmt<EInOutError>("Cannot open file \"%s\". %s", fileName.c_str(), std::strerror(errno));
  struct stat info {};
  void* mapped = MAP_FAILED;
  // A failing fstat, a non-regular file or an empty one leaves this value and MAP_FAILED, so the
  // error message still names a reason.
  int mapError = EINVAL;  // not a regular file with bytes to map
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    mapped = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    mapError = errno;
  }
  ::close(fd);  // the mapping keeps the file open
  if (mapped == MAP_FAILED)
    RaiseErrorFmt<EInOutError>("Cannot map file \"%s\". %s", fileName.c_str(), std::strerror(mapError));
  bytes_ = static_cast<const uint8_t*>(mapped);
  size_ = info.st_size;
}

TMappedFileStream::~TMappedFileStream() { ::munmap(const_cast<uint8_t*>(bytes_), static_cast<size_t>(size_)); }

size_t TMappedFileStream::ReadAt(int64_t offset, void* buffer, size_t count) const {
  if (offset < 0 || offset >= size_) return 0;
  // Example: size 100, offset 90 and count 20 copy 10 bytes and return 10.
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size_ - offset));
  std::memcpy(buffer, bytes_ + offset, count);
  return count;
}

bool TMappedFileStream::ReadRowsAt(int64_t offset, size_t rowBytes, size_t rows, uint8_t* dest,
                                   size_t destStride) const {
  if (rows == 0) return true;
  // Dividing instead of multiplying rowBytes by rows cannot overflow; e.g. 900 bytes left and 3
  // rows allow rows of at most 300 bytes.
  if (offset < 0 || offset > size_ || rowBytes > static_cast<size_t>(size_ - offset) / rows) return false;
  const uint8_t* from = bytes_ + offset;
  if (rowBytes * rows >= kBypassCacheBytes) {
    CopyRowsBypassingCache(dest, destStride, from, rowBytes, rowBytes, rows);
    return true;
  }
  for (size_t r = 0; r < rows; ++r, from += rowBytes, dest += destStride) std::memcpy(dest, from, rowBytes);
  return true;
}

std::unique_ptr<TStream> OpenMappedFileRead(const std::string& fileName) {
  try {
    return std::make_unique<TMappedFileStream>(fileName);
  } catch (const EInOutError&) {
    return OpenFileRead(fileName);
  }
}

}  // namespace orbelin
