#include "readers/czi/CziJpegXr.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/AnonymousMemoryFile.h"
#include "foundation/ChildProcess.h"
#include "foundation/Exceptions.h"
#include "readers/czi/CziJpegXrCodec.h"

// The pixel format identifiers; the codec's header defines min and max as macros.
#include <JXRGlue.h>
#undef min
#undef max

namespace orbelin {

namespace {

bool SameFormat(const PKPixelFormatGUID& a, const PKPixelFormatGUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The codec trusts the container's directory and stops the program on some
// values it does not expect, so it is only given a container rebuilt here from
// the entries that decoding needs, each checked: pixel format, width, height
// and the place of the image data.
struct TCheckedContainer {
  TByteDynArray Bytes;
  PKPixelFormatGUID Format{};
};

// The codestream's own headers size the codec's buffers, which it does not
// check for failure: the picture must be the subblock's, grey or colour as
// the subblock says, without an alpha plane, with no more tiles than
// macroblocks, and its plane header must name a known colour format and band set.
void CheckCodestream(const uint8_t* stream, size_t size, const TCziPlaneShape& shape) {
  auto fail = [] { RaiseError<ESciImageReaderError>("JPEG XR subblock: codestream does not match its plane."); };
  if (size < 16 || std::memcmp(stream, "WMPHOTO", 8) != 0) fail();
  size_t at = 8;
  auto read = [&](size_t bytes) {
    if (at + bytes > size) fail();
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value = value << 8 | stream[at++];
    return value;
  };
  const uint32_t flags = read(4);
  const bool tiling = (flags & 0x800000) != 0, shortHeader = (flags & 0x8000) != 0;
  const bool windowing = (flags & 0x2000) != 0, alphaPlane = (flags & 0x100) != 0;
  const uint32_t outputFormat = (flags >> 4) & 0xF, outputDepth = flags & 0xF;
  const uint32_t width = read(shortHeader ? 2 : 4) + uint64_t{1}, height = read(shortHeader ? 2 : 4) + uint64_t{1};
  if (alphaPlane || width != static_cast<uint32_t>(shape.Width) || height != static_cast<uint32_t>(shape.Height))
    fail();
  const bool grey = shape.Components == 1;
  // Output colour formats: 0 grey, 7 RGB; depths: 1 eight bits, 2 sixteen, 7 float.
  const uint32_t depth = shape.SampleBytes == 1 ? 1 : shape.SampleBytes == 2 ? 2 : 7;
  if (outputFormat != (grey ? 0u : 7u) || outputDepth != depth) fail();
  if (tiling) {
    const uint32_t tiles = read(3);  // 12 bits of vertical, 12 of horizontal tiles, each minus 1
    const uint32_t columns = (tiles >> 12) + 1, rows = (tiles & 0xFFF) + 1;
    if (columns > (width + 15) / 16 || rows > (height + 15) / 16) fail();
    at += (columns - 1 + rows - 1) * (shortHeader ? 1 : 2);
  }
  if (windowing) at += 3;  // four 6-bit margins
  // Plane header: internal colour format (3 bits), a flag, the bands present (4 bits).
  const uint32_t plane = read(1);
  const uint32_t internalFormat = plane >> 5, bands = plane & 0xF;
  if ((grey ? internalFormat != 0 : internalFormat < 1 || internalFormat > 3) || bands > 3) fail();
}

TCheckedContainer RebuildContainer(const uint8_t* data, size_t size, const TCziPlaneShape& shape) {
  auto fail = [] { RaiseError<ESciImageReaderError>("JPEG XR subblock: damaged container."); };
  auto u16 = [&](size_t at) {
    if (at + 2 > size) fail();
    return static_cast<uint32_t>(data[at] | data[at + 1] << 8);
  };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (size < 8 || data[0] != 'I' || data[1] != 'I' || data[2] != 0xBC) fail();
  const size_t directory = u32(4);
  const uint32_t entries = u16(directory);
  const uint8_t* format = nullptr;
  uint32_t width = 0, height = 0, imageOffset = 0, imageBytes = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + size_t{12} * i;
    const uint32_t tag = u16(entry), type = u16(entry + 2), count = u32(entry + 4);
    const uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
    const bool number = (type == 3 || type == 4) && count == 1;
    switch (tag) {
      case 0xBC01:  // pixel format: 16 bytes elsewhere in the file
        if (type != 1 || count != 16 || size_t{value} + 16 > size) fail();
        format = data + value;
        break;
      case 0xBC80:
        if (!number) fail();
        width = value;
        break;
      case 0xBC81:
        if (!number) fail();
        height = value;
        break;
      case 0xBCC0:
        if (!number) fail();
        imageOffset = value;
        break;
      case 0xBCC1:
        if (!number) fail();
        imageBytes = value;
        break;
      default:
        break;  // orientation, resolution, alpha and descriptive entries are left out
    }
  }
  if (!format || width == 0 || height == 0 || imageBytes == 0 || size_t{imageOffset} + imageBytes > size) fail();
  CheckCodestream(data + imageOffset, imageBytes, shape);

  TCheckedContainer container;
  std::memcpy(&container.Format, format, sizeof container.Format);
  constexpr uint32_t kEntries = 5, kFormatAt = 8 + 2 + 12 * kEntries + 4, kImageAt = kFormatAt + 16;
  TByteDynArray& out = container.Bytes;
  out.reserve(kImageAt + imageBytes);
  auto put16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  out = {'I', 'I', 0xBC, static_cast<uint8_t>(data[3] <= 1 ? data[3] : 1)};
  put32(8);
  put16(kEntries);
  const uint32_t fields[kEntries][4] = {{0xBC01, 1, 16, kFormatAt},
                                        {0xBC80, 4, 1, width},
                                        {0xBC81, 4, 1, height},
                                        {0xBCC0, 4, 1, kImageAt},
                                        {0xBCC1, 4, 1, imageBytes}};
  for (const auto& field : fields) {
    put16(field[0]);
    put16(field[1]);
    put32(field[2]);
    put32(field[3]);
  }
  put32(0);
  out.insert(out.end(), format, format + 16);
  out.insert(out.end(), data + imageOffset, data + imageOffset + imageBytes);
  return container;
}

bool KnownFormat(const PKPixelFormatGUID& format) {
  for (const PKPixelFormatGUID* known :
       {&GUID_PKPixelFormat8bppGray, &GUID_PKPixelFormat16bppGray, &GUID_PKPixelFormat32bppGrayFloat,
        &GUID_PKPixelFormat24bppBGR, &GUID_PKPixelFormat24bppRGB, &GUID_PKPixelFormat48bppRGB})
    if (SameFormat(format, *known)) return true;
  return false;
}

// Checks the subblock and rebuilds its container for the codec; raises when
// the subblock cannot be what its plane says.
TCheckedContainer CheckedContainer(const uint8_t* data, size_t size, const TCziPlaneShape& shape) {
  if (shape.PlaneCount != 1) RaiseError<ESciImageReaderError>("JPEG XR subblock with more than one plane.");
  TCheckedContainer container = RebuildContainer(data, size, shape);
  if (!KnownFormat(container.Format))
    RaiseError<ESciImageReaderError>("JPEG XR subblock of a pixel format the subblock does not hold.");
  return container;
}

// The plane from the codec's whole macroblocks (read by `fill`, which gets a
// buffer and its size), with red and blue in the order the pixel type names.
template <class TFill>
TByteDynArray PlaneFromMacroblocks(const TCziPlaneShape& shape, const TJxrPixelLayout& layout, TFill fill) {
  const int32_t pixelBytes = shape.Components * shape.SampleBytes;
  if (layout.PixelBytes != pixelBytes)
    RaiseError<ESciImageReaderError>("JPEG XR subblock of a pixel format the subblock does not hold.");
  const size_t rowBytes = static_cast<size_t>(shape.Width) * static_cast<size_t>(pixelBytes);
  const size_t stride = JxrPaddedStride(shape.Width, pixelBytes), height = static_cast<size_t>(shape.Height);
  // The rows below the picture are never read; the columns right of it are
  // squeezed out in place.
  TByteDynArray out(stride * height);
  fill(out.data(), out.size());
  if (stride != rowBytes) {
    for (size_t y = 1; y < height; ++y) std::memmove(out.data() + rowBytes * y, out.data() + stride * y, rowBytes);
    out.resize(rowBytes * height);
  }
  if (layout.RedFirst) {
    const size_t sample = static_cast<size_t>(shape.SampleBytes), pixel = static_cast<size_t>(pixelBytes);
    for (size_t p = 0; p + pixel <= out.size(); p += pixel)
      for (size_t b = 0; b < sample; ++b) std::swap(out[p + b], out[p + 2 * sample + b]);
  }
  return out;
}

// A fresh in-memory file costs the system a cleared page for every 4 KiB of
// it, on each subblock: for a 2048 × 2048 16-bit plane about 8 ms, close to a
// tenth of its decode. So the files of a finished subblock are kept, pages
// and all, for the next one; only a few and only so many bytes, as they hold
// memory for as long as the program runs. What a kept file held before is
// never read: the helper fills every pixel it reports as decoded, and the
// container is written whole before the helper starts.
class TMemoryFilePool {
public:
  explicit TMemoryFilePool(const char* name, uint64_t keptBytes) : name_(name), keptBytesLimit_(keptBytes) {}

  // A file of `size` bytes, of whatever content.
  std::unique_ptr<TAnonymousMemoryFile> Take(uint64_t size) {
    std::unique_ptr<TAnonymousMemoryFile> file;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!kept_.empty()) {
        file = std::move(kept_.back().File);
        keptBytes_ -= kept_.back().Size;
        kept_.pop_back();
      }
    }
    if (!file) file = std::make_unique<TAnonymousMemoryFile>(name_);
    file->Resize(size);
    return file;
  }

  // Only once no helper can still write into it.
  void Give(std::unique_ptr<TAnonymousMemoryFile> file, uint64_t size) {
    std::lock_guard<std::mutex> guard(lock_);
    if (kept_.size() < kKeptFiles && keptBytes_ + size <= keptBytesLimit_) {
      kept_.push_back({std::move(file), size});
      keptBytes_ += size;
    }
  }

private:
  static constexpr size_t kKeptFiles = 4;  // enough for the reading threads of one file
  struct TKept {
    std::unique_ptr<TAnonymousMemoryFile> File;
    uint64_t Size = 0;
  };
  const char* name_;
  const uint64_t keptBytesLimit_;
  std::mutex lock_;
  std::vector<TKept> kept_;
  uint64_t keptBytes_ = 0;
};

TMemoryFilePool& ContainerFiles() {
  static TMemoryFilePool pool("orbelin-jxr-container", uint64_t{64} << 20);
  return pool;
}
TMemoryFilePool& PixelFiles() {
  static TMemoryFilePool pool("orbelin-jxr-pixels", uint64_t{128} << 20);
  return pool;
}

std::mutex& DecoderSettingsLock() {
  static std::mutex lock;
  return lock;
}
TCziJpegXrDecoderSettings& DecoderSettings() {
  static TCziJpegXrDecoderSettings settings;
  return settings;
}

// Time and memory the helper gets for a plane: far above what a sound stream
// needs (about 50 MB/s of pixels even on a busy machine), so that only a
// codec gone astray meets them.
std::chrono::milliseconds DefaultTimeLimit(size_t outputBytes) {
  return std::chrono::milliseconds(10000 + static_cast<int64_t>(outputBytes >> 20) * 250);
}
uint64_t MemoryLimit(size_t inputBytes, size_t outputBytes) {
  return (uint64_t{512} << 20) + 2 * uint64_t{inputBytes} + 3 * uint64_t{outputBytes};
}

}  // namespace

void SetCziJpegXrDecoder(const TCziJpegXrDecoderSettings& settings) {
  std::lock_guard<std::mutex> guard(DecoderSettingsLock());
  DecoderSettings() = settings;
}

std::string CziJpegXrDecoderProgram() {
  static const std::string found = [] {
    const std::string folder = RunningProgramFolder();
    for (const std::string& candidate :
         {folder.empty() ? std::string() : folder + "/orbelin-jxr-decode", std::string(ORBELIN_JXR_DECODE_BUILT)})
      if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    return std::string();
  }();
  return found;
}

// The codec runs in a helper program of its own, started afresh for each
// subblock (see ChildProcess.h for why it is exec'd rather than forked): it
// is no longer maintained and crashes or loops on some damaged streams that
// no check here can foresee, which must cost one unreadable plane and never
// the program. The container goes to it and the pixels come back through
// in-memory files (kept from one subblock to the next), so the only copy on
// top of the decode is the one into the plane, which the in-process decode
// makes as well.
TByteDynArray DecodeCziJpegXr(const uint8_t* data, size_t size, const TCziPlaneShape& shape) {
  const TCheckedContainer container = CheckedContainer(data, size, shape);
  TCziJpegXrDecoderSettings settings;
  {
    std::lock_guard<std::mutex> guard(DecoderSettingsLock());
    settings = DecoderSettings();
  }
  if (settings.Program.empty()) settings.Program = CziJpegXrDecoderProgram();
  if (settings.Program.empty())
    RaiseError<ESciImageReaderError>("JPEG XR subblock: the decoder program orbelin-jxr-decode is missing.");

  const int32_t pixelBytes = shape.Components * shape.SampleBytes;
  const size_t outputBytes = JxrPaddedStride(shape.Width, pixelBytes) * JxrPaddedRows(shape.Height);
  std::unique_ptr<TAnonymousMemoryFile> input = ContainerFiles().Take(container.Bytes.size());
  input->WriteAt(0, container.Bytes.data(), container.Bytes.size());
  std::unique_ptr<TAnonymousMemoryFile> output = PixelFiles().Take(outputBytes);

  TChildProcessRun run;
  run.Program = settings.Program;
  run.TimeLimit = settings.TimeLimit.count() > 0 ? settings.TimeLimit : DefaultTimeLimit(outputBytes);
  const auto cpuSeconds = std::chrono::duration_cast<std::chrono::seconds>(run.TimeLimit).count() + 1;
  run.Arguments = {std::to_string(shape.Width), std::to_string(shape.Height), std::to_string(pixelBytes),
                   std::to_string(cpuSeconds), std::to_string(MemoryLimit(container.Bytes.size(), outputBytes))};
  run.Descriptors = {{0, input->Descriptor()}, {3, output->Descriptor()}};
  const TChildProcessOutcome outcome = RunChildProcess(run);
  // The helper has ended, killed if it had to be, so nothing writes to the files any more.
  ContainerFiles().Give(std::move(input), container.Bytes.size());

  TJxrPixelLayout layout;
  int redFirst = 0;
  if (outcome.Succeeded() && std::sscanf(outcome.Output.c_str(), "ok %d %d", &layout.PixelBytes, &redFirst) == 2) {
    layout.RedFirst = redFirst != 0;
    TByteDynArray plane =
        PlaneFromMacroblocks(shape, layout, [&](uint8_t* dest, size_t bytes) { output->ReadAt(0, dest, bytes); });
    PixelFiles().Give(std::move(output), outputBytes);
    return plane;
  }
  PixelFiles().Give(std::move(output), outputBytes);
  std::string what = outcome.Output.substr(0, outcome.Output.find('\n'));
  if (outcome.End == TChildProcessOutcome::ceExited && what.rfind("error ", 0) == 0)
    what.erase(0, 6);
  else
    what = "the decoder " + outcome.Describe();
  RaiseError<ESciImageReaderError>("JPEG XR subblock: " + what + ".");
}

TByteDynArray DecodeCziJpegXrInProcess(const uint8_t* data, size_t size, const TCziPlaneShape& shape) {
  TCheckedContainer container = CheckedContainer(data, size, shape);
  const int32_t pixelBytes = shape.Components * shape.SampleBytes;
  TByteDynArray padded(JxrPaddedStride(shape.Width, pixelBytes) * JxrPaddedRows(shape.Height));
  TJxrPixelLayout layout;
  const std::string failure = DecodeJxrContainer(container.Bytes.data(), container.Bytes.size(), shape.Width,
                                                 shape.Height, pixelBytes, padded.data(), layout);
  if (!failure.empty()) RaiseError<ESciImageReaderError>("JPEG XR subblock: " + failure + ".");
  return PlaneFromMacroblocks(shape, layout,
                              [&](uint8_t* dest, size_t bytes) { std::memcpy(dest, padded.data(), bytes); });
}

}  // namespace orbelin
