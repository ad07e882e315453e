#pragma once
// The per-frame cell analysis: prepares every assigned channel plane
// (smoothing, background subtraction; cached by smoothing and radius), turns
// each cell outline into a mask over the cell's box, detects the objects of
// every assigned channel in every cell that needs it, relates them to the
// nucleus and places the MTOC marker. Runs synchronously: the caller waits
// while the cores share out the channels and the cells (reading a cell's
// outline from several threads at once), and everything that can reach the
// view (the markers) happens on the caller's thread. The document owns one
// through the TFrameAnalyser seam; tests and tools may run one straight on a
// frame store.
#include <cstdint>
#include <functional>
#include <memory>

#include "document/ChannelInfo.h"
#include "document/FrameAnalyser.h"
#include "document/Frames.h"

namespace orbelin {

class TCellData;
struct TCellAnalysisWork;

class TCellAnalyser final : public TFrameAnalyser {
public:
  // Works on the document's frames, channels and parameters.
  explicit TCellAnalyser(const TFrameAnalysisInput& input);
  // Works on frames whose raw planes are already loaded, with the default
  // parameters. loadFrame, when given, is called before a frame is analysed;
  // no frame is shown until SetShownFrame.
  TCellAnalyser(TFrames& frames, const TChannelInfos& channels, std::function<void(int32_t frame)> loadFrame = {});
  ~TCellAnalyser() override;
  TCellAnalyser(const TCellAnalyser&) = delete;
  TCellAnalyser& operator=(const TCellAnalyser&) = delete;

  bool AnalyseFrame(int32_t frame, bool force) override;

  // For analysers without an image set: markers placed on this frame join the view.
  void SetShownFrame(int32_t frame) { shownFrame_ = frame; }

private:
  void PreparePlanes(TFrame& frame, bool force);

  TFrames& frames_;
  const TChannelInfos& channels_;
  const TDetectionParamsTable& params_;
  std::function<void(int32_t)> loadFrame_;
  std::function<int32_t()> currentFrame_;
  int32_t shownFrame_ = -1;
  std::unique_ptr<TCellAnalysisWork> work_;
};

}  // namespace orbelin
