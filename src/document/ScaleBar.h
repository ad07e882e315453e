#pragma once
// The crop window's scale bar: its length from a physical length and the
// pixel size, its place in the output picture, and the list items its length
// and thickness are chosen from.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "document/Composite.h"
#include "foundation/Types.h"

namespace orbelin {

// Shown instead of a bar when the image does not say how large a pixel is.
inline constexpr const char* kScaleBarUnknownPixelSize = "Unknown pixel size: no scale bar.";
// Shown instead of a cut bar when the bar does not fit into the picture.
inline constexpr const char* kScaleBarTooLong = "Scale bar longer than the picture: no scale bar.";

inline constexpr std::array<std::string_view, 7> kScaleBarMicronItems = {"1 µm",  "2 µm",  "5 µm",  "10 µm",
                                                                         "20 µm", "50 µm", "100 µm"};
inline constexpr std::array<std::string_view, 10> kScaleBarPixelItems = {"1 px", "2 px", "3 px", "4 px", "5 px",
                                                                         "6 px", "7 px", "8 px", "9 px", "10 px"};

// The bar length in pixels, microns / (metresPerPixel × 10^6) rounded half to
// even and at least 0; nothing when the pixel size is unknown (not above 0).
std::optional<int32_t> ScaleBarLength(int32_t microns, double metresPerPixel);

// The rows and columns the bar fills in a picture of the given size: length
// columns and thickness rows, in the bottom-right corner, inset from the
// right and bottom by 2 % of the picture plus 10 pixels (and one pixel more,
// the bar's own outline that is never drawn). Empty when length or thickness
// is not positive.
TRect ScaleBarRect(int32_t length, int32_t thickness, int32_t pictureWidth, int32_t pictureHeight);

// Whether the bar's rectangle lies wholly inside the picture (a bar cut at
// the picture's edge would show a wrong length).
bool ScaleBarFits(const TRect& rect, int32_t pictureWidth, int32_t pictureHeight);

// Fills the part of rect that lies inside the picture with white.
void DrawScaleBar(TBgrImage& picture, const TRect& rect);

// The number before an item's first blank ("10 µm" -> 10), -1 when there is none.
int32_t LeadingNumber(std::string_view item);

// The index of the item whose leading number is closest to value, the first
// of equally close items.
template <size_t N>
size_t NearestItemIndex(const std::array<std::string_view, N>& items, int32_t value) {
  size_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (size_t i = 0; i < N; ++i) {
    const int64_t distance = static_cast<int64_t>(LeadingNumber(items[i])) - value;
    const int64_t absolute = distance < 0 ? -distance : distance;
    if (absolute < bestDistance) {
      best = i;
      bestDistance = absolute;
    }
  }
  return best;
}

}  // namespace orbelin
