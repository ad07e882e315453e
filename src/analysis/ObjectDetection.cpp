/*
 * Finds one channel's objects inside one cell and measures them. DetectObjects copies the cell's
 * pixels from the processed plane into a box-sized image and thresholds them using the histogram
 * in the shared TDetectionWork. It then runs morphology, particle labelling and the size and count
 * filters, marks the survivors in the frame's mask plane and sums their pixels into the cell's
 * per-channel entries. The work object carries state from one call to the next: the histogram must
 * be all zero when a call starts, and each call clears again the bins it filled. ApplyMorphology
 * reads and writes Binary through the B, E and F lattices.
 */
#include "analysis/ObjectDetection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "analysis/AlternatingMorphology.h"
#include "analysis/OutlineDistance.h"
#include "document/CellData.h"
#include "foundation/Exceptions.h"
#include "numeric/ArrayOps.h"
#include "numeric/AutoThreshold.h"

namespace orbelin {

namespace {

// m > 0: closing with m steps; m < 0: opening with −m steps. The result
// replaces the binary image.
void ApplyMorphology(TDetectionWork& work, const TCellBox& box, int32_t m) {
  // Zero steps leave Binary untouched, so a parameter of 0 turns the clean-up off.
  if (m == 0) return;
  // B takes Binary with the box's width and height as the morphology input. E receives the result,
  // and F is passed along as the third lattice.
  work.B.Attach(work.Binary, box.Width, box.Height);
  if (m > 0)
    AlternatingClosing(work.E, work.B, m, work.F);
  else
    AlternatingOpening(work.E, work.B, -m, work.F);
  // The result is copied from E back into Binary, because labelling and mask marking read Binary
  // and not the lattices.
  CopyWords(work.Binary.data(), work.E.Pixels(), work.Binary.size());
}

// Caps only from above: an area limit of 3,000,000,000 pixels becomes 2,147,483,647. Values below
// the int32 range are not raised.
int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

// Cells of a frame are detected side by side and their boxes may share mask
// words, so each word gets its bits in one atomic or.
void SetMaskBits(TWordDynArray& maskPlane, const TWordDynArray& binary, const TCellBox& box, int32_t imageWidth) {
  // One bit per pixel in 16-bit words, rounded up: an image 100 pixels wide needs 7 words per row.
  const size_t wordsPerRow = (static_cast<size_t>(imageWidth) + 15) / 16;
  for (int32_t y = 0; y < box.Height; ++y) {
    // Binary is in box coordinates, row-major with the box's width.
    const uint16_t* row = binary.data() + static_cast<size_t>(y) * static_cast<size_t>(box.Width);
    // The mask plane is in image coordinates, so the box's top offset selects the row.
    uint16_t* words = maskPlane.data() + static_cast<size_t>(box.Top + y) * wordsPerRow;
    int32_t x = 0;
    while (x < box.Width) {
      // Consecutive pixels that fall in the same mask word are gathered first. With Left = 14 and
      // Width = 5, x = 0 and 1 set bits 14 and 15 of word 0, and x = 2 to 4 set bits 0 to 2 of
      // word 1.
      const int32_t word = (box.Left + x) / 16;
      uint32_t bits = 0;
      for (; x < box.Width && (box.Left + x) / 16 == word; ++x)
        if (row[x] != 0) bits |= 1u << ((box.Left + x) % 16);
      // Words with no object pixels are skipped. Bits are only ever ORed in, so bits from other
      // cells are never cleared.
      if (bits != 0)
        std::atomic_ref<uint16_t>(words[word]).fetch_or(static_cast<uint16_t>(bits), std::memory_order_relaxed);
    }
  }
}

}  // namespace

// The 65536-bin histogram lives on the heap and starts at zero, which sets up the all-zero rule
// that DetectObjects keeps between calls.
TDetectionWork::TDetectionWork() : Histogram(std::make_unique<std::array<uint32_t, 65536>>()) { Histogram->fill(0); }

TDetectionWork::~TDetectionWork() = default;

int32_t DetectionThreshold(const std::array<uint32_t, 65536>& histogram, int method) {
  // The methods and the reduction are not meant for an empty histogram.
  if (FirstNonZero(histogram.data(), 65536) < 0) return 1;
  // A negative result means the chosen method found no threshold.
  int t = AutoThreshold(ThresholdBits, histogram, method);
  // The fallback is the mean method, called with 0 in place of ThresholdBits.
  if (t < 0) t = AutoThreshold(0, histogram, kThresholdMean);
  // If both methods fail, 1 is used, so the detector always returns a usable value.
  if (t < 0) t = 1;
  return t;
}

void DetectObjects(TDetectionWork& work, const TCellContext& cell, const TDetectionParams& params,
                   const TWordDynArray& processedPlane, TWordDynArray& maskPlane, TWordDynArray& objectImage,
                   TCellData& data, int32_t c) {
  const TCellBox& box = cell.Box;
  const size_t imageCount = static_cast<size_t>(cell.ImageWidth) * static_cast<size_t>(cell.ImageHeight);
  const size_t wordsPerRow = (static_cast<size_t>(cell.ImageWidth) + 15) / 16;
  // Only the plane sizes are checked. CellMask is read as Box.Count() bytes without a check.
  if (processedPlane.size() != imageCount || maskPlane.size() != wordsPerRow * static_cast<size_t>(cell.ImageHeight))
    RaiseError<EMathError>("Arrays have different sizes.");
  // The size of the box-sized work images, in pixels.
  const size_t count = box.Count();

  // 1. The processed intensities of the cell's pixels.
  objectImage.resize(count);
  for (int32_t y = 0; y < box.Height; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(box.Width);
    const uint16_t* src = processedPlane.data() +
                          static_cast<size_t>(box.Top + y) * static_cast<size_t>(cell.ImageWidth) +
                          static_cast<size_t>(box.Left);
    const uint8_t* inside = cell.CellMask + at;
    uint16_t* dest = objectImage.data() + at;
    // Pixels outside the cell become 0. Clearing bin 0 later keeps them out of the threshold.
    for (int32_t x = 0; x < box.Width; ++x) dest[x] = inside[x] != 0 ? src[x] : 0;
  }

  // 2-3. Threshold over the non-zero pixels of the cell.
  auto& histogram = *work.Histogram;
  // Counts are added to the shared histogram, which relies on it being all zero at this point.
  AddToHistogram(histogram.data(), objectImage.data(), count);
  // Bin 0 is cleared, so pixels outside the cell and zero-intensity pixels do not take part in the
  // threshold.
  histogram[0] = 0;
  // The threshold is computed from the nonzero pixels of the cell only.
  const int32_t t = DetectionThreshold(histogram, params.ThresholdMethod);
  // Only the bins this cell used are reset, which restores the all-zero histogram without
  // refilling all 65536 bins.
  for (uint16_t v : objectImage) histogram[v] = 0;

  // 4. Binary image: set where the intensity is at least t. Pixels outside
  // the cell are 0 and stay background even for a threshold of 0.
  ThresholdAbove(work.Binary, objectImage, static_cast<uint16_t>(std::clamp(t - 1, 0, 65535)));

  // 5-9. Clean-up, particles, size and count filters.
  ApplyMorphology(work, box, params.MorphBefore);
  // Particles are labelled from the cleaned binary image.
  LabelParticles(work.Labels, work.Particles, work.Binary, box.Width);
  // The area limits come from the parameters and the calibrated pixel size.
  const TAreaLimits limits = AreaLimits(params, cell.PixelSize);
  if (limits.Min > 0 && limits.Max > 0)
    FilterParticlesBySize(work.Labels, work.Particles, ClampToInt32(limits.Min), ClampToInt32(limits.Max));
  // After the size filter, only the given number of particles is kept.
  if (params.KeepLargest > 0) KeepLargestParticles(work.Labels, work.Particles, params.KeepLargest);

  // 10. Clean-up after filtering, labelled again without filters.
  if (params.MorphAfter != 0) {
    // Binary is rebuilt from the filtered labels, so rejected particles are not brought back by
    // the second morphology.
    BoolOf(work.Binary, work.Labels);
    ApplyMorphology(work, box, params.MorphAfter);
    // Labelling again makes Particles and Labels match the re-cleaned image. No filter runs a
    // second time.
    LabelParticles(work.Labels, work.Particles, work.Binary, box.Width);
  }

  // 11-12. Keep the intensities of the surviving particles; mark them in the mask plane.
  BoolOf(work.Binary, work.Labels);
  // objectImage keeps values only on surviving pixels. The measurement loop below treats every
  // nonzero value as an object pixel.
  MinInPlace(objectImage, work.Binary);
  SetMaskBits(maskPlane, work.Binary, box, cell.ImageWidth);

  // 13-14. Measurements.
  data.ObjectCount[c] = static_cast<uint32_t>(work.Particles.size());
  // The cell centre in box coordinates, as int64 so the squared distances cannot overflow.
  const int64_t cx = int64_t{cell.Centre.x} - box.Left, cy = int64_t{cell.Centre.y} - box.Top;
  uint64_t n = 0, sumV = 0;
  int64_t sumX = 0, sumY = 0, sumVX = 0, sumVY = 0;
  double sumDc = 0, sumVDc = 0, sumDb = 0, sumVDb = 0;
  // The outline distance is built once per call from the cell's outline and is queried in image
  // coordinates.
  TOutlineDistance outlineDistance(*cell.Outline);
  for (int32_t y = 0; y < box.Height; ++y) {
    const uint16_t* row = objectImage.data() + static_cast<size_t>(y) * static_cast<size_t>(box.Width);
    for (int32_t x = 0; x < box.Width; ++x) {
      const uint16_t v = row[x];
      if (v == 0) continue;
      n += 1;
      sumX += x;
      sumY += y;
      sumV += v;
      // The int64 products keep the sums exact: 65535 times any box coordinate fits easily.
      sumVX += int64_t{v} * x;
      sumVY += int64_t{v} * y;
      const int64_t ddx = x - cx, ddy = y - cy;
      const double dc = std::sqrt(static_cast<double>(ddx * ddx + ddy * ddy));
      const double db = outlineDistance(x + box.Left, y + box.Top);
      sumDc += dc;
      sumVDc += v * dc;
      sumDb += db;
      sumVDb += v * db;
    }
  }
  data.ObjectSize[c] = static_cast<uint32_t>(n);
  data.TotalSignal[c] = sumV;
  if (n > 0) {
    const double dn = static_cast<double>(n);
    // The plain centroid is the mean box coordinate shifted back into the image. Pixels at box x =
    // 2 and 4 with Left = 10 give x = 13.
    data.Centroid[c] = {static_cast<float>(static_cast<double>(sumX) / dn + box.Left),
                        static_cast<float>(static_cast<double>(sumY) / dn + box.Top)};
    data.MeanCenterDistance[c] = sumDc / dn;
    data.MeanBoundaryDistance[c] = sumDb / dn;
  } else {
    // With no object pixels, the centres and distances are 0 rather than the result of dividing by
    // zero.
    data.Centroid[c] = {};
    data.MeanCenterDistance[c] = 0;
    data.MeanBoundaryDistance[c] = 0;
  }
  if (sumV > 0) {
    const double dv = static_cast<double>(sumV);
    // Weights come from intensity. Pixels at x = 0 with v = 1 and at x = 2 with v = 3 give (0 + 6)
    // / 4 = 1.5 before the box offset is added.
    data.SignalCentroid[c] = {static_cast<float>(static_cast<double>(sumVX) / dv + box.Left),
                              static_cast<float>(static_cast<double>(sumVY) / dv + box.Top)};
    data.SignalCenterDistance[c] = sumVDc / dv;
    data.SignalBoundaryDistance[c] = sumVDb / dv;
  } else {
    data.SignalCentroid[c] = {};
    data.SignalCenterDistance[c] = 0;
    data.SignalBoundaryDistance[c] = 0;
  }
}

}  // namespace orbelin
