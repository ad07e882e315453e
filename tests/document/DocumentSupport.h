#pragma once
// A document over fake image files with a recording analyser and observer.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeImageFiles.h"
#include "document/Document.h"

namespace orbelin::test {

struct TAnalysisCall {
  int32_t frame;
  bool force;
  friend bool operator==(const TAnalysisCall&, const TAnalysisCall&) = default;
};

// Stands in for the cell analysis: remembers its calls and does what the
// frame store sees of an analysis (flags only).
class TRecordingAnalyser final : public TFrameAnalyser {
public:
  TRecordingAnalyser(const TFrameAnalysisInput& input, std::vector<TAnalysisCall>& calls)
      : frames_(input.Frames), calls_(calls) {}
  bool AnalyseFrame(int32_t frame, bool force) override {
    calls_.push_back({frame, force});
    if (frame < 0 || static_cast<size_t>(frame) >= frames_.size()) return false;
    TFrame& data = frames_[static_cast<size_t>(frame)];
    data.Analysed = true;
    if (data.Cells.empty()) return false;
    for (auto& cell : data.Cells) cell->NeedsAnalysis = false;
    return true;
  }

private:
  TFrames& frames_;
  std::vector<TAnalysisCall>& calls_;
};

// Every notification as a short line, in order.
class TRecordingObserver final : public TDocumentObserver {
public:
  std::vector<std::string> events;
  std::vector<std::string> texts;     // status texts
  std::vector<std::string> warnings;  // reader warnings

  void ImagesChanged() override { events.push_back("images"); }
  void ChannelsChanged() override { events.push_back("channels"); }
  void FrameChanged(int32_t frame) override { events.push_back("frame " + std::to_string(frame)); }
  void CellsChanged() override { events.push_back("cells"); }
  void SelectionChanged(int32_t cell) override { events.push_back("selection " + std::to_string(cell)); }
  void DisplayOptionsChanged() override { events.push_back("display"); }
  void CompositeChanged() override { events.push_back("composite"); }
  void StatusText(const std::string& text) override {
    events.push_back("status");
    texts.push_back(text);
  }
  void Warning(const std::string& text) override {
    events.push_back("warning");
    warnings.push_back(text);
  }
  void ViewNeedsRepaint() override { events.push_back("repaint"); }
  void BusyChanged(bool busy) override { events.push_back(busy ? "busy" : "idle"); }

  // The events since the last call.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

struct TDocumentFixture {
  TFakeImageFiles files;
  std::vector<TAnalysisCall> calls;
  TDocument document{files.Formats(), [this](const TFrameAnalysisInput& input) {
                       return std::make_unique<TRecordingAnalyser>(input, calls);
                     }};
  TRecordingObserver observer;

  TDocumentFixture() { document.AddObserver(&observer); }
  ~TDocumentFixture() { document.RemoveObserver(&observer); }
  TDocumentFixture(const TDocumentFixture&) = delete;
  TDocumentFixture& operator=(const TDocumentFixture&) = delete;

  // A three-channel reader file (DAPI, EGFP, mCherry) of 40 × 30 pixels with `frames` positions.
  std::string AddCells(const std::string& name, int frames) {
    TFakeImage image;
    image.Width = 40;
    image.Height = 30;
    image.ChannelNames = {"DAPI", "EGFP", "mCherry"};
    for (int f = 0; f < frames; ++f)
      image.Planes.push_back(
          {FilledPlane(image, static_cast<uint16_t>(100 + f)), FilledPlane(image, 200), FilledPlane(image, 300)});
    return files.AddReaderFile(name, image);
  }
};

}  // namespace orbelin::test
