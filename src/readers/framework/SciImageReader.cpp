/*
 * Implements the part every reader shares. Open runs the subclass's ReadHeader, fills in what the
 * header left unset (image count, time interval, plane spacing, sample widths) and checks that
 * there is one image info per image. ReadImage turns an image index into a channel and that
 * channel's group. It tries the subclass's ReadImageDirect; otherwise it reads the stored bytes
 * through ReadImageData, takes out one component when the group has several, and widens the
 * samples to 16 bits. BeginRead and EndRead count running reads under the object lock, and Close
 * waits for that count to reach zero before it clears the state. The two scratch buffers are
 * shared by all reads and guarded by their own mutex.
 */
#include "readers/framework/SciImageReader.h"

#include <filesystem>

#include "foundation/Exceptions.h"
#include "foundation/FileReadProblem.h"
#include "foundation/Logger.h"

namespace orbelin {

TSciImageReader::TSciImageReader() = default;

TSciImageReader::~TSciImageReader() {
  try {
    // This still waits for any running reads, so a reader destroyed during a read blocks here
    // until the read ends.
    TSciImageReader::Close();
  } catch (...) {
    // Nothing is left to tell; a destructor must not throw.
  }
}

int TSciImageReader::ReadersActive() const {
  std::lock_guard guard(*this);
  return readersActive_;
}

// Reopening a reader first waits for its reads and clears the previous file's state.
void TSciImageReader::PrepareOpen(const std::string& /*fileName*/) { Close(); }

void TSciImageReader::Report(const std::string& text) {
  Log(text);
  if (OnReport) OnReport(text);
}

void TSciImageReader::Open(const std::string& fileName) {
  PrepareOpen(fileName);
  lastError_ = 0;
  // This reader's own last step; other threads log meanwhile.
  std::string step;
  const TBreadcrumbScope breadcrumbScope(step);
  Log("");
  try {
    std::error_code error;
    // Only a missing path is caught here; other status errors give file_type::none and go on to
    // the readability check.
    if (std::filesystem::status(fileName, error).type() == std::filesystem::file_type::not_found) {
      // The code is set before raising so that the catch block below can restore it after Close
      // resets it.
      lastError_ = kReadHeaderFileMissing;
      RaiseErrorFmt<ESciImageReaderError>("File (%s) doesn't exists.", fileName.c_str());
    }
    // A folder or a file without read permission is no format problem: say so, not which step failed.
    if (const std::string unreadable = DescribeUnreadableFile(fileName); !unreadable.empty()) {
      lastError_ = kReadHeaderFileMissing;
      RaiseError<ESciImageReaderError>(unreadable);
    }
    // Origins start at 0 and sizes at 1, so a dimension the header never sets counts once in the
    // image count.
    stackInfo_.Origins.fill(0);
    stackInfo_.Sizes.fill(1);

    const int code = ReadHeader(fileName, stackInfo_, imageInfos_);
    lastError_ = code;
    bool consistent = false;
    if (code == kReadHeaderSuccess) {
      fileName_ = fileName;
      Log("Cannot calculate Time Interval or Plane Space.");
      // Sizes below 1 are raised to 1. The product of all 16 sizes is the image count; for
      // example, 10 time points and 3 channels with the rest at 1 give 30. Once the product passes
      // INT32_MAX it becomes 0 and stays 0, which fails the consistency check below.
      int64_t product = 1;
      for (int32_t& size : stackInfo_.Sizes) {
        if (size < 1) size = 1;
        product = product * size;
        if (product > INT32_MAX) product = 0;  // an image count that does not fit is no stack
      }
      stackInfo_.ImageCount = static_cast<int32_t>(product);
      const int times = stackInfo_.Sizes[dimTime];
      // A non-positive or NaN interval is replaced by the span from the first to the last time
      // stamp over times − 1 gaps; for example, stamps from 0 to 2 days over 5 time points give
      // 0.5. Fewer than two time points, or no stamps, give 0.
      if (!(stackInfo_.TimeInterval > 0)) {
        const auto& stamps = stackInfo_.TimeStamps;
        stackInfo_.TimeInterval = times < 2 || stamps.empty() ? 0 : (stamps.back() - stamps.front()) / (times - 1);
      }
      const int planes = stackInfo_.Sizes[dimPlane];
      // Plane spacing is derived the same way from the first and last plane positions over planes
      // − 1 gaps.
      if (!(stackInfo_.PlaneSpacing > 0)) {
        const auto& positions = stackInfo_.PlanePositions;
        stackInfo_.PlaneSpacing =
            planes < 2 || positions.empty() ? 0 : (positions.back() - positions.front()) / (planes - 1);
      }
      // The subclass must supply exactly one image info per image. A mismatch, or an image count
      // of 0, fails the open with kReadHeaderInconsistent.
      consistent = stackInfo_.ImageCount != 0 && imageInfos_.size() == static_cast<size_t>(stackInfo_.ImageCount);
      if (!consistent) lastError_ = kReadHeaderInconsistent;
    }
    if (code != kReadHeaderSuccess || !consistent) {
      // A failed header and an inconsistent stack both end here; `step` gives the last step this
      // reader logged.
      RaiseErrorFmt<ESciImageReaderError>("Invalid format. Cannot open file (%s). (%s)", fileName.c_str(),
                                          step.c_str());
    }

    Log("Cannot calculate Pixel bit sizes.");
    // Missing widths are derived: bits from the pixel type's byte width (ptUInt16 gives 16), bytes
    // by rounding the bits up (12 bits give 2), and the pixel count from width × height, which
    // becomes 0 when it is not positive or exceeds INT32_MAX.
    for (TImageInfo& info : imageInfos_) {
      if (info.BitsPerSample == 0) info.BitsPerSample = 8 * PixelTypeBytes(info.PixelType);
      if (info.BytesPerSample == 0) info.BytesPerSample = (info.BitsPerSample + 7) / 8;
      if (info.PixelCount == 0) {
        const int64_t count = int64_t{info.Width} * info.Height;
        info.PixelCount = count > 0 && count <= INT32_MAX ? static_cast<int32_t>(count) : 0;
      }
    }
    opened_ = true;
    lastError_ = 0;
    // The consistency check guarantees at least one info here; the Width, Height and similar
    // accessors report this first image's values.
    imageInfo_ = imageInfos_[0];
    Log("Cannot scale down.");
    Log("Cannot handle event.");
    // This must follow opened_ = true, because Changed raises on a closed reader. It derives the
    // current image from the coordinate, which Close left at all zeros.
    Changed();
    Log("Succeeded.");
  } catch (...) {
    // Close clears lastError_, so the failure code is saved and restored around it before the
    // exception passes on.
    const int code = lastError_;
    Close();
    lastError_ = code;
    throw;
  }
}

void TSciImageReader::Close() {
  {
    // Running reads finish first. The lock is kept from the wake-up on, so no
    // read can start before the state is cleared.
    std::unique_lock<const TSciImageReader> guard(*this);
    readsFinished_.wait(guard, [this] { return readersActive_ == 0; });
    imageInfo_ = TImageInfo{};
    stackInfo_ = TStackInfo{};
    fileName_.clear();
    imageInfos_.clear();
    imageInfos_.shrink_to_fit();
    opened_ = false;
    lastError_ = 0;
    currentImage_ = 0;
    coordinate_.fill(0);
  }
  // Not under the object lock: a read takes that lock while it holds the scratch one.
  std::lock_guard<std::mutex> scratch(scratchMutex_);
  // Each buffer is swapped with an empty array, so its memory goes away with the temporary instead
  // of staying allocated.
  TByteDynArray().swap(storedBytes_);
  TByteDynArray().swap(componentBytes_);
}

void TSciImageReader::SetDimension(int dimension, int value, const char* rangeMessage) {
  // A closed reader ignores the call. The range uses the dimension's current size, so with 3
  // planes SetPlane(3) raises.
  if (!opened_) return;
  if (value < 0 || value >= stackInfo_.Sizes[dimension]) RaiseErrorFmt<ESciImageReaderError>(rangeMessage, value);
  // An unchanged value fires no OnChange.
  if (coordinate_[dimension] == value) return;
  std::lock_guard guard(*this);
  coordinate_[dimension] = value;
  Changed();
}

void TSciImageReader::SetTimePoint(int value) {
  SetDimension(dimTime, value, "Index of time point (%d) out of range.");
}
void TSciImageReader::SetPosition(int value) {
  SetDimension(dimPosition, value, "Index of position (%d) out of range.");
}
void TSciImageReader::SetPlane(int value) { SetDimension(dimPlane, value, "Index of plane (%d) out of range."); }
void TSciImageReader::SetChannel(int value) { SetDimension(dimChannel, value, "Index of channel (%d) out of range."); }

void TSciImageReader::Changed() {
  if (!opened_) RaiseError<ESciImageReaderError>("No Image file is opened.");
  // currentImage_ follows every coordinate change, and DoChange lets OnChange see the new index.
  currentImage_ = ImageIndexOf(coordinate_);
  DoChange();
}

void TSciImageReader::DoChange() {
  if (OnChange) OnChange(*this);
}

int TSciImageReader::ImageIndexOf(const TCoordinate& coordinate) const {
  int64_t index = coordinate[0];
  // Slot 15 (the channel) varies fastest and Sizes[0] is never used. With 4 time points, 3 planes
  // and 2 channels, the coordinate time 1, plane 2, channel 1 gives (1·3 + 2)·2 + 1 = 11.
  for (int i = 1; i < kDimensionCount; ++i) index = index * stackInfo_.Sizes[i] + coordinate[i];
  return static_cast<int>(index);
}

void TSciImageReader::ExtractComponent(const TByteDynArray& data, int pixelType, int rowBytes, int count, int component,
                                       TByteDynArray& dest) const {
  ExtractSamples(data, pixelType, rowBytes, count, component, dest);
}

void TSciImageReader::BeginRead() {
  std::lock_guard guard(*this);
  // The count is kept under the object lock, so Close, which waits under the same lock, sees every
  // read that has begun.
  ++readersActive_;
}

void TSciImageReader::EndRead() {
  // Notified under the lock: a Close in the destructor may free the reader as soon as it is released.
  std::lock_guard guard(*this);
  // The count never drops below zero, even for an unmatched call; reaching zero wakes a waiting
  // Close.
  if (readersActive_ > 0) --readersActive_;
  if (readersActive_ == 0) readsFinished_.notify_all();
}

bool TSciImageReader::ReadImage(int index, TWordDynArray& plane) {
  BeginRead();
  // The bracket ends the read on every return path, including the early returns below.
  struct TReadBracket {
    TSciImageReader& reader;
    ~TReadBracket() { reader.EndRead(); }
  } bracket{*this};

  // An index outside the stack has no image info to read from.
  if (!opened_ || index < 0 || static_cast<size_t>(index) >= imageInfos_.size()) return false;
  const TImageInfo& info = imageInfos_[index];
  // The channel is the index modulo the channel count, matching the channel's place as the fastest
  // dimension; for example, image 11 with 2 channels is channel 1. A channel count of 0 counts as
  // 1.
  const int channels = ChannelCount() > 0 ? ChannelCount() : 1;
  const int channel = index % channels;
  int first = channel, count = 1;
  // A channel in a valid group is read as component channel − First of the group's Count; for
  // example, channel 5 in a group of 3 starting at 3 is component 2 of 3. A channel without a
  // valid group is read alone.
  if (static_cast<size_t>(channel) < stackInfo_.ChannelGroupOf.size()) {
    const uint32_t group = stackInfo_.ChannelGroupOf[channel];
    if (group < stackInfo_.ChannelGroups.size()) {
      first = stackInfo_.ChannelGroups[group].First;
      count = stackInfo_.ChannelGroups[group].Count;
    }
  }
  try {
    // An exception from a subclass's direct read counts as a failed read; dtNotHandled goes on to
    // the stored-byte path.
    const TDirectRead direct = ReadImageDirect(index, channel - first, count, plane);
    if (direct != dtNotHandled) return direct == dtRead;
  } catch (const std::exception&) {
    return false;
  }
  // From here on the shared scratch buffers are in use, so concurrent reads through this path run
  // one at a time.
  std::lock_guard<std::mutex> scratch(scratchMutex_);
  try {
    if (!ReadImageData(index, storedBytes_)) return false;
  } catch (const std::exception&) {
    return false;
  }
  // Only a group of several channels needs de-interleaving; a RowBytes of 0 means the rows are
  // packed.
  if (count > 1) {
    ExtractComponent(storedBytes_, info.PixelType, info.RowBytes, count, channel - first, componentBytes_);
    ConvertTo16(componentBytes_, info.PixelType, plane);
  } else {
    ConvertTo16(storedBytes_, info.PixelType, plane);
  }
  return true;
}

TSciImageReader::TDirectRead TSciImageReader::ReadImageDirect(int /*index*/, int /*component*/, int /*components*/,
                                                              TWordDynArray& /*plane*/) {
  return dtNotHandled;
}

bool TSciImageReader::ReadCurrentImage(TWordDynArray& plane) {
  // This call also counts as a read, so Close cannot clear the state between reading currentImage_
  // here and ReadImage counting its own read.
  BeginRead();
  struct TReadBracket {
    TSciImageReader& reader;
    ~TReadBracket() { reader.EndRead(); }
  } bracket{*this};
  return ReadImage(currentImage_, plane);
}

}  // namespace orbelin
