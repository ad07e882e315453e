/*
 * Reads CZI files through the image table that BuildCziStack fills. ReadHeader checks the file
 * segment, the directory and the optional metadata before building the stack, subblock records and
 * mosaic. Each image names a subblock entry, plane and component. LocateData re-reads that
 * subblock's own header, checks it against the directory entry and records its sizes under the
 * reader's lock. ReadImageData returns bytes either from ComposeMosaic or from ReadPlaneBytes,
 * which decodes the whole subblock, and widens complex samples. ReadImageDirect is a shortcut for
 * single-component 16-bit planes, stored plainly or with zstd, that skips the general buffers.
 * Close clears the subblock records and mosaic under the same lock.
 */
#include "readers/czi/ZeissCziReader.h"

#include <algorithm>
#include <cstring>

#include "foundation/Exceptions.h"
#include "foundation/Logger.h"
#include "readers/czi/CziDecode.h"
#include "readers/czi/CziMetadata.h"
#include "readers/czi/CziStackBuilder.h"
#include "readers/czi/CziZstdPlane.h"

namespace orbelin {

// Built once, on first use: the reader's name, its file probe and a factory for new readers.
const TReaderClass& ZeissCziReaderClass() {
  static const TReaderClass readerClass{
      "TZeissCziReader", [](const std::string& fileName) { return TZeissCziReader::CanRead(fileName); },
      []() -> std::unique_ptr<TSciImageReader> { return std::make_unique<TZeissCziReader>(); }};
  return readerClass;
}

// Qualified, so this class's Close runs and clears its own state from the destructor.
TZeissCziReader::~TZeissCziReader() { TZeissCziReader::Close(); }

void TZeissCziReader::Close() {
  // The base class closes first, then the subblock records and mosaic are cleared under the lock;
  // shrink_to_fit also releases their memory.
  TSciImageReader::Close();
  Lock();
  subBlocks_.clear();
  subBlocks_.shrink_to_fit();
  mosaic_.Clear();
  Unlock();
}

int TZeissCziReader::ReadHeader(const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos) {
  try {
    auto stream = OpenFileRead(fileName);
    Log("Incorrect MagicNum.");
    if (stream->Size() < kCziMinimumFileSize) return kReadHeaderInconsistent;

    Log("Incorrect file header.");
    const TCziSegmentHeader segment = ReadCziSegmentHeader(*stream);
    // Both headers are read before the identifier is checked, so a short or damaged header throws
    // and ends in the catch below.
    const TCziFileHeader header = ReadCziFileHeader(*stream);
    if (segment.Id != "ZISRAWFILE") return kReadHeaderInconsistent;

    Log("Incorrect header size.");
    // The directory must lie past the smallest valid file.
    if (segment.AllocatedSize != kCziFileHeaderAllocatedSize || header.DirectoryPosition < kCziMinimumFileSize)
      return kReadHeaderInconsistent;

    Log("Incorrect primary subblock size.");
    stream->Seek(header.DirectoryPosition);
    if (ReadCziSegmentHeader(*stream).Id != "ZISRAWDIRECTORY") return kReadHeaderInconsistent;

    Log("Incorrect directory entry.");
    const std::vector<TDirectoryEntryDV> entries = ReadCziDirectory(*stream);
    // A directory without entries leaves nothing to read.
    if (entries.empty()) return kReadHeaderInconsistent;

    TCziScaling scaling;
    bool hasSizes = false;
    // A file without a metadata segment is described from its directory alone.
    if (header.MetadataPosition > 0) {
      Log("Incorrect segment header.");
      stream->Seek(header.MetadataPosition);
      if (ReadCziSegmentHeader(*stream).Id != "ZISRAWMETADATA") return kReadHeaderInconsistent;
      const uint32_t xmlSize = ReadUInt32(*stream);
      stream->Seek(stream->Position() + 252);
      // The XML must fit in what is left of the stream before its buffer is allocated.
      if (stream->Remaining() < int64_t{xmlSize}) return kReadHeaderInconsistent;
      std::string xml(xmlSize, '\0');
      stream->ReadBuffer(xml.data(), xml.size());
      // The returned flag tells BuildCziStack whether the stack's sizes came from the metadata.
      hasSizes = ReadCziMetadata(xml, entries, stackInfo, scaling);
    }

    Log("Failed to prepare varibles.");
    BuildCziStack(entries, hasSizes, scaling, fileName, stackInfo, imageInfos, subBlocks_, mosaic_);
    // A reduction above 1 means the mosaic is shown from a coarser pyramid level; the note goes
    // both into the stack's text info and into the report.
    if (mosaic_.Reduction() > 1) {
      const std::string note = FormatText(
          "%lld x %lld pixels, too large at full resolution: shown at 1/%d from the pyramid",
          static_cast<long long>(mosaic_.RegionWidth()), static_cast<long long>(mosaic_.RegionHeight()),
          mosaic_.Reduction());
      stackInfo.TextInfo.SetValue("Mosaic", note);
      Report("Mosaic of " + note + ".");
    }
    return kReadHeaderSuccess;
  } catch (...) {
    return kReadHeaderInconsistent;
  }
}

namespace {

// Complex samples are stored as pairs of 32-bit floats; the stack model's
// complex type is a pair of doubles.
TByteDynArray WidenComplex(const TByteDynArray& floats) {
  // Bytes past the last whole float are dropped. Example: 16 bytes give 4 floats and 32 wide
  // bytes.
  const size_t values = floats.size() / sizeof(float);
  TByteDynArray wide(values * sizeof(double));
  for (size_t i = 0; i < values; ++i) {
    float v;
    std::memcpy(&v, floats.data() + i * sizeof v, sizeof v);
    const double d = v;
    std::memcpy(wide.data() + i * sizeof d, &d, sizeof d);
  }
  return wide;
}

}  // namespace

bool TZeissCziReader::LocateData(int entry, int width, int height, TStream& stream, int64_t& dataOffset,
                                 int64_t& dataSize) {
  // The caller must pass a valid entry; ReadImageData and ReadImageDirect check this through
  // HasSubblock.
  const TSubBlock& block = subBlocks_[static_cast<size_t>(entry)];
  stream.Seek(block.FilePosition);
  if (block.FilePosition < 0 || ReadCziSegmentHeader(stream).Id != "ZISRAWSUBBLOCK") return false;
  const int64_t dataStart = stream.Position();
  const int32_t metadataSize = ReadInt32(stream);
  const int32_t attachmentSize = ReadInt32(stream);
  dataSize = ReadInt64(stream);
  const TDirectoryEntryDV own = ReadCziDirectoryEntry(stream);
  // The repeated directory entry varies in length. A short one is skipped up to the end of the
  // fixed part, while a longer one leaves the position after it.
  if (stream.Position() - dataStart < kCziSubblockFixedPart) stream.Seek(dataStart + kCziSubblockFixedPart);
  if (metadataSize < 0 || dataSize < 0) return false;
  // The subblock repeats its directory entry; plane sizes are trusted only where both tell the same.
  int32_t ownWidth = 0, ownHeight = 0;
  for (const TCziDimensionEntry& d : own.Dimensions) {
    if (d.Dimension == 'X') ownWidth = d.EffectiveSize();
    if (d.Dimension == 'Y') ownHeight = d.EffectiveSize();
  }
  // A mismatch throws, so that the caller logs which sizes disagree, rather than returning a
  // silent false.
  if (ownWidth != width || ownHeight != height || own.PixelType != block.PixelType ||
      own.Compression != block.Compression)
    RaiseErrorFmt<ESciImageReaderError>(
        "Subblock of %dx%d pixels, type %d, compression %d does not match its directory entry of %dx%d, %d, %d.",
        ownWidth, ownHeight, own.PixelType, own.Compression, width, height, block.PixelType, block.Compression);
  dataOffset = stream.Position() + metadataSize;
  stream.Seek(dataOffset);
  // The whole data part must lie within the stream.
  if (stream.Remaining() < dataSize) return false;
  Lock();
  // Written through a fresh reference while the lock is held; the const reference above is only
  // read.
  TSubBlock& record = subBlocks_[static_cast<size_t>(entry)];
  record.MetadataSize = metadataSize;
  record.AttachmentSize = attachmentSize;
  record.DataSize = dataSize;
  Unlock();
  return true;
}

namespace {

// Bytes of one stored sample: complex samples are pairs of 32-bit floats in the file.
int StoredSampleBytes(const TCziPixelTypeInfo& type) {
  return type.PixelType == ptComplex ? 8 : PixelTypeBytes(type.PixelType);
}

// No plane above the ceiling is read, whatever the file justifies.
void CheckPlaneCeiling(int64_t bytes) {
  if (bytes > kCziMaxSubblockBytes)
    RaiseErrorFmt<ESciImageReaderError>("A plane of %lld bytes is larger than the %lld bytes a plane may take.",
                                        static_cast<long long>(bytes), static_cast<long long>(kCziMaxSubblockBytes));
}

// True only for an image in range whose SourceState is 0 and whose entry has a subblock record.
bool HasSubblock(const TImageInfos& infos, int index, size_t subBlockCount) {
  if (index < 0 || static_cast<size_t>(index) >= infos.size()) return false;
  const TImageInfo& info = infos[static_cast<size_t>(index)];
  return info.SourceState == 0 && info.SourceEntry >= 0 && static_cast<size_t>(info.SourceEntry) < subBlockCount;
}

}  // namespace

bool TZeissCziReader::ReadImageData(int index, TByteDynArray& data) {
  try {
    if (!HasSubblock(ImageInfos(), index, subBlocks_.size())) return false;
    const TImageInfo& info = ImageInfos()[static_cast<size_t>(index)];
    const TCziPixelTypeInfo* type = CziPixelTypeInfo(subBlocks_[static_cast<size_t>(info.SourceEntry)].PixelType);
    if (!type) return false;
    // An image without a file name of its own reads from the reader's file.
    auto stream = OpenFileRead(info.FileName.empty() ? FileName() : info.FileName);
    // With an active mosaic every image is a composed frame of the mosaic's size, not a single
    // subblock plane.
    if (mosaic_.Active()) {
      const int pixelBytes = StoredSampleBytes(*type) * type->Components;
      const int64_t frameBytes = TCziPlaneShape::SaturatedProduct({mosaic_.Width(), mosaic_.Height(), pixelBytes});
      CheckPlaneCeiling(frameBytes);
      if (frameBytes <= 0) return false;
      data.resize(static_cast<size_t>(frameBytes));
      if (!ComposeMosaic(index, *stream, data.data(), pixelBytes)) return false;
    } else if (!ReadPlaneBytes(*stream, info.SourceEntry, info.SourcePlane, info.Width, info.Height, data)) {
      return false;
    }
    // Complex data is widened after either path, so both read 32-bit floats.
    if (type->PixelType == ptComplex) data = WidenComplex(data);
    return true;
  } catch (const std::exception& error) {
    Log(error.what());
    return false;
  }
}

bool TZeissCziReader::ReadPlaneBytes(TStream& stream, int entry, int plane, int width, int height,
                                     TByteDynArray& data) {
  const TSubBlock& block = subBlocks_[static_cast<size_t>(entry)];
  const TCziPixelTypeInfo* type = CziPixelTypeInfo(block.PixelType);
  if (!type) return false;
  int64_t dataOffset = 0, dataSize = 0;
  if (!LocateData(entry, width, height, stream, dataOffset, dataSize)) return false;
  {
    const int64_t planeBytes =
        TCziPlaneShape::SaturatedProduct({width, height, StoredSampleBytes(*type), type->Components});
    CheckPlaneCeiling(planeBytes);
    if (planeBytes <= 0) return false;
    // Planes follow each other in the data. Example: a 512x512 single-component 16-bit plane has
    // 524288 bytes, so plane 3 starts at byte 1572864.
    const int64_t planeOffset = int64_t{plane} * planeBytes;
    if (block.Compression == czcNone) {
      if (planeOffset + planeBytes > dataSize) return false;
      data.resize(static_cast<size_t>(planeBytes));
      stream.Seek(dataOffset + planeOffset);
      stream.ReadBuffer(data.data(), data.size());
    } else {
      // LocateData left the stream at the data. Compressed subblocks are decoded whole, with every
      // plane, and then the wanted plane is cut out.
      TByteDynArray stored(static_cast<size_t>(dataSize));
      stream.ReadBuffer(stored.data(), stored.size());
      TCziPlaneShape shape;
      shape.Width = width;
      shape.Height = height;
      shape.Components = type->Components;
      shape.SampleBytes = StoredSampleBytes(*type);
      shape.PlaneCount = block.PlaneCount;
      shape.PixelType = block.PixelType;
      TByteDynArray decoded = DecodeCziSubblock(block.Compression, stored, shape);
      // A single plane that fills the whole decoded buffer is moved instead of copied.
      if (planeOffset == 0 && static_cast<int64_t>(decoded.size()) == planeBytes) {
        data = std::move(decoded);
      } else {
        data.assign(decoded.begin() + planeOffset, decoded.begin() + planeOffset + planeBytes);
      }
    }
    return true;
  }
}

// Single 16-bit planes, stored plainly or with zstd, skip the general path's
// buffers. Plain planes are read into the plane once the subblock is known to
// hold them; zstd planes are decoded from the file by DecodeZstdPlane, which
// leaves the plane as it was when decoding fails.
TSciImageReader::TDirectRead TZeissCziReader::ReadImageDirect(int index, int /*component*/, int components,
                                                              TWordDynArray& plane) {
  // Only single-component requests for images with a source subblock take this path; dtNotHandled
  // sends the rest down the general path.
  if (components != 1 || !HasSubblock(ImageInfos(), index, subBlocks_.size())) return dtNotHandled;
  const TImageInfo& info = ImageInfos()[static_cast<size_t>(index)];
  const TSubBlock& block = subBlocks_[static_cast<size_t>(info.SourceEntry)];
  const TCziPixelTypeInfo* type = CziPixelTypeInfo(block.PixelType);
  const bool zstd = block.Compression == czcZstd || block.Compression == czcZstdWithHeader;
  if (!type || type->PixelType != ptUInt16 || type->Components != 1) return dtNotHandled;
  // Mosaics are checked before compression, so every compression goes through ReadMosaicDirect.
  if (mosaic_.Active()) return ReadMosaicDirect(index, plane);
  // Other compressions, and zstd subblocks holding more than one plane, fall back to the general
  // path.
  if (block.Compression != czcNone && !(zstd && block.PlaneCount == 1)) return dtNotHandled;
  const int64_t samples = TCziPlaneShape::SaturatedProduct({info.Width, info.Height});
  const int64_t planeBytes = TCziPlaneShape::SaturatedProduct({samples, 2});
  if (samples <= 0) return dtFailed;

  try {
    CheckPlaneCeiling(planeBytes);
    auto stream = OpenFileRead(info.FileName.empty() ? FileName() : info.FileName);
    int64_t dataOffset = 0, dataSize = 0;
    if (!LocateData(info.SourceEntry, info.Width, info.Height, *stream, dataOffset, dataSize)) return dtFailed;
    if (block.Compression == czcNone) {
      const int64_t planeOffset = int64_t{info.SourcePlane} * planeBytes;
      if (planeOffset + planeBytes > dataSize) return dtFailed;
      // Read into the plane itself: a second buffer taking turns with it doubles
      // the memory each read passes through. The subblock lies within the file,
      // so only an input error midway can leave the plane partly overwritten.
      plane.resize(static_cast<size_t>(samples));
      // A short read fails the image even though the plane has already been resized.
      if (stream->ReadAt(dataOffset + planeOffset, plane.data(), static_cast<size_t>(planeBytes)) !=
          static_cast<size_t>(planeBytes))
        return dtFailed;
      return dtRead;
    }
    TZstdSubblockHeader header;
    // Zero header bytes for plain zstd: the frame starts at the data itself.
    header.Size = 0;
    if (block.Compression == czcZstdWithHeader) {
      uint8_t bytes[3] = {};
      // At most three bytes are read; ReadZstdSubblockHeader gives their length and whether the
      // samples are stored hi-lo.
      const size_t got = stream->ReadAt(dataOffset, bytes, static_cast<size_t>(std::min<int64_t>(dataSize, 3)));
      header = ReadZstdSubblockHeader(bytes, got);
    }
    DecodeZstdPlane(*stream, dataOffset + static_cast<int64_t>(header.Size),
                    static_cast<size_t>(dataSize) - header.Size, header.HiLo, static_cast<size_t>(samples), plane);
    return dtRead;
  } catch (const std::exception& error) {
    Log(error.what());
    // Failures are logged and reported as dtFailed; DecodeZstdPlane leaves the plane as it was.
    return dtFailed;
  }
}

}  // namespace orbelin
