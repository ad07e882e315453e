/*
 * Does exact fraction arithmetic for the view scale. The view-to-image mappings use 64-bit
 * products with floor and ceiling division, so nothing is lost to rounding, and stepping and
 * fitting compare fractions against the fixed step list by cross-multiplying.
 */
#include "app/ViewZoom.h"

#include <algorithm>
#include <cmath>

namespace orbelin {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  // C++ division truncates toward zero, so the quotient is lowered when the signs differ and there
  // is a remainder: -7 / 2 gives -4.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Orders two fractions without rounding.
bool Less(TViewZoom a, TViewZoom b) {
  return int64_t{a.Numerator} * b.Denominator < int64_t{b.Numerator} * a.Denominator;
}

}  // namespace

int32_t TViewZoom::Percent() const { return static_cast<int32_t>(std::lround(100.0 * Numerator / Denominator)); }

// Truncates: at 1/3, an extent of 10 gives 3.
int32_t TViewZoom::ViewSize(int32_t n) const { return static_cast<int32_t>(int64_t{n} * Numerator / Denominator); }

int32_t TViewZoom::ViewToImage(int32_t v) const {
  if (Reduces()) return static_cast<int32_t>(FloorDiv(int64_t{v} * Denominator, Numerator));
  // The centre of view pixel v lies at v + 1/2.
  return static_cast<int32_t>(FloorDiv((2 * int64_t{v} + 1) * Denominator, 2 * int64_t{Numerator}));
}

int32_t TViewZoom::ImageToView(int32_t i) const {
  if (Reduces()) return static_cast<int32_t>(FloorDiv(int64_t{i} * Numerator, Denominator));
  // Gives the first view pixel whose centre falls in image pixel i: at 3/2, i = 1 gives ceil((6 −
  // 2) / 4) = 1.
  return static_cast<int32_t>(CeilDiv(2 * int64_t{Numerator} * i - Denominator, 2 * int64_t{Denominator}));
}

const std::vector<TViewZoom>& ZoomSteps() {
  static const std::vector<TViewZoom> steps = {{1, 4}, {1, 3}, {1, 2}, {1, 1}, {3, 2}, {2, 1}, {3, 1}, {4, 1}};
  return steps;
}

TViewZoom SteppedZoom(TViewZoom zoom, int direction) {
  const auto& steps = ZoomSteps();
  if (direction > 0) {
    for (const TViewZoom& step : steps)
      if (Less(zoom, step)) return step;
    // No step lies above the zoom, so the zoom itself comes back.
    return Less(zoom, steps.back()) ? steps.back() : zoom;
  }
  if (direction < 0) {
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
      if (Less(*step, zoom)) return *step;
    return Less(steps.front(), zoom) ? steps.front() : zoom;
  }
  return zoom;
}

TViewZoom FitZoom(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight) {
  if (width <= 0 || height <= 0 || roomWidth <= 0 || roomHeight <= 0) return kFullSize;
  const auto fits = [&](TViewZoom zoom) {
    return zoom.ViewSize(width) <= roomWidth && zoom.ViewSize(height) <= roomHeight;
  };
  const auto& steps = ZoomSteps();
  // The steps are tried from 400 % downward, so the largest step that fits wins.
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    if (fits(*step)) return *step;
  // Larger than four times the room: the smallest 1/n that fits.
  const int32_t n = static_cast<int32_t>(std::max(CeilDiv(width, roomWidth), CeilDiv(height, roomHeight)));
  TViewZoom zoom{1, std::max(n, 1)};
  while (!fits(zoom)) ++zoom.Denominator;
  return zoom;
}

}  // namespace orbelin
