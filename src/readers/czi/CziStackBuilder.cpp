/*
 * Turns the directory entries into the stack description: each entry's X/Y extent and mapped
 * dimensions, the origin of every dimension, the stack's sizes when the metadata gave none, the
 * image table and one subblock record per entry. BuildCziStack needs a fixed order: origins first,
 * because SizesFromDirectory and the coordinate walk both measure from them, then sizes, then the
 * image table. It then walks every coordinate each entry covers inside the stack. Each visit is
 * recorded for BuildCziMosaic, and an image gets its source entry, plane and component there.
 * Images that no entry supplies keep SourceState -1.
 */
#include "readers/czi/CziStackBuilder.h"

#include <algorithm>
#include <limits>

#include "foundation/Exceptions.h"
#include "readers/framework/ChannelGroups.h"
#include "readers/framework/ColorLayout.h"

namespace orbelin {

namespace {

// One mapped dimension of an entry: Dimension is the index from CziDimensionIndex, Start and Size
// are as the entry gives them (the size effective).
struct TEntryDimension {
  int Dimension;
  int32_t Start;
  int32_t Size;
};

struct TPlaneGeometry {
  int32_t X = 0, Width = 0, Y = 0, Height = 0;
  bool FullResolution = true;
  std::vector<TEntryDimension> Dims;  // mapped dimensions, first one varying fastest
};

// X and Y take the values of their last occurrence, since each one overwrites. Other letters keep
// only their first occurrence, and letters without an index are dropped. Dims follows the entry's
// own order.
TPlaneGeometry GeometryOf(const TDirectoryEntryDV& entry) {
  TPlaneGeometry geometry;
  for (const TCziDimensionEntry& d : entry.Dimensions) {
    if (d.Dimension == 'X') {
      geometry.X = d.Start;
      geometry.Width = d.EffectiveSize();
      geometry.FullResolution = d.FullResolution();
    } else if (d.Dimension == 'Y') {
      geometry.Y = d.Start;
      geometry.Height = d.EffectiveSize();
    } else if (const int index = CziDimensionIndex(d.Dimension); index >= 0) {
      const bool seen = std::any_of(geometry.Dims.begin(), geometry.Dims.end(),
                                    [&](const TEntryDimension& e) { return e.Dimension == index; });
      if (!seen) geometry.Dims.push_back({index, d.Start, d.EffectiveSize()});
    }
  }
  return geometry;
}

// Without sizes from the metadata every dimension spans what the directory covers.
void SizesFromDirectory(const std::vector<TPlaneGeometry>& geometries, const std::vector<TDirectoryEntryDV>& entries,
                        bool hasSizes, TStackInfo& stackInfo) {
  TDimensionSizes extent{};
  for (const TPlaneGeometry& geometry : geometries)
    for (const TEntryDimension& d : geometry.Dims) {
      // End measured from the dimension's origin; a size of 0 still counts as one. Example: start
      // 5, origin 3, size 2 gives end 4. The clamp's lower bound is the current extent, so an
      // extent only grows, and it never passes kCziMaxImageCount.
      const int64_t end = int64_t{d.Start} - stackInfo.Origins[d.Dimension] + std::max(d.Size, 1);
      extent[d.Dimension] = static_cast<int32_t>(std::clamp<int64_t>(end, extent[d.Dimension], kCziMaxImageCount));
    }
  if (!hasSizes) {
    int64_t images = 1;
    for (int d = 0; d < kDimensionCount; ++d) {
      // The channel size is not set here; the channel extent still counts in the image total
      // below.
      if (d == dimChannel) continue;
      stackInfo.Sizes[d] = std::max(extent[d], 1);
      // Saturating at one past the limit keeps the product from overflowing while the check below
      // still fires.
      images = std::min(images * stackInfo.Sizes[d], kCziMaxImageCount + 1);
    }
    images = std::min(images * std::max(extent[dimChannel], 1), kCziMaxImageCount + 1);
    if (images > kCziMaxImageCount) RaiseError<ESciImageReaderError>("Too many images.");
    // Positions are named "1", "2", ... and get zero coordinates; time stamps and plane positions
    // also start at zero.
    const int positions = stackInfo.Sizes[dimPosition];
    stackInfo.PositionNames.SetCount(positions);
    for (int p = 0; p < positions; ++p) stackInfo.PositionNames[p] = std::to_string(p + 1);
    stackInfo.PositionXY.assign(static_cast<size_t>(positions), TPointF{});
    stackInfo.TimeStamps.assign(static_cast<size_t>(stackInfo.Sizes[dimTime]), 0.0);
    stackInfo.PlanePositions.assign(static_cast<size_t>(stackInfo.Sizes[dimPlane]), 0.0f);
  }
  // Channel groups that the metadata already gave are kept as they are.
  if (!stackInfo.ChannelGroups.empty()) return;
  // One group per channel value, laid out like the pixels of its first subblock.
  const int groups = std::max(extent[dimChannel], 1);
  SetChannelCount(stackInfo, groups);
  std::vector<bool> laidOut(static_cast<size_t>(groups), false);
  for (size_t e = 0; e < entries.size(); ++e) {
    int64_t g = 0;
    for (const TEntryDimension& d : geometries[e].Dims)
      if (d.Dimension == dimChannel) g = int64_t{d.Start} - stackInfo.Origins[dimChannel];
    // Only the first entry of each group decides its layout; channel values outside the groups are
    // ignored.
    if (g < 0 || g >= groups || laidOut[g]) continue;
    laidOut[g] = true;
    if (const TCziPixelTypeInfo* type = CziPixelTypeInfo(entries[e].PixelType); type && type->Components > 1)
      SetChannelLayout(stackInfo, static_cast<int>(g), type->Layout);
  }
  stackInfo.Channels.assign(static_cast<size_t>(groups), TReaderChannelInfo{});
  NameGroupedChannels(stackInfo);
}

}  // namespace

void BuildCziStack(const std::vector<TDirectoryEntryDV>& entries, bool hasSizes, const TCziScaling& scaling,
                   const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos,
                   std::vector<TZeissCziReader::TSubBlock>& subBlocks, TCziMosaic& mosaic) {
  std::vector<TPlaneGeometry> geometries;
  geometries.reserve(entries.size());
  for (const TDirectoryEntryDV& entry : entries) geometries.push_back(GeometryOf(entry));

  stackInfo.LevelTypes.clear();
  // Level types are the first entry's mapped dimensions, in that entry's order.
  if (!geometries.empty())
    for (const TEntryDimension& d : geometries[0].Dims) stackInfo.LevelTypes.push_back(d.Dimension);
  stackInfo.LevelCount = static_cast<int32_t>(stackInfo.LevelTypes.size());

  TDimensionSizes origins;
  // The maximum marks a dimension that no entry maps; such dimensions get origin 0 below.
  origins.fill(std::numeric_limits<int32_t>::max());
  for (const TPlaneGeometry& geometry : geometries)
    for (const TEntryDimension& d : geometry.Dims) origins[d.Dimension] = std::min(origins[d.Dimension], d.Start);
  for (int d = 0; d < kDimensionCount; ++d)
    stackInfo.Origins[d] = origins[d] == std::numeric_limits<int32_t>::max() ? 0 : origins[d];

  SizesFromDirectory(geometries, entries, hasSizes, stackInfo);
  // The tiles of a scan share their image: M only tells them apart.
  stackInfo.Sizes[dimMosaic] = 1;

  TDimensionSizes sizes = stackInfo.Sizes;
  // Zero sizes are raised to 1 so that every dimension still has a valid index 0 in the image
  // number.
  for (int32_t& size : sizes) size = std::max(size, 1);
  int64_t imageCount = 1;
  // Saturates just past four times the limit, so the product cannot overflow before the check.
  for (int32_t size : sizes) imageCount = std::min(imageCount * size, kCziMaxImageCount * 4 + 1);
  if (imageCount > kCziMaxImageCount * 4) RaiseError<ESciImageReaderError>("Too many images.");
  imageInfos.assign(static_cast<size_t>(imageCount), TImageInfo{});
  // -1 marks an image that no subblock supplies yet.
  for (TImageInfo& info : imageInfos) info.SourceState = -1;

  const TChannelGroups& groups = stackInfo.ChannelGroups;
  // Overlapping entries may visit images more than once, but not without bound.
  int64_t visitsLeft = kCziMaxImageCount * 2;
  std::vector<TCziTileVisit> visits;
  // One record per entry at the same index, including entries skipped below, so SourceEntry
  // indexes both.
  subBlocks.assign(entries.size(), TZeissCziReader::TSubBlock{});
  for (size_t e = 0; e < entries.size(); ++e) {
    const TDirectoryEntryDV& entry = entries[e];
    const TPlaneGeometry& geometry = geometries[e];
    TZeissCziReader::TSubBlock& block = subBlocks[e];
    block.PixelType = entry.PixelType;
    block.FilePosition = entry.FilePosition;
    block.Compression = entry.Compression;
    block.PyramidType = entry.PyramidType;
    block.DimSizes.fill(1);
    int64_t planeCount = 1;
    for (const TEntryDimension& d : geometry.Dims) {
      block.Dims.push_back(d.Dimension);
      block.DimSizes[d.Dimension] = d.Size;
      // Negative sizes count as 0 planes, and the count is held to INT32_MAX.
      planeCount = std::clamp<int64_t>(planeCount * std::max(d.Size, 0), 0, INT32_MAX);
    }
    block.PlaneCount = static_cast<int32_t>(planeCount);

    const TCziPixelTypeInfo* type = CziPixelTypeInfo(entry.PixelType);
    if (!type || planeCount == 0) continue;
    // An entry without an extent supplies no image, but takes part in the
    // mosaic's layout, which refuses it.
    const bool placeable = geometry.Width > 0 && geometry.Height > 0;

    // Walk the coordinates the entry covers that lie inside the stack. The
    // plane number counts over all of them, the first dimension fastest.
    const size_t n = geometry.Dims.size();
    std::vector<int64_t> offset(n), limit(n), stride(n), index(n, 0);
    bool empty = false;
    int64_t step = 1;
    for (size_t k = 0; k < n; ++k) {
      const TEntryDimension& d = geometry.Dims[k];
      // M is not shifted by its origin. With Sizes[M] set to 1, limit becomes min(size, 1), so
      // only each entry's first tile index is walked.
      offset[k] = d.Dimension == dimMosaic ? 0 : int64_t{d.Start} - stackInfo.Origins[d.Dimension];
      // Channel room is the number of groups, not the channel size.
      const int64_t room = d.Dimension == dimChannel ? static_cast<int64_t>(groups.size()) : sizes[d.Dimension];
      // Indices that fit in the stack. Example: start 2, origin 0, size 5, room 4 gives offset 2
      // and limit 2.
      limit[k] = std::min<int64_t>(d.Size, room - offset[k]);
      // Stride is the product of the earlier dimensions' sizes. Example: Z of size 3, then T of
      // size 2, gives strides 1 and 3, so index (2, 1) is plane 5.
      stride[k] = step;
      // Plane numbers past INT32_MAX are never assigned, so strides saturate there.
      step = std::min<int64_t>(step * std::max(d.Size, 1), int64_t{INT32_MAX} + 1);
      if (limit[k] <= 0) empty = true;
    }
    if (empty) continue;
    TCoordinate coordinate{};
    for (;;) {
      // Every coordinate uses up budget, so overlapping entries cannot grow the walk without
      // bound.
      if (--visitsLeft < 0) RaiseError<ESciImageReaderError>("Too many subblock planes.");
      int64_t plane = 0;
      for (size_t k = 0; k < n; ++k) {
        coordinate[geometry.Dims[k].Dimension] = static_cast<int32_t>(offset[k] + index[k]);
        plane += index[k] * stride[k];
      }
      const int g = coordinate[dimChannel];
      // A group is fed only by a pixel type with exactly as many components as the group has
      // channels; other entries are skipped for it.
      if (g >= 0 && static_cast<size_t>(g) < groups.size() && plane <= INT32_MAX &&
          groups[g].Count == type->Components) {
        for (int k = 0; k < groups[g].Count; ++k) {
          TCoordinate at = coordinate;
          at[dimChannel] = groups[g].First + k;
          int64_t image = at[0];
          // Row-major image number with dimension 0 slowest; unmapped dimensions stay 0 in the
          // coordinate.
          for (int i = 1; i < kDimensionCount; ++i) image = image * sizes[i] + at[i];
          if (image < 0 || image >= imageCount) continue;
          // Visits are kept even for unplaceable entries, since the mosaic checks them.
          visits.push_back({static_cast<uint32_t>(image), static_cast<uint32_t>(e), static_cast<int32_t>(plane)});
          if (!placeable) continue;
          TImageInfo& info = imageInfos[static_cast<size_t>(image)];
          // The first source wins, except that a full-resolution entry wider than the current
          // source replaces it; narrower pyramid levels never do.
          if (info.SourceState != -1 && !(geometry.FullResolution && geometry.Width > info.Width)) continue;
          info.OriginX = geometry.X;
          info.OriginY = geometry.Y;
          info.PixelWidth = scaling.PixelWidth;
          info.PixelHeight = scaling.PixelHeight;
          info.Width = geometry.Width;
          info.Height = geometry.Height;
          info.FileName = fileName;
          info.SourceState = 0;
          info.SourceEntry = static_cast<int32_t>(e);
          info.SourcePlane = static_cast<int32_t>(plane);
          info.Component = k;
          info.PixelType = type->PixelType;
          info.Compression = entry.Compression;
        }
      }
      size_t k = 0;
      while (k < n && ++index[k] == limit[k]) index[k++] = 0;
      if (k == n) break;
    }
  }
  BuildCziMosaic(entries, visits, stackInfo, imageInfos, mosaic);
}

}  // namespace orbelin
