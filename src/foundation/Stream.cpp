/*
 * Implements the stream types. TStream keeps the position and builds sequential and exact reads on
 * the subclasses' positioned ReadAt. TFileStream reads a regular file with pread and preadv, and
 * TMemoryStream reads its own copy of the bytes. The free functions decode fixed-size values and
 * strings on top of ReadBuffer, so each typed read either consumes exactly its bytes or raises
 * EReadError.
 */
#include "foundation/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "foundation/Exceptions.h"
#include "foundation/Unicode.h"

namespace orbelin {

size_t TStream::Read(void* buffer, size_t count) {
  const size_t got = ReadAt(position_, buffer, count);
  // The position advances only by what was read, so a short read near the end stops at the end.
  position_ += static_cast<int64_t>(got);
  return got;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  // An empty read always succeeds, even at or beyond the end.
  if (count == 0) return;
  if (Read(buffer, count) != count) RaiseError<EReadError>("Stream read error");
}

int64_t TStream::Remaining() const {
  // Seek allows positions past the end, so the difference can be negative. It is clamped to 0.
  const int64_t left = Size() - position_;
  return left > 0 ? left : 0;
}

TFileStream::TFileStream(const std::string& fileName) : fileName_(fileName) {
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) RaiseErrorFmt<EInOutError>("Cannot open file \"%s\". %s", fileName.c_str(), std::strerror(errno));
  struct stat info {};
  // Only regular files are accepted. The size taken here is kept for the stream's life, so a file
  // that grows later is read only up to this size.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    RaiseErrorFmt<EInOutError>("Cannot open file \"%s\". Not a regular file", fileName.c_str());
  }
  size_ = info.st_size;
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileStream::ReadAt(int64_t offset, void* buffer, size_t count) const {
  // Reads are clipped to the size taken at open. For example, size 100, offset 90 and count 20
  // read 10 bytes.
  if (offset < 0 || offset >= size_) return 0;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size_ - offset));
  size_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const ssize_t got = ::pread(fd_, out + done, count - done, offset + static_cast<int64_t>(done));
    // An interrupted call is retried. An error or the end of the file stops with what was read so
    // far.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

bool TStream::ReadRowsAt(int64_t offset, size_t rowBytes, size_t rows, uint8_t* dest, size_t destStride) const {
  // Source rows follow each other, with row r at offset + r * rowBytes, and land destStride bytes
  // apart in dest.
  for (size_t r = 0; r < rows; ++r)
    if (ReadAt(offset + static_cast<int64_t>(r * rowBytes), dest + r * destStride, rowBytes) != rowBytes) return false;
  return true;
}

bool TFileStream::ReadRowsAt(int64_t offset, size_t rowBytes, size_t rows, uint8_t* dest, size_t destStride) const {
  constexpr size_t kBatch = 512;  // well under any system's IOV_MAX
  // Batches of at most 512 rows keep the iovec array on the stack. For example, 1300 rows take
  // three calls of 512, 512 and 276 rows.
  iovec vectors[kBatch];
  for (size_t first = 0; first < rows; first += kBatch) {
    const size_t count = std::min(kBatch, rows - first);
    for (size_t r = 0; r < count; ++r) vectors[r] = {dest + (first + r) * destStride, rowBytes};
    const int64_t at = offset + static_cast<int64_t>(first * rowBytes);
    const ssize_t got = ::preadv(fd_, vectors, static_cast<int>(count), at);
    // A short or interrupted read finishes row by row.
    if (got != static_cast<ssize_t>(count * rowBytes) &&
        !TStream::ReadRowsAt(at, rowBytes, count, dest + first * destStride, destStride))
      return false;
  }
  return true;
}

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

size_t TMemoryStream::ReadAt(int64_t offset, void* buffer, size_t count) const {
  const auto size = static_cast<int64_t>(bytes_.size());
  if (offset < 0 || offset >= size) return 0;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - offset));
  std::memcpy(buffer, bytes_.data() + offset, count);
  return count;
}

std::unique_ptr<TFileStream> OpenFileRead(const std::string& fileName) {
  return std::make_unique<TFileStream>(fileName);
}

namespace {
// The program runs on little-endian hosts only, so a typed read is a copy.
static_assert(std::endian::native == std::endian::little);

template <class T>
T ReadLittleEndian(TStream& stream) {
  T value;
  // ReadBuffer raises on a short read, so a partly filled value is never returned.
  stream.ReadBuffer(&value, sizeof(T));
  return value;
}
}  // namespace

uint8_t ReadByte(TStream& stream) { return ReadLittleEndian<uint8_t>(stream); }
uint16_t ReadUInt16(TStream& stream) { return ReadLittleEndian<uint16_t>(stream); }
uint32_t ReadUInt32(TStream& stream) { return ReadLittleEndian<uint32_t>(stream); }
int32_t ReadInt32(TStream& stream) { return ReadLittleEndian<int32_t>(stream); }
float ReadSingle(TStream& stream) { return ReadLittleEndian<float>(stream); }
uint64_t ReadUInt64(TStream& stream) { return ReadLittleEndian<uint64_t>(stream); }
int64_t ReadInt64(TStream& stream) { return ReadLittleEndian<int64_t>(stream); }
double ReadDouble(TStream& stream) { return ReadLittleEndian<double>(stream); }

uint32_t ReadBigEndianUInt32(TStream& stream) {
  uint8_t b[4];
  stream.ReadBuffer(b, 4);
  // The most significant byte comes first, so bytes 01 02 03 04 give 0x01020304.
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

std::string ReadWideChars(TStream& stream, int n) {
  if (n <= 0) return {};
  // n is checked against the remaining bytes before anything is allocated, so an n larger than the
  // stream raises instead of allocating for it.
  if (static_cast<int64_t>(n) * 2 > stream.Remaining()) RaiseError<EReadError>("Stream read error");
  std::u16string units(static_cast<size_t>(n), u'\0');
  std::vector<uint8_t> raw(static_cast<size_t>(n) * 2);
  stream.ReadBuffer(raw.data(), raw.size());
  // The low byte comes first, so bytes 41 00 give the unit 0x0041.
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
  return Utf16ToUtf8(units);
}

std::string ReadAnsiChars(TStream& stream, int n) {
  if (n <= 0) return {};
  if (static_cast<int64_t>(n) > stream.Remaining()) RaiseError<EReadError>("Stream read error");
  std::string text(static_cast<size_t>(n), '\0');
  stream.ReadBuffer(text.data(), text.size());
  return text;
}

std::string ReadWideStringZ(TStream& stream) {
  constexpr size_t kBlockBytes = 2048;
  uint8_t block[kBlockBytes];
  std::u16string units;
  for (;;) {
    const int64_t blockStart = stream.Position();
    // Reads 2048-byte blocks, then seeks back to just past the terminator so the bytes read beyond
    // it are not consumed. For example, a terminator as the third unit of a block leaves the
    // position 6 bytes after the block start.
    const size_t got = stream.Read(block, kBlockBytes);
    const size_t chars = got / 2;
    for (size_t k = 0; k < chars; ++k) {
      const auto unit = static_cast<char16_t>(block[2 * k] | (block[2 * k + 1] << 8));
      if (unit == 0) {
        stream.Seek(blockStart + static_cast<int64_t>(2 * (k + 1)));
        return Utf16ToUtf8(units);
      }
      units.push_back(unit);
    }
    // A short block or the end of the stream ends the string without a terminator, returning what
    // was gathered.
    if (got < kBlockBytes || stream.Position() >= stream.Size()) return Utf16ToUtf8(units);
  }
}

}  // namespace orbelin
