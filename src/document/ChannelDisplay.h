#pragma once
// How one channel is mapped for display: the global automatic contrast, or
// its own range and gamma (set in the histogram window), which the document
// turns into the channel's lookup table.
#include <cstdint>

namespace orbelin {

struct TChannelDisplay {
  bool UseGlobal = true;
  int32_t Min = 0;      // samples up to Min are black
  int32_t Max = 65535;  // samples from Max on are full
  double Gamma = 1;
  friend bool operator==(const TChannelDisplay&, const TChannelDisplay&) = default;
};

inline constexpr double kMinGamma = 0.1;
inline constexpr double kMaxGamma = 10;

// Min within 0..65534, Max within Min + 1..65535, Gamma within 0.1..10.
TChannelDisplay ClampedChannelDisplay(TChannelDisplay display);

}  // namespace orbelin
