/*
 * Computes the scale bar's length, its rectangle and whether it fits, and paints it white into a
 * BGR picture. Intermediate values are doubles or 64-bit integers clamped back into 32 bits.
 * DrawScaleBar clips the rectangle to the picture itself, so it writes only inside the pixel
 * buffer whatever rectangle it gets.
 */
#include "document/ScaleBar.h"

#include <algorithm>
#include <cmath>

#include "foundation/StringHelpers.h"

namespace orbelin {
namespace {

// Longer than any picture; keeps the arithmetic below in range.
constexpr double kLongestBar = 1 << 30;

}  // namespace

std::optional<int32_t> ScaleBarLength(int32_t microns, double metresPerPixel) {
  if (!(metresPerPixel > 0) || !std::isfinite(metresPerPixel)) return std::nullopt;
  // Example: 10 µm at 0.5e-6 m per pixel gives 10 / 0.5 = 20 pixels. nearbyint follows the current
  // rounding mode, by default half to even, so 2.5 gives 2.
  const double length = std::nearbyint(microns / (metresPerPixel * 1e6));
  return static_cast<int32_t>(std::clamp(length, 0.0, kLongestBar));
}

TRect ScaleBarRect(int32_t length, int32_t thickness, int32_t pictureWidth, int32_t pictureHeight) {
  if (length <= 0 || thickness <= 0) return {};
  // Example: width 1000 and length 100 give 1000 − 101 − 20 − 10 = 869, so the bar covers columns
  // 869 to 968, with right at 969 exclusive.
  const int64_t left = int64_t{pictureWidth} - (length + 1) - pictureWidth / 50 - 10;
  const int64_t top = int64_t{pictureHeight} - (thickness + 1) - pictureHeight / 50 - 10;
  const auto fit = [](int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
  return {fit(left), fit(top), fit(left + length), fit(top + thickness)};
}

bool ScaleBarFits(const TRect& rect, int32_t pictureWidth, int32_t pictureHeight) {
  return rect.left < rect.right && rect.top < rect.bottom && rect.left >= 0 && rect.top >= 0 &&
         rect.right <= pictureWidth && rect.bottom <= pictureHeight;
}

void DrawScaleBar(TBgrImage& picture, const TRect& rect) {
  const int32_t left = std::max(rect.left, 0), right = std::min(rect.right, picture.Width);
  const int32_t top = std::max(rect.top, 0), bottom = std::min(rect.bottom, picture.Height);
  // Nothing is drawn when the buffer is shorter than Height rows of RowBytes, so each row pointer
  // below stays inside Pixels. Pixels are 3 bytes each, hence the factor 3.
  if (left >= right || top >= bottom ||
      picture.Pixels.size() < picture.RowBytes() * static_cast<size_t>(picture.Height))
    return;
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* row = picture.Pixels.data() + picture.RowBytes() * static_cast<size_t>(y);
    std::fill(row + static_cast<size_t>(left) * 3, row + static_cast<size_t>(right) * 3, uint8_t{255});
  }
}

int32_t LeadingNumber(std::string_view item) {
  const size_t blank = item.find(' ');
  int value = 0;
  if (blank == std::string_view::npos || !TryParseInt(item.substr(0, blank), value)) return -1;
  return value;
}

}  // namespace orbelin
