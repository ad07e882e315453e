#pragma once
// The open image set: channels, the frame store, colour slots, display
// options and the cached plane reader. The document (Document.h) owns one
// and is what the window and the command line talk to; the set itself knows
// nothing of cells being drawn, of brackets or of observers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/ChannelInfo.h"
#include "document/ColorSlots.h"
#include "document/Frames.h"
#include "document/ImageFormats.h"
#include "document/ResidentSet.h"

namespace orbelin {

class TDocument;
namespace test {
struct TImageSetAccess;
}

class TImageSet {
public:
  explicit TImageSet(TImageFormats formats = DefaultImageFormats());
  ~TImageSet();
  TImageSet(const TImageSet&) = delete;
  TImageSet& operator=(const TImageSet&) = delete;

  // Replaces the open images by the given files (siblings of a lone channel
  // file included) and shows frame 0. Unreadable files are skipped while
  // others open; when no file is readable, ESciImageReaderError says why for
  // each and the open images stay as they were. When a channel's size
  // differs or a plane cannot be read the set is closed and the error re-raised.
  void OpenFiles(const std::vector<std::string>& paths);
  // Counts channel index of channels in; raises on a size different from the first channel's.
  void AddChannel(const TChannelInfos& channels, int32_t index);
  // Remembers the channel names, then forgets every channel, frame and cell.
  void CloseImages();
  bool IsOpen() const { return channelCount_ > 0; }

  // Clamps index to the frames; false when that is already the current frame.
  bool GoToFrame(int32_t index);
  // Loads the frame's missing raw planes, then frees memory of other frames.
  void PrepareFrame(int32_t frame);
  // Reads one raw plane and counts its histogram. A plane whose data cannot
  // be read raises ESciImageReaderError ("Failed to open file. ..." naming the
  // file, channel and position) and stays empty; other planes are untouched.
  void LoadPlane(int32_t channel, int32_t frame);

  const TChannelInfos& Channels() const { return channels_; }
  int32_t ChannelCount() const { return channelCount_; }
  const TFrames& Frames() const { return frames_; }
  int32_t FrameCount() const { return channels_.FrameCount(); }
  int64_t TotalCellCount() const { return orbelin::TotalCellCount(frames_, FrameCount()); }
  int32_t CurrentFrame() const { return currentFrame_; }
  int32_t ImageWidth() const { return imageWidth_; }
  int32_t ImageHeight() const { return imageHeight_; }
  int32_t DisplayBits() const { return displayBits_; }
  // The first channel's size and pixel size, as the status bar shows them.
  std::string SizeText() const;
  // "Pos: 2 of 5" for the status bar; empty when no frame is shown.
  std::string PositionText() const;
  // The frame menu's item for frame index, e.g. "Position 3 (2 cells selected)".
  std::string FrameMenuCaption(int32_t index) const;

  const TColorSlots& Slots() const { return slots_; }
  // Remembered names per slot and per algorithm, loaded and saved by the settings.
  const std::array<std::string, kColorSlotCount>& LastSlotNames() const { return slots_.LastSlotName; }
  const TAlgorithmNames& LastAlgorithmChannels() const { return lastAlgorithmChannel_; }
  void SetRememberedNames(const std::array<std::string, kColorSlotCount>& slotNames,
                          const TAlgorithmNames& algorithmChannels);
  // The display setters return whether the composite needs drawing again.
  bool SetSlotChannel(TColorSlot slot, int32_t index);
  // Only a slot that shows a channel changes the picture.
  bool SetSlotVisible(TColorSlot slot, bool visible);
  void RememberChannelNames();

  double Contrast() const { return contrast_; }
  bool SetContrast(double fraction);
  bool ForceGray() const { return forceGray_; }
  // Grey forcing shows only when exactly one slot with a channel is visible.
  bool SetForceGray(bool on);
  bool ShowMask() const { return showMask_; }
  bool SetShowMask(bool on);

  // Plain stores of a channel's kind and display table; false when unchanged
  // or out of range. The document adds the rules around them.
  bool SetChannelAlgorithm(int32_t channel, TDetectionAlgorithm algorithm);
  bool SetChannelLut(int32_t channel, TByteDynArray lut);
  // The display background level of a channel in the current frame.
  bool SetChannelBackground(int32_t channel, uint16_t level);

  // Receives the readers' warnings (file name first); may be called from a reader's thread.
  void SetReportSink(TReportSink sink) { report_ = std::move(sink); }

  // Tests and tools replace the resident-memory figure used for trimming.
  void SetResidentSetSource(TResidentSetSource source) { residentSet_ = std::move(source); }

private:
  friend class TDocument;
  friend struct test::TImageSetAccess;
  // The cells and planes, for the document's commands and the analysis it runs.
  TFrames& MutableFrames() { return frames_; }
  TChannelInfos& MutableChannels() { return channels_; }

  TChannelInfos CollectChannels(const std::vector<std::string>& paths);
  void AddChannels(const TChannelInfos& collected);
  void CloseWithoutRemembering();
  void ReadTiffPlane(const TChannelInfo& info, int32_t frame, TWordDynArray& plane);
  void ReadReaderPlane(const TChannelInfo& info, int32_t frame, TWordDynArray& plane);
  void TrimFarFrames(int32_t frame);
  int32_t LargestSampleOfFrame(int32_t frame) const;

  TImageFormats formats_;
  TResidentSetSource residentSet_;
  TChannelInfos channels_;
  int32_t channelCount_ = 0;
  TFrames frames_;
  int32_t imageWidth_ = 0;
  int32_t imageHeight_ = 0;
  int32_t currentFrame_ = -1;
  int32_t displayBits_ = 16;
  TColorSlots slots_;
  TAlgorithmNames lastAlgorithmChannel_;
  double contrast_ = 0.01;
  bool forceGray_ = false;
  bool showMask_ = false;
  TReportSink report_;
  std::unique_ptr<TPlaneReader> planeReader_;
  const TPlaneReaderClass* planeReaderClass_ = nullptr;
  std::string planeReaderFile_;
};

}  // namespace orbelin
