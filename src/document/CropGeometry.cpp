/*
 * Places a rotated crop rectangle on the display picture and resamples its output picture by
 * nearest neighbour. CropCorners rotates half-size offsets about the centre; RenderCrop asks
 * TCropMapping where three output pixel centres land and steps through the source from them.
 */
#include "document/CropGeometry.h"

#include <cmath>
#include <numbers>

namespace orbelin {
namespace {

// 18000 hundredths are 180 degrees, so 9000 gives pi / 2.
double Radians(int32_t hundredths) { return hundredths * std::numbers::pi / 18000.0; }

int32_t RoundEven(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace

std::array<TPoint, 4> CropCorners(const TCropRectangle& crop) {
  const double theta = Radians(crop.Rotation);
  // Halving cos and sin here makes w * c and h * s the half-size offsets; unrotated 800 × 600 at
  // (500, 400) gives corners (900, 700), (900, 100), (100, 100), (100, 700).
  const double c = std::cos(theta) / 2;
  const double s = std::sin(theta) / 2;
  const double w = crop.Width;
  const double h = crop.Height;
  const int32_t x0 = crop.CentreX;
  const int32_t y0 = crop.CentreY;
  return {{
      {RoundEven(w * c - h * s) + x0, RoundEven(w * s + h * c) + y0},
      {RoundEven(w * c + h * s) + x0, RoundEven(w * s - h * c) + y0},
      {RoundEven(-w * c + h * s) + x0, RoundEven(-w * s - h * c) + y0},
      {RoundEven(-w * c - h * s) + x0, RoundEven(-w * s + h * c) + y0},
  }};
}

TCropMapping::TCropMapping(const TCropRectangle& crop)
    : cos_(std::cos(Radians(crop.Rotation))),
      sin_(std::sin(Radians(crop.Rotation))),
      halfWidth_(crop.Width / 2.0),
      halfHeight_(crop.Height / 2.0),
      centreX_(crop.CentreX),
      centreY_(crop.CentreY) {}

TCropSourcePoint TCropMapping::SourceOf(double u, double v) const {
  // Output offset from the rectangle's middle, turned by the frame's rotation.
  const double du = u - halfWidth_;
  const double dv = v - halfHeight_;
  return {centreX_ + du * cos_ - dv * sin_, centreY_ + du * sin_ + dv * cos_};
}

void RenderCrop(const TBgrImage& source, const TCropRectangle& crop, TBgrImage& output) {
  const int32_t width = crop.Width > 0 ? crop.Width : 0;
  const int32_t height = crop.Height > 0 ? crop.Height : 0;
  output.Width = width;
  output.Height = height;
  // Sizing and blacking the output come before the source check, so an empty or short source
  // yields a black picture of the crop's size.
  output.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  if (source.Width <= 0 || source.Height <= 0 ||
      source.Pixels.size() < source.RowBytes() * static_cast<size_t>(source.Height))
    return;
  const TCropMapping mapping(crop);
  const TCropSourcePoint start = mapping.SourceOf(0.5, 0.5);
  const TCropSourcePoint right = mapping.SourceOf(1.5, 0.5);
  const TCropSourcePoint down = mapping.SourceOf(0.5, 1.5);
  // One output pixel to the right or down moves the source position by a fixed step.
  const double stepXx = right.x - start.x, stepXy = right.y - start.y;
  const double stepYx = down.x - start.x, stepYy = down.y - start.y;
  const double sourceWidth = source.Width, sourceHeight = source.Height;
  for (int32_t v = 0; v < height; ++v) {
    uint8_t* out = output.Pixels.data() + output.RowBytes() * static_cast<size_t>(v);
    for (int32_t u = 0; u < width; ++u, out += 3) {
      const double x = std::floor(start.x + u * stepXx + v * stepYx);
      const double y = std::floor(start.y + u * stepXy + v * stepYy);
      // Floor picks the pixel holding the position; the range test runs before the size_t casts,
      // so negative positions never index.
      if (x < 0 || y < 0 || x >= sourceWidth || y >= sourceHeight) continue;
      const uint8_t* in =
          source.Pixels.data() + source.RowBytes() * static_cast<size_t>(y) + static_cast<size_t>(x) * 3;
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
}

}  // namespace orbelin
