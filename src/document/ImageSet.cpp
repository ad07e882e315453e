#include "document/ImageSet.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "document/ChannelFiles.h"
#include "document/Contrast.h"
#include "foundation/Exceptions.h"
#include "foundation/ParallelFor.h"
#include "foundation/PlaneBuffers.h"
#include "numeric/Histogram.h"

namespace orbelin {

namespace {

// Memory is short: the storage goes back to the system.
void FreePlane(TWordDynArray& plane) { TWordDynArray().swap(plane); }

// The plane is no longer needed here: its storage serves the next plane of its size.
void RecyclePlane(TWordDynArray& plane) { TPlaneBuffers::Shared().Give(plane); }

void CountHistogram(TChannelData& data) {
  // One plain pass: on a busy machine a second thread for it waits longer than it saves.
  THistogram& bins = data.Histogram.Cleared();
  AddToHistogram(bins, data.RawPlane);
  const THistogramRange range = HistogramRange(bins);
  data.MinValue = range.min;
  data.MaxValue = range.max;
}

// The frames are the file's positions; both are counted from 1 for the user.
[[noreturn]] void RaisePlaneUnreadable(const TChannelInfo& info, int32_t frame) {
  const std::string channel =
      info.Name.empty() ? FormatText("%d", info.Index + 1) : FormatText("%d (%s)", info.Index + 1, info.Name.c_str());
  RaiseErrorFmt<ESciImageReaderError>(
      "Failed to open file. The plane of channel %s at position %d of \"%s\" cannot be read.", channel.c_str(),
      frame + 1, info.FileName.c_str());
}

int32_t BitsForLargestSample(int32_t largest) {
  if (largest < 256) return 8;
  if (largest < 1024) return 10;
  if (largest < 4096) return 12;
  if (largest < 16384) return 14;
  return 16;
}

}  // namespace

TImageSet::TImageSet(TImageFormats formats) : formats_(std::move(formats)), residentSet_(ResidentSetBytes) {}

TImageSet::~TImageSet() = default;

void TImageSet::OpenFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // The files are described before anything is closed, so that a list of
  // unreadable files leaves the open images alone.
  TChannelInfos collected = CollectChannels(paths);
  if (IsOpen()) {
    RememberChannelNames();
    CloseWithoutRemembering();
  }
  AssignColorSlots(slots_, collected);
  AssignAlgorithms(collected, slots_, lastAlgorithmChannel_);

  // A size mismatch or an unreadable plane must not leave half an image set.
  try {
    AddChannels(collected);
  } catch (...) {
    CloseWithoutRemembering();
    throw;
  }
}

TChannelInfos TImageSet::CollectChannels(const std::vector<std::string>& paths) {
  TChannelInfos collected;
  std::string problems;
  for (const auto& path : paths) {
    TChannelInfos channels;
    std::string problem;
    if (ReadChannelsOfFile(path, formats_, channels, &problem, report_)) {
      collected.AddAll(channels);
      continue;
    }
    if (!problems.empty()) problems += "\n";
    // Reader messages mostly name the file already.
    problems += problem.find(path) == std::string::npos ? path + ": " + problem : problem;
  }
  if (collected.Count() == 1) {
    for (const auto& sibling : SiblingChannelFiles(paths.front())) {
      TChannelInfos channels;
      if (ReadChannelsOfFile(sibling, formats_, channels, nullptr, report_)) collected.AddAll(channels);
    }
  }
  if (collected.Count() == 0) RaiseError<ESciImageReaderError>(problems);
  return collected;
}

void TImageSet::AddChannels(const TChannelInfos& collected) {
  for (int32_t i = 0; i < collected.Count(); ++i) AddChannel(collected, i);
  if (channelCount_ < 1) return;
  channels_ = collected;
  slots_.SlotVisible.fill(true);
  showMask_ = false;

  int32_t bits = 0;
  for (const auto& channel : channels_) bits = std::max(bits, channel.SignificantBits);
  if (bits == 0) {
    // Frame 0 is shown next anyway; its planes tell how many bits the samples use.
    if (FrameCount() > 0) PrepareFrame(0);
    bits = BitsForLargestSample(LargestSampleOfFrame(0));
  }
  displayBits_ = bits;
  GoToFrame(currentFrame_);
}

void TImageSet::AddChannel(const TChannelInfos& channels, int32_t index) {
  const TChannelInfo& channel = channels[index];
  if (channel.FileName.empty()) return;
  if (channelCount_ == 0) {
    imageWidth_ = channel.Width;
    imageHeight_ = channel.Height;
  } else if (channel.Width != imageWidth_ || channel.Height != imageHeight_) {
    RaiseError<Exception>("Error: Image must have the same dimension.");
  }
  ++channelCount_;
  SetFrameCount(frames_, channels, channels.FrameCount());
}

void TImageSet::CloseImages() {
  RememberChannelNames();
  CloseWithoutRemembering();
}

void TImageSet::CloseWithoutRemembering() {
  // The next file of the same size reads and analyses into this storage.
  for (auto& frame : frames_)
    for (auto& data : frame.ChannelData) {
      RecyclePlane(data.RawPlane);
      RecyclePlane(data.ProcessedPlane);
    }
  planeReader_.reset();
  planeReaderClass_ = nullptr;
  planeReaderFile_.clear();
  channelCount_ = 0;
  channels_.Clear();
  SetFrameCount(frames_, channels_, 0);
  imageWidth_ = 0;
  imageHeight_ = 0;
  currentFrame_ = -1;
}

bool TImageSet::GoToFrame(int32_t index) {
  const int32_t frameCount = FrameCount();
  if (index < 0) index = 0;
  if (index >= frameCount) index = frameCount - 1;
  if (index == currentFrame_) return false;
  currentFrame_ = index;
  PrepareFrame(currentFrame_);
  return true;
}

void TImageSet::PrepareFrame(int32_t frame) {
  if (frame >= 0 && frame < static_cast<int32_t>(frames_.size())) {
    TFrame& prepared = frames_[static_cast<size_t>(frame)];
    const int32_t channels = std::min(channelCount_, static_cast<int32_t>(prepared.ChannelData.size()));
    std::vector<int32_t> fromFiles, fromReader;
    for (int32_t c = 0; c < channels; ++c) {
      TChannelData& data = prepared.ChannelData[static_cast<size_t>(c)];
      if (data.RawPlane.empty())
        (channels_[c].ReaderClass == nullptr ? fromFiles : fromReader).push_back(c);
      else if (!data.Histogram.HasBins())
        CountHistogram(data);  // the histogram window reads it
    }
    // Planes the TIFF function reads come from files of their own: the cores
    // read and count them side by side. The others share the one cached
    // reader and come one after another.
    ForEachInParallel(fromFiles.size(), [&](size_t i, size_t) { LoadPlane(fromFiles[i], frame); });
    for (int32_t c : fromReader) LoadPlane(c, frame);
  }
  for (auto& each : frames_) {
    if (!each.Cells.empty()) continue;
    for (auto& data : each.ChannelData) {
      RecyclePlane(data.ProcessedPlane);
      RecyclePlane(data.MaskPlane);
    }
  }
  TrimFarFrames(frame);
}

void TImageSet::TrimFarFrames(int32_t frame) {
  // Kept storage and derived planes go first, then raw planes with their
  // histograms (both made again on demand), then masks; neighbours of the
  // requested and the current frame are always kept.
  TWordDynArray TChannelData::*const order[] = {&TChannelData::ProcessedPlane, &TChannelData::RawPlane,
                                                &TChannelData::MaskPlane};
  for (auto plane : order) {
    if (residentSet_() <= kWorkingSetLimit) return;
    if (plane == &TChannelData::ProcessedPlane) TPlaneBuffers::Shared().Release();
    for (size_t a = 0; a < frames_.size(); ++a) {
      const int64_t index = static_cast<int64_t>(a);
      if (std::llabs(index - frame) < 2 || std::llabs(index - currentFrame_) < 2) continue;
      for (auto& data : frames_[a].ChannelData) {
        FreePlane(data.*plane);
        if (plane == &TChannelData::RawPlane) data.Histogram.Release();
      }
    }
  }
}

void TImageSet::LoadPlane(int32_t channel, int32_t frame) {
  if (channel < 0 || channel >= channels_.Count() || frame < 0 || frame >= static_cast<int32_t>(frames_.size()))
    RaiseErrorFmt<EArgumentOutOfRange>("Out of range: plane %d of frame %d does not exist.", channel, frame);
  TChannelData& data = frames_[static_cast<size_t>(frame)].ChannelData.at(static_cast<size_t>(channel));
  const TChannelInfo& info = channels_[channel];
  const size_t samples = static_cast<size_t>(imageWidth_) * static_cast<size_t>(imageHeight_);
  // Storage of a freed plane of this size spares the TIFF reader fresh pages
  // (it clears the plane before filling it; a reader class might fill only
  // part of a plane and count on the rest being zeros, so it gets none).
  if (data.RawPlane.empty() && info.ReaderClass == nullptr) TPlaneBuffers::Shared().Reuse(data.RawPlane, samples);
  try {
    if (info.ReaderClass == nullptr)
      ReadTiffPlane(info, frame, data.RawPlane);
    else
      ReadReaderPlane(info, frame, data.RawPlane);
  } catch (...) {
    // Whatever the reader left is no plane: the next preparation reads it again.
    FreePlane(data.RawPlane);
    data.Histogram.Release();
    throw;
  }
  // Every later pass walks width × height samples, whatever the file delivered.
  data.RawPlane.resize(samples, 0);
  CountHistogram(data);
  data.Background = 0;
}

void TImageSet::ReadTiffPlane(const TChannelInfo& info, int32_t frame, TWordDynArray& plane) {
  int32_t width = 0, height = 0, planes = 0;
  double pixelSize = 0;
  if (!formats_.ReadTiff || !formats_.ReadTiff(info.FileName, frame, plane, width, height, planes, pixelSize)) {
    FreePlane(plane);
    RaisePlaneUnreadable(info, frame);
  }
}

void TImageSet::ReadReaderPlane(const TChannelInfo& info, int32_t frame, TWordDynArray& plane) {
  if (!planeReader_ || planeReaderClass_ != info.ReaderClass) {
    planeReader_.reset();
    planeReaderFile_.clear();
    planeReaderClass_ = nullptr;
    planeReader_ = info.ReaderClass->Create();
    planeReaderClass_ = info.ReaderClass;
  }
  if (planeReaderFile_ != info.FileName) {
    planeReaderFile_.clear();
    if (report_) {
      planeReader_->SetReportSink(
          [report = report_, file = info.FileName](const std::string& text) { report(FileReport(file, text)); });
    }
    planeReader_->Open(info.FileName);
    planeReaderFile_ = info.FileName;
  }
  if (!planeReader_->ReadPlane(frame, info.Index, plane)) {
    FreePlane(plane);
    RaisePlaneUnreadable(info, frame);
  }
}

int32_t TImageSet::LargestSampleOfFrame(int32_t frame) const {
  if (frame < 0 || frame >= static_cast<int32_t>(frames_.size())) return 0;
  int32_t largest = 0;
  for (const auto& data : frames_[static_cast<size_t>(frame)].ChannelData)
    if (!data.RawPlane.empty()) largest = std::max<int32_t>(largest, data.MaxValue);
  return largest;
}

std::string TImageSet::SizeText() const {
  if (channels_.Count() == 0) return {};
  const TChannelInfo& first = channels_[0];
  std::string text = FormatText("%d \xC3\x97 %d", first.Width, first.Height);
  if (first.PixelSize != 0) text += FormatText("; %6.4f \xC2\xB5m/px", first.PixelSize * 1000000.0);
  return text;
}

std::string TImageSet::PositionText() const {
  if (currentFrame_ < 0) return {};
  return FormatText("Pos: %d of %d", currentFrame_ + 1, FrameCount());
}

std::string TImageSet::FrameMenuCaption(int32_t index) const {
  const size_t cells =
      index >= 0 && index < static_cast<int32_t>(frames_.size()) ? frames_[static_cast<size_t>(index)].Cells.size() : 0;
  const std::string selected = FormatText("(%d cells selected)", static_cast<int>(cells));
  return FormatText("Position %d %s", index + 1, selected.c_str());
}

bool TImageSet::SetSlotChannel(TColorSlot slot, int32_t index) {
  if (index < 0) index = -1;
  if (index == slots_.SlotChannel[slot] || index >= channels_.Count()) return false;
  slots_.SlotChannel[slot] = index;
  return true;
}

bool TImageSet::SetSlotVisible(TColorSlot slot, bool visible) {
  if (slots_.SlotVisible[slot] == visible) return false;
  slots_.SlotVisible[slot] = visible;
  return slots_.SlotChannel[slot] >= 0;
}

void TImageSet::RememberChannelNames() {
  if (IsOpen()) orbelin::RememberChannelNames(slots_, lastAlgorithmChannel_, channels_);
}

void TImageSet::SetRememberedNames(const std::array<std::string, kColorSlotCount>& slotNames,
                                   const TAlgorithmNames& algorithmChannels) {
  slots_.LastSlotName = slotNames;
  lastAlgorithmChannel_ = algorithmChannels;
}

bool TImageSet::SetChannelAlgorithm(int32_t channel, TDetectionAlgorithm algorithm) {
  if (channel < 0 || channel >= channels_.Count() || channels_.Algorithm(channel) == algorithm) return false;
  channels_.SetAlgorithm(channel, algorithm);
  return true;
}

bool TImageSet::SetChannelLut(int32_t channel, TByteDynArray lut) {
  if (channel < 0 || channel >= channels_.Count() || channels_[channel].Lut == lut) return false;
  channels_[channel].Lut = std::move(lut);
  return true;
}

bool TImageSet::SetChannelBackground(int32_t channel, uint16_t level) {
  if (currentFrame_ < 0 || currentFrame_ >= static_cast<int32_t>(frames_.size())) return false;
  auto& data = frames_[static_cast<size_t>(currentFrame_)].ChannelData;
  if (channel < 0 || channel >= static_cast<int32_t>(data.size()) ||
      data[static_cast<size_t>(channel)].Background == level)
    return false;
  data[static_cast<size_t>(channel)].Background = level;
  return true;
}

bool TImageSet::SetContrast(double fraction) {
  fraction = ClampContrast(fraction);
  if (fraction == contrast_) return false;
  contrast_ = fraction;
  return true;
}

bool TImageSet::SetForceGray(bool on) {
  if (forceGray_ == on) return false;
  forceGray_ = on;
  int visibleSlots = 0;
  for (size_t s = 0; s < kColorSlotCount; ++s)
    if (slots_.SlotChannel[s] >= 0 && slots_.SlotVisible[s]) ++visibleSlots;
  return visibleSlots == 1;
}

bool TImageSet::SetShowMask(bool on) {
  if (showMask_ == on) return false;
  showMask_ = on;
  return true;
}

}  // namespace orbelin
