#include "analysis/BackgroundSubtraction.h"

#include <utility>

#include "analysis/AlternatingMorphology.h"
#include "foundation/Exceptions.h"
#include "foundation/PlaneBuffers.h"
#include "numeric/ArrayOps.h"
#include "numeric/PlaneFilters.h"

namespace orbelin {

namespace {

void CheckPlane(const TWordDynArray& plane, int32_t width, int32_t height) {
  if (width < 0 || height < 0 || plane.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    RaiseError<EMathError>("Arrays have different sizes.");
}

// Every buffer here is overwritten whole, so it comes from the kept storage
// of earlier planes and goes back there: the next channel, frame or
// analysis finds it again.
TPlaneBuffers& Buffers() { return TPlaneBuffers::Shared(); }

// image (w × h) is replaced by its opening with radius r.
void Open(TWordDynArray& image, int32_t w, int32_t h, int32_t r) {
  TLattice source, result, spare;
  Buffers().Take(result.Data, image.size());
  Buffers().Take(spare.Data, image.size());
  source.Attach(image, w, h);
  AlternatingOpening(result, source, r, spare);
  image.swap(result.Data);
  Buffers().Give(result.Data);
  Buffers().Give(spare.Data);
}

void Pyramid(TWordDynArray& image, int32_t w, int32_t h, int32_t r);

// half := the background estimate of image (w × h) at half size: image
// halved by 2×2 minimum, then opened with radius r − 1 (the radius drops by
// one per halving, not by half), on a further pyramid while both sides still
// exceed the limit.
void HalfSizeBackground(TWordDynArray& half, const TWordDynArray& image, int32_t w, int32_t h, int32_t r) {
  const int32_t hw = (w + 1) / 2, hh = (h + 1) / 2;
  Buffers().Take(half, static_cast<size_t>(hw) * static_cast<size_t>(hh));
  HalveByMinimum(half.data(), image.data(), w, h);
  if (hw > kPyramidSide && hh > kPyramidSide)
    Pyramid(half, hw, hh, r - 1);
  else
    Open(half, hw, hh, r - 1);
}

// image is w × h; it is replaced by its background estimate.
void Pyramid(TWordDynArray& image, int32_t w, int32_t h, int32_t r) {
  TWordDynArray half;
  HalfSizeBackground(half, image, w, h, r);
  EnlargeByReplication(image.data(), half.data(), w, h);
  Buffers().Give(half);
}

bool TakesThePyramid(int32_t width, int32_t height) { return width > kPyramidSide || height > kPyramidSide; }

}  // namespace

void EstimateBackground(TWordDynArray& background, const TWordDynArray& plane, int32_t width, int32_t height,
                        int32_t r) {
  CheckPlane(plane, width, height);
  AssignCopy(background, plane);
  if (plane.empty()) return;
  if (TakesThePyramid(width, height))
    Pyramid(background, width, height, r);
  else
    Open(background, width, height, r);
}

void SubtractBackground(TWordDynArray& plane, int32_t width, int32_t height, int32_t r) {
  CheckPlane(plane, width, height);
  if (plane.empty()) return;
  if (TakesThePyramid(width, height)) {
    // The full-size background is the half-size one replicated: subtract it
    // as it is enlarged instead of building it.
    TWordDynArray half;
    HalfSizeBackground(half, plane, width, height, r);
    SubtractEnlarged(plane.data(), half.data(), width, height);
    Buffers().Give(half);
    return;
  }
  TWordDynArray background;
  Buffers().Take(background, plane.size());
  CopyWords(background.data(), plane.data(), plane.size());
  Open(background, width, height, r);
  SubtractSat(plane, background);
  Buffers().Give(background);
}

}  // namespace orbelin
