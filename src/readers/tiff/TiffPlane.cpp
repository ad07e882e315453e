/*
 * Reads the samples of one grey, uncompressed plane and converts them to 16-bit words, either from
 * a directory of a multi-page TIFF or from plane k of a MetaMorph stack. Both entry points first
 * check the layout with SampleLayoutOf and size the plane with PlaneBytes. They then hand
 * DecodePlane a callback that fills a raw byte buffer, and DecodePlane passes the filled buffer to
 * the widening helpers. For a directory the callback goes through ReadImageData, which reads
 * strips or tiles; for a stack it is one positional read at the first strip offset plus index
 * times the span. No state is kept between calls.
 */
#include "readers/tiff/TiffPlane.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"
#include "readers/tiff/TiffSamples.h"

#include "foundation/PlaneBuffers.h"

namespace orbelin {

namespace {

// Compression value for uncompressed data, also assumed when the tag is absent.
constexpr uint32_t kNoCompression = 1;
// Photometric values 0 and 1 are grey; this value and any above it are not.
constexpr uint32_t kFirstColourPhotometric = 2;

// The sample layout of a directory, or false when this reader has no way to read it.
bool SampleLayoutOf(const tIFDItems& directory, bool bigEndian, TSampleLayout& layout) {
  const uint32_t bits = EntryUnsigned(directory, tagBitsPerSample);
  // Packed sample sizes (1, 4, 12 bits...) would come out as noise.
  if (bits != 8 && bits != 16 && bits != 32) return false;
  // Exact, since bits is 8, 16 or 32 here: 16 bits gives 2 bytes.
  layout.bytesPerSample = bits / 8;
  // A missing SampleFormat means unsigned integers, as in TIFF.
  layout.sampleFormat = EntryUnsignedOr(directory, tagSampleFormat, sfUnsigned);
  layout.bigEndian = bigEndian;
  // Floating-point samples are taken only at 32 bits; 8- or 16-bit float is refused.
  if (layout.sampleFormat == sfFloat && bits != 32) return false;
  return true;
}

// Width × height × bytes per sample of an uncompressed plane, which must fit in the file.
size_t PlaneBytes(const TStream& stream, uint32_t width, uint32_t height, unsigned bytesPerSample) {
  // Computed in 64 bits so that 65535 × 65535 × 4 cannot wrap before the checks.
  const uint64_t bytes = uint64_t{width} * height * bytesPerSample;
  // The plane may not exceed the whole file, and is kept under half the range of size_t; e.g. 2000
  // × 2000 × 2 = 8,000,000 bytes needs a file at least that long.
  if (bytes > static_cast<uint64_t>(stream.Size()) || bytes > std::numeric_limits<size_t>::max() / 2)
    RaiseError<EReadError>("Plane larger than the file");
  return static_cast<size_t>(bytes);
}

// Consecutive strips that follow each other in the file are read with one call.
void ReadStrips(const TStream& stream, const tIFDItem& offsets, const tIFDItem& counts, uint8_t* dest, size_t size) {
  // position counts the bytes of dest filled so far; the run fields describe a pending read of
  // runLength bytes from file offset runOffset into dest + runStart.
  size_t position = 0;
  uint64_t runOffset = 0;
  size_t runStart = 0;
  size_t runLength = 0;
  // Stops after the last strip or once dest is full, whichever comes first, so strips past size
  // are never read.
  for (uint32_t strip = 0; strip < offsets.count && position < size; ++strip) {
    const uint32_t count = EntryUnsigned(counts, strip);
    // A zero-length strip adds nothing and does not end the current run.
    if (count == 0) continue;
    const uint64_t offset = EntryUnsigned(offsets, strip);
    // A strip longer than the room left is cut, e.g. 500 bytes with 300 left takes 300.
    const size_t take = std::min<size_t>(count, size - position);
    // A strip starting where the run ends extends it: strips at 1000 and 1400, 400 bytes each,
    // become one 800-byte read.
    if (runLength > 0 && offset == runOffset + runLength) {
      runLength += take;
    } else {
      // Flushes the previous run before starting a new one; on the first strip runLength is still
      // 0.
      ReadExactAt(stream, runOffset, dest + runStart, runLength);
      runOffset = offset;
      runStart = position;
      runLength = take;
    }
    position += take;
  }
  // The last run is still pending when the loop ends.
  ReadExactAt(stream, runOffset, dest + runStart, runLength);
}

// Reads each tile into a scratch buffer, then copies only its part inside the image into dest, row
// by row.
void ReadTiles(const TStream& stream, const tIFDItems& directory, uint32_t width, uint32_t height,
               unsigned bytesPerSample, uint8_t* dest, size_t size) {
  // An empty image has no tiles, and the width - 1 below would wrap.
  if (width == 0 || height == 0) return;
  const uint32_t tileWidth = EntryUnsigned(directory, tagTileWidth);
  const uint32_t tileLength = EntryUnsigned(directory, tagTileLength);
  // A zero tile size would divide by zero when counting tiles.
  if (tileWidth == 0 || tileLength == 0) RaiseError<EReadError>("Empty tile size");
  // One tile must fit in the file too, so a huge tile size raises before the scratch buffer is
  // allocated.
  const size_t tileBytes = PlaneBytes(stream, tileWidth, tileLength, bytesPerSample);
  const tIFDItem& offsets = *FindEntry(directory, tagTileOffsets);
  const tIFDItem* counts = FindEntry(directory, tagTileByteCounts);
  if (!counts) RaiseErrorFmt<Exception>("Tag %u not found.", static_cast<unsigned>(tagTileByteCounts));
  // dest must hold the whole plane, since tiles are written at their image positions.
  if (uint64_t{width} * height * bytesPerSample > size) RaiseError<EReadError>("Plane buffer too small");

  // Tiles across and down, rounded up: width 1000 with 256-wide tiles gives 999 / 256 + 1 = 4.
  const uint64_t across = (width - 1) / tileWidth + 1;
  const uint64_t down = (height - 1) / tileLength + 1;
  // Every tile needs an offset entry; too few raises before any read.
  if (across * down > offsets.count)
    RaiseErrorFmt<EArgumentOutOfRange>("Out of range: Item[%d] does not exist.", static_cast<int>(offsets.count));
  std::vector<uint8_t> tile(tileBytes);
  const size_t tileRow = size_t{tileWidth} * bytesPerSample;
  const size_t imageRow = size_t{width} * bytesPerSample;
  for (uint64_t i = 0; i < down; ++i) {
    for (uint64_t j = 0; j < across; ++j) {
      // Tiles are numbered row by row, left to right.
      const auto index = static_cast<uint32_t>(j + i * across);
      // A byte count larger than one tile is cut to the tile size; a smaller one leaves the rest
      // of the tile zeroed below.
      const size_t take = std::min<size_t>(EntryUnsigned(*counts, index), tileBytes);
      ReadExactAt(stream, EntryUnsigned(offsets, index), tile.data(), take);
      // Zeroing the unread tail keeps the previous tile's bytes from showing through a short one.
      std::fill(tile.begin() + static_cast<ptrdiff_t>(take), tile.end(), uint8_t{0});
      // Edge tiles are clipped to the image: with width 1000 and 256-wide tiles, column j = 3
      // shows 1000 − 768 = 232 pixels.
      const size_t visibleWidth = std::min<uint64_t>(tileWidth, width - j * tileWidth);
      const size_t visibleLength = std::min<uint64_t>(tileLength, height - i * tileLength);
      // Top-left pixel of this tile in dest: image row i × tileLength, column j × tileWidth.
      uint8_t* target = dest + (i * tileLength * width + j * tileWidth) * bytesPerSample;
      for (size_t row = 0; row < visibleLength; ++row)
        std::memcpy(target + row * imageRow, tile.data() + row * tileRow, visibleWidth * bytesPerSample);
    }
  }
}

// Fills plane with n samples: readBytes copies the file's bytes into a zeroed buffer of
// n × bytes per sample, which is then converted to 16 bits.
template <class ReadBytes>
void DecodePlane(const TSampleLayout& layout, size_t n, TWordDynArray& plane, ReadBytes readBytes) {
  // One-byte samples go through a scratch byte buffer, two-byte ones straight into plane's
  // storage, four-byte ones through a 32-bit buffer.
  switch (layout.bytesPerSample) {
    case 1: {
      std::vector<uint8_t> bytes(n);
      readBytes(bytes.data(), n);
      WidenByteSamples(bytes.data(), n, plane, layout);
      break;
    }
    case 2:
      // plane must have its size before the read, since the callback writes into its data.
      ResizePlane(plane, n);
      readBytes(reinterpret_cast<uint8_t*>(plane.data()), n * 2);
      FinishWordSamples(plane, layout);
      break;
    // Only 4 reaches here, because SampleLayoutOf admits 1, 2 or 4 bytes per sample.
    default: {
      std::vector<uint32_t> values(n);
      readBytes(reinterpret_cast<uint8_t*>(values.data()), n * 4);
      StretchLongSamples(values.data(), n, plane, layout);
      break;
    }
  }
}

}  // namespace

// An absent photometric tag counts as 0 (grey), and an absent compression tag as uncompressed.
bool IsPlainGrey(const tIFDItems& directory) {
  return EntryUnsignedOr(directory, tagPhotometricInterpretation, 0) < kFirstColourPhotometric &&
         EntryUnsignedOr(directory, tagCompression, kNoCompression) == kNoCompression;
}

void ReadImageData(const TStream& stream, const tIFDItems& directory, uint32_t width, uint32_t height,
                   unsigned bytesPerSample, uint8_t* dest, size_t size) {
  const tIFDItem* offsets = FindEntry(directory, tagStripOffsets);
  const tIFDItem* counts = FindEntry(directory, tagStripByteCounts);
  // Strips need both offsets and byte counts and are preferred; tiles are tried only when a strip
  // tag is missing, and otherwise the error names the missing strip tag.
  if (offsets && counts)
    ReadStrips(stream, *offsets, *counts, dest, size);
  else if (FindEntry(directory, tagTileOffsets))
    ReadTiles(stream, directory, width, height, bytesPerSample, dest, size);
  else
    RaiseErrorFmt<Exception>("Tag %u not found.",
                             static_cast<unsigned>(offsets ? tagStripByteCounts : tagStripOffsets));
}

bool ReadDirectoryPlane(const TStream& stream, const TTiffFile& file, size_t index, TWordDynArray& plane) {
  // at() raises for an index beyond the directories.
  const tIFDItems& directory = file.directories.at(index).entries;
  const tIFDItems& first = file.directories.front().entries;
  // Every plane must match the size the caller was given, and be grey and uncompressed itself.
  const uint32_t width = EntryUnsigned(directory, tagImageWidth);
  const uint32_t height = EntryUnsigned(directory, tagImageLength);
  if (width != EntryUnsigned(first, tagImageWidth) || height != EntryUnsigned(first, tagImageLength)) return false;
  if (!IsPlainGrey(directory)) return false;
  TSampleLayout layout;
  if (!SampleLayoutOf(directory, file.bigEndian, layout)) return false;
  // n is the sample count; PlaneBytes has already checked the bytes against the file size.
  const size_t n = PlaneBytes(stream, width, height, layout.bytesPerSample) / layout.bytesPerSample;
  // A zero width or height gives no samples and is refused.
  if (n == 0) return false;
  DecodePlane(layout, n, plane, [&](uint8_t* dest, size_t size) {
    ReadImageData(stream, directory, width, height, layout.bytesPerSample, dest, size);
  });
  return true;
}

// Example: strip offsets 8 and 4104 with a last count of 4096 give a span of 4104 + 4096 − 8 =
// 8192 bytes.
uint64_t StackPlaneSpan(const tIFDItems& first) {
  const tIFDItem* offsets = FindEntry(first, tagStripOffsets);
  const tIFDItem* counts = FindEntry(first, tagStripByteCounts);
  // The byte count of the last offset is read, so there must be at least as many counts as
  // offsets.
  if (!offsets || !counts || offsets->count == 0 || counts->count < offsets->count) return 0;
  const uint64_t start = EntryUnsigned(*offsets, 0);
  const uint32_t last = offsets->count - 1;
  const uint64_t end = uint64_t{EntryUnsigned(*offsets, last)} + EntryUnsigned(*counts, last);
  // A last strip ending at or before the first offset gives 0, which callers treat as having no
  // usable layout.
  return end <= start ? 0 : end - start;
}

// Plane index starts at the first strip offset + index × span; every plane uses the first
// directory's size and sample layout.
bool ReadStackPlane(const TStream& stream, const TTiffFile& file, size_t index, TWordDynArray& plane) {
  const tIFDItems& first = file.directories.front().entries;
  const uint64_t span = StackPlaneSpan(first);
  if (span == 0) return false;
  const uint32_t width = EntryUnsigned(first, tagImageWidth);
  const uint32_t height = EntryUnsigned(first, tagImageLength);
  TSampleLayout layout;
  if (!SampleLayoutOf(first, file.bigEndian, layout)) return false;
  const size_t planeBytes = PlaneBytes(stream, width, height, layout.bytesPerSample);
  const size_t n = planeBytes / layout.bytesPerSample;
  if (n == 0) return false;

  // A plane whose data the file does not hold is an error, never zeros; checked before allocating.
  const uint64_t start = EntryUnsigned(*FindEntry(first, tagStripOffsets), 0);
  const auto fileSize = static_cast<uint64_t>(stream.Size());
  // Refuses planes beyond what the file could hold at all; passing this also keeps index × span
  // below the file size, so it cannot overflow.
  if (index >= fileSize / span) return false;
  const uint64_t planeStart = start + index * span;
  // The whole span must lie in the file: with a file of 16,500 bytes, start 500 and span 8192,
  // plane 1 starts at 8692, only 7808 bytes remain, and it is refused.
  if (planeStart > fileSize || span > fileSize - planeStart) return false;
  DecodePlane(layout, n, plane, [&](uint8_t* dest, size_t size) {
    // At most size bytes are taken: a span longer than the plane's bytes is cut, and a shorter one
    // leaves the rest of the buffer as DecodePlane gave it.
    ReadExactAt(stream, planeStart, dest, static_cast<size_t>(std::min<uint64_t>(span, size)));
  });
  return true;
}

}  // namespace orbelin
