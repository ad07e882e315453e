/*
 * Scores how well the reader can handle a stream. A score of 0 means the size, header or directory
 * checks failed or something raised; otherwise the score lies from 100 to 10000, lowered by
 * entries it cannot decode or delivers only approximately and by unknown dimension letters.
 */
#include <cmath>

#include "foundation/Exceptions.h"
#include "readers/czi/ZeissCziReader.h"

namespace orbelin {

namespace {

bool Decodable(int32_t compression) {
  switch (compression) {
    case czcNone:
    case czcJpeg:
    case czcLzw:
    case czcJpegXr:
    case czcZstd:
    case czcZstdWithHeader:
      return true;
    default:
      return false;
  }
}

}  // namespace

int TZeissCziReader::CanRead(const std::string& fileName) {
  try {
    auto stream = OpenFileRead(fileName);
    return CanRead(*stream);
  } catch (const std::exception&) {
    return 0;
  }
}

int TZeissCziReader::CanRead(TStream& stream) {
  try {
    if (stream.Size() < kCziMinimumFileSize) return 0;
    stream.Seek(0);
    const TCziSegmentHeader segment = ReadCziSegmentHeader(stream);
    const TCziFileHeader header = ReadCziFileHeader(stream);
    // Both headers are read before the identifier is checked; a read that raises ends in the catch
    // below and yields 0.
    if (segment.Id != "ZISRAWFILE" || segment.AllocatedSize != kCziFileHeaderAllocatedSize) return 0;
    if (header.DirectoryPosition < kCziMinimumFileSize) return 0;
    stream.Seek(header.DirectoryPosition);
    if (ReadCziSegmentHeader(stream).Id != "ZISRAWDIRECTORY") return 0;
    const std::vector<TDirectoryEntryDV> entries = ReadCziDirectory(stream);
    if (entries.empty()) return 0;
    // Entries the reader cannot decode weigh five times as much as those it
    // delivers only approximately (stretched from floating or wide samples).
    int64_t bad = 0, partial = 0, known = 0, unknown = 0;
    for (const TDirectoryEntryDV& entry : entries) {
      const TCziPixelTypeInfo* type = CziPixelTypeInfo(entry.PixelType);
      if (!type || !Decodable(entry.Compression))
        ++bad;
      else if (type->PixelType != ptUInt8 && type->PixelType != ptUInt16)
        ++partial;
      // Dimension letters are counted over every entry, repeats included, so the known share is
      // weighted by occurrences.
      for (const TCziDimensionEntry& d : entry.Dimensions) (CziKnownDimension(d.Dimension) ? known : unknown)++;
    }
    if (known + unknown == 0) return 0;
    // Each entry is bad, partial or neither, so 5*bad+partial <= 5*entries and share lies in [0,
    // 1]. With 10 entries, 1 bad and 2 partial, share = 1 - 7/10/5 = 0.86; with all letters known,
    // the score is round(0.86*9900)+100 = 8614.
    const double share = 1.0 - static_cast<double>(5 * bad + partial) / static_cast<double>(entries.size()) / 5.0;
    return static_cast<int>(
               std::nearbyint(share * 9900.0 * static_cast<double>(known) / static_cast<double>(known + unknown))) +
           100;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace orbelin
