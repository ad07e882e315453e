#pragma once
// The detection settings of each object kind (the record lives with the
// document's analysis parameters) and the conversions of their micrometre
// figures into pixels.
#include <array>
#include <cstdint>

#include "document/AnalysisParameters.h"

namespace orbelin {

// The fixed defaults, the table the document starts with.
inline constexpr const TDetectionParamsTable& DetectionParams = kDefaultDetectionParams;

// Pixel size assumed for images without calibration, metres.
inline constexpr double kUncalibratedPixelSize = 0.16e-6;

// The background opening radius in pixels for a pixel size in metres (<= 0:
// uncalibrated), half the feature size rounded half to even, within 8..100.
int32_t BackgroundRadius(const TDetectionParams& params, double pixelSize);

// Object size limits in pixels; Max −1 means no upper limit.
struct TAreaLimits {
  int64_t Min = 0;
  int64_t Max = -1;
};
// Uncalibrated images (pixelSize <= 0) use the stored numbers as pixel counts.
TAreaLimits AreaLimits(const TDetectionParams& params, double pixelSize);

}  // namespace orbelin
