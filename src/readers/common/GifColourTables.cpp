#include "readers/common/GifColourTables.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "foundation/Stream.h"

namespace orbelin {

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kColourTableFlag = 0x80;

// Reads exactly `count` bytes at `offset`; false when the file ends first.
bool ReadBytes(const TStream& stream, uint64_t offset, uint8_t* buffer, size_t count) {
  return stream.ReadAt(static_cast<int64_t>(offset), buffer, count) == count;
}

// The colour table whose size a packed field gives, at `offset`; advances past it.
bool TableIsGrey(const TStream& stream, uint8_t packed, uint64_t& offset) {
  const size_t entries = size_t{2} << (packed & 0x07);
  std::vector<uint8_t> table(entries * 3);
  if (!ReadBytes(stream, offset, table.data(), table.size())) return false;
  offset += table.size();
  for (size_t i = 0; i < table.size(); i += 3)
    if (table[i] != table[i + 1] || table[i + 1] != table[i + 2]) return false;
  return true;
}

// Skips a chain of data sub-blocks ended by an empty one.
bool SkipSubBlocks(const TStream& stream, uint64_t& offset) {
  for (;;) {
    uint8_t size = 0;
    if (!ReadBytes(stream, offset, &size, 1)) return false;
    offset += 1 + uint64_t{size};
    if (size == 0) return true;
  }
}

}  // namespace

bool GifColourTablesAreGrey(const TStream& stream) {
  uint8_t screen[13];
  if (!ReadBytes(stream, 0, screen, sizeof screen) || screen[0] != 'G' || screen[1] != 'I' || screen[2] != 'F')
    return false;
  uint64_t offset = sizeof screen;
  const bool globalTable = (screen[10] & kColourTableFlag) != 0;
  if (globalTable && !TableIsGrey(stream, screen[10], offset)) return false;
  bool anyImage = false;
  const auto size = static_cast<uint64_t>(stream.Size());
  while (offset < size) {
    uint8_t introducer = 0;
    if (!ReadBytes(stream, offset, &introducer, 1)) return false;
    if (introducer == kTrailer) return anyImage;
    if (introducer == kExtensionIntroducer) {
      offset += 2;  // introducer and label
      if (!SkipSubBlocks(stream, offset)) return false;
    } else if (introducer == kImageSeparator) {
      uint8_t descriptor[10];
      if (!ReadBytes(stream, offset, descriptor, sizeof descriptor)) return false;
      offset += sizeof descriptor;
      const bool localTable = (descriptor[9] & kColourTableFlag) != 0;
      if (localTable ? !TableIsGrey(stream, descriptor[9], offset) : !globalTable) return false;
      offset += 1;  // minimum code size
      if (!SkipSubBlocks(stream, offset)) return false;
      anyImage = true;
    } else {
      return false;
    }
  }
  // A file cut short of its trailer: the decoder shows the frames it could read.
  return anyImage;
}

bool GifColourTablesAreGrey(const std::string& fileName) {
  try {
    const TFileStream stream(fileName);
    return GifColourTablesAreGrey(stream);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace orbelin
