/*
 * Turns the subblock directory into a tile-scan layout. Each entry gets its X/Y placement and
 * pyramid reduction, and the visits are grouped per image. Each scene's region is the union of its
 * full-resolution tiles of the image's own pixel type, and the least reduced level whose frame
 * fits the limits is chosen. BuildCziMosaic writes the frame size, origins and scaled pixel size
 * into the image infos and fills the tiles and per-image offsets that TilesOf slices. When a frame
 * is composed, CziTilesCoverFrame decides whether it must be cleared first, and PasteCziTile
 * copies one decoded tile with subsampling and clipping.
 */
#include "readers/czi/CziMosaic.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/Exceptions.h"
#include "foundation/Logger.h"

namespace orbelin {

namespace {

// Where an entry lies in full-resolution pixels and how it is stored.
struct TEntryPlacement {
  int64_t X = 0, Y = 0;
  int64_t Width = 0, Height = 0;              // logical
  int32_t StoredWidth = 0, StoredHeight = 0;  // as stored
  int32_t Reduction = 1;                      // 1 for full resolution
};

// Only the first X and the first Y dimension count; later duplicates are ignored. A missing one
// leaves its sizes 0, which BuildCziMosaic refuses. The reduction is rounded to the nearest whole
// number: logical 1000 stored as 250 gives (1000+125)/250 = 4, and stored as 333 gives
// (1000+166)/333 = 3.
TEntryPlacement PlacementOf(const TDirectoryEntryDV& entry) {
  TEntryPlacement p;
  bool seenX = false, seenY = false;
  for (const TCziDimensionEntry& d : entry.Dimensions) {
    if (d.Dimension == 'X' && !seenX) {
      seenX = true;
      p.X = d.Start;
      p.Width = d.Size;
      p.StoredWidth = d.EffectiveSize();
    } else if (d.Dimension == 'Y' && !seenY) {
      seenY = true;
      p.Y = d.Start;
      p.Height = d.Size;
      p.StoredHeight = d.EffectiveSize();
    }
  }
  // A pyramid subblock keeps its logical extent and stores it reduced.
  if (p.StoredWidth > 0 && p.Width > p.StoredWidth)
    p.Reduction = static_cast<int32_t>(std::min<int64_t>((p.Width + p.StoredWidth / 2) / p.StoredWidth, INT32_MAX));
  return p;
}

// Logs the reason, then raises it, so the message also appears in the log; never returns.
[[noreturn]] void Refuse(const std::string& reason) {
  Log(reason);
  RaiseError<ESciImageReaderError>(reason);
}

// Rounds toward negative infinity for a positive b: -5 and 4 give -((5+3)/4) = -2, not the -1 that
// plain division gives. CeilDivide is meant for a >= 0 and b > 0: 5 and 4 give 2.
int64_t FloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDivide(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Starts inverted (Left at the largest value, Right at the smallest), so the first tile's min/max
// sets every side, and Empty stays true until a tile is added.
struct TRegion {
  int64_t Left = std::numeric_limits<int64_t>::max(), Top = std::numeric_limits<int64_t>::max();
  int64_t Right = std::numeric_limits<int64_t>::min(), Bottom = std::numeric_limits<int64_t>::min();
  bool Empty() const { return Right < Left; }
};

}  // namespace

// first_ holds one start per image plus the end, so image i owns tiles_[first_[i], first_[i+1]).
// An index out of range, or an inactive mosaic with first_ empty, gives an empty span.
std::span<const TCziTile> TCziMosaic::TilesOf(int image) const {
  if (image < 0 || static_cast<size_t>(image) + 1 >= first_.size()) return {};
  return {tiles_.data() + first_[static_cast<size_t>(image)],
          tiles_.data() + first_[static_cast<size_t>(image) + 1]};
}

void BuildCziMosaic(const std::vector<TDirectoryEntryDV>& entries, const std::vector<TCziTileVisit>& visits,
                    const TStackInfo& stackInfo, TImageInfos& imageInfos, TCziMosaic& mosaic) {
  // Cleared first, so that the early return below leaves the mosaic inactive.
  mosaic.Clear();
  const size_t images = imageInfos.size();
  std::vector<TEntryPlacement> placements;
  placements.reserve(entries.size());
  for (const TDirectoryEntryDV& entry : entries) placements.push_back(PlacementOf(entry));

  // Most files have one full-resolution subblock per image: they are told
  // apart before anything is sorted.
  {
    // Counts full-resolution visits per image and stops at the first image with a second one, so
    // the uint8_t count never passes 2. If no image has two, this is no tile scan and the images
    // are left untouched.
    std::vector<uint8_t> fullTiles(images, 0);
    bool tiled = false;
    for (const TCziTileVisit& v : visits)
      if (v.Image < images && v.Entry < entries.size() && placements[v.Entry].Reduction == 1 &&
          ++fullTiles[v.Image] > 1) {
        tiled = true;
        break;
      }
    if (!tiled) return;
  }

  // The visits of each image, in directory order.
  std::vector<uint32_t> first(images + 1, 0);
  // A counting sort. first[i+1] first counts image i's visits, then prefix sums turn the counts
  // into start offsets: counts 2, 0, 3 give first = 0, 2, 2, 5. Visits with an image or entry out
  // of range are dropped here and in the scatter below by the same test, so the counts and the
  // scatter agree.
  for (const TCziTileVisit& v : visits)
    if (v.Image < images && v.Entry < entries.size()) ++first[v.Image + 1];
  for (size_t i = 0; i < images; ++i) first[i + 1] += first[i];
  std::vector<TCziTileVisit> byImage(first[images]);
  {
    // Each image's write cursor starts at its offset, so visits keep their directory order within
    // each image.
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    for (const TCziTileVisit& v : visits)
      if (v.Image < images && v.Entry < entries.size()) byImage[next[v.Image]++] = v;
  }
  const auto fullResolution = [&](const TCziTileVisit& v) { return placements[v.Entry].Reduction == 1; };

  // Logged before the checks and the layout, so that any Refuse reason follows it in the log; it
  // is also logged when the layout succeeds.
  Log("Cannot lay out the tiles of the mosaic.");
  for (const TCziTileVisit& v : byImage) {
    const TEntryPlacement& p = placements[v.Entry];
    // Refuses any visited tile with a missing or non-positive logical or stored side, because the
    // region extents and the divisions below need positive sizes.
    if (p.Width <= 0 || p.Height <= 0 || p.StoredWidth <= 0 || p.StoredHeight <= 0)
      Refuse(FormatText("Mosaic tile %u has an invalid size (%lld x %lld).", v.Entry, static_cast<long long>(p.Width),
                        static_cast<long long>(p.Height)));
  }

  // Only tiles of the pixel type the image was described with take part.
  const auto sameType = [&](size_t image, const TCziTileVisit& v) {
    // A visit counts only when its image was described from a valid source entry (SourceState 0)
    // and its pixel type equals that entry's. An image described otherwise contributes no tiles at
    // all.
    const TImageInfo& info = imageInfos[image];
    return info.SourceState == 0 && info.SourceEntry >= 0 && static_cast<size_t>(info.SourceEntry) < entries.size() &&
           entries[v.Entry].PixelType == entries[static_cast<size_t>(info.SourceEntry)].PixelType;
  };

  // Each scene's region is what its full-resolution tiles cover.
  int64_t positionStride = 1;
  // Image indices are treated as laid out with the dimensions after dimPosition varying fastest,
  // and sizes of 0 count as 1. With sizes 3 and 2 after it, stride = 6, so image 13 with 2
  // positions has scene 13/6 % 2 = 0.
  for (int d = dimPosition + 1; d < kDimensionCount; ++d) positionStride *= std::max(stackInfo.Sizes[d], 1);
  const int64_t positions = std::max(stackInfo.Sizes[dimPosition], 1);
  const auto positionOf = [&](size_t image) {
    return static_cast<size_t>((static_cast<int64_t>(image) / positionStride) % positions);
  };
  std::vector<TRegion> regions(static_cast<size_t>(positions));
  for (size_t i = 0; i < images; ++i)
    for (uint32_t k = first[i]; k < first[i + 1]; ++k) {
      const TCziTileVisit& v = byImage[k];
      if (!fullResolution(v) || !sameType(i, v)) continue;
      const TEntryPlacement& p = placements[v.Entry];
      TRegion& r = regions[positionOf(i)];
      r.Left = std::min(r.Left, p.X);
      r.Top = std::min(r.Top, p.Y);
      r.Right = std::max(r.Right, p.X + p.Width);
      r.Bottom = std::max(r.Bottom, p.Y + p.Height);
    }
  // The frame takes the largest width and the largest height over the non-empty scenes, at least
  // 1. Scenes of 3000x2000 and 2500x2600 give a 3000x2600 frame.
  int64_t regionWidth = 1, regionHeight = 1;
  for (const TRegion& r : regions)
    if (!r.Empty()) {
      regionWidth = std::max(regionWidth, r.Right - r.Left);
      regionHeight = std::max(regionHeight, r.Bottom - r.Top);
    }

  // The least reduced level whose frame fits.
  const int64_t channels = std::max(stackInfo.Sizes[dimChannel], 1);
  // Both reduced sides must stay within kCziMosaicMaxSide, and 2 bytes per sample times channels
  // within kCziMosaicMaxFrameBytes. A region of 40000x30000 at reduction 4 gives 10000x7500, or
  // 150,000,000 bytes per channel.
  const auto fits = [&](int64_t reduction) {
    const int64_t w = CeilDivide(regionWidth, reduction), h = CeilDivide(regionHeight, reduction);
    return w <= kCziMosaicMaxSide && h <= kCziMosaicMaxSide && w * h * 2 <= kCziMosaicMaxFrameBytes / channels;
  };
  int32_t reduction = 1;
  if (!fits(1)) {
    // Levels come from every image's visits of any pixel type, duplicates included. Sorted
    // ascending, find_if returns the smallest reduction that fits.
    std::vector<int32_t> levels;
    for (const TCziTileVisit& v : byImage)
      if (placements[v.Entry].Reduction > 1) levels.push_back(placements[v.Entry].Reduction);
    std::sort(levels.begin(), levels.end());
    const auto level = std::find_if(levels.begin(), levels.end(), fits);
    if (level == levels.end())
      Refuse(FormatText("The mosaic's region of %lld x %lld pixels is too large to open, and the file holds no "
                        "pyramid level small enough.",
                        static_cast<long long>(regionWidth), static_cast<long long>(regionHeight)));
    reduction = *level;
  }
  // fits holds for the chosen reduction, so both sides are at most kCziMosaicMaxSide and the casts
  // keep the value.
  const int32_t width = static_cast<int32_t>(CeilDivide(regionWidth, reduction));
  const int32_t height = static_cast<int32_t>(CeilDivide(regionHeight, reduction));

  // The tiles of every image at that level; an image without tiles of the
  // level takes every reduction-th pixel of its full-resolution tiles.
  mosaic.first_.assign(images + 1, 0);
  for (size_t i = 0; i < images; ++i) {
    mosaic.first_[i] = static_cast<uint32_t>(mosaic.tiles_.size());
    const TRegion& region = regions[positionOf(i)];
    if (region.Empty()) continue;
    const auto ofLevel = [&](int32_t level) {
      return std::any_of(byImage.begin() + first[i], byImage.begin() + first[i + 1], [&](const TCziTileVisit& v) {
        return placements[v.Entry].Reduction == level && sameType(i, v);
      });
    };
    // An image that has tiles of the right type at the chosen level uses them with Step 1.
    // Otherwise it subsamples its full-resolution tiles: at reduction 4, Step = 4/1 = 4.
    const int32_t source = ofLevel(reduction) ? reduction : 1;
    for (uint32_t k = first[i]; k < first[i + 1]; ++k) {
      const TCziTileVisit& v = byImage[k];
      const TEntryPlacement& p = placements[v.Entry];
      if (p.Reduction != source || !sameType(i, v)) continue;
      TCziTile tile;
      tile.Entry = static_cast<int32_t>(v.Entry);
      tile.Plane = v.Plane;
      tile.Width = p.StoredWidth;
      tile.Height = p.StoredHeight;
      tile.Step = reduction / source;
      // Positions are relative to the scene's top-left in reduced pixels, rounded down: a tile at
      // X 1002 in a region starting at 1000, at reduction 4, lands at 0. Tiles wholly outside the
      // frame are skipped; tiles partly outside keep a negative or overhanging place for
      // PasteCziTile to clip.
      const int64_t x = FloorDivide(p.X - region.Left, reduction), y = FloorDivide(p.Y - region.Top, reduction);
      const int64_t right = x + CeilDivide(tile.Width, tile.Step), bottom = y + CeilDivide(tile.Height, tile.Step);
      if (right <= 0 || bottom <= 0 || x >= width || y >= height) continue;
      tile.X = static_cast<int32_t>(x);
      tile.Y = static_cast<int32_t>(y);
      mosaic.tiles_.push_back(tile);
    }
  }
  // Closes the last image's range.
  mosaic.first_[images] = static_cast<uint32_t>(mosaic.tiles_.size());

  // Every image gets the frame size and the pixel size scaled by the reduction. An image without
  // tiles is marked SourceState -1; the others take their scene's region origin, clamped to int32,
  // and their first tile's entry and plane as their source.
  for (size_t i = 0; i < images; ++i) {
    TImageInfo& info = imageInfos[i];
    info.Width = width;
    info.Height = height;
    info.PixelWidth *= static_cast<float>(reduction);
    info.PixelHeight *= static_cast<float>(reduction);
    const std::span<const TCziTile> tiles = mosaic.TilesOf(static_cast<int>(i));
    if (tiles.empty()) {
      info.SourceState = -1;
      continue;
    }
    const TRegion& region = regions[positionOf(i)];
    info.OriginX = static_cast<int32_t>(std::clamp<int64_t>(region.Left, INT32_MIN, INT32_MAX));
    info.OriginY = static_cast<int32_t>(std::clamp<int64_t>(region.Top, INT32_MIN, INT32_MAX));
    info.SourceEntry = tiles.front().Entry;
    info.SourcePlane = tiles.front().Plane;
  }
  mosaic.width_ = width;
  mosaic.height_ = height;
  mosaic.reduction_ = reduction;
  mosaic.regionWidth_ = regionWidth;
  mosaic.regionHeight_ = regionHeight;
}

// Cuts the frame into horizontal bands at every tile's clipped top and bottom. In each band, the
// tiles spanning the whole band are sorted by X and merged from 0; the band is covered when the
// merge reaches the width. With width 200, spans [0,100) and [100,200) reach 200.
bool CziTilesCoverFrame(std::span<const TCziTile> tiles, int32_t width, int32_t height) {
  // Sweeping every band between tile edges costs the square of the tiles; a
  // frame of many tiles is cleared rather than examined.
  if (tiles.empty() || tiles.size() > 64) return false;
  const auto right = [](const TCziTile& t) { return int64_t{t.X} + CeilDivide(t.Width, t.Step); };
  const auto bottom = [](const TCziTile& t) { return int64_t{t.Y} + CeilDivide(t.Height, t.Step); };
  std::vector<int64_t> edges{0, height};
  for (const TCziTile& t : tiles) {
    edges.push_back(std::clamp<int64_t>(t.Y, 0, height));
    edges.push_back(std::clamp<int64_t>(bottom(t), 0, height));
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (size_t b = 0; b + 1 < edges.size(); ++b) {
    spans.clear();
    for (const TCziTile& t : tiles)
      if (t.Y <= edges[b] && bottom(t) >= edges[b + 1]) spans.emplace_back(t.X, right(t));
    std::sort(spans.begin(), spans.end());
    int64_t covered = 0;
    for (const auto& [from, to] : spans) {
      // The spans are sorted by start, so a span beginning past the covered part leaves a gap that
      // no later span can close.
      if (from > covered) break;
      covered = std::max(covered, to);
    }
    if (covered < width) return false;
  }
  return true;
}

// columns and rows are the frame pixels the tile yields, and x0..x1, y0..y1 the part of them
// inside the frame. Frame pixel x takes stored column x*step: Width 10 at Step 4 gives 3 columns
// from stored 0, 4 and 8. The tile buffer is read as rows of Width*pixelBytes bytes.
void PasteCziTile(const uint8_t* tile, const TCziTile& where, int pixelBytes, uint8_t* frame, int32_t width,
                  int32_t height) {
  // A Step below 1 is treated as 1.
  const int64_t step = std::max(where.Step, 1);
  const int64_t columns = CeilDivide(where.Width, step), rows = CeilDivide(where.Height, step);
  const int64_t x0 = std::max<int64_t>(0, -int64_t{where.X}), x1 = std::min<int64_t>(columns, width - int64_t{where.X});
  const int64_t y0 = std::max<int64_t>(0, -int64_t{where.Y}), y1 = std::min<int64_t>(rows, height - int64_t{where.Y});
  if (x0 >= x1 || y0 >= y1) return;
  const size_t tileRow = static_cast<size_t>(where.Width) * static_cast<size_t>(pixelBytes);
  const size_t frameRow = static_cast<size_t>(width) * static_cast<size_t>(pixelBytes);
  for (int64_t y = y0; y < y1; ++y) {
    const uint8_t* from = tile + static_cast<size_t>(y * step) * tileRow + static_cast<size_t>(x0 * step) * pixelBytes;
    uint8_t* to = frame + static_cast<size_t>(where.Y + y) * frameRow + static_cast<size_t>(where.X + x0) * pixelBytes;
    if (step == 1) {
      std::memcpy(to, from, static_cast<size_t>(x1 - x0) * pixelBytes);
    } else {
      for (int64_t x = 0; x < x1 - x0; ++x)
        std::memcpy(to + x * pixelBytes, from + x * step * pixelBytes, static_cast<size_t>(pixelBytes));
    }
  }
}

}  // namespace orbelin
