// The plane read of tile scans: each tile of an image is read and laid into
// the frame at its place, later tiles over earlier ones.
#include <algorithm>
#include <cstring>

#include "foundation/Logger.h"
#include "foundation/MappedFileStream.h"
#include "readers/czi/CziDecode.h"
#include "readers/czi/ZeissCziReader.h"

namespace orbelin {

namespace {

// Plain rows cut off at the frame's edge pass through a buffer of this size
// that stays in the cache, rather than through one as large as the tile.
constexpr int64_t kRowChunkBytes = 256 * 1024;

// Tiles side by side are read a band of frame rows at a time, so that the
// frame fills in the order of its addresses while the band stays in the cache:
// filling one tile's rows, a frame row apart, writes memory at a stride that
// defeats the processor's prefetching and reads as much as a third slower.
constexpr int64_t kFrameBandBytes = 1024 * 1024;

int64_t FrameRight(const TCziTile& t) { return int64_t{t.X} + (int64_t{t.Width} + t.Step - 1) / t.Step; }
int64_t FrameBottom(const TCziTile& t) { return int64_t{t.Y} + (int64_t{t.Height} + t.Step - 1) / t.Step; }

// True when tile `t` shares no frame pixel with any other tile, so the order
// it is laid down in cannot matter.
bool OverlapsNoOther(std::span<const TCziTile> tiles, size_t t) {
  const TCziTile& a = tiles[t];
  for (size_t u = 0; u < tiles.size(); ++u) {
    const TCziTile& b = tiles[u];
    if (u != t && a.X < FrameRight(b) && b.X < FrameRight(a) && a.Y < FrameBottom(b) && b.Y < FrameBottom(a))
      return false;
  }
  return true;
}

int StoredPixelBytes(const TCziPixelTypeInfo& type) {
  return (type.PixelType == ptComplex ? 8 : PixelTypeBytes(type.PixelType)) * type.Components;
}

}  // namespace

bool TZeissCziReader::ComposeMosaic(int index, TStream& stream, uint8_t* frame, int pixelBytes) {
  const std::span<const TCziTile> tiles = mosaic_.TilesOf(index);
  if (tiles.empty()) return false;
  const int32_t width = mosaic_.Width(), height = mosaic_.Height();
  const size_t frameRow = static_cast<size_t>(width) * static_cast<size_t>(pixelBytes);

  // Every plain tile is found in the file before the frame is touched, so
  // that only an input error midway can leave a plain frame partly overwritten.
  std::vector<int64_t> planeStarts(tiles.size(), -1);
  for (size_t t = 0; t < tiles.size(); ++t) {
    const TCziTile& tile = tiles[t];
    const TSubBlock& block = subBlocks_[static_cast<size_t>(tile.Entry)];
    const TCziPixelTypeInfo* type = CziPixelTypeInfo(block.PixelType);
    if (!type || StoredPixelBytes(*type) != pixelBytes) return false;
    if (block.Compression != czcNone || tile.Step != 1) continue;
    int64_t dataOffset = 0, dataSize = 0;
    const int64_t planeBytes = TCziPlaneShape::SaturatedProduct({tile.Width, tile.Height, pixelBytes});
    if (planeBytes <= 0 || planeBytes > kCziMaxSubblockBytes ||
        !LocateData(tile.Entry, tile.Width, tile.Height, stream, dataOffset, dataSize))
      return false;
    const int64_t planeOffset = int64_t{tile.Plane} * planeBytes;
    if (planeOffset + planeBytes > dataSize) return false;
    planeStarts[t] = dataOffset + planeOffset;
  }
  if (!CziTilesCoverFrame(tiles, width, height)) std::memset(frame, 0, frameRow * static_cast<size_t>(height));

  // Plain tiles of whole rows within the frame that overlap no other tile go
  // in band by band; the rest follow in their order, later tiles over earlier ones.
  std::vector<uint8_t> banded(tiles.size(), 0);
  if (tiles.size() <= 64)
    for (size_t t = 0; t < tiles.size(); ++t) {
      const TCziTile& tile = tiles[t];
      banded[t] = planeStarts[t] >= 0 && tile.X >= 0 && int64_t{tile.X} + tile.Width <= width && tile.Y < height &&
                  FrameBottom(tile) > 0 && OverlapsNoOther(tiles, t);
    }
  // From a mapped file a whole tile's rows go at once, copied around the
  // cache (MappedFileStream.h): one band then holds the whole frame.
  const bool mapped = dynamic_cast<const TMappedFileStream*>(&stream) != nullptr;
  const int64_t bandRows =
      mapped ? std::max<int64_t>(1, height) : std::max<int64_t>(1, kFrameBandBytes / static_cast<int64_t>(frameRow));
  if (std::find(banded.begin(), banded.end(), 1) != banded.end())
    for (int64_t band = 0; band < height; band += bandRows)
      for (size_t t = 0; t < tiles.size(); ++t) {
        if (!banded[t]) continue;
        const TCziTile& tile = tiles[t];
        const int64_t tileRow = int64_t{tile.Width} * pixelBytes;
        // Rows of the tile that fall in this band and in the frame.
        const int64_t from = std::max<int64_t>({band, int64_t{tile.Y}, 0});
        const int64_t to = std::min<int64_t>({band + bandRows, FrameBottom(tile), int64_t{height}});
        if (from >= to) continue;
        if (!stream.ReadRowsAt(planeStarts[t] + (from - tile.Y) * tileRow, static_cast<size_t>(tileRow),
                               static_cast<size_t>(to - from),
                               frame + static_cast<size_t>(from) * frameRow + static_cast<size_t>(tile.X) * pixelBytes,
                               frameRow))
          return false;
      }

  TByteDynArray scratch;
  for (size_t t = 0; t < tiles.size(); ++t) {
    const TCziTile& tile = tiles[t];
    if (banded[t]) continue;
    if (planeStarts[t] < 0) {
      if (!ReadPlaneBytes(stream, tile.Entry, tile.Plane, tile.Width, tile.Height, scratch)) return false;
      PasteCziTile(scratch.data(), tile, pixelBytes, frame, width, height);
      continue;
    }
    // Plain tiles are read from the file into their place.
    const int64_t tileRow = int64_t{tile.Width} * pixelBytes;
    const int64_t x0 = std::max<int64_t>(0, -int64_t{tile.X}),
                  x1 = std::min<int64_t>(tile.Width, width - int64_t{tile.X});
    const int64_t y0 = std::max<int64_t>(0, -int64_t{tile.Y}),
                  y1 = std::min<int64_t>(tile.Height, height - int64_t{tile.Y});
    if (x0 >= x1 || y0 >= y1) continue;
    const int64_t start = planeStarts[t];
    uint8_t* const to = frame + static_cast<size_t>(tile.X + x0) * pixelBytes;
    if (x0 == 0 && x1 == tile.Width) {
      // Whole rows go straight to their place.
      if (!stream.ReadRowsAt(start + y0 * tileRow, static_cast<size_t>(tileRow), static_cast<size_t>(y1 - y0),
                             to + static_cast<size_t>(tile.Y + y0) * frameRow, frameRow))
        return false;
      continue;
    }
    // Rows cut off at the frame's edge are read in chunks and copied in part.
    const int64_t rowsPerChunk = std::max<int64_t>(1, kRowChunkBytes / tileRow);
    scratch.resize(static_cast<size_t>(std::min(rowsPerChunk, y1 - y0) * tileRow));
    const size_t copied = static_cast<size_t>((x1 - x0) * pixelBytes);
    for (int64_t y = y0; y < y1; y += rowsPerChunk) {
      const int64_t rows = std::min(rowsPerChunk, y1 - y);
      const size_t bytes = static_cast<size_t>(rows * tileRow);
      if (stream.ReadAt(start + y * tileRow, scratch.data(), bytes) != bytes) return false;
      for (int64_t r = 0; r < rows; ++r)
        std::memcpy(to + static_cast<size_t>(tile.Y + y + r) * frameRow,
                    scratch.data() + static_cast<size_t>(r * tileRow + x0 * pixelBytes), copied);
    }
  }
  return true;
}

TSciImageReader::TDirectRead TZeissCziReader::ReadMosaicDirect(int index, TWordDynArray& plane) {
  const std::span<const TCziTile> tiles = mosaic_.TilesOf(index);
  const bool plain = std::all_of(tiles.begin(), tiles.end(), [&](const TCziTile& tile) {
    return tile.Step == 1 && subBlocks_[static_cast<size_t>(tile.Entry)].Compression == czcNone;
  });
  if (!plain) return dtNotHandled;
  const int64_t samples = TCziPlaneShape::SaturatedProduct({mosaic_.Width(), mosaic_.Height()});
  if (tiles.empty() || samples <= 0 || samples * 2 > kCziMaxSubblockBytes) return dtFailed;
  try {
    const TImageInfo& info = ImageInfos()[static_cast<size_t>(index)];
    // Mapped: the tiles' rows land a frame row apart, which the program's own
    // copy does faster than the kernel's read.
    auto stream = OpenMappedFileRead(info.FileName.empty() ? FileName() : info.FileName);
    // Composed into a plane of the frame's size: a missing tile is noticed
    // before the first row is written, so the plane keeps its samples then.
    TWordDynArray previous;
    const bool resized = plane.size() != static_cast<size_t>(samples);
    if (resized) previous.swap(plane);
    plane.resize(static_cast<size_t>(samples));
    if (ComposeMosaic(index, *stream, reinterpret_cast<uint8_t*>(plane.data()), 2)) return dtRead;
    if (resized) plane.swap(previous);
    return dtFailed;
  } catch (const std::exception& error) {
    Log(error.what());
    return dtFailed;
  }
}

}  // namespace orbelin
