// The plain loops: the reference every vector path of PlaneFilters.h is tested
// against. Built without auto-vectorisation so that this really is the scalar path.
#include <algorithm>

#include "numeric/PlaneFilterKernels.h"

namespace orbelin::planefilters {
namespace {

// One output row from its column sums, each covering `rows` source rows.
void MeanRow(uint16_t* out, const uint32_t* columns, int32_t width, uint32_t rows) {
  // A one-pixel-wide row has no horizontal neighbour, so its single column sum is divided by the
  // row count alone.
  if (width == 1) {
    out[0] = static_cast<uint16_t>(columns[0] / rows);
    return;
  }
  // Edge pixels average two columns, so with three rows the divisor is 6. For example, column sums
  // 30 and 33 give 63 / 6 = 10, truncated.
  out[0] = static_cast<uint16_t>((columns[0] + columns[1]) / (2 * rows));
  // Interior pixels use three columns. Since rows is 1 to 3, the divisor is at most 9.
  for (int32_t x = 1; x + 1 < width; ++x)
    out[x] = static_cast<uint16_t>((columns[x - 1] + columns[x] + columns[x + 1]) / (3 * rows));
  out[width - 1] = static_cast<uint16_t>((columns[width - 2] + columns[width - 1]) / (2 * rows));
}

void BoxMean3x3Plain(uint16_t* dest, const uint16_t* src, int32_t width, int32_t height, uint32_t* columns) {
  if (width <= 0 || height <= 0) return;
  const size_t w = static_cast<size_t>(width);
  for (int32_t y = 0; y < height; ++y) {
    const uint16_t* row = src + static_cast<size_t>(y) * w;
    // The pointer is null for the first or last row. The sum then leaves that row out, and the
    // divisor drops to 2 rows, or to 1 when height is 1.
    const uint16_t* above = y > 0 ? row - w : nullptr;
    const uint16_t* below = y + 1 < height ? row + w : nullptr;
    // A 32-bit sum keeps three 16-bit samples exact: at most 3 × 65535 = 196605.
    for (size_t x = 0; x < w; ++x) columns[x] = uint32_t{row[x]} + (above ? above[x] : 0u) + (below ? below[x] : 0u);
    MeanRow(dest + static_cast<size_t>(y) * w, columns, width, 1u + (above != nullptr) + (below != nullptr));
  }
}

void HalveByMinimumPlain(uint16_t* half, const uint16_t* image, int32_t width, int32_t height) {
  // Both halves round up, so an odd last column or row gets its own clipped block.
  const int32_t hw = (width + 1) / 2, hh = (height + 1) / 2;
  for (int32_t y = 0; y < hh; ++y) {
    const uint16_t* r0 = image + static_cast<size_t>(2 * y) * static_cast<size_t>(width);
    // On an odd last row the row is paired with itself, so the block's minimum covers one row
    // only.
    const uint16_t* r1 = 2 * y + 1 < height ? r0 + width : r0;
    uint16_t* out = half + static_cast<size_t>(y) * static_cast<size_t>(hw);
    const int32_t pairs = width / 2;
    for (int32_t x = 0; x < pairs; ++x)
      out[x] = std::min(std::min(r0[2 * x], r0[2 * x + 1]), std::min(r1[2 * x], r1[2 * x + 1]));
    // For an odd width, the last half pixel is the minimum of the single remaining column over
    // both rows.
    if (pairs < hw) out[pairs] = std::min(r0[width - 1], r1[width - 1]);
  }
}

void EnlargeByReplicationPlain(uint16_t* image, const uint16_t* half, int32_t width, int32_t height) {
  const size_t hw = static_cast<size_t>((width + 1) / 2);
  for (int32_t y = 0; y < height; ++y) {
    // y / 2 and x / 2 map each full-size pixel to its block, and rows of half are hw pixels wide.
    const uint16_t* in = half + static_cast<size_t>(y / 2) * hw;
    uint16_t* out = image + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) out[x] = in[x / 2];
  }
}

void SubtractEnlargedPlain(uint16_t* plane, const uint16_t* half, int32_t width, int32_t height) {
  const size_t hw = static_cast<size_t>((width + 1) / 2);
  for (int32_t y = 0; y < height; ++y) {
    const uint16_t* in = half + static_cast<size_t>(y / 2) * hw;
    uint16_t* out = plane + static_cast<size_t>(y) * static_cast<size_t>(width);
    // The values are compared before subtracting because 16-bit subtraction would wrap. Results
    // below zero become 0, the same as a saturated subtraction.
    for (int32_t x = 0; x < width; ++x) out[x] = out[x] >= in[x / 2] ? static_cast<uint16_t>(out[x] - in[x / 2]) : 0;
  }
}

}  // namespace

const TPlaneFilters kPlainFilters = {
    .boxMean3x3 = BoxMean3x3Plain,
    .halveByMinimum = HalveByMinimumPlain,
    .enlargeByReplication = EnlargeByReplicationPlain,
    .subtractEnlarged = SubtractEnlargedPlain,
};

}  // namespace orbelin::planefilters
