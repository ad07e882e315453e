#include "foundation/BypassingCopy.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orbelin {

namespace {

#if defined(__SSE2__)
// One row: up to the first 16-byte boundary of the destination and the last
// partial block plainly, the 64-byte blocks between with streaming stores.
void CopyRow(uint8_t* dest, const uint8_t* source, size_t bytes) {
  const size_t head = std::min(bytes, (16 - reinterpret_cast<uintptr_t>(dest) % 16) % 16);
  std::memcpy(dest, source, head);
  size_t i = head;
  for (; i + 64 <= bytes; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest + i), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest + i + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest + i + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dest + i + 48), d);
  }
  std::memcpy(dest + i, source + i, bytes - i);
}
#endif

}  // namespace

void CopyRowsBypassingCache(uint8_t* dest, size_t destStride, const uint8_t* source, size_t sourceStride,
                            size_t rowBytes, size_t rows) {
#if defined(__SSE2__)
  for (size_t r = 0; r < rows; ++r) CopyRow(dest + r * destStride, source + r * sourceStride, rowBytes);
  _mm_sfence();  // streaming stores are not ordered with later ones until fenced
#else
  for (size_t r = 0; r < rows; ++r) std::memcpy(dest + r * destStride, source + r * sourceStride, rowBytes);
#endif
}

}  // namespace orbelin
