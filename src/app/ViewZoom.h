#pragma once
// The image view's scale as an exact fraction, and the mapping between view
// and image pixels that follows from it. Below 100 % only 1/n scales exist
// (a view pixel shows the mean of an n × n block, its top-left pixel is the
// one addressed), so that every view pixel names one image pixel exactly;
// above 100 % a view pixel names the image pixel drawn under its centre.
#include <cstdint>
#include <vector>

namespace orbelin {

struct TViewZoom {
  int32_t Numerator = 1;
  int32_t Denominator = 1;

  double Factor() const { return static_cast<double>(Numerator) / Denominator; }
  // Rounded to whole percent: 33 for 1/3.
  int32_t Percent() const;
  // 1/n: the view shows n × n pixel means.
  bool Reduces() const { return Numerator < Denominator; }
  bool IsHalf() const { return Numerator == 1 && Denominator == 2; }

  // Image extent n in view pixels: n / 2 (toward zero) at half size.
  int32_t ViewSize(int32_t n) const;
  // The image pixel a view pixel addresses: (2x, 2y) at half size. Not clamped.
  int32_t ViewToImage(int32_t v) const;
  // The first view pixel of image pixel i (the left edge of its block).
  int32_t ImageToView(int32_t i) const;

  bool operator==(const TViewZoom&) const = default;
};

inline constexpr TViewZoom kFullSize{1, 1};
inline constexpr TViewZoom kHalfSize{1, 2};

// The steps Ctrl + mouse wheel and the zoom actions go through: 25 % ... 400 %.
const std::vector<TViewZoom>& ZoomSteps();

// The next step above (direction > 0) or below the zoom; the zoom itself at
// either end. A zoom between steps moves to the nearest step on that side.
TViewZoom SteppedZoom(TViewZoom zoom, int direction);

// The largest scale at which an image of width × height fits into the room:
// a step, or 1/n for images more than four times the room. Full size for an
// empty image or room.
TViewZoom FitZoom(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight);

}  // namespace orbelin
