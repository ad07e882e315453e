#pragma once
// Whole-plane passes of the analysis's preparation: the 3×3 box mean, the
// 2×2 minimum that halves a plane, and enlarging a half-size plane back by
// replication, alone or subtracted from a full-size plane. Each has a plain
// loop, the reference, and SSE2 and AVX2 paths picked from the processor
// level at every call; all paths give exactly the same results.
#include <cstdint>

#include "foundation/CpuLevel.h"

namespace orbelin {

// The path every pass below takes at the current level.
TVectorPath PlaneFiltersPath();

// dest := the mean of the 3×3 neighbourhood of every pixel over the pixels
// that exist (interior sum div 9, edges div 6, corners div 4; a plane one
// pixel wide or high divides by the pixels it has). dest must not overlap src.
void BoxMean3x3(uint16_t* dest, const uint16_t* src, int32_t width, int32_t height);

// half ((width + 1) / 2 × (height + 1) / 2) := the minimum of every 2×2 block
// of image; the blocks of an odd last column or row are clipped.
void HalveByMinimum(uint16_t* half, const uint16_t* image, int32_t width, int32_t height);

// image (width × height) := every half-size pixel over its 2×2 block, clipped
// at an odd right column and bottom row.
void EnlargeByReplication(uint16_t* image, const uint16_t* half, int32_t width, int32_t height);

// plane (width × height) := plane − the half-size image enlarged by
// replication, saturating at 0: EnlargeByReplication and a saturated
// subtraction in one pass, without the full-size copy.
void SubtractEnlarged(uint16_t* plane, const uint16_t* half, int32_t width, int32_t height);

}  // namespace orbelin
