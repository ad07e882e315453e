/*
 * Reads the fixed structures of a CZI file at a stream's current position, copying each field by
 * memcpy from a fixed byte offset in native byte order. It also maps dimension letters and
 * pixel-type codes to framework values. Counts taken from the file are checked against the bytes
 * left in the stream before anything is sized by them. CziChannelPixelTypes works over a directory
 * already read.
 */
#include "readers/czi/CziFormat.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "foundation/Exceptions.h"
#include "readers/framework/ColorLayout.h"
#include "readers/framework/StackModel.h"

namespace orbelin {

namespace {

void Require(TStream& stream, int64_t bytes) {
  // A negative count fails the same way as a stream too short for it.
  if (bytes < 0 || stream.Remaining() < bytes) RaiseError<EReadError>("Stream read error");
}

}  // namespace

TCziSegmentHeader ReadCziSegmentHeader(TStream& stream) {
  // One spare zero byte ends the 16-byte id even when all 16 are used; the Id then stops at the
  // first zero byte.
  char id[17] = {};
  stream.ReadBuffer(id, 16);
  TCziSegmentHeader header;
  header.Id = id;
  header.AllocatedSize = ReadInt64(stream);
  header.UsedSize = ReadInt64(stream);
  return header;
}

TCziFileHeader ReadCziFileHeader(TStream& stream) {
  uint8_t bytes[80];
  stream.ReadBuffer(bytes, sizeof bytes);
  TCziFileHeader header;
  std::memcpy(&header.Major, bytes + 0, 4);
  std::memcpy(&header.Minor, bytes + 4, 4);
  std::memcpy(&header.DirectoryPosition, bytes + 52, 8);
  std::memcpy(&header.MetadataPosition, bytes + 60, 8);
  return header;
}

TDirectoryEntryDV ReadCziDirectoryEntry(TStream& stream) {
  uint8_t bytes[kCziDirectoryEntrySize];
  stream.ReadBuffer(bytes, sizeof bytes);
  TDirectoryEntryDV entry;
  std::memcpy(&entry.PixelType, bytes + 2, 4);
  std::memcpy(&entry.FilePosition, bytes + 6, 8);
  std::memcpy(&entry.FilePart, bytes + 14, 4);
  std::memcpy(&entry.Compression, bytes + 18, 4);
  entry.PyramidType = bytes[22];
  int32_t count;
  std::memcpy(&count, bytes + 28, 4);
  if (count < 0) RaiseError<EReadError>("Stream read error");
  // Each dimension entry takes 20 bytes, so 1000 entries need 20000 bytes left; count is at most
  // 2^31-1, so the 64-bit product cannot overflow.
  Require(stream, int64_t{count} * kCziDimensionEntrySize);
  entry.Dimensions.resize(static_cast<size_t>(count));
  for (TCziDimensionEntry& dimension : entry.Dimensions) {
    uint8_t raw[kCziDimensionEntrySize];
    stream.ReadBuffer(raw, sizeof raw);
    dimension.Dimension = static_cast<char>(raw[0]);
    std::memcpy(&dimension.Start, raw + 4, 4);
    std::memcpy(&dimension.Size, raw + 8, 4);
    std::memcpy(&dimension.StartCoordinate, raw + 12, 4);
    std::memcpy(&dimension.StoredSize, raw + 16, 4);
  }
  return entry;
}

std::vector<TDirectoryEntryDV> ReadCziDirectory(TStream& stream) {
  const uint32_t count = ReadUInt32(stream);
  stream.Seek(stream.Position() + 124);
  // Each entry takes at least its fixed part, so the count is bounded by the file.
  Require(stream, int64_t{count} * kCziDirectoryEntrySize);
  std::vector<TDirectoryEntryDV> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) entries.push_back(ReadCziDirectoryEntry(stream));
  return entries;
}

std::vector<int> CziChannelPixelTypes(const std::vector<TDirectoryEntryDV>& entries, int channels) {
  // Takes the start of the first 'C' dimension and leaves `start` untouched when the entry has
  // none.
  auto channelStart = [](const TDirectoryEntryDV& entry, int64_t& start) {
    for (const TCziDimensionEntry& d : entry.Dimensions)
      if (d.Dimension == 'C') {
        start = d.Start;
        return true;
      }
    return false;
  };
  // The lowest channel start over all entries, or INT64_MAX when no entry has a 'C' dimension.
  int64_t origin = INT64_MAX;
  for (const TDirectoryEntryDV& entry : entries)
    if (int64_t start; channelStart(entry, start)) origin = std::min(origin, start);
  std::vector<int> types(static_cast<size_t>(std::max(channels, 0)), -1);
  for (const TDirectoryEntryDV& entry : entries) {
    int64_t start = origin;
    // Entries without 'C' keep start at origin and so count as the first channel.
    channelStart(entry, start);
    // Example: starts 2, 3 and 5 with 3 channels give indices 0, 1 and 3, and the last lies beyond
    // the vector and is dropped. The first entry with a pixel type in the table fills a channel;
    // other codes are passed over so a later entry can fill it.
    const int64_t c = origin == INT64_MAX ? 0 : start - origin;
    if (c < static_cast<int64_t>(types.size()) && types[c] < 0 && CziPixelTypeInfo(entry.PixelType))
      types[c] = entry.PixelType;
  }
  return types;
}

int CziDimensionIndex(char letter) {
  switch (letter) {
    case 'C':
      return dimChannel;
    case 'Z':
      return dimPlane;
    case 'T':
      return dimTime;
    case 'S':
      return dimPosition;
    case 'B':
      return dimBlock;
    case 'M':
      return dimMosaic;
    case 'H':
      return dimPhase;
    case 'R':
      return dimRotation;
    case 'I':
      return dimIllumination;
    case 'V':
      return dimView;
    default:
      return -1;
  }
}

bool CziKnownDimension(char letter) { return letter == 'X' || letter == 'Y' || CziDimensionIndex(letter) >= 0; }

namespace {

// Indexed by CZI pixel type code. Rows with empty names are never matched by CziPixelTypeOf, yet
// CziPixelTypeInfo returns them, so CziChannelPixelTypes accepts those codes as 8-bit
// single-component.
constexpr TCziPixelTypeInfo kPixelTypes[kCziPixelTypeCount] = {
    {"Gray8", ptUInt8, 1, clSingle},
    {"Gray16", ptUInt16, 1, clSingle},
    {"Gray32Float", ptFloat32, 1, clSingle},
    {"Bgr24", ptUInt8, 3, clBGR},
    {"Bgr48", ptUInt16, 3, clBGR},
    {"", ptUInt8, 1, clSingle},
    {"", ptUInt8, 1, clSingle},
    {"", ptUInt8, 1, clSingle},
    {"Bgr96Float", ptFloat32, 3, clBGR},
    {"Bgra32", ptUInt8, 4, clBGRA},
    {"Gray64ComplexFloat", ptComplex, 1, clSingle},
    {"Bgr192ComplexFloat", ptComplex, 3, clBGR},
    {"Gray32", ptUInt32, 1, clSingle},
    {"Gray64", ptInt64, 1, clSingle},
};

}  // namespace

const TCziPixelTypeInfo* CziPixelTypeInfo(int code) {
  return code >= 0 && code < kCziPixelTypeCount ? &kPixelTypes[code] : nullptr;
}

int CziPixelTypeOf(const std::string& name) {
  if (name.empty()) return -1;
  for (int code = 0; code < kCziPixelTypeCount; ++code)
    if (kPixelTypes[code].Name[0] != 0 && strcasecmp(kPixelTypes[code].Name, name.c_str()) == 0) return code;
  return -1;
}

}  // namespace orbelin
