/*
 * Keeps each frame's cells and its Analysed flag in step. Adding, deleting or editing an outline
 * clears Analysed, and new or edited outlines set their cell's NeedsAnalysis so an analysis pass
 * can limit itself to those cells. Cells are found by pointer identity of their outline or dot
 * ROI.
 */
#include "document/Frames.h"

#include <algorithm>

namespace orbelin {

namespace {

void InitialiseChannelData(TFrame& frame, const TChannelInfos& channels) {
  frame.ChannelData.resize(static_cast<size_t>(channels.Count()));
  for (auto& data : frame.ChannelData) data.Initialise();
}

}  // namespace

void TFrame::AddCell(std::unique_ptr<TCellData> cell) {
  if (!cell) return;
  // Set here whatever the caller passed, so every added cell is picked up by the next pass.
  cell->NeedsAnalysis = true;
  Cells.push_back(std::move(cell));
  Analysed = false;
}

int32_t TFrame::FindCell(const TRegionOfInterest* roi) const {
  if (roi == nullptr) return -1;
  for (size_t i = 0; i < Cells.size(); ++i)
    if (Cells[i]->OutlineRoi() == roi || Cells[i]->DotRoi() == roi) return static_cast<int32_t>(i);
  return -1;
}

void TFrame::MarkChanged(const TRegionOfInterest* roi, bool isDot) {
  // A dot edit changes neither the cell's flag nor the frame's Analysed state.
  if (isDot) return;
  int32_t index = FindCell(roi);
  // An unknown ROI still makes the frame stale.
  if (index >= 0) Cells[static_cast<size_t>(index)]->NeedsAnalysis = true;
  Analysed = false;
}

void TFrame::MarkAllChanged() {
  for (auto& cell : Cells) cell->NeedsAnalysis = true;
  Analysed = false;
}

void TFrame::DeleteCell(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(Cells.size())) return;
  Cells.erase(Cells.begin() + index);
  Analysed = false;
}

void TFrame::DeleteLastCell() {
  if (!Cells.empty()) DeleteCell(static_cast<int32_t>(Cells.size()) - 1);
}

void TFrame::AddRoisTo(const std::function<void(TRegionOfInterest*)>& add) const {
  for (const auto& cell : Cells) {
    if (cell->OutlineRoi() != nullptr) add(cell->OutlineRoi());
    if (cell->DotRoi() != nullptr) add(cell->DotRoi());
  }
}

void SetFrameCount(TFrames& frames, const TChannelInfos& channels, int32_t n) {
  n = std::max(n, 0);
  size_t count = static_cast<size_t>(n);
  if (count > frames.size()) {
    size_t first = frames.size();
    frames.resize(count);
    // Only the new frames are initialised; existing ones keep their cells and planes.
    for (size_t i = first; i < count; ++i) InitialiseChannelData(frames[i], channels);
    return;
  }
  // Destroying a frame destroys its cells, which free their ROIs.
  frames.resize(count);
}

int64_t TotalCellCount(const TFrames& frames, int32_t frameCount) {
  int64_t total = 0;
  // Bounded by both the store size and frameCount, so a count larger than the store reads no
  // further, and a negative one gives 0.
  size_t limit = std::min(frames.size(), static_cast<size_t>(std::max(frameCount, 0)));
  for (size_t i = 0; i < limit; ++i) total += static_cast<int64_t>(frames[i].Cells.size());
  return total;
}

}  // namespace orbelin
