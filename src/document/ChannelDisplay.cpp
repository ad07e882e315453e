/*
 * Keeps a channel's display settings in range: Min first, so Max can stay above it, and a
 * non-finite gamma becomes 1 before its clamp.
 */
#include "document/ChannelDisplay.h"

#include <algorithm>
#include <cmath>

namespace orbelin {

TChannelDisplay ClampedChannelDisplay(TChannelDisplay display) {
  display.Min = std::clamp(display.Min, 0, 65534);
  display.Max = std::clamp(display.Max, display.Min + 1, 65535);
  if (!std::isfinite(display.Gamma)) display.Gamma = 1;
  display.Gamma = std::clamp(display.Gamma, kMinGamma, kMaxGamma);
  return display;
}

}  // namespace orbelin
