/*
 * Reads Nikon ND2 files through TSciImageReader. CanRead scores a file by its signatures.
 * ReadHeader parses the chunk map and metadata into header_ with ReadNd2Header, and FillStack
 * copies header_ into the stack and per-image records. The image reads open a fresh file stream on
 * each call and map an image index to its sequence step by dividing by the channel count. header_
 * is shared by all reads and is reset by Close.
 */
#include "readers/nd2/NikonNd2Reader.h"

#include <cstring>

#include "foundation/Exceptions.h"
#include "foundation/FileReadProblem.h"
#include "foundation/Logger.h"
#include "foundation/Stream.h"
#include "readers/framework/ChannelGroups.h"
#include "readers/nd2/Nd2ChunkMap.h"
#include "readers/nd2/Nd2PixelData.h"

namespace orbelin {

namespace {

// Shorter files score 0 in CanRead and give no images in ReadHeader.
constexpr int64_t kMinimumFileSize = 256;
constexpr char kBoxMapSignature[] = "LABORATORY IMAGING ND BOX MAP 00";

// A short read counts as a mismatch, so a signature check near the end of a truncated file fails
// instead of comparing zero bytes.
bool BytesAre(TStream& stream, int64_t position, const char* text, size_t length) {
  std::string bytes(length, '\0');
  return stream.ReadAt(position, bytes.data(), length) == length && std::memcmp(bytes.data(), text, length) == 0;
}

// The first four bytes in host order, to compare with kNd2ChunkMagic. If the read comes up short,
// the bytes not read stay zero.
uint32_t MagicOf(TStream& stream) {
  uint32_t magic = 0;
  stream.ReadAt(0, &magic, 4);
  return magic;
}

// The JPEG 2000 box type at offset 4 ("jP  " or "jP2 "), empty otherwise.
std::string BoxType(TStream& stream) {
  std::string type(4, '\0');
  if (stream.ReadAt(4, type.data(), 4) != 4) return {};
  return type == "jP  " || type == "jP2 " ? type : std::string();
}

}  // namespace

// A function-local static is built once, on the first call, and C++ makes that initialisation
// thread-safe.
const TReaderClass& NikonNd2ReaderClass() {
  static const TReaderClass readerClass{
      "TNikonNd2Reader", [](const std::string& fileName) { return TNikonNd2Reader::CanRead(fileName); },
      []() -> std::unique_ptr<TSciImageReader> { return std::make_unique<TNikonNd2Reader>(); }};
  return readerClass;
}

TNikonNd2Reader::~TNikonNd2Reader() { TNikonNd2Reader::Close(); }

// Chunked files need the file signature at offset 16, and a chunk map signature near the end
// raises the score to certain. Box files need a valid box type and an "ftyp" box right after the
// first box; only the "jP  " kind can reach certain, through the box map signature. Any exception,
// such as a failed open, gives 0.
int TNikonNd2Reader::CanRead(const std::string& fileName) {
  try {
    TFileStream stream(fileName);
    const int64_t size = stream.Size();
    if (size < kMinimumFileSize) return 0;
    if (MagicOf(stream) == kNd2ChunkMagic) {
      if (!BytesAre(stream, 16, kNd2FileSignature, 31)) return 0;
      return BytesAre(stream, size - 40, kNd2ChunkMapSignature, 31) ? kCanReadCertain : 1000;
    }
    uint32_t boxLength = 0;
    if (stream.ReadAt(0, &boxLength, 4) != 4) return 0;
    // The box length is stored big-endian. Bytes 00 00 00 0C give 12, so the next box starts at 12
    // and its "ftyp" type is expected at 16.
    boxLength = __builtin_bswap32(boxLength);
    const std::string type = BoxType(stream);
    if (type.empty()) return 0;
    // Widening to int64_t keeps a length near 2^32 from wrapping when 4 is added.
    if (!BytesAre(stream, int64_t{boxLength} + 4, "ftyp", 4)) return 0;
    if (type == "jP2 ") return 1000;
    return BytesAre(stream, size - 40, kBoxMapSignature, 32) ? kCanReadCertain : 1000;
  } catch (const std::exception&) {
    return 0;
  }
}

// The base class closes first, then header_ is emptied, so a reused reader does not keep the last
// file's layout.
void TNikonNd2Reader::Close() {
  TSciImageReader::Close();
  header_ = TNd2Header{};
}

int TNikonNd2Reader::ImageIndexOf(const TCoordinate& coordinate) const {
  return static_cast<int>(
      header_.ImageIndexOf(coordinate[dimPosition], coordinate[dimTime], coordinate[dimPlane], coordinate[dimChannel]));
}

// Each Log call names the next stage's failure before the stage runs. If the stage throws, that
// line is the newest one and the open failure quotes it. If the stage passes, the next Log
// replaces it.
int TNikonNd2Reader::ReadHeader(const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos) {
  // A file that cannot be opened says so, rather than failing as a format problem below.
  const std::string problem = DescribeUnreadableFile(fileName);
  if (!problem.empty()) RaiseError<ESciImageReaderError>(problem);
  try {
    Log("Cannot open the file for reading.");
    TFileStream stream(fileName);
    if (stream.Size() < kMinimumFileSize) return kReadHeaderSuccess;  // no images: fails as inconsistent
    if (MagicOf(stream) != kNd2ChunkMagic) {
      // The JPEG 2000 kind is recognised but not read.
      return BoxType(stream).empty() ? kReadHeaderNotThisFormat : kReadHeaderSuccess;
    }
    Log("Cannot read the chunk map.");
    // Parser warnings are forwarded to the reader's Report.
    const int code = ReadNd2Header(stream, header_, [this](const std::string& text) { Report(text); });
    // Any code other than kNd2Success is reported as an unsupported sample size, and the header's
    // bit depth is logged.
    if (code != kNd2Success) {
      Log(FormatText("Unsupported bits per sample: %d.", header_.BitsPerSample));
      return kReadHeaderUnsupportedSampleSize;
    }
    Log("Cannot describe the stack.");
    FillStack(fileName, stackInfo, imageInfos);
    return kReadHeaderSuccess;
  } catch (const std::exception& error) {
    // The open failure message quotes the newest log line: make it the cause.
    Log(error.what());
    return kReadHeaderNotThisFormat;
  }
}

// The stack stores the image count as int32_t, hence the limit. Channel details are copied for the
// smaller of the header's channel list and Components; extra channels keep default values.
void TNikonNd2Reader::FillStack(const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos) const {
  const TNd2Header& h = header_;
  if (h.ImageCount() > INT32_MAX) RaiseError<ESciImageReaderError>("Too many images.");
  SetChannelCount(stackInfo, h.Components);
  MergeChannelGroup(stackInfo, 0, h.Components - 1);
  stackInfo.Sizes[dimChannel] = h.Components;
  stackInfo.Sizes[dimTime] = h.TimePoints;
  stackInfo.Sizes[dimPosition] = h.Positions;
  stackInfo.Sizes[dimPlane] = h.Planes;
  stackInfo.ImageCount = static_cast<int32_t>(h.ImageCount());
  stackInfo.LevelTypes = h.LevelTypes;
  stackInfo.LevelCount = static_cast<int32_t>(h.LevelTypes.size());

  stackInfo.Channels.assign(static_cast<size_t>(h.Components), TReaderChannelInfo{});
  for (size_t c = 0; c < h.Channels.size() && c < stackInfo.Channels.size(); ++c) {
    stackInfo.Channels[c].Color = static_cast<int32_t>(h.Channels[c].Color);
    stackInfo.Channels[c].Name = h.Channels[c].Name;
    stackInfo.Channels[c].Wavelength = h.Channels[c].Wavelength;
  }
  stackInfo.PositionNames.FromArray(h.PositionNames);
  stackInfo.PositionXY = h.PositionXY;
  stackInfo.PlanePositions = h.PlanePositions;
  stackInfo.PlaneSpacing = h.PlaneSpacing;
  stackInfo.TimeStamps = h.TimeStamps;
  stackInfo.TimeInterval = h.TimeInterval;
  for (const auto& [name, value] : h.TextInfo) stackInfo.TextInfo.SetValue(name, value);

  stackInfo.Optics = h.Optics;

  TImageInfo first;
  first.Width = h.Width;
  first.Height = h.Height;
  // Padded rows are packed while reading, so the delivered rows carry no padding.
  first.RowBytes = 0;
  first.PixelWidth = h.PixelWidth;
  first.PixelHeight = h.PixelHeight;
  first.PixelType = h.PixelType;
  first.SignificantBits = h.SignificantBits;
  first.Compression = h.Compression;
  first.BitsPerSample = h.BitsPerSample;
  first.BytesPerSample = h.BytesPerSample;
  first.PixelCount = h.Width * h.Height;
  imageInfos.assign(static_cast<size_t>(h.ImageCount()), first);
  // A missing per-step value becomes 0 rather than an out-of-range read.
  const auto perStep = [&](const std::vector<float>& values, size_t step) {
    return step < values.size() ? values[step] : 0.0f;
  };
  for (size_t i = 0; i < imageInfos.size(); ++i) {
    // Images are interleaved by channel. With 3 channels, image 7 is step 2, so every channel of
    // one step shares its stage position and time.
    const size_t step = i / static_cast<size_t>(h.Components);
    imageInfos[i].StageX = perStep(h.StageX, step);
    imageInfos[i].StageY = perStep(h.StageY, step);
    imageInfos[i].StageZ = perStep(h.StageZ, step);
    imageInfos[i].AcquisitionTime = perStep(h.AcquisitionTime, step);
  }
  // Only the first image records the file name; ImageFileName falls back to it for the others.
  if (!imageInfos.empty()) imageInfos[0].FileName = fileName;
}

// The name is the image's own, else the reader's FileName, else the first image's.
std::string TNikonNd2Reader::ImageFileName(int index) const {
  const TImageInfo& info = ImageInfos()[static_cast<size_t>(index)];
  const std::string& file = info.FileName.empty() ? FileName() : info.FileName;
  return file.empty() ? ImageInfos()[0].FileName : file;
}

// The index and Components are checked before dividing, so the division by Components is never by
// zero. The whole sequence step is read for the image, and any exception becomes false.
bool TNikonNd2Reader::ReadImageData(int index, TByteDynArray& data) {
  try {
    if (index < 0 || static_cast<size_t>(index) >= ImageInfos().size() || header_.Components <= 0) return false;
    TFileStream stream(ImageFileName(index));
    return ReadNd2SequenceData(stream, header_, index / header_.Components, data);
  } catch (const std::exception&) {
    return false;
  }
}

// Uncompressed frames skip the whole interleaved frame: the wanted channel is
// taken out of the stored rows as they are read.
TSciImageReader::TDirectRead TNikonNd2Reader::ReadImageDirect(int index, int component, int components,
                                                              TWordDynArray& plane) {
  // dtNotHandled, distinct from dtFailed, is returned when the component path does not apply or
  // the request does not match this header. dtFailed is kept for read errors.
  if (!CanReadNd2Component(header_) || components != header_.Components) return dtNotHandled;
  if (index < 0 || static_cast<size_t>(index) >= ImageInfos().size()) return dtNotHandled;
  try {
    TFileStream stream(ImageFileName(index));
    return ReadNd2Component(stream, header_, index / header_.Components, component, plane) ? dtRead : dtFailed;
  } catch (const std::exception&) {
    return dtFailed;
  }
}

}  // namespace orbelin
