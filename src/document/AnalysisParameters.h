#pragma once
// The settings of the cell analysis: for every object kind its smoothing,
// background size, threshold method, morphology and size filters. The
// document holds one copy (the defaults unless a caller changes them); the
// analysis reads it.
#include <array>
#include <cstdint>

#include "document/DetectionAlgorithm.h"

namespace orbelin {

struct TDetectionParams {
  bool Smooth = false;          // 3×3 mean before background subtraction
  int32_t BackgroundSize = 0;   // µm; 0: no background subtraction
  uint8_t ThresholdMethod = 0;  // automatic threshold method number
  int32_t MorphBefore = 0;      // > 0: closing with n steps, < 0: opening with −n steps
  int32_t MorphAfter = 0;       // the same, after the particle filters
  int32_t MinArea = 0;          // 0.01 µm²
  int32_t MaxArea = 0;          // 0.01 µm²; <= 0: no limit
  int32_t KeepLargest = 0;      // keep the n largest objects; 0: all
  friend bool operator==(const TDetectionParams&, const TDetectionParams&) = default;
};

// Indexed by TDetectionAlgorithm; the daNone entry is never used.
using TDetectionParamsTable = std::array<TDetectionParams, kDetectionAlgorithmCount>;

inline constexpr TDetectionParamsTable kDefaultDetectionParams = {{
    {false, 0, 0, 0, 0, 0, 0, 0},
    {true, 20, 3, 0, 0, 2500, 2500000, 1},  // nucleus: Huang
    {true, 5, 18, -1, 0, 10, 500000, 1},    // centrosome: Yen
    {true, 5, 18, 0, 0, 10, 500000, 0},     // Golgi
    {true, 5, 18, -1, 0, 10, 10000, 1},     // cilium
    {true, 5, 18, -1, 0, 5, 10000, 0},      // vesicles
}};

struct TAnalysisParameters {
  TDetectionParamsTable Detection = kDefaultDetectionParams;
  friend bool operator==(const TAnalysisParameters&, const TAnalysisParameters&) = default;
};

}  // namespace orbelin
