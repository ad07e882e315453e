#pragma once
// Copying into memory larger than the processor's cache (a tile's rows laid
// into a frame of tens of megabytes). A plain copy first reads every
// destination line into the cache only to overwrite it; stores that bypass the
// cache skip that read, a third of the memory traffic, and the copy goes
// faster than the kernel's own copy of a read.
#include <cstddef>
#include <cstdint>

namespace orbelin {

// Copies `rows` runs of rowBytes bytes, source rows sourceStride bytes apart,
// into rows destStride bytes apart. Any alignment; the stores are complete
// (fenced) when it returns.
void CopyRowsBypassingCache(uint8_t* dest, size_t destStride, const uint8_t* source, size_t sourceStride,
                            size_t rowBytes, size_t rows);

}  // namespace orbelin
