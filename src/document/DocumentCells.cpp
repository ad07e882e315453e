// The document's cell commands: drawing an outline, selecting, deleting and
// editing cells, moving markers, and the analysis runs they cause.
#include <algorithm>
#include <utility>

#include "document/AllowedEdits.h"
#include "document/CellOutline.h"
#include "document/Document.h"
#include "foundation/Exceptions.h"

namespace orbelin {

namespace {

// Compares pointers, not contents, so it finds the exact cell object; returns its position in
// frame.Cells, or -1 when that object is no longer in the frame.
int32_t IndexOf(const TFrame& frame, const TCellData* cell) {
  for (size_t i = 0; i < frame.Cells.size(); ++i)
    if (frame.Cells[i].get() == cell) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

// Returns null when no images are open or the current frame index lies outside Frames(), so every
// editing command tests the result before touching cells.
TFrame* TDocument::CurrentFrameData() {
  const int32_t frame = CurrentFrame();
  if (!IsOpen() || frame < 0 || frame >= static_cast<int32_t>(Frames().size())) return nullptr;
  return &set_.MutableFrames()[static_cast<size_t>(frame)];
}

// Both indices are bounds-checked and either one out of range gives null; for example cell -1 (no
// selection) yields null, which is how callers test selectedCell_.
TCellData* TDocument::Cell(int32_t frame, int32_t cell) {
  if (frame < 0 || frame >= static_cast<int32_t>(Frames().size())) return nullptr;
  TFrame& data = set_.MutableFrames()[static_cast<size_t>(frame)];
  if (cell < 0 || cell >= static_cast<int32_t>(data.Cells.size())) return nullptr;
  return data.Cells[static_cast<size_t>(cell)].get();
}

// --- Drawing -----------------------------------------------------------------

void TDocument::SetMouseMode(uint8_t mode) {
  // The operation is opened before CancelDrawing, so discarding a half-drawn outline and switching
  // mode end up in one operation's changes.
  TOperation operation(*this);
  CancelDrawing();
  // CancelDrawing runs even when the mode does not change, so picking the current mode again still
  // discards an unfinished outline.
  if (mouseMode_ == mode) return;
  mouseMode_ = mode;
  pending_.display = true;
}

bool TDocument::StartOutline(TPoint p) {
  TFrame* frame = CurrentFrameData();
  // Refuses while busy, without a current frame, while another outline is in progress, or outside
  // draw-cells mode; false means nothing was started.
  if (IsBusy() || frame == nullptr || IsDrawing() || mouseMode_ != kDrawCellsMode) return false;
  TOperation operation(*this);
  // The new cell starts with the single point p and goes into the frame at once, so it is shown
  // while it is being drawn.
  auto cell = std::make_unique<TCellData>(shapesFactory_(TNewCellShapes{{p}, true, true}));
  // The pointer is taken before the move, because after the move `cell` is empty and the frame
  // owns the object; drawing_ does not own it.
  drawing_ = cell.get();
  frame->AddCell(std::move(cell));
  // addingPoints_ makes each following DrawOutlineTo append a vertex; the selection is cleared
  // because no existing cell is being edited.
  addingPoints_ = true;
  selectedCell_ = -1;
  pending_.cells = true;
  return true;
}

void TDocument::ContinueOutline(TPoint p) {
  if (IsBusy() || !IsDrawing()) return;
  // The last point jumps to p and appending resumes, undoing the effect of PauseOutline.
  drawing_->Shapes().SetLastOutlinePoint(p);
  addingPoints_ = true;
}

void TDocument::DrawOutlineTo(TPoint p) {
  if (IsBusy() || !IsDrawing()) return;
  // While adding, every call appends a vertex; after PauseOutline the last vertex follows p
  // instead, so it moves without leaving a trail of points.
  if (addingPoints_)
    drawing_->Shapes().AddOutlinePoint(p);
  else
    drawing_->Shapes().SetLastOutlinePoint(p);
}

void TDocument::PauseOutline() {
  if (IsBusy() || !IsDrawing()) return;
  addingPoints_ = false;
  // The copy becomes the point that follows the pointer, so the vertex placed before the pause
  // stays where it was.
  drawing_->Shapes().DuplicateLastOutlinePoint();
}

void TDocument::FinishOutline() {
  TFrame* frame = CurrentFrameData();
  if (IsBusy() || !IsDrawing() || frame == nullptr) return;
  TOperation operation(*this);
  // drawing_ is cleared first, so IsDrawing is false from here on, whether the cell is kept or
  // deleted.
  TCellData* cell = std::exchange(drawing_, nullptr);
  addingPoints_ = false;
  pending_.cells = true;
  TCellShapes& shapes = cell->Shapes();
  shapes.CloseOutline();
  // Too few vertices after closing: the cell is deleted and returned without CellsEdited or
  // analysis, so nothing reaches the sidecar.
  if (shapes.OutlinePoints().size() < kMinCellVertices) {
    frame->DeleteCell(IndexOf(*frame, cell));
    return;
  }
  // Outlines longer than kMaxOutlineVertices are replaced by SimplifiedOutline's result before the
  // cell is selected and analysed.
  if (shapes.OutlinePoints().size() > kMaxOutlineVertices)
    shapes.SetOutlinePoints(SimplifiedOutline(shapes.OutlinePoints()));
  selectedCell_ = IndexOf(*frame, cell);
  CellsEdited();
  // Only the analysis runs inside the busy bracket; per the observer rules, BusyChanged is
  // reported at once rather than at the end of the operation.
  TBusy busy(*this);
  AnalyseCurrentAfterEdit(false);
}

void TDocument::CancelDrawing() {
  if (!IsDrawing()) return;
  TOperation operation(*this);
  TCellData* cell = std::exchange(drawing_, nullptr);
  addingPoints_ = false;
  // With no current frame, the pointer is only dropped and no cell is deleted.
  if (TFrame* frame = CurrentFrameData()) frame->DeleteCell(IndexOf(*frame, cell));
  pending_.cells = true;
}

// Returns whether the key was used: false when nothing is being drawn or the document is busy.
bool TDocument::CancelDrawingByKey() {
  if (!IsDrawing() || IsBusy()) return false;
  CancelDrawing();
  return true;
}

// --- Cells -------------------------------------------------------------------

int32_t TDocument::FindCell(const TRegionOfInterest* roi) const {
  const int32_t frame = CurrentFrame();
  // An invalid current frame gives -1; otherwise the frame's own lookup decides.
  if (frame < 0 || frame >= static_cast<int32_t>(Frames().size())) return -1;
  return Frames()[static_cast<size_t>(frame)].FindCell(roi);
}

void TDocument::SelectRoi(const TRegionOfInterest* roi) {
  const int32_t cell = FindCell(roi);
  const TCellData* data = Cell(CurrentFrame(), cell);
  // The cell is selected only when roi is non-null and is exactly that cell's outline ROI; any
  // other ROI clears the selection to -1. No pending selection flag is set here.
  selectedCell_ = data != nullptr && roi != nullptr && data->OutlineRoi() == roi ? cell : -1;
}

void TDocument::SelectCell(int32_t frame, int32_t cell) {
  TOperation operation(*this);
  GoToFrame(frame);
  // GoToFrame runs first; if the frame was not reached, the cell does not exist, or it is the
  // outline being drawn, the selection stays as it was.
  if (frame != CurrentFrame() || Cell(frame, cell) == nullptr || Cell(frame, cell) == drawing_) return;
  selectedCell_ = cell;
  pending_.selection = true;
}

bool TDocument::DeleteSelectedCell() {
  TFrame* frame = CurrentFrameData();
  // Refused in mask mode, while busy, or without a valid selection.
  if (frame == nullptr || ShowMask() || IsBusy() || Cell(CurrentFrame(), selectedCell_) == nullptr) return false;
  TOperation operation(*this);
  // std::exchange passes the old index to DeleteCell and leaves selectedCell_ at -1.
  frame->DeleteCell(std::exchange(selectedCell_, -1));
  pending_.cells = true;
  CellsEdited();
  // The analysis is forced (true), unlike after drawing, where it is not.
  AnalyseCurrentAfterEdit(true);
  return true;
}

void TDocument::RoiEdited(const TRegionOfInterest* roi, bool isDot) {
  TFrame* frame = CurrentFrameData();
  if (frame == nullptr) return;
  TOperation operation(*this);
  // For a marker (dot) edit, the point already stored in the shapes is sent through MoveMarker, so
  // the marker follows the same path as a programmatic move.
  if (isDot) {
    const int32_t cell = frame->FindCell(roi);
    if (cell >= 0) MoveMarker(CurrentFrame(), cell, frame->Cells[static_cast<size_t>(cell)]->Shapes().MarkerPoint());
    return;
  }
  // For an outline edit, the ROI's cell is marked with MarkChanged, and then the current frame
  // gets a forced analysis.
  frame->MarkChanged(roi, false);
  pending_.cells = true;
  CellsEdited();
  AnalyseCurrentAfterEdit(true);
}

uint8_t TDocument::AllowedEdits(int32_t roiIndex, int32_t roiCount, bool isDot, uint8_t hitKind,
                                int32_t pointCount) const {
  // Packs the arguments into one query and adds whether mask mode is on.
  return AllowedRoiEdits(TRoiEditQuery{roiIndex, roiCount, isDot, hitKind, pointCount}, ShowMask());
}

bool TDocument::MoveMarker(int32_t frame, int32_t cell, TPoint p) {
  TCellData* data = Cell(frame, cell);
  // False for a missing cell or one without a marker; nothing changes then.
  if (data == nullptr || !data->Shapes().HasMarker()) return false;
  TOperation operation(*this);
  data->Shapes().SetMarkerPoint(p);
  // MtocPosition is read back from the shapes after SetMarkerPoint, so it holds the point as the
  // shapes stored it.
  data->MtocPosition = data->Shapes().MarkerPoint();
  pending_.cells = true;
  CellsEdited();
  // No cell is marked: only the frame pass runs, and the marker stays put.
  if (frame == CurrentFrame())
    AnalyseCurrentAfterEdit(false);
  else
    AnalyseFrame(frame, false);
  return true;
}

int32_t TDocument::AddCell(int32_t frame, const TPoints& outline) {
  // Throws EArgumentOutOfRange for a frame index out of range, and below for an outline with fewer
  // than kMinCellVertices points after FinishedOutline.
  if (frame < 0 || frame >= static_cast<int32_t>(Frames().size()))
    RaiseErrorFmt<EArgumentOutOfRange>("Frame %d does not exist.", frame);
  TPoints points = FinishedOutline(outline);
  if (points.size() < kMinCellVertices)
    RaiseErrorFmt<EArgumentOutOfRange>("A cell needs at least %d vertices.", static_cast<int>(kMinCellVertices));
  TOperation operation(*this);
  TFrame& data = set_.MutableFrames()[static_cast<size_t>(frame)];
  data.AddCell(
      std::make_unique<TCellData>(shapesFactory_(TNewCellShapes{std::move(points), false, frame == CurrentFrame()})));
  pending_.cells = true;
  CellsEdited();
  // Returns the index of the new cell, which is always last in its frame; no selection or analysis
  // takes place here.
  return static_cast<int32_t>(data.Cells.size()) - 1;
}

// --- Analysis ----------------------------------------------------------------

bool TDocument::AnalyseFrame(int32_t frame, bool force) {
  // Without an analyser, nothing runs and false is returned; cells are flagged as changed only
  // when the analyser reports that it ran.
  if (!analyser_) return false;
  TOperation operation(*this);
  const bool ran = analyser_->AnalyseFrame(frame, force);
  if (ran) pending_.cells = true;
  return ran;
}

void TDocument::AnalyseCurrentAfterEdit(bool force) {
  const bool ran = AnalyseFrame(CurrentFrame(), force);
  // The composite is rebuilt only when the analysis ran in mask mode; in every other case the view
  // is just repainted.
  if (ran && ShowMask())
    RenderComposite();
  else
    RepaintView();
}

void TDocument::MarkAllCellsForAnalysis() {
  // Marks every cell of every frame, not just the current one, for the next analysis.
  for (TFrame& frame : set_.MutableFrames()) frame.MarkAllChanged();
}

void TDocument::SetChannelAlgorithm(int32_t channel, TDetectionAlgorithm kind) {
  // Each kind other than daNone stays on one channel: giving channel 2 kind A turns [A, B, none]
  // into [none, B, A], while daNone clears nothing else.
  if (channel < 0 || channel >= ChannelCount()) return;
  std::vector<TDetectionAlgorithm> kinds;
  for (int32_t c = 0; c < ChannelCount(); ++c) {
    const TDetectionAlgorithm current = Channels().Algorithm(c);
    kinds.push_back(c == channel ? kind : kind != daNone && current == kind ? daNone : current);
  }
  SetChannelAlgorithms(kinds);
}

bool TDocument::SetChannelAlgorithms(const std::vector<TDetectionAlgorithm>& kinds) {
  TOperation operation(*this);
  bool changed = false;
  // At most min(kinds.size(), ChannelCount()) channels are set, with a negative count treated as
  // 0; extra entries are ignored and missing ones leave their channels unchanged.
  const size_t count = std::min(kinds.size(), static_cast<size_t>(std::max(ChannelCount(), 0)));
  // The setter comes before `||`, so it runs for every channel even after an earlier one changed.
  for (size_t c = 0; c < count; ++c) changed = set_.SetChannelAlgorithm(static_cast<int32_t>(c), kinds[c]) || changed;
  if (!changed) return false;
  pending_.channels = pending_.cells = true;
  CellsEdited();
  MarkAllCellsForAnalysis();
  // The current frame gets a forced analysis after all cells are marked; the composite is rendered
  // only if that analysis ran.
  if (AnalyseFrame(CurrentFrame(), true)) RenderComposite();
  return true;
}

void TDocument::SetAnalysisParameters(const TAnalysisParameters& parameters) {
  // Equal parameters change nothing: no operation, no marking and no export flag.
  if (parameters == parameters_) return;
  TOperation operation(*this);
  parameters_ = parameters;
  resultsNotExported_ = TotalCellCount() > 0;  // the table changes; the sidecar does not keep parameters
  MarkAllCellsForAnalysis();
  pending_.cells = true;
}

}  // namespace orbelin
