/*
 * Parses Shell Link bytes in the order the format lays them out. That order is a fixed header with
 * its class identifier and flags, an optional item list, optional link information, up to five
 * counted strings, and then extra data blocks. Each section's size is checked through TBytes
 * before it is used, and any inconsistency rejects the whole link rather than giving a partial
 * target. Only the local path and the relative path string are kept; the other sections are
 * validated and skipped. ReadShellLink loads the file with a size cap and hands the bytes to
 * ParseShellLink.
 */
#include "foundation/ShellLink.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/SmallFile.h"
#include "foundation/Unicode.h"

namespace orbelin {
namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr std::array<uint8_t, 16> kShellLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum : uint32_t {
  kHasLinkTargetIdList = 0x1,
  kHasLinkInfo = 0x2,
  kHasName = 0x4,
  kHasRelativePath = 0x8,
  kHasWorkingDir = 0x10,
  kHasArguments = 0x20,
  kHasIconLocation = 0x40,
  kIsUnicode = 0x80,
  kForceNoLinkInfo = 0x100,
};

enum : uint32_t { kVolumeIdAndLocalBasePath = 0x1, kCommonNetworkRelativeLink = 0x2 };

// Bytes 0x80-0x9F of Windows-1252; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// A window of the file; every read checks its bounds and fails instead of reading past them.
class TBytes {
public:
  TBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Size() const { return size_; }

  bool U16(size_t at, uint32_t& value) const {
    // The test is written as size_ - at rather than at + 2 so that a huge offset cannot wrap. For
    // example, size 10 allows at up to 8.
    if (at > size_ || size_ - at < 2) return false;
    value = uint32_t{data_[at]} | uint32_t{data_[at + 1]} << 8;
    return true;
  }
  bool U32(size_t at, uint32_t& value) const {
    uint32_t low = 0, high = 0;
    // Two little-endian halves. The second call repeats the bound check for the upper two bytes,
    // so an offset near the end fails cleanly.
    if (!U16(at, low) || !U16(at + 2, high)) return false;
    value = low | high << 16;
    return true;
  }
  bool Sub(size_t at, size_t length, TBytes& part) const {
    if (at > size_ || size_ - at < length) return false;
    // The part points into the same bytes and stays usable only as long as they do.
    part = TBytes(data_ + at, length);
    return true;
  }
  const uint8_t* Data() const { return data_; }

  // A zero-terminated 8-bit string starting at at; fails without a terminator inside.
  bool AnsiZ(size_t at, std::string& text) const {
    for (size_t end = at; end < size_; ++end)
      if (data_[end] == 0) {
        text = AnsiText(at, end);
        return true;
      }
    return false;
  }
  // A zero-terminated UTF-16LE string starting at at.
  bool UnicodeZ(size_t at, std::string& text) const {
    // Steps two bytes at a time from at. Running out of room before a zero unit fails, including
    // when an odd number of bytes is left.
    for (size_t end = at;; end += 2) {
      uint32_t unit = 0;
      if (!U16(end, unit)) return false;
      if (unit == 0) {
        text = UnicodeText(at, end);
        return true;
      }
    }
  }
  // Bytes [from, to) as Windows-1252, and as UTF-16LE units.
  std::string AnsiText(size_t from, size_t to) const {
    std::u16string wide;
    for (size_t i = from; i < to; ++i)
      wide += data_[i] >= 0x80 && data_[i] < 0xA0 ? kCp1252High[data_[i] - 0x80u] : char16_t{data_[i]};
    return Utf16ToUtf8(wide);
  }
  std::string UnicodeText(size_t from, size_t to) const {
    std::u16string wide;
    // A trailing odd byte is dropped.
    for (size_t i = from; i + 1 < to; i += 2) wide += static_cast<char16_t>(data_[i] | data_[i + 1] << 8);
    return Utf16ToUtf8(wide);
  }

private:
  const uint8_t* data_;
  size_t size_;
};

// The item list: items of at least 2 bytes each, ended by a zero size exactly at its end.
bool ValidIdList(const TBytes& list) {
  size_t at = 0;
  for (;;) {
    uint32_t itemSize = 0;
    if (!list.U16(at, itemSize)) return false;
    // The terminator must be the last two bytes. For example, a 10-byte list holding one 8-byte
    // item has its zero at offset 8.
    if (itemSize == 0) return at + 2 == list.Size();
    // A size below 2 is shorter than its own size field, and a size beyond the remaining bytes
    // would overrun the list.
    if (itemSize < 2 || list.Size() - at < itemSize) return false;
    at += itemSize;
  }
}

// An offset into the link information that points past its fixed header.
bool ValidOffset(uint32_t offset, uint32_t headerSize, const TBytes& info) {
  // Offsets are relative to the start of the link information. For example, with headerSize 0x1C
  // and 100 bytes of information, offsets 0x1C to 99 pass.
  return offset >= headerSize && offset < info.Size();
}

bool ParseLinkInfo(const TBytes& info, bool use, TShellLinkTarget& target) {
  uint32_t headerSize = 0, flags = 0, volumeIdOffset = 0, localBaseOffset = 0, networkOffset = 0, suffixOffset = 0;
  if (!info.U32(4, headerSize) || !info.U32(8, flags) || !info.U32(12, volumeIdOffset) ||
      !info.U32(16, localBaseOffset) || !info.U32(20, networkOffset) || !info.U32(24, suffixOffset))
    return false;
  // Only the exact short header, or one of at least 0x24 bytes, is accepted. The longer header
  // carries the two extra offsets read at 28 and 32.
  if (headerSize != 0x1C && headerSize < 0x24) return false;
  if (headerSize > info.Size()) return false;
  const bool unicodeOffsets = headerSize >= 0x24;
  uint32_t localBaseUnicodeOffset = 0, suffixUnicodeOffset = 0;
  if (unicodeOffsets && (!info.U32(28, localBaseUnicodeOffset) || !info.U32(32, suffixUnicodeOffset))) return false;

  std::string localBase;
  if (flags & kVolumeIdAndLocalBasePath) {
    uint32_t volumeIdSize = 0;
    // The volume block's size must exceed 0x10 and fit in the remaining information. Its contents
    // are not read.
    if (!ValidOffset(volumeIdOffset, headerSize, info) || !info.U32(volumeIdOffset, volumeIdSize) ||
        volumeIdSize <= 0x10 || info.Size() - volumeIdOffset < volumeIdSize)
      return false;
    if (!ValidOffset(localBaseOffset, headerSize, info) || !info.AnsiZ(localBaseOffset, localBase)) return false;
    // A nonzero Unicode offset overrides the 8-bit base path just read, but a valid 8-bit string
    // is still required first.
    if (unicodeOffsets && localBaseUnicodeOffset != 0 &&
        (!ValidOffset(localBaseUnicodeOffset, headerSize, info) || !info.UnicodeZ(localBaseUnicodeOffset, localBase)))
      return false;
  }
  if (flags & kCommonNetworkRelativeLink) {
    uint32_t networkSize = 0;
    if (!ValidOffset(networkOffset, headerSize, info) || !info.U32(networkOffset, networkSize) || networkSize < 0x14 ||
        info.Size() - networkOffset < networkSize)
      return false;
  }
  std::string suffix;
  // The suffix is required whatever the flags say.
  if (!ValidOffset(suffixOffset, headerSize, info) || !info.AnsiZ(suffixOffset, suffix)) return false;
  if (unicodeOffsets && suffixUnicodeOffset != 0 &&
      (!ValidOffset(suffixUnicodeOffset, headerSize, info) || !info.UnicodeZ(suffixUnicodeOffset, suffix)))
    return false;

  // use is false when the link flags force no link information. The section is still validated but
  // yields no path.
  if (use && !localBase.empty()) {
    // The suffix is appended to the base path; a separator joins them when neither side has one.
    const bool needsSeparator = !suffix.empty() && localBase.back() != '\\' && suffix.front() != '\\';
    // For example, "C:\Data" and "a.tif" give "C:\Data\a.tif", while an empty suffix leaves the
    // base path as it is.
    target.LocalPath = localBase + (needsSeparator ? "\\" : "") + suffix;
  }
  return true;
}

}  // namespace

std::optional<TShellLinkTarget> ParseShellLink(const uint8_t* data, size_t size) {
  const TBytes file(data, size);
  uint32_t headerSize = 0, flags = 0;
  // The header size field must equal kHeaderSize, and the buffer must hold that many bytes before
  // the class identifier at offset 4 is compared.
  if (data == nullptr || !file.U32(0, headerSize) || headerSize != kHeaderSize || size < kHeaderSize)
    return std::nullopt;
  if (!std::equal(kShellLinkClsid.begin(), kShellLinkClsid.end(), data + 4)) return std::nullopt;
  if (!file.U32(20, flags)) return std::nullopt;
  size_t at = kHeaderSize;
  TShellLinkTarget target;

  if (flags & kHasLinkTargetIdList) {
    uint32_t listSize = 0;
    TBytes list(nullptr, 0);
    // A 2-byte size precedes the list and does not count itself, hence the 2 + listSize step.
    if (!file.U16(at, listSize) || !file.Sub(at + 2, listSize, list) || !ValidIdList(list)) return std::nullopt;
    at += 2 + size_t{listSize};
  }
  if (flags & kHasLinkInfo) {
    uint32_t infoSize = 0;
    TBytes info(nullptr, 0);
    // The information's size field counts itself, so the section starts at at and spans infoSize
    // bytes.
    if (!file.U32(at, infoSize) || infoSize < 0x1C || !file.Sub(at, infoSize, info)) return std::nullopt;
    if (!ParseLinkInfo(info, (flags & kForceNoLinkInfo) == 0, target)) return std::nullopt;
    at += infoSize;
  }
  const bool unicode = (flags & kIsUnicode) != 0;
  // The strings appear in this fixed order, each only when its flag is set. All are bound-checked,
  // but only the relative path is kept.
  for (const uint32_t stringFlag : {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation}) {
    if ((flags & stringFlag) == 0) continue;
    uint32_t count = 0;
    TBytes text(nullptr, 0);
    const size_t unitBytes = unicode ? 2 : 1;
    // count is in characters. A Unicode string of 5 characters spans 2 + 10 bytes, an 8-bit one 2
    // + 5.
    if (!file.U16(at, count) || !file.Sub(at + 2, count * unitBytes, text)) return std::nullopt;
    if (stringFlag == kHasRelativePath)
      target.RelativePath = unicode ? text.UnicodeText(0, text.Size()) : text.AnsiText(0, text.Size());
    at += 2 + count * unitBytes;
  }
  // Extra data blocks, each at least 8 bytes, up to a terminal block below 4 bytes or the end.
  while (at < size) {
    uint32_t blockSize = 0;
    if (!file.U32(at, blockSize)) return std::nullopt;
    // A size below 4 ends the blocks. Fewer than 4 bytes left rejects the link, while reaching the
    // end exactly is accepted.
    if (blockSize < 4) break;
    if (blockSize < 8 || size - at < blockSize) return std::nullopt;
    at += blockSize;
  }
  return target;
}

std::optional<TShellLinkTarget> ReadShellLink(const std::string& path) {
  std::vector<uint8_t> bytes;
  // An unreadable or oversized file gives nothing without being parsed.
  if (!ReadSmallFile(path, kShellLinkMaxBytes, bytes)) return std::nullopt;
  return ParseShellLink(bytes.data(), bytes.size());
}

}  // namespace orbelin
