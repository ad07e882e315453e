#pragma once
// The passes behind PlaneFilters.h, one table per instruction-set path. The
// vector files see raw pointers only: a file built for a wider instruction
// set must not emit shared inline code that the linker could pick for other
// callers, so the callers own every buffer (the mean's column sums too).
#include <cstdint>

namespace orbelin::planefilters {

struct TPlaneFilters {
  // columns: width values of scratch.
  void (*boxMean3x3)(uint16_t* dest, const uint16_t* src, int32_t width, int32_t height, uint32_t* columns);
  void (*halveByMinimum)(uint16_t* half, const uint16_t* image, int32_t width, int32_t height);
  void (*enlargeByReplication)(uint16_t* image, const uint16_t* half, int32_t width, int32_t height);
  void (*subtractEnlarged)(uint16_t* plane, const uint16_t* half, int32_t width, int32_t height);
};

extern const TPlaneFilters kPlainFilters;
#if defined(ORBELIN_X86_VECTOR_PATHS)
extern const TPlaneFilters kSse2Filters;
extern const TPlaneFilters kAvx2Filters;
#endif

}  // namespace orbelin::planefilters
