/*
 * Reads ordinary pictures as stacks. ReadHeader recognises the format and decodes the first frame;
 * for a GIF it decodes every frame to collect delays, check sizes and look for colour. It then
 * picks grey or informative colour channels, caches the normalised first frame, and lays out one
 * image info per channel and frame through SetUpStack. ReadImageData decodes on demand the frame
 * an image info names, keeps one normalised frame cached under cacheLock_, and copies out one
 * component. PrepareOpen keeps that cache when the same file is reopened.
 */
#include "readers/common/CommonFormatReader.h"

#include <atomic>
#include <vector>

#include "foundation/Logger.h"
#include "readers/common/GifColourTables.h"
#include "readers/common/PictureBitmap.h"
#include "readers/framework/ChannelGroups.h"

namespace orbelin {

namespace {

// This is read through CommonFormatFrameDimension, which maps values above fdPlanes to positions.
std::atomic<uint8_t> frameDimension{fdPositions};

// Grey channels of a GIF carry this offset; reading takes the first byte of the pixel.
constexpr int kGifGreyComponent = 15;
// The fixed pixel size every picture image gets, as the other readers give it
// in metres: pictures carry no calibration, and 0.3 µm per pixel keeps areas
// and scale bars of a typical objective in a sensible range.
constexpr float kPicturePixelSize = 0.3e-6f;
// Distance between frames put into Z planes.
constexpr float kPicturePlaneStep = 0.5f;

struct TPictureChannel {
  const char* Name;
  int Component;
  int32_t Color;
};

// kGrey and kBlank both read component 0.
constexpr TPictureChannel kGrey{"Gray scale", 0, 0xFFFFFF};
constexpr TPictureChannel kColorChannels[] = {
    {"Red", kRedOffset, 0xFF},
    {"Green", kGreenOffset, 0x8000},
    {"Blue", kBlueOffset, 0xFF0000},
    {"Alpha", kAlphaOffset, 0xFFFFFF},
};
constexpr TPictureChannel kBlank{"Blank", 0, 0xFFFFFF};

// One channel per component that carries information; "Blank" when none does.
std::vector<TPictureChannel> InformativeChannels(const QImage& normalised) {
  std::vector<TPictureChannel> channels;
  // Colour channels beyond the picture's component count are skipped, for example alpha in a
  // three-component layout.
  const int components = PictureLayoutOf(normalised).Components;
  for (const TPictureChannel& channel : kColorChannels)
    if (channel.Component < components && ComponentIsInformative(normalised, channel.Component))
      channels.push_back(channel);
  if (channels.empty()) channels.push_back(kBlank);
  return channels;
}

void SetUpStack(const std::string& fileName, const QImage& picture, const std::vector<TPictureChannel>& channels,
                const std::vector<double>& frameTimes, TStackInfo& stackInfo, TImageInfos& imageInfos) {
  const int c = static_cast<int>(channels.size());
  const int f = static_cast<int>(frameTimes.size());
  const uint8_t dimension = CommonFormatFrameDimension();

  // Each channel gets its own single-channel group.
  stackInfo.Sizes[dimChannel] = c;
  stackInfo.Channels.resize(static_cast<size_t>(c));
  SetChannelCount(stackInfo, c);
  for (int group = 0; group < c; ++group) SetChannelLayout(stackInfo, group, clSingle);

  // The defaults describe one time point, one position and one plane. The switch below replaces
  // whichever of these the frames run along.
  stackInfo.TimeStamps.assign(1, 0.0);
  stackInfo.TimeInterval = 0;
  stackInfo.PositionNames.SetCount(1);
  stackInfo.PositionNames[0] = "Origin";
  stackInfo.PositionXY.assign(1, TPointF{0, 0});
  stackInfo.PlanePositions.assign(1, 0.0f);
  switch (dimension) {
    case fdTimePoints:
      stackInfo.Sizes[dimTime] = f;
      // The time stamps are the GIF frame start times gathered by ReadHeader.
      stackInfo.TimeStamps = frameTimes;
      break;
    case fdPlanes:
      stackInfo.Sizes[dimPlane] = f;
      // Planes are kPicturePlaneStep apart, so frame 2 lies at 1.0.
      stackInfo.PlanePositions.resize(static_cast<size_t>(f));
      for (int i = 0; i < f; ++i)
        stackInfo.PlanePositions[static_cast<size_t>(i)] = static_cast<float>(i) * kPicturePlaneStep;
      break;
    default:
      // This case covers fdPositions and any other value. Positions are named "Pos 1", "Pos 2" and
      // so on, spaced 1 apart in x.
      stackInfo.Sizes[dimPosition] = f;
      stackInfo.PositionNames.SetCount(f);
      stackInfo.PositionXY.resize(static_cast<size_t>(f));
      for (int i = 0; i < f; ++i) {
        stackInfo.PositionNames[i] = "Pos " + std::to_string(i + 1);
        stackInfo.PositionXY[static_cast<size_t>(i)] = TPointF{static_cast<float>(i), 0};
      }
      break;
  }

  const bool sixteenBit = PictureLayoutOf(picture).SampleBytes == 2;
  imageInfos.assign(static_cast<size_t>(c) * static_cast<size_t>(f), TImageInfo{});
  for (int ch = 0; ch < c; ++ch) {
    TReaderChannelInfo& channel = stackInfo.Channels[static_cast<size_t>(ch)];
    channel.Name = channels[static_cast<size_t>(ch)].Name;
    channel.Color = channels[static_cast<size_t>(ch)].Color;
    for (int frame = 0; frame < f; ++frame) {
      // The channel index varies fastest. With 3 channels, frame 2 of channel 1 is at index 1 + 3
      // × 2 = 7.
      TImageInfo& info = imageInfos[static_cast<size_t>(ch) + static_cast<size_t>(c) * static_cast<size_t>(frame)];
      info.Width = picture.width();
      info.Height = picture.height();
      info.PixelType = sixteenBit ? ptUInt16 : ptUInt8;
      info.SignificantBits = sixteenBit ? 16 : 8;
      info.RowBytes = 1;  // one component per stored sample: nothing to de-interleave
      info.PixelWidth = kPicturePixelSize;
      info.PixelHeight = kPicturePixelSize;
      info.FileName = fileName;
      // SourcePlane is the frame that ReadImageData decodes, and Component picks the sample within
      // it.
      info.SourcePlane = frame;
      info.Component = channels[static_cast<size_t>(ch)].Component;
      if (dimension == fdPlanes) info.StageZ = static_cast<float>(frame) * kPicturePlaneStep;
    }
  }
  NameGroupedChannels(stackInfo);
  stackInfo.LevelCount = 2;
  // LevelTypes puts the frame dimension first and channels second, matching LevelCount 2.
  const int frameLevel = dimension == fdTimePoints ? dimTime : dimension == fdPlanes ? dimPlane : dimPosition;
  stackInfo.LevelTypes = {frameLevel, dimChannel};
}

}  // namespace

void SetCommonFormatFrameDimension(uint8_t dimension) { frameDimension.store(dimension); }

uint8_t CommonFormatFrameDimension() {
  const uint8_t value = frameDimension.load();
  // Any stored value above fdPlanes reads as positions.
  return value <= fdPlanes ? value : static_cast<uint8_t>(fdPositions);
}

TCommonFormatReader::~TCommonFormatReader() {
  try {
    // Releases the base reader's state and the cached picture.
    TCommonFormatReader::Close();
  } catch (...) {
    // A destructor must not throw.
  }
}

int TCommonFormatReader::CanRead(const std::string& fileName) { return CanReadPicture(fileName); }

void TCommonFormatReader::Close() {
  TSciImageReader::Close();
  DropPicture();
}

void TCommonFormatReader::PrepareOpen(const std::string& fileName) {
  bool samePicture;
  {
    std::lock_guard guard(cacheLock_);
    // The cache is checked under the lock, and the lock is released before Close. Close reaches
    // DropPicture, which takes the same non-recursive mutex.
    samePicture = !cacheFile_.empty() && cacheFile_ == fileName;
  }
  if (samePicture)
    TSciImageReader::Close();  // the stack is described anew, the decoded picture stays
  else
    Close();
}

void TCommonFormatReader::CachePicture(const std::string& fileName, int frame, const QImage& normalised) {
  std::lock_guard guard(cacheLock_);
  cache_ = normalised;
  cacheFile_ = fileName;
  cacheFrame_ = frame;
}

void TCommonFormatReader::DropPicture() {
  std::lock_guard guard(cacheLock_);
  cache_ = QImage();
  cacheFile_.clear();
  cacheFrame_ = -1;
}

int TCommonFormatReader::ReadHeader(const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos) {
  // A reopened reader may still hold the last description; start from the empty one.
  stackInfo = TStackInfo{};
  // Every size starts at 1, so dimensions that are never set count as one.
  stackInfo.Sizes.fill(1);
  imageInfos.clear();

  Log("Cannot recognise picture format.");
  const TPictureFormat format = RecognisePictureFile(fileName);
  if (format == TPictureFormat::pfUnknown) return kReadHeaderInconsistent;
  // A recognised format without a decoder, such as a metafile on this system, is rejected.
  if (PictureDecoderName(format) == nullptr) {
    Log("Cannot decode metafile pictures on this system.");
    return kReadHeaderInconsistent;
  }

  Log("Cannot load picture.");
  std::vector<TPictureChannel> channels;
  std::vector<double> frameTimes;
  QImage first;
  if (format == TPictureFormat::pfGif) {
    // Grey colour tables make grey frames: then no frame needs looking at.
    const bool greyTables = GifColourTablesAreGrey(fileName);
    bool grey = true;
    double time = 0;
    int width = 0, height = 0;
    bool sameSize = true;
    // Only the first frame is normalised; the others are looked at as decoded,
    // and only while no frame has shown colour yet.
    const int frames = DecodePictureFrames(fileName, format, -1, [&](const TPictureFrame& frame) {
      if (first.isNull()) {
        first = NormalisePicture(frame.Image, true);
        width = first.width();
        height = first.height();
        // The first frame fixes the size that every later frame must match.
        grey = greyTables || IsGreyPicture(first);
      } else {
        sameSize = sameSize && frame.Image.width() == width && frame.Image.height() == height;
        // Once grey is false, && short-circuits, so no later frame is examined for colour.
        grey = grey && (greyTables || IsGreyFrame(frame.Image));
      }
      frameTimes.push_back(time);
      // A frame starts when the ones before it have been shown for their delays.
      time += frame.DelayMs / 1000.0;
      return true;
    });
    // Frames of different sizes make the file inconsistent, because every image info takes the
    // first frame's size.
    if (frames == 0 || first.isNull() || !sameSize) return kReadHeaderInconsistent;
    if (grey)
      channels = {TPictureChannel{kGrey.Name, kGifGreyComponent, kGrey.Color}};
    else
      channels.assign(std::begin(kColorChannels), std::begin(kColorChannels) + 3);
  } else {
    {
      std::lock_guard guard(cacheLock_);
      // A frame 0 cached earlier for the same file is reused instead of being decoded again.
      if (cacheFile_ == fileName && cacheFrame_ == 0 && !cache_.isNull()) first = cache_;
    }
    // Other formats have one frame: frame 0, normalised without the GIF flag.
    if (first.isNull()) first = NormalisePicture(DecodePictureFrame(fileName, format, 0), false);
    if (first.isNull() || PictureLayoutOf(first).Components == 0) return kReadHeaderInconsistent;
    channels = IsGreyPicture(first) ? std::vector<TPictureChannel>{kGrey} : InformativeChannels(first);
    frameTimes.assign(1, 0.0);
  }
  // Caching frame 0 lets the first ReadImageData for that frame skip decoding.
  CachePicture(fileName, 0, first);

  Log("Cannot set up picture stack.");
  SetUpStack(fileName, first, channels, frameTimes, stackInfo, imageInfos);
  return kReadHeaderSuccess;
}

bool TCommonFormatReader::ReadImageData(int index, TByteDynArray& data) {
  const TImageInfos& infos = ImageInfos();
  if (index < 0 || static_cast<size_t>(index) >= infos.size()) return false;
  const TImageInfo& info = infos[static_cast<size_t>(index)];

  std::lock_guard guard(cacheLock_);
  // Any miss clears the cache first, so a failed decode leaves it empty rather than labelled with
  // the previous file.
  if (cache_.isNull() || cacheFile_ != info.FileName || cacheFrame_ != info.SourcePlane) {
    cache_ = QImage();
    cacheFile_.clear();
    cacheFrame_ = -1;
    const TPictureFormat format = RecognisePictureFile(info.FileName);
    if (format == TPictureFormat::pfUnknown) return false;
    const QImage picture = DecodePictureFrame(info.FileName, format, info.SourcePlane);
    if (picture.isNull()) return false;
    // The frame is normalised the same way as in ReadHeader, with the GIF flag only for GIFs, so
    // the layouts agree.
    cache_ = NormalisePicture(picture, format == TPictureFormat::pfGif);
    cacheFile_ = info.FileName;
    cacheFrame_ = info.SourcePlane;
  }
  // A file rewritten since it was described no longer matches its image infos.
  const bool sixteenBit = PictureLayoutOf(cache_).SampleBytes == 2;
  if (cache_.width() != info.Width || cache_.height() != info.Height || sixteenBit != (info.PixelType == ptUInt16))
    return false;
  // The GIF grey offset only marks the channel; the sample copied is component 0.
  const int component = info.Component == kGifGreyComponent ? 0 : info.Component;
  CopyPictureComponent(cache_, component, data);
  // Empty data counts as a failed read.
  return !data.empty();
}

}  // namespace orbelin
