/*
 * Derives per-algorithm channel indices and the frame count from channel records, and resets
 * per-frame channel data.
 */
#include "document/ChannelInfo.h"

#include <algorithm>

namespace orbelin {

TAlgorithmChannels TChannelInfos::AlgorithmChannels() const {
  TAlgorithmChannels result;
  result.fill(-1);
  // Walking down from the last index lets lower indices overwrite, so each algorithm ends with its
  // lowest channel.
  for (int32_t i = Count() - 1; i >= 0; --i) result[items_[static_cast<size_t>(i)].Algorithm] = i;
  return result;
}

int32_t TChannelInfos::FrameCount() const {
  int32_t frames = 0;
  for (const auto& info : items_)
    if (info.PositionCount > 0 && (frames == 0 || info.PositionCount < frames)) frames = info.PositionCount;
  return frames;
}

void TChannelData::Initialise() {
  RawPlane = {};
  ProcessedPlane = {};
  MaskPlane = {};
  SmoothingUsed = 0;
  BackgroundRadiusUsed = 0;
  Histogram.Release();
  MinValue = 0;
  MaxValue = 65535;
  Background = 0;
}

}  // namespace orbelin
