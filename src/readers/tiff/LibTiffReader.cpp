/*
 * Reads TIFF files through libtiff as stacks of positions × channels. ReadHeader checks the
 * signature, opens a TLibTiffHandle, and lists every directory. It rejects a first page the reader
 * cannot deliver, then lays out the pages from the first directory's description and ImageJ
 * tables. DescribeStack turns that layout into the stack and one TImageInfo per plane, each naming
 * its page and sample. ReadImageData and ReadImageDirect later decode one plane by that page and
 * sample under handleMutex_, converting samples to the stack's unsigned or float types, and Close
 * drops the handle, pages and layout.
 */
#include "readers/tiff/LibTiffReader.h"

#include <tiffio.h>

#include <bit>
#include <cfloat>
#include <cstring>

#include "foundation/Exceptions.h"
#include "foundation/Logger.h"
#include "readers/framework/ChannelGroups.h"
#include "readers/tiff/LibTiffHandle.h"

namespace orbelin {

namespace {

// The channel name a file name gives, as for grey TIFF stacks: the upper-cased
// text after the last "-" before the extension ("cell-g.tif" gives "G").
std::string SuffixOfPath(const std::string& path) {
  // A dot at position 0 is not taken as an extension. A hyphen at position 0, or no hyphen, gives
  // no name, and "a-b-rfp" gives "RFP".
  const size_t dot = path.rfind('.');
  const std::string body = dot != std::string::npos && dot > 0 ? path.substr(0, dot) : path;
  const size_t hyphen = body.rfind('-');
  if (hyphen == std::string::npos || hyphen == 0) return {};
  std::string suffix = body.substr(hyphen + 1);
  for (char& letter : suffix)
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return suffix;
}

uint8_t PixelTypeOf(const TTiffPage& page) {
  if (page.SampleFormat == SAMPLEFORMAT_IEEEFP) return ptFloat32;  // doubles are narrowed on reading
  // Any other integer width maps to 32-bit; UnsupportedPageLayout admits only 8, 16 and 32.
  return page.BitsPerSample == 8 ? ptUInt8 : page.BitsPerSample == 16 ? ptUInt16 : ptUInt32;
}

// Signed samples move to the unsigned range with their order kept, as the
// TIFF/STK function does; doubles become floats (the plane is stretched anyway).
void ToStackSamples(const TTiffPage& page, TByteDynArray& data) {
  // Samples are in host order, as ReadTiffPageSamples delivers them.
  const size_t count = data.size() / page.BytesPerSample();
  if (page.SampleFormat == SAMPLEFORMAT_INT) {
    if (page.BitsPerSample == 8) {
      // Flipping the top bit moves signed values to unsigned while keeping their order: −128
      // (0x80) becomes 0, −1 (0xFF) becomes 127, and 127 becomes 255.
      for (uint8_t& sample : data) sample ^= 0x80;
    } else if (page.BitsPerSample == 16) {
      // The top byte of a host-order sample is the last one on little-endian hosts and the first
      // one on big-endian hosts.
      for (size_t i = 0; i < count; ++i) data[2 * i + (std::endian::native == std::endian::little ? 1 : 0)] ^= 0x80;
    } else {
      for (size_t i = 0; i < count; ++i) data[4 * i + (std::endian::native == std::endian::little ? 3 : 0)] ^= 0x80;
    }
  } else if (page.SampleFormat == SAMPLEFORMAT_IEEEFP && page.BitsPerSample == 64) {
    for (size_t i = 0; i < count; ++i) {
      double wide;
      std::memcpy(&wide, data.data() + 8 * i, sizeof wide);
      // Values beyond the float range are clamped to ±FLT_MAX rather than becoming infinite.
      const auto narrow = static_cast<float>(wide > FLT_MAX ? FLT_MAX : wide < -FLT_MAX ? -FLT_MAX : wide);
      // Writing float i at byte 4i never overtakes the double still to be read at 8i, so the
      // conversion runs in place.
      std::memcpy(data.data() + 4 * i, &narrow, sizeof narrow);
    }
    // Drops the second half of the buffer, which is now unused.
    data.resize(count * 4);
  }
}

}  // namespace

const TReaderClass& LibTiffReaderClass() {
  // Created once, on first use; the registry gets the name, the signature test and a factory.
  static const TReaderClass readerClass{
      "TLibTiffReader", [](const std::string& fileName) { return TLibTiffReader::CanRead(fileName); },
      []() -> std::unique_ptr<TSciImageReader> { return std::make_unique<TLibTiffReader>(); }};
  return readerClass;
}

TLibTiffReader::TLibTiffReader() = default;

TLibTiffReader::~TLibTiffReader() {
  try {
    // The qualified call runs this class's Close even during destruction.
    TLibTiffReader::Close();
  } catch (...) {
    // A destructor must not throw.
  }
}

int TLibTiffReader::CanRead(const std::string& fileName) {
  try {
    const auto stream = OpenFileRead(fileName);
    // A file that cannot be opened or read counts as not readable instead of raising.
    return HasTiffSignature(*stream) ? kCanReadCertain : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

void TLibTiffReader::Close() {
  TSciImageReader::Close();
  std::lock_guard guard(*this);
  // Releases the libtiff handle together with the stream it owns.
  handle_.reset();
  pages_.clear();
  pages_.shrink_to_fit();
  layout_ = TTiffChannelLayout{};
  lastReadError_.clear();
}

int TLibTiffReader::ReadHeader(const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos) {
  try {
    // Each Log names the step about to run. When a step throws, the catch below logs the
    // exception's message after it, so the last step line shows how far reading got.
    Log("Not a TIFF file.");
    std::unique_ptr<TStream> stream = OpenFileRead(fileName);
    // Files without a TIFF header are refused before libtiff sees them.
    if (!HasTiffSignature(*stream)) return kReadHeaderNotThisFormat;
    handle_ = std::make_unique<TLibTiffHandle>(std::move(stream), kMaxTiffPlaneBytes);

    Log("Cannot read the image directories.");
    pages_ = ReadTiffPages(*handle_);

    // ReadTiffPages either raises or returns at least one page, so front() exists. Only the first
    // page is checked here; the others are checked when they are read.
    const std::string unsupported = UnsupportedPageLayout(pages_.front());
    if (!unsupported.empty()) {
      Log(unsupported);
      return kReadHeaderUnsupportedSampleSize;
    }
    Log("The image data do not fit in the file.");
    CheckTiffPageBounds(pages_.front());

    Log("Cannot read the image description.");
    const std::string description = ReadTiffDescription(*handle_);
    const std::vector<TImageJLut> luts = ReadTiffImageJLuts(*handle_);
    layout_ = LayOutTiffPages(pages_, description, luts, fileName);

    Log("Failed to prepare varibles.");
    // Raises when the layout holds no channel or no frame, which ends as kReadHeaderInconsistent.
    DescribeStack(fileName, stackInfo, imageInfos);
    return kReadHeaderSuccess;
  } catch (const std::exception& error) {
    // The failing step's line is followed by what libtiff or the check said.
    Log(error.what());
    return kReadHeaderInconsistent;
  }
}

void TLibTiffReader::DescribeStack(const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos) const {
  const auto channels = static_cast<int>(layout_.Channels.size());
  const auto frames = static_cast<int>(layout_.FrameNames.size());
  if (channels < 1 || frames < 1) RaiseError<ESciImageReaderError>("The file holds no image.");
  stackInfo.Sizes[dimPosition] = frames;
  SetChannelCount(stackInfo, channels);
  stackInfo.LevelCount = 2;
  // Positions are the outer level and channels the inner one.
  stackInfo.LevelTypes = {dimPosition, dimChannel};
  for (const TTiffChannel& channel : layout_.Channels) {
    TReaderChannelInfo info;
    info.Name = channel.Name;
    info.Color = channel.Color;
    info.Wavelength = channel.Wavelength;
    stackInfo.Channels.push_back(info);
  }
  // A single unnamed channel takes its name from the suffix of the file name.
  if (channels == 1 && stackInfo.Channels[0].Name.empty()) stackInfo.Channels[0].Name = SuffixOfPath(fileName);
  for (const std::string& name : layout_.FrameNames) stackInfo.PositionNames.Add(name);
  stackInfo.TextInfo.SetValue("Layout", layout_.Kind);
  if (!layout_.Note.empty()) stackInfo.TextInfo.SetValue("Note", layout_.Note);

  imageInfos.clear();
  imageInfos.reserve(layout_.Sources.size());
  for (size_t i = 0; i < layout_.Sources.size(); ++i) {
    const TTiffPlaneSource& source = layout_.Sources[i];
    const TTiffPage& page = pages_[source.Page];
    TImageInfo info;
    info.Width = static_cast<int32_t>(page.Width);
    info.Height = static_cast<int32_t>(page.Height);
    info.PixelType = PixelTypeOf(page);
    // Doubles are narrowed on reading, so float pages report 32 bits.
    info.BitsPerSample = page.SampleFormat == SAMPLEFORMAT_IEEEFP ? 32 : page.BitsPerSample;
    info.SignificantBits = page.BitsPerSample == 8 ? 8 : 0;
    info.PixelWidth = info.PixelHeight = static_cast<float>(layout_.PixelSize);
    info.Compression = page.Compression;
    info.SourceEntry = static_cast<int32_t>(source.Page);
    info.Component = source.Sample;
    // SourcePlane is i / channels: with 3 channels, sources 0–2 get plane 0 and source 3 gets
    // plane 1.
    info.SourcePlane = static_cast<int32_t>(i / static_cast<size_t>(channels));
    imageInfos.push_back(info);
  }
}

bool TLibTiffReader::ReadImageData(int index, TByteDynArray& data) {
  lastReadError_.clear();
  const TImageInfos& infos = ImageInfos();
  // A closed reader, or an index outside the described planes, reads nothing.
  if (!handle_ || index < 0 || static_cast<size_t>(index) >= infos.size()) return false;
  const TImageInfo& info = infos[static_cast<size_t>(index)];
  const TTiffPage& page = pages_[static_cast<size_t>(info.SourceEntry)];
  // The lock keeps libtiff's current directory and position to one read at a time.
  std::lock_guard<std::mutex> guard(handleMutex_);
  try {
    // A failure raises ESciImageReaderError; its message is kept in lastReadError_ and logged, and
    // false is returned.
    ReadTiffPageSamples(*handle_, page, static_cast<unsigned>(info.Component), data);
    ToStackSamples(page, data);
    return true;
  } catch (const std::exception& error) {
    lastReadError_ = error.what();
    Log(lastReadError_);
    return false;
  }
}

TSciImageReader::TDirectRead TLibTiffReader::ReadImageDirect(int index, int /*component*/, int /*components*/,
                                                             TWordDynArray& plane) {
  const TImageInfos& infos = ImageInfos();
  if (!handle_ || index < 0 || static_cast<size_t>(index) >= infos.size()) return dtNotHandled;
  const TImageInfo& info = infos[static_cast<size_t>(index)];
  const TTiffPage& page = pages_[static_cast<size_t>(info.SourceEntry)];
  // Only 16-bit integer pages take this path; all others answer dtNotHandled.
  if (page.BitsPerSample != 16 || page.SampleFormat == SAMPLEFORMAT_IEEEFP) return dtNotHandled;
  std::lock_guard<std::mutex> guard(handleMutex_);
  lastReadError_.clear();
  try {
    // Decoded in place: the plane keeps its buffer from one frame to the next.
    CheckTiffPageBounds(page);
    // The bound check runs before the resize, so a forged header cannot make the plane allocate.
    plane.resize(size_t{page.Width} * page.Height);
    ReadTiffPageSamples(*handle_, page, static_cast<unsigned>(info.Component), reinterpret_cast<uint8_t*>(plane.data()),
                        plane.size() * sizeof(uint16_t));
    if (page.SampleFormat == SAMPLEFORMAT_INT)
      for (uint16_t& sample : plane) sample ^= 0x8000;
    return dtRead;
  } catch (const std::exception& error) {
    plane.clear();  // a strip that failed midway leaves no half-decoded plane behind
    lastReadError_ = error.what();
    Log(lastReadError_);
    return dtFailed;
  }
}

}  // namespace orbelin
