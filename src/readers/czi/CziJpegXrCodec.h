#pragma once
// The call into the JPEG XR codec library itself. The program runs it only in
// the helper program orbelin-jxr-decode (see CziJpegXr.cpp); it stays plain
// C++ without the rest of the readers so that the helper is small.
#include <cstddef>
#include <cstdint>
#include <string>

namespace orbelin {

// What the codec found the picture to hold.
struct TJxrPixelLayout {
  int32_t PixelBytes = 0;
  bool RedFirst = false;  // red-green-blue rather than blue-green-red
};

// The codec works in 16 × 16 macroblocks and writes whole ones.
inline size_t JxrPaddedStride(int32_t width, int32_t pixelBytes) {
  return (static_cast<size_t>(width) + 15) / 16 * 16 * static_cast<size_t>(pixelBytes);
}
inline size_t JxrPaddedRows(int32_t height) { return (static_cast<size_t>(height) + 15) / 16 * 16; }

// Decodes a container already checked and rebuilt by the reader, of width ×
// height pixels of pixelBytes each, into dest: JxrPaddedRows(height) rows of
// JxrPaddedStride(width, pixelBytes) bytes. Returns an empty text when done,
// else what failed; throws nothing.
std::string DecodeJxrContainer(uint8_t* container, size_t size, int32_t width, int32_t height, int32_t pixelBytes,
                               uint8_t* dest, TJxrPixelLayout& layout);

}  // namespace orbelin
