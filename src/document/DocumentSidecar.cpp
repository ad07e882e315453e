// The document's cells sidecar: restoring the cells of opened images, writing
// them back after changes, and the results-not-exported question's details.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include "document/Document.h"
#include "foundation/Exceptions.h"

namespace orbelin {

namespace {

// Where a restored hand-placed marker counts as detected until the analysis
// ran: nowhere, so the marker stays put (see the marker rule of the analysis).
constexpr TPoint kNotDetectedYet{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};

// Returns names in channel order, matching the order expected by the image check.
std::vector<std::string> ChannelNames(const TChannelInfos& channels) {
  std::vector<std::string> names;
  for (int32_t c = 0; c < channels.Count(); ++c) names.push_back(channels[c].Name);
  return names;
}

}  // namespace

void TDocument::EnableCellsSidecar(TCellsFileFormat format, TCellsSidecarOptions options) {
  // Throws on an empty format; any earlier sidecar is replaced, and if images are already open it
  // attaches to the first file at once.
  if (!format) RaiseError<EArgumentOutOfRange>("A cells sidecar needs a file format.");
  sidecar_ = std::make_unique<TCellsSidecar>(std::move(format), std::move(options));
  if (IsOpen()) sidecar_->Attach(FirstFileName());
}

std::string TDocument::CellsSidecarFile() const {
  // Empty when there is no sidecar or it is not attached.
  return sidecar_ != nullptr && sidecar_->Attached() ? sidecar_->Place().WritePath : std::string();
}

void TDocument::CellsEdited() {
  // Skipped while restoring, so restored cells neither mark results as unexported nor schedule a
  // write back.
  if (restoring_) return;
  resultsNotExported_ = TotalCellCount() > 0;
  if (sidecar_ != nullptr && sidecar_->Attached()) sidecar_->Changed();
}

void TDocument::Report(const TSidecarReport& report) {
  // Empty texts are dropped; the others are queued and delivered to observers when the operation
  // ends.
  if (!report.Status.empty()) pending_.statusTexts.push_back(report.Status);
  if (!report.Problem.empty()) pending_.sidecarProblems.push_back(report.Problem);
}

TCellsFile TDocument::CellsToSave() const {
  TCellsFile cells;
  // With nothing open, an empty file is returned.
  if (!IsOpen()) return cells;
  cells.Image = std::filesystem::path(FirstFileName()).filename().string();
  cells.Width = ImageWidth();
  cells.Height = ImageHeight();
  cells.FrameCount = FrameCount();
  for (int32_t c = 0; c < ChannelCount(); ++c) cells.Channels.push_back({Channels()[c].Name, Channels().Algorithm(c)});
  // Frames are capped at both FrameCount() and the stored frames, so neither index runs past the
  // other.
  const int32_t frames = std::min(FrameCount(), static_cast<int32_t>(Frames().size()));
  for (int32_t f = 0; f < frames; ++f) {
    for (const auto& cell : Frames()[static_cast<size_t>(f)].Cells) {
      // The outline still being drawn is never saved.
      if (cell.get() == drawing_) continue;
      TCellsFileCell saved{f, cell->OutlinePoints(), std::nullopt};
      // A marker is saved only for a cell with a manual correction; other cells get no Mtoc.
      if (cell->Shapes().HasMarker() && cell->ManualCorrection()) saved.Mtoc = cell->Shapes().MarkerPoint();
      cells.Cells.push_back(std::move(saved));
    }
  }
  return cells;
}

bool TDocument::SaveCellsIfDue(TSteadyTime now) {
  if (sidecar_ == nullptr || !sidecar_->Attached()) return false;
  TOperation operation(*this);
  TSidecarReport report;
  // Collect runs before Due on every call, so the result of an earlier post is reported even when
  // nothing is written now.
  sidecar_->Collect(report);
  const bool due = sidecar_->Due(now);
  if (due) sidecar_->Post(CellsToSave(), report);
  Report(report);
  return due;
}

bool TDocument::SaveCellsNow() {
  // Nothing pending counts as success; the lambda lets the sidecar build the cells only when it
  // actually writes.
  if (sidecar_ == nullptr || !sidecar_->Pending()) return true;
  TOperation operation(*this);
  TSidecarReport report;
  const bool written = sidecar_->WriteNow([this] { return CellsToSave(); }, report);
  Report(report);
  return written;
}

void TDocument::RestoreCells(const TCellsFile& cells, const std::string& fileName) {
  // The check runs before the operation opens and before any cell or channel changes.
  CheckCellsMatchImages(cells, fileName, ImageWidth(), ImageHeight(), FrameCount(), ChannelNames(Channels()));
  TOperation operation(*this);
  TBusy busy(*this);
  // The destructor puts back the previous flag on every exit, including an exception from AddCell,
  // and a nested restore keeps the outer one's flag.
  const bool wasRestoring = std::exchange(restoring_, true);
  struct TRestoring {
    bool& flag;
    bool before;
    ~TRestoring() { flag = before; }
  } restoring{restoring_, wasRestoring};
  // Channel kinds are applied only when the file lists channels; otherwise the current kinds stay.
  if (!cells.Channels.empty()) {
    std::vector<TDetectionAlgorithm> kinds;
    for (const TCellsFileChannel& channel : cells.Channels) kinds.push_back(channel.Kind);
    SetChannelAlgorithms(kinds);
  }
  for (const TCellsFileCell& saved : cells.Cells) {
    const int32_t index = AddCell(saved.Frame, saved.Outline);
    if (!saved.Mtoc) continue;
    // As after the user dragged it: the analysis leaves a moved marker where it is.
    TCellData& cell = *Cell(saved.Frame, index);
    // The second argument tells whether the cell's frame is the one shown.
    cell.Shapes().PlaceMarker(*saved.Mtoc, saved.Frame == CurrentFrame());
    cell.MtocPosition = *saved.Mtoc;
    cell.MtocDetected = kNotDetectedYet;
  }
  // One unforced analysis of the current frame runs after all cells have been added.
  AnalyseCurrentAfterEdit(false);
}

void TDocument::AttachSidecar() {
  if (sidecar_ == nullptr || !IsOpen()) return;
  sidecar_->Attach(FirstFileName());
  TSidecarReport report;
  // The lambda checks the cells read against the open images before they are accepted.
  const std::optional<TCellsFile> cells = sidecar_->Read(
      [this](const TCellsFile& read, const std::string& name) {
        CheckCellsMatchImages(read, name, ImageWidth(), ImageHeight(), FrameCount(), ChannelNames(Channels()));
      },
      report);
  Report(report);
  // No cells read (nothing found, or a problem already reported) ends here.
  if (!cells) return;
  const std::string path = sidecar_->Place().ReadPath;
  RestoreCells(*cells, path);
  // Read from the user's folder the full path says where; beside the image its name is enough.
  const bool besideImage = path == SidecarBesideImage(FirstFileName());
  pending_.statusTexts.push_back(
      FormatText(kRestoredCellsText, static_cast<int>(cells->Cells.size()),
                 besideImage ? std::filesystem::path(path).filename().string().c_str() : path.c_str()));
}

bool TDocument::MustAskBeforeClosing() const {
  if (!IsOpen()) return false;
  // Asks when results are unexported, or when a save is pending and the last write failed.
  return resultsNotExported_ || (CellsSavePending() && !sidecar_->LastError().empty());
}

std::string TDocument::ClosingQuestionDetails() const {
  if (sidecar_ == nullptr || !sidecar_->Attached()) return {};
  // A pending failed save takes precedence over the results-not-exported details.
  if (sidecar_->Pending() && !sidecar_->LastError().empty())
    return FormatText(kCellsNotSavedDetails, sidecar_->LastError().c_str());
  return kResultsNotExportedDetails;
}

}  // namespace orbelin
