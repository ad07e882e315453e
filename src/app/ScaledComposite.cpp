/*
 * Converts the document's BGR picture into a QImage of Format_RGB32 in one pass: a full-size copy,
 * a 2 × 2 mean or a general n × n block mean, chosen from the zoom. Each path prepares the target
 * first and then writes one scan line at a time, reading three bytes per pixel from rows RowBytes
 * apart.
 */
#include "app/ScaledComposite.h"

#include <vector>

namespace orbelin {

namespace {

inline uint32_t Rgb32(uint32_t red, uint32_t green, uint32_t blue) {
  // Alpha is set to 255, as Format_RGB32 expects.
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// The target's memory is used again when it has the size already: a new
// picture of the same image then costs no fresh pages.
void Prepare(QImage& image, int width, int height) {
  if (image.width() != width || image.height() != height || image.format() != QImage::Format_RGB32)
    image = QImage(width, height, QImage::Format_RGB32);
}

void FullSize(const TBgrImage& picture, QImage& image) {
  Prepare(image, picture.Width, picture.Height);
  for (int32_t y = 0; y < picture.Height; ++y) {
    const uint8_t* in = picture.Pixels.data() + static_cast<size_t>(y) * picture.RowBytes();
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    // Source bytes come in blue, green, red order, so in[2] is red.
    for (int32_t x = 0; x < picture.Width; ++x, in += 3) out[x] = Rgb32(in[2], in[1], in[0]);
  }
}

// The common half size, two rows at a time.
void HalfSize(const TBgrImage& picture, QImage& image) {
  // An odd last column or row is dropped: 5 × 3 becomes 2 × 1.
  const int32_t width = picture.Width / 2;
  const int32_t height = picture.Height / 2;
  Prepare(image, width, height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* a = picture.Pixels.data() + static_cast<size_t>(2 * y) * picture.RowBytes();
    const uint8_t* b = a + picture.RowBytes();
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int32_t x = 0; x < width; ++x, a += 6, b += 6) {
      // Adding 2 before the shift by 2 rounds the mean of four: samples 1, 2, 2, 2 sum to 7, +2
      // gives 9, and 9 >> 2 gives 2 (7/4 = 1.75).
      const uint32_t blue = a[0] + a[3] + b[0] + b[3] + 2;
      const uint32_t green = a[1] + a[4] + b[1] + b[4] + 2;
      const uint32_t red = a[2] + a[5] + b[2] + b[5] + 2;
      out[x] = Rgb32(red >> 2, green >> 2, blue >> 2);
    }
  }
}

void BlockMeans(const TBgrImage& picture, int32_t n, QImage& image) {
  const int32_t width = picture.Width / n;
  const int32_t height = picture.Height / n;
  Prepare(image, width, height);
  // A picture smaller than one block gives an empty image with no rows to fill.
  if (width <= 0 || height <= 0) return;
  // Holds one blue, green and red sum per output column. It is cleared for each output row and
  // filled from that row's n source rows.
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
}

}  // namespace

void ScaledComposite(const TBgrImage& picture, TViewZoom zoom, QImage& into) {
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Pixels.size() < picture.RowBytes() * static_cast<size_t>(picture.Height)) {
    into = QImage();
    return;
  }
  // Enlargements and scales like 3/2 get full size, and the painter scales those.
  if (!zoom.Reduces() || zoom.Numerator != 1)
    FullSize(picture, into);
  else if (zoom.Denominator == 2)
    HalfSize(picture, into);
  else
    BlockMeans(picture, zoom.Denominator, into);
}

QImage ScaledComposite(const TBgrImage& picture, TViewZoom zoom) {
  QImage image;
  ScaledComposite(picture, zoom, image);
  return image;
}

}  // namespace orbelin
