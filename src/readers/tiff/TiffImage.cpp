#include "readers/tiff/TiffImage.h"

#include <limits>

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"
#include "readers/tiff/TiffChannelDescription.h"
#include "readers/tiff/TiffDirectory.h"
#include "readers/tiff/TiffPlane.h"

namespace orbelin {

namespace {

constexpr uint32_t kUnitInch = 2;
constexpr uint32_t kUnitCentimetre = 3;
constexpr double kMicrometresPerInch = 25400;
constexpr double kMicrometresPerCentimetre = 10000;

int ToInt(uint32_t value) {
  if (value > static_cast<uint32_t>(std::numeric_limits<int>::max())) RaiseError<EReadError>("Value out of range");
  return static_cast<int>(value);
}

void ReadPixelSize(const tIFDItems& first, double& pixelSize) {
  const uint32_t unit = EntryUnsignedOr(first, tagResolutionUnit, kUnitInch);
  if (unit != kUnitInch && unit != kUnitCentimetre) return;
  const tIFDItem* resolution = FindEntry(first, tagXResolution);
  if (!resolution) resolution = FindEntry(first, tagYResolution);
  const double perUnit = resolution ? EntryFloat(*resolution, 0) : 0;
  const double unitLength = unit == kUnitInch ? kMicrometresPerInch : kMicrometresPerCentimetre;
  pixelSize = perUnit == 0 ? 0 : unitLength / perUnit;
}

// An STK stores its planes one span apart after the first; a count its bytes
// cannot hold is refused before any plane is read or any frame allocated.
void CheckStackPlanesStored(const TStream& stream, const tIFDItems& first, int planeCount) {
  const uint64_t span = StackPlaneSpan(first);
  if (span == 0) return;  // no usable strips: reading a plane says so
  const uint64_t start = EntryUnsigned(*FindEntry(first, tagStripOffsets), 0);
  const auto fileSize = static_cast<uint64_t>(stream.Size());
  const uint64_t stored = start >= fileSize ? 0 : (fileSize - start) / span;
  if (stored >= static_cast<uint64_t>(planeCount)) return;
  const int held = static_cast<int>(stored);
  RaiseErrorFmt<ESciImageReaderError>(
      "The STK stack declares %d planes, but the file holds the bytes of only %d: planes %d to %d are missing.",
      planeCount, held, held + 1, planeCount);
}

bool Describe(TStream& stream, int index, TWordDynArray& plane, int& width, int& height, int& planeCount,
              double& pixelSize) {
  TTiffFile file;
  if (!ReadTiffDirectories(stream, file) || file.directories.empty()) return false;
  const tIFDItems& first = file.directories.front().entries;
  if (FindEntry(first, tagLsmInformation)) return false;
  LoadTiffValues(stream, file);
  if (HasChannelDescription(first)) return false;  // multi-channel: the libtiff-based reader lays it out
  if (!IsPlainGrey(first)) return false;
  width = ToInt(EntryUnsigned(first, tagImageWidth));
  height = ToInt(EntryUnsigned(first, tagImageLength));
  ReadPixelSize(first, pixelSize);
  const tIFDItem* uic2 = FindEntry(first, tagUIC2);
  planeCount = ToInt(uic2 ? uic2->count : static_cast<uint32_t>(file.directories.size()));
  if (uic2) CheckStackPlanesStored(stream, first, planeCount);
  if (index < 0) return true;
  if (index >= planeCount) return false;
  const auto planeIndex = static_cast<size_t>(index);
  return uic2 ? ReadStackPlane(stream, file, planeIndex, plane) : ReadDirectoryPlane(stream, file, planeIndex, plane);
}

}  // namespace

bool ReadTiffPlane(TStream& stream, int index, TWordDynArray& plane, int& width, int& height, int& planeCount,
                   double& pixelSize) {
  // Every read is positional, so the stream position is never moved.
  plane.clear();
  try {
    if (Describe(stream, index, plane, width, height, planeCount, pixelSize)) return true;
  } catch (const ESciImageReaderError&) {
    throw;
  } catch (...) {
    // A short read, a missing tag or a value of the wrong type: the file is not readable here.
  }
  plane.clear();
  return false;
}

}  // namespace orbelin
