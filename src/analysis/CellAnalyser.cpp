/*
 * Implements TCellAnalyser. AnalyseFrame loads the frame when a loader is given. PreparePlanes
 * then recomputes, in parallel across channels, each processed plane whose smoothing or background
 * radius changed, and sizes the mask planes. The cells due for analysis are measured in parallel,
 * each by MeasureCell on one worker's reusable scratch: the box and mask first, then the nucleus,
 * then every other analysed channel with its cilium length and nucleus relations. Failures are
 * collected per cell and rethrown in cell order on the caller's thread, where the MTOC markers are
 * also placed.
 */
#include "analysis/CellAnalyser.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "analysis/BackgroundSubtraction.h"
#include "analysis/CellMask.h"
#include "analysis/CiliumLength.h"
#include "analysis/DetectionParams.h"
#include "analysis/Mean3x3.h"
#include "analysis/MtocMarker.h"
#include "analysis/NucleusRelations.h"
#include "analysis/ObjectDetection.h"
#include "document/CellData.h"
#include "foundation/Exceptions.h"
#include "foundation/ParallelFor.h"
#include "foundation/PlaneBuffers.h"
#include "numeric/ArrayOps.h"
#include "numeric/Geometry.h"

namespace orbelin {

// Storage of one worker, reused by every cell it analyses in every frame
// analysis; the cell mask only grows.
struct TCellScratch {
  // Filled by RasterizeCellMask over the current cell's box and reused by the next cell of the
  // same worker.
  TByteDynArray CellMask;
  TDetectionWork Detection;
  // One object image per channel, indexed by channel number; resized to the channel count for each
  // cell.
  std::vector<TWordDynArray> ObjectImages;
  TNucleusContext Nucleus;
};

struct TCellAnalysisWork {
  // Grown to the number of parallel workers and kept across frames, so each worker's scratch is
  // allocated once.
  std::vector<std::unique_ptr<TCellScratch>> Workers;
};

namespace {

bool IsAnalysed(TDetectionAlgorithm algorithm) {
  // Values at or past the algorithm count also count as not analysed.
  return algorithm != daNone && static_cast<int>(algorithm) < kDetectionAlgorithmCount;
}

// The outline's bounding rectangle enlarged by 3 pixels and clipped to the image.
TCellBox CellBoxOf(const TPoints& outline, int32_t width, int32_t height) {
  const TRect bounds = PolygonBounds(outline);
  // The 64-bit sums keep ±3 from overflowing near the int32 limits. For example, left 1 and right
  // 50 on a width of 48 give left max(−2,0)=0 and right min(53,48)=48, so the width is 48.
  const int64_t left = std::max<int64_t>(int64_t{bounds.left} - 3, 0);
  const int64_t top = std::max<int64_t>(int64_t{bounds.top} - 3, 0);
  const int64_t right = std::min<int64_t>(int64_t{bounds.right} + 3, width);
  const int64_t bottom = std::min<int64_t>(int64_t{bounds.bottom} + 3, height);
  TCellBox box;
  box.Left = static_cast<int32_t>(std::min<int64_t>(left, width));
  box.Top = static_cast<int32_t>(std::min<int64_t>(top, height));
  box.Width = static_cast<int32_t>(std::max<int64_t>(right - left, 0));
  box.Height = static_cast<int32_t>(std::max<int64_t>(bottom - top, 0));
  // An outline lying wholly outside the image leaves a negative extent, clamped to 0. Then both
  // sides become 0.
  if (box.Width == 0 || box.Height == 0) box.Width = box.Height = 0;
  return box;
}

// Detects and measures every assigned channel of one cell (the nucleus first).
void MeasureCell(const TChannelInfos& channels, const TDetectionParamsTable& params, TFrame& frame, TCellData& cell,
                 TCellScratch& work) {
  // Cleared before measuring, so a cell whose measurement throws is not flagged for the next
  // analysis. Only the cells after it are flagged again.
  cell.NeedsAnalysis = false;
  const int32_t count = channels.Count();
  // Sized for every channel, so per-channel results can be indexed by c.
  cell.ResizeArrays(count);
  if (count == 0) return;
  const TAlgorithmChannels kinds = channels.AlgorithmChannels();

  const TPoints& outline = cell.OutlinePoints();
  TCellContext context;
  // Every channel is taken to share the first channel's size and pixel size.
  context.ImageWidth = channels[0].Width;
  context.ImageHeight = channels[0].Height;
  context.PixelSize = channels[0].PixelSize;
  context.Centre = PolygonCentroidRounded(outline);
  context.Outline = &outline;
  context.Box = CellBoxOf(outline, context.ImageWidth, context.ImageHeight);
  const TCellBox& box = context.Box;
  // Shifts the outline by the box's top-left corner, so the mask's origin is that corner.
  RasterizeCellMask(work.CellMask, box.Width, box.Height, outline, -box.Left, -box.Top);
  context.CellMask = work.CellMask.data();

  work.ObjectImages.resize(static_cast<size_t>(count));
  auto detect = [&](int32_t c) {
    TChannelData& channel = frame.ChannelData[static_cast<size_t>(c)];
    DetectObjects(work.Detection, context, params[channels[c].Algorithm], channel.ProcessedPlane,
                  channel.MaskPlane, work.ObjectImages[static_cast<size_t>(c)], cell, c);
  };

  // A negative value means no channel is assigned to that kind.
  const int32_t nucleus = kinds[daNucleus];
  if (nucleus >= 0) {
    // The nucleus comes first because PrepareNucleus builds the context that RelateToNucleus uses
    // for every other channel of this cell.
    detect(nucleus);
    PrepareNucleus(work.Nucleus, work.ObjectImages[static_cast<size_t>(nucleus)], box,
                   cell.Centroid[static_cast<size_t>(nucleus)]);
  }
  for (int32_t c = 0; c < count; ++c) {
    const TDetectionAlgorithm algorithm = channels[c].Algorithm;
    if (c == nucleus || !IsAnalysed(algorithm)) continue;
    detect(c);
    const TWordDynArray& objects = work.ObjectImages[static_cast<size_t>(c)];
    if (algorithm == daCilium) cell.CiliumLength[static_cast<size_t>(c)] = CiliumLength(objects, box.Width);
    if (nucleus >= 0)
      RelateToNucleus(work.Nucleus, work.ObjectImages[static_cast<size_t>(nucleus)], objects, box, cell, c);
  }
}

// The MTOC marker follows the detected centrosome; without a centrosome channel the cell has none.
void PlaceOrRemoveMarker(const TChannelInfos& channels, TCellData& cell, bool shown) {
  // With no channels, the cell's marker is left as it is.
  if (channels.Count() == 0) return;
  const int32_t centrosome = channels.AlgorithmChannels()[daCentrosome];
  if (centrosome >= 0)
    PlaceMtocMarker(cell, centrosome, shown);
  else
    cell.Shapes().RemoveMarker();
}

}  // namespace

// The shown frame is read through ShownFrame at each analysis, so shownFrame_ plays no part here.
TCellAnalyser::TCellAnalyser(const TFrameAnalysisInput& input)
    : frames_(input.Frames),
      channels_(input.Channels),
      params_(input.Parameters.Detection),
      loadFrame_(input.PrepareFrame),
      currentFrame_(input.ShownFrame),
      work_(std::make_unique<TCellAnalysisWork>()) {}

// Runs with kDefaultDetectionParams. currentFrame_ stays empty, so shownFrame_ decides, and it is
// −1 until SetShownFrame.
TCellAnalyser::TCellAnalyser(TFrames& frames, const TChannelInfos& channels,
                             std::function<void(int32_t frame)> loadFrame)
    : frames_(frames),
      channels_(channels),
      params_(kDefaultDetectionParams),
      loadFrame_(std::move(loadFrame)),
      work_(std::make_unique<TCellAnalysisWork>()) {}

TCellAnalyser::~TCellAnalyser() = default;

bool TCellAnalyser::AnalyseFrame(int32_t frame, bool force) {
  // An out-of-range frame returns false and changes nothing.
  if (frame < 0 || static_cast<size_t>(frame) >= frames_.size()) return false;
  TFrame& data = frames_[static_cast<size_t>(frame)];
  // A frame without cells is marked analysed but returns false, because nothing was measured.
  if (data.Cells.empty()) {
    data.Analysed = true;
    return false;
  }
  if (loadFrame_) loadFrame_(frame);
  // force does not recompute cached planes; it zeroes the mask planes and makes every cell due.
  PreparePlanes(data, force);
  const int32_t shown = currentFrame_ ? currentFrame_() : shownFrame_;
  std::vector<TCellData*> due;
  for (auto& cell : data.Cells)
    if (cell->NeedsAnalysis || force) due.push_back(cell.get());
  // Cells are measured independently of each other, so the cores share them
  // out; the markers, which may join the view, are placed here afterwards in
  // drawing order. A cell that fails stops there, as a plain loop would: the
  // cells after it are left for the next analysis.
  std::vector<std::unique_ptr<TCellScratch>>& workers = work_->Workers;
  while (workers.size() < ParallelWorkers(due.size())) workers.push_back(std::make_unique<TCellScratch>());
  // Each slot is written only by the task of its own cell.
  std::vector<std::exception_ptr> failures(due.size());
  // The worker index picks that worker's scratch, so the same storage serves that worker's cells
  // one after another.
  ForEachInParallel(due.size(), [&](size_t i, size_t worker) {
    try {
      MeasureCell(channels_, params_, data, *due[i], *workers[worker]);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  });
  // Walks the cells in order. Cells before the first failure get their markers; the failing cell
  // and every later one get none.
  for (size_t i = 0; i < due.size(); ++i) {
    if (failures[i]) {
      // For example, with 5 due cells and the third failing, cells 4 and 5 are flagged again even
      // if their measurement finished.
      for (size_t later = i + 1; later < due.size(); ++later) due[later]->NeedsAnalysis = true;
      std::rethrow_exception(failures[i]);
    }
    PlaceOrRemoveMarker(channels_, *due[i], frame == shown);
  }
  // Reached only when every due cell succeeded.
  data.Analysed = true;
  return true;
}

void TCellAnalyser::PreparePlanes(TFrame& frame, bool force) {
  const int32_t count = channels_.Count();
  // ChannelData only grows; entries beyond the channel count are kept.
  if (frame.ChannelData.size() < static_cast<size_t>(count)) {
    const size_t first = frame.ChannelData.size();
    frame.ChannelData.resize(static_cast<size_t>(count));
    for (size_t i = first; i < frame.ChannelData.size(); ++i) frame.ChannelData[i].Initialise();
  }
  if (count == 0) return;
  const int32_t width = channels_[0].Width, height = channels_[0].Height;
  const double pixelSize = channels_[0].PixelSize;
  // One bit per pixel, with each row padded to whole 16-bit words. For example, width 100 and
  // height 10 give (100+15)/16 = 7 words per row, 70 words in all.
  const size_t maskWords =
      (static_cast<size_t>(std::max(width, 0)) + 15) / 16 * static_cast<size_t>(std::max(height, 0));
  std::vector<int32_t> stale;
  for (int32_t c = 0; c < count; ++c) {
    TChannelData& channel = frame.ChannelData[static_cast<size_t>(c)];
    const TDetectionAlgorithm algorithm = channels_[c].Algorithm;
    // Unassigned channels drop their processed and mask planes.
    if (!IsAnalysed(algorithm)) {
      channel.ProcessedPlane.clear();
      channel.MaskPlane.clear();
      continue;
    }
    const TDetectionParams& params = params_[algorithm];
    const uint8_t smooth = params.Smooth ? 1 : 0;
    // A cached plane is reused only when it was made with the same smoothing flag and background
    // radius.
    if (channel.ProcessedPlane.empty() || channel.SmoothingUsed != smooth ||
        channel.BackgroundRadiusUsed != BackgroundRadius(params, pixelSize)) {
      // Size errors are thrown here on the caller's thread, before any parallel work starts.
      if (width <= 0 || height <= 0 ||
          channel.RawPlane.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        RaiseError<EMathError>("Arrays have different sizes.");
      stale.push_back(c);
    }
  }
  // Smoothing and background subtraction are the heavy part, the same for
  // every channel and independent between them: the cores share them out.
  ForEachInParallel(stale.size(), [&](size_t i, size_t) {
    const int32_t c = stale[i];
    TChannelData& channel = frame.ChannelData[static_cast<size_t>(c)];
    const TDetectionParams& params = params_[channels_[c].Algorithm];
    const int32_t radius = BackgroundRadius(params, pixelSize);
    // Each task writes only its own channel's data, so channels can be prepared at the same time.
    channel.SmoothingUsed = params.Smooth ? 1 : 0;
    channel.BackgroundRadiusUsed = radius;
    // Both ways below overwrite every sample: kept storage will do.
    TPlaneBuffers::Shared().Take(channel.ProcessedPlane, channel.RawPlane.size());
    // Smoothing happens only together with background subtraction. With Smooth set and
    // BackgroundSize 0 the plane is a plain copy, yet SmoothingUsed still records 1.
    if (params.BackgroundSize > 0 && params.Smooth)
      Mean3x3(channel.ProcessedPlane, channel.RawPlane, width, height);
    else
      AssignCopy(channel.ProcessedPlane, channel.RawPlane);
    if (params.BackgroundSize > 0) SubtractBackground(channel.ProcessedPlane, width, height, radius);
  });
  for (int32_t c = 0; c < count; ++c) {
    if (!IsAnalysed(channels_[c].Algorithm)) continue;
    TChannelData& channel = frame.ChannelData[static_cast<size_t>(c)];
    // resize keeps the existing words and zeroes only the new ones, so without force the earlier
    // mask bits stay.
    channel.MaskPlane.resize(maskWords, 0);
    if (force) FillWords(channel.MaskPlane, 0);
  }
}

}  // namespace orbelin
