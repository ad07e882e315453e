#pragma once
// The seam through which the document runs the cell analysis without
// depending on it: the analysis (analysis/CellAnalyser.h) implements
// TFrameAnalyser, and whoever builds a document hands it a factory
// (analysis/ProgramDocument.h does so for the window and the command line).
#include <cstdint>
#include <functional>
#include <memory>

#include "document/AnalysisParameters.h"
#include "document/ChannelInfo.h"
#include "document/Frames.h"

namespace orbelin {

// What an analyser works on. The references stay valid for the document's
// lifetime (the frame store and channel list are reused across openings).
struct TFrameAnalysisInput {
  TFrames& Frames;
  const TChannelInfos& Channels;
  const TAnalysisParameters& Parameters;
  // Loads a frame's missing raw planes before it is analysed.
  std::function<void(int32_t frame)> PrepareFrame;
  // The frame in the view, whose new markers join the view at once; -1 for none.
  std::function<int32_t()> ShownFrame;
};

class TFrameAnalyser {
public:
  virtual ~TFrameAnalyser() = default;
  // Analyses the cells of frame: with force every cell (the frame's mask
  // planes cleared first), otherwise only cells that need analysis. False
  // when frame is outside the store or has no cells (then the frame is only
  // marked analysed), true after an analysis pass.
  virtual bool AnalyseFrame(int32_t frame, bool force) = 0;
};

using TFrameAnalyserFactory = std::function<std::unique_ptr<TFrameAnalyser>(const TFrameAnalysisInput& input)>;

}  // namespace orbelin
