#include "app/ScaledComposite.h"

#include <vector>

namespace orbelin {

namespace {

inline uint32_t Rgb32(uint32_t red, uint32_t green, uint32_t blue) {
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

QImage FullSize(const TBgrImage& picture) {
  QImage image(picture.Width, picture.Height, QImage::Format_RGB32);
  for (int32_t y = 0; y < picture.Height; ++y) {
    const uint8_t* in = picture.Pixels.data() + static_cast<size_t>(y) * picture.RowBytes();
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int32_t x = 0; x < picture.Width; ++x, in += 3) out[x] = Rgb32(in[2], in[1], in[0]);
  }
  return image;
}

// The common half size, two rows at a time.
QImage HalfSize(const TBgrImage& picture) {
  const int32_t width = picture.Width / 2;
  const int32_t height = picture.Height / 2;
  QImage image(width, height, QImage::Format_RGB32);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* a = picture.Pixels.data() + static_cast<size_t>(2 * y) * picture.RowBytes();
    const uint8_t* b = a + picture.RowBytes();
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int32_t x = 0; x < width; ++x, a += 6, b += 6) {
      const uint32_t blue = a[0] + a[3] + b[0] + b[3] + 2;
      const uint32_t green = a[1] + a[4] + b[1] + b[4] + 2;
      const uint32_t red = a[2] + a[5] + b[2] + b[5] + 2;
      out[x] = Rgb32(red >> 2, green >> 2, blue >> 2);
    }
  }
  return image;
}

QImage BlockMeans(const TBgrImage& picture, int32_t n) {
  const int32_t width = picture.Width / n;
  const int32_t height = picture.Height / n;
  QImage image(width, height, QImage::Format_RGB32);
  if (width <= 0 || height <= 0) return image;
  std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
  const uint32_t count = static_cast<uint32_t>(n * n);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (int32_t row = 0; row < n; ++row) {
      const uint8_t* in = picture.Pixels.data() + static_cast<size_t>(y * n + row) * picture.RowBytes();
      uint32_t* sum = sums.data();
      for (int32_t x = 0; x < width; ++x, sum += 3)
        for (int32_t k = 0; k < n; ++k, in += 3) {
          sum[0] += in[0];
          sum[1] += in[1];
          sum[2] += in[2];
        }
    }
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    const uint32_t* sum = sums.data();
    for (int32_t x = 0; x < width; ++x, sum += 3)
      out[x] = Rgb32((sum[2] + count / 2) / count, (sum[1] + count / 2) / count, (sum[0] + count / 2) / count);
  }
  return image;
}

}  // namespace

QImage ScaledComposite(const TBgrImage& picture, TViewZoom zoom) {
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Pixels.size() < picture.RowBytes() * static_cast<size_t>(picture.Height))
    return {};
  if (!zoom.Reduces() || zoom.Numerator != 1) return FullSize(picture);
  if (zoom.Denominator == 2) return HalfSize(picture);
  return BlockMeans(picture, zoom.Denominator);
}

}  // namespace orbelin
