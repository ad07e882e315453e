#pragma once
// Tile scans: the full-resolution tiles of a scene placed by their X/Y start
// into one frame. All images of a tile scan share one frame size, that of the
// largest scene's region, each scene at the top-left. A region too large to
// hold is shown at the least reduced pyramid level that fits.
#include <cstdint>
#include <span>
#include <vector>

#include "readers/czi/CziFormat.h"
#include "readers/framework/StackModel.h"

namespace orbelin {

// The longest side of a frame at full resolution.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Fuzzing takes the same paths with smaller frames, so that each input stays quick.
constexpr int64_t kCziMosaicMaxSide = 1024;
#else
constexpr int64_t kCziMosaicMaxSide = 16384;
#endif
// What the 16-bit planes of one frame may take together: the working-set
// limit the image set trims its frames against.
constexpr int64_t kCziMosaicMaxFrameBytes = 792723456;

// A subblock plane of a frame and where it lands.
struct TCziTile {
  int32_t Entry = 0;
  int32_t Plane = 0;
  int32_t Width = 0, Height = 0;  // as stored
  int32_t X = 0, Y = 0;           // top-left in the frame; parts outside it are cut off
  int32_t Step = 1;               // stored pixels per frame pixel in both directions
};

// A subblock plane found to supply an image, in directory order.
struct TCziTileVisit {
  uint32_t Image = 0;
  uint32_t Entry = 0;
  int32_t Plane = 0;
};

class TCziMosaic {
public:
  bool Active() const { return !first_.empty(); }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // 1 at full resolution, else the pyramid level's reduction.
  int32_t Reduction() const { return reduction_; }
  // The region before reduction (of the largest scene).
  int64_t RegionWidth() const { return regionWidth_; }
  int64_t RegionHeight() const { return regionHeight_; }
  // The tiles of an image in the order they are laid down; empty outside the stack.
  std::span<const TCziTile> TilesOf(int image) const;
  void Clear() { *this = TCziMosaic{}; }

private:
  friend void BuildCziMosaic(const std::vector<TDirectoryEntryDV>&, const std::vector<TCziTileVisit>&,
                             const TStackInfo&, TImageInfos&, TCziMosaic&);
  int32_t width_ = 0, height_ = 0, reduction_ = 1;
  int64_t regionWidth_ = 0, regionHeight_ = 0;
  std::vector<uint32_t> first_;  // per image where its tiles start, plus the end
  std::vector<TCziTile> tiles_;
};

// Lays out a tile scan when some image is supplied by more than one
// full-resolution subblock, and gives every image the frame's size, its
// scene's origin and the pixel size of the level; otherwise leaves `mosaic`
// inactive and the images as they are. A damaged tile or a region no level
// fits raises ESciImageReaderError (after logging the reason).
void BuildCziMosaic(const std::vector<TDirectoryEntryDV>& entries, const std::vector<TCziTileVisit>& visits,
                    const TStackInfo& stackInfo, TImageInfos& imageInfos, TCziMosaic& mosaic);

// True when the tiles leave no pixel of a width × height frame uncovered.
bool CziTilesCoverFrame(std::span<const TCziTile> tiles, int32_t width, int32_t height);

// Copies a stored tile of `pixelBytes` per pixel into its place in the frame,
// taking every Step-th pixel and cutting off what lies outside.
void PasteCziTile(const uint8_t* tile, const TCziTile& where, int pixelBytes, uint8_t* frame, int32_t width,
                  int32_t height);

}  // namespace orbelin
