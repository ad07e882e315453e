/*
 * Turns a channel's 65536-bin histogram into a panel's columns, markers and gamma curve, and keeps
 * the panel's display range and gamma. PanelCutOff derives a global panel's range from a cut-off
 * fraction. Rebin refreshes the data range, applies that cut-off when asked and the panel is
 * global, and sums source bins into columns of binsPerColumn_ values. ResetView and SetZoom choose
 * the zoom and view start. The display setters clamp to keep Min < Max and switch the panel off
 * the global setting, and the drag methods turn pointer motion into those same setters. Each
 * change returns hcView and hcDisplay bits telling the window what to redo.
 */
#include "document/HistogramPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orbelin {

namespace {

constexpr int32_t kValueCount = 65536;
constexpr int32_t kTopValue = kValueCount - 1;

// Round half to even, as every rounding of the display does.
int64_t RoundEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// Zero for non-positive or NaN values; others round half to even like RoundEven.
uint64_t RoundCount(double value) {
  if (!(value > 0)) return 0;
  return static_cast<uint64_t>(std::nearbyint(value));
}

}  // namespace

TDisplayRange PanelCutOff(const TCardinalDynArray& histogram, double x, int32_t displayBits) {
  TDisplayRange range;
  if (x < 0) {
    // "Full range": the percentile walks would run off the histogram; show
    // what the composite draws instead.
    range.High = static_cast<uint16_t>((1u << std::clamp(displayBits, 1, 16)) - 1);
    return range;
  }
  // A histogram of any other size counts as holding no samples.
  const uint64_t n = histogram.size() == kValueCount ? HistogramTotal(histogram) : 0;
  if (n == 0) {
    range.High = 255;
    return range;
  }
  const double d = static_cast<double>(n) * x;
  // The low cut-off trims k times as many samples as the high one. Example: n 1,000,000 and x
  // 0.005 give d 5000 and k 15, so HighPercentile gets 5000 and LowPercentile 75000.
  const double k = x < 0.01 ? 15 : x < 0.1 ? 10 : 6;
  range.High = HighPercentile(histogram, RoundCount(d));
  range.Low = LowPercentile(histogram, RoundCount(d * k));
  // A low cut-off at or above the high one leaves no range: keep one value of it.
  if (range.Low >= range.High) {
    // Raising a High of 0 keeps High - 1 from wrapping. For example, Low 300 over High 200 becomes
    // 199..200.
    if (range.High == 0) range.High = 1;
    range.Low = static_cast<uint16_t>(range.High - 1);
  }
  return range;
}

THistogramPanel::THistogramPanel(int32_t channelIndex, int32_t width, int32_t height, TGlobalContrast global)
    : channelIndex_(channelIndex), global_(global), width_(std::max(width, 1)), height_(std::max(height, 0)) {
  // Recomputed on construction, so a global panel starts on the global cut-off.
  Rebin(true);
}

THistogramChanges THistogramPanel::SetSource(const THistogram* histogram) {
  if (histogram)
    source_.assign(histogram->begin(), histogram->end());
  else
    source_.clear();
  // A null or empty histogram still rebins, to all-zero columns, and only the view is reported
  // changed.
  if (!HasSource()) {
    Rebin(true);
    return hcView;
  }
  return ResetView();
}

void THistogramPanel::GlobalCutOff(double x) {
  const TDisplayRange range = PanelCutOff(source_, x, global_.DisplayBits);
  min_ = range.Low;
  max_ = range.High;
}

int32_t THistogramPanel::ClampedViewStart(int64_t viewStart, int64_t bound) const {
  // Pulls the view back when its end passes bound. Example: 4 values per column and width 344 over
  // 16384 columns give start 16384 - 344 = 16040; a panel wider than all columns goes to 0 below.
  if ((viewStart + width_) * binsPerColumn_ > bound) viewStart = kValueCount / binsPerColumn_ - width_;
  if (viewStart < 0) viewStart = 0;
  return static_cast<int32_t>(std::min<int64_t>(viewStart, kValueCount));
}

void THistogramPanel::Rebin(bool recompute) {
  if (HasSource()) {
    const THistogramRange range = HistogramRange(source_);
    dataMin_ = range.min;
    dataMax_ = range.max;
  } else {
    dataMin_ = dataMax_ = 0;
  }
  // Only a global panel, and only when asked, has its range and gamma reset; Rebin(false) keeps a
  // range set by hand.
  if (recompute && useGlobal_) {
    gamma_ = 1;
    GlobalCutOff(global_.Contrast);
  }
  viewStart_ = ClampedViewStart(viewStart_, kTopValue);

  const size_t count = static_cast<size_t>(kValueCount / binsPerColumn_);
  binned_.assign(count, 0);
  if (!HasSource()) return;
  if (binsPerColumn_ == 1) {
    binned_ = source_;
    return;
  }
  const size_t per = static_cast<size_t>(binsPerColumn_);
  for (size_t i = 0; i < count; ++i) {
    uint64_t sum = 0;
    for (size_t j = i * per; j < (i + 1) * per; ++j) sum += source_[j];
    // Column sums saturate at the 32-bit maximum instead of wrapping.
    binned_[i] = static_cast<uint32_t>(std::min<uint64_t>(sum, std::numeric_limits<uint32_t>::max()));
  }
}

THistogramChanges THistogramPanel::ResetView() {
  if (!HasSource()) return hcNone;
  const THistogramRange range = HistogramRange(source_);
  dataMin_ = range.min;
  dataMax_ = range.max;
  binsPerColumn_ = 1;
  int64_t start = dataMin_;
  // Doubles the values per column until the data, counted from the data minimum's column, fits the
  // width. Example: width 344 and data 1000..5000 stop at 16 per column with start 62; 251
  // occupied columns then give viewStart 62 - 46 = 16, centring the data.
  while ((start + width_) * binsPerColumn_ < dataMax_) {
    binsPerColumn_ *= 2;
    start = dataMin_ / binsPerColumn_;
  }
  const int64_t occupied = (dataMax_ + binsPerColumn_ - start * binsPerColumn_ - 1) / binsPerColumn_;
  viewStart_ = static_cast<int32_t>(std::max<int64_t>(0, start - (width_ - occupied) / 2));
  Rebin(true);
  return hcView;
}

THistogramChanges THistogramPanel::SetZoom(int32_t binsPerColumn) {
  const int32_t zoom = std::clamp(binsPerColumn, kMinZoom, kMaxZoom);
  if (zoom == binsPerColumn_) return hcNone;
  // Keep the middle of the shown data where it is.
  const int64_t old = binsPerColumn_;
  // lo..hi is the shown part of the data. Example: 4 per column, start 100, width 344 and data
  // 200..3000 give 400..1776. Zooming to 2 puts its middle, 1088, at column 172, so the start
  // becomes 544 - 172 = 372.
  const int64_t lo = std::max<int64_t>(viewStart_ * old, dataMin_);
  const int64_t hi = std::min<int64_t>((int64_t{viewStart_} + width_) * old, dataMax_);
  binsPerColumn_ = zoom;
  viewStart_ = static_cast<int32_t>(std::max<int64_t>(0, (lo + hi) / (2 * zoom) - width_ / 2));
  // Rebin(false) keeps the range and gamma, and it also pulls the new start back into range.
  Rebin(false);
  return hcView;
}

THistogramChanges THistogramPanel::ZoomIn() { return CanZoomIn() ? SetZoom(binsPerColumn_ / 2) : hcNone; }

THistogramChanges THistogramPanel::ZoomOut() { return CanZoomOut() ? SetZoom(binsPerColumn_ * 2) : hcNone; }

THistogramChanges THistogramPanel::ResetZoom() { return CanResetZoom() ? ResetView() : hcNone; }

THistogramChanges THistogramPanel::SetViewStart(int32_t viewStart) {
  const int32_t clamped = ClampedViewStart(viewStart, kTopValue);
  if (clamped == viewStart_) return hcNone;
  viewStart_ = clamped;
  return hcView;
}

THistogramChanges THistogramPanel::SetPanelSize(int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return hcNone;
  width_ = width;
  height_ = height;
  viewStart_ = ClampedViewStart(viewStart_, kValueCount);
  Rebin(false);
  return hcView;
}

THistogramChanges THistogramPanel::SetDisplayMin(int32_t value) {
  // The upper bound max_ - 1 keeps Min below Max; any change turns the panel to its own setting.
  const auto clamped = static_cast<uint16_t>(std::clamp(value, 0, max_ - 1));
  if (clamped == min_) return hcNone;
  useGlobal_ = false;
  min_ = clamped;
  return hcView | hcDisplay;
}

THistogramChanges THistogramPanel::SetDisplayMax(int32_t value) {
  const auto clamped = static_cast<uint16_t>(std::clamp(value, min_ + 1, kTopValue));
  if (clamped == max_) return hcNone;
  useGlobal_ = false;
  max_ = clamped;
  return hcView | hcDisplay;
}

THistogramChanges THistogramPanel::SetGamma(double gamma) {
  if (!(gamma > 0) || !std::isfinite(gamma) || gamma == gamma_) return hcNone;
  useGlobal_ = false;
  gamma_ = gamma;
  return hcView | hcDisplay;
}

THistogramChanges THistogramPanel::SetDisplay(int32_t min, int32_t max, double gamma) {
  const auto newMin = static_cast<uint16_t>(std::clamp(min, 0, kTopValue - 1));
  const auto newMax = static_cast<uint16_t>(std::clamp(max, newMin + 1, kTopValue));
  const double newGamma = gamma > 0 && std::isfinite(gamma) ? gamma : gamma_;
  // A global panel always applies, even an identical range, since leaving global is itself a
  // change.
  if (!useGlobal_ && newMin == min_ && newMax == max_ && newGamma == gamma_) return hcNone;
  useGlobal_ = false;
  min_ = newMin;
  max_ = newMax;
  gamma_ = newGamma;
  return hcView | hcDisplay;
}

THistogramChanges THistogramPanel::UseGlobalSetting(bool recompute) {
  if (useGlobal_ && !recompute) return hcNone;
  useGlobal_ = true;
  Rebin(true);
  return hcView | hcDisplay;
}

THistogramChanges THistogramPanel::ApplyCutOff(double x) {
  // The cut-off is taken over this panel's source with its global DisplayBits, and Rebin(false)
  // keeps the range just set.
  useGlobal_ = false;
  GlobalCutOff(x);
  Rebin(false);
  return hcView | hcDisplay;
}

TByteDynArray THistogramPanel::DisplayLut() const {
  if (useGlobal_) return {};
  return BuildLut(min_, max_, gamma_);
}

TChannelDisplay THistogramPanel::Display() const {
  if (useGlobal_) return {};
  return {false, min_, max_, gamma_};
}

THistogramChanges THistogramPanel::ApplyDisplay(const TChannelDisplay& display) {
  if (display.UseGlobal) return UseGlobalSetting();
  return SetDisplay(display.Min, display.Max, display.Gamma);
}

double THistogramPanel::CurveT(int64_t value) const {
  // Fraction of the way from Min to Max, clamped to 0..1 for values outside the range.
  const double t = static_cast<double>(value - min_) / static_cast<double>(max_ - min_);
  return std::clamp(t, 0.0, 1.0);
}

THistogramHit THistogramPanel::HitTest(int32_t x, int32_t y) const {
  if (y < 0) return hkNone;
  // Anything in the strip under the plot, or lower, pans. The Min marker is tested before Max, so
  // Min wins when both lie within the slack.
  if (y >= height_ - kTextStrip) return hkPan;
  const int32_t minColumn = ValueColumn(min_);
  const int32_t maxColumn = ValueColumn(max_);
  if (ColumnInside(minColumn) && std::abs(x - minColumn) <= kHitSlack) return hkMin;
  if (ColumnInside(maxColumn) && std::abs(x - maxColumn) <= kHitSlack) return hkMax;
  const int32_t r = PlotBottom();
  if (r > 0 && x > minColumn && x < maxColumn) {
    const double t = CurveT(ColumnValue(x));
    // Same height as CurveY, rounded, so the hit follows the drawn curve.
    const int64_t curveY = r - RoundEven(std::pow(t, 1.0 / gamma_) * r);
    if (std::abs(y - curveY) <= kHitSlack) return hkGamma;
  }
  return hkNone;
}

bool THistogramPanel::BeginDrag(int32_t x, int32_t y) {
  const THistogramHit hit = HitTest(x, y);
  if (hit == hkNone) return false;
  dragKind_ = hit;
  pressX_ = x;
  lastX_ = x;
  lastY_ = y;
  // The pan drag remembers the view start and a marker drag the marker value; gamma needs none.
  pressValue_ = hit == hkPan ? viewStart_ : hit == hkMin ? min_ : hit == hkMax ? max_ : 0;
  return true;
}

THistogramChanges THistogramPanel::DragTo(int32_t x, int32_t y) {
  // Repeated positions return nothing; the raw position is stored before x is clamped into the
  // panel.
  if (dragKind_ == hkNone || (x == lastX_ && y == lastY_)) return hcNone;
  lastX_ = x;
  lastY_ = y;
  x = std::clamp(x, 0, width_ - 1);
  y = std::max(y, 0);
  const int64_t value = ColumnValue(x);
  const auto clampedValue = static_cast<int32_t>(std::min<int64_t>(value, kTopValue));
  switch (dragKind_) {
    case hkPan:
      // Moving right lowers the view start: a drag 10 columns to the right shifts it 10 columns
      // back.
      return SetViewStart(pressValue_ + pressX_ - x);
    case hkMin:
      return SetDisplayMin(clampedValue);
    case hkMax:
      return SetDisplayMax(clampedValue);
    case hkGamma: {
      const int32_t r = PlotBottom();
      if (r <= 0) return hcNone;
      const double e = 1.0 - static_cast<double>(std::min(y, r)) / r;
      const double t = static_cast<double>(value - min_) / static_cast<double>(max_ - min_);
      double g = e;
      // Solves t^(1/g) = e for the curve through the pointer, giving g = ln t / ln e. Example: t
      // 0.25 at half height (e 0.5) gives g 2. The top gives the maximum, and other degenerate
      // cases end in the clamp to 0.1..10 after rounding to three decimals.
      if (e > 0 && t > 0) g = e == 1 ? kMaxDragGamma : std::log(t) / std::log(e);
      g = std::nearbyint(g * 1000) / 1000;
      return SetGamma(std::clamp(g, kMinDragGamma, kMaxDragGamma));
    }
    case hkNone:
      break;
  }
  return hcNone;
}

int32_t THistogramPanel::TallestBar() const { return std::max(PlotBottom() - kBarHeadroom, 0); }

void THistogramPanel::BarHeights(THistogramScaleMode mode, std::vector<int32_t>& heights) const {
  heights.assign(static_cast<size_t>(width_), 0);
  const uint32_t largest = binned_.empty() ? 0 : *std::max_element(binned_.begin(), binned_.end());
  if (largest < 1) return;
  const double b = TallestBar();
  for (int32_t c = 0; c < width_; ++c) {
    const int64_t index = int64_t{viewStart_} + c;
    if (index >= static_cast<int64_t>(binned_.size())) break;
    const double share = static_cast<double>(binned_[static_cast<size_t>(index)]) / largest;
    // Example: share 0.25 with a tallest bar of 98 gives 24 linear (24.5 rounds to even) and 49
    // for square root.
    const double scaled = mode == smLinear ? share : mode == smSquareRoot ? std::sqrt(share) : std::cbrt(share);
    heights[static_cast<size_t>(c)] = static_cast<int32_t>(RoundEven(scaled * b));
  }
}

TPanelRgb THistogramPanel::BarColour(int32_t column) const {
  const int64_t value = ColumnValue(column);
  if (value <= min_) return {0, 0, 0};
  if (value >= max_) return colour_;
  // Between the markers the colour is scaled by t^Gamma, so a gamma above 1 darkens low values
  // more.
  const double f = std::pow(CurveT(value), gamma_);
  const auto scale = [f](uint8_t component) { return static_cast<uint8_t>(RoundEven(component * f)); };
  return {scale(colour_.Red), scale(colour_.Green), scale(colour_.Blue)};
}

double THistogramPanel::CurveY(int32_t column) const {
  const int32_t r = PlotBottom();
  const int64_t value = ColumnValue(column);
  if (value <= min_) return r;
  return r - std::pow(CurveT(value), 1.0 / gamma_) * r;
}

TPanelRgb THistogramPanel::MarkerColour() const {
  if (colour_.Red < 80 || colour_.Green < 80) return {255, 255, 0};
  return {255, 0, 0};
}

std::string THistogramPanel::GammaText() const {
  char text[64];
  const int length = std::snprintf(text, sizeof text, "Gamma=%5.3f", gamma_);
  // The length is capped to what the buffer holds, and a negative snprintf result gives an empty
  // string.
  return length > 0 ? std::string(text, std::min<size_t>(static_cast<size_t>(length), sizeof text - 1)) : "";
}

}  // namespace orbelin
