/*
 * Wires the TIFF/STK function and the registry's reader classes into a TImageFormats. ChooseFormat
 * asks the TIFF function to describe the file and falls back to ChooseReader only when it
 * declines.
 */
#include "document/ImageFormats.h"

#include <exception>

#include "document/FrameworkPlaneReaders.h"
#include "foundation/Exceptions.h"
#include "foundation/Stream.h"
#include "readers/Registry.h"
#include "readers/tiff/TiffImage.h"

namespace orbelin {

namespace {

// A file that cannot even be opened counts as one the TIFF reader declines; a
// stack it takes but finds incomplete raises with what is missing.
bool ReadTiffFile(const std::string& fileName, int32_t index, TWordDynArray& plane, int32_t& width, int32_t& height,
                  int32_t& planeCount, double& pixelSize) {
  plane.clear();
  try {
    TFileStream stream(fileName);
    return ReadTiffPlane(stream, index, plane, width, height, planeCount, pixelSize);
  } catch (const ESciImageReaderError&) {
    plane.clear();
    throw;
  } catch (const std::exception&) {
    plane.clear();
    return false;
  }
}

const TPlaneReaderClass* RegisteredReaderFor(const std::string& fileName) {
  const TReaderClass* readerClass = ReaderClassForFile(fileName);
  return readerClass ? &PlaneReaderClassOf(*readerClass) : nullptr;
}

}  // namespace

TFormatChoice ChooseFormat(const std::string& fileName, const TImageFormats& formats) {
  TFormatChoice choice;
  TWordDynArray none;
  // An index of -1 only describes the file, so the empty plane is never filled.
  if (formats.ReadTiff && formats.ReadTiff(fileName, -1, none, choice.TiffWidth, choice.TiffHeight,
                                           choice.TiffImageCount, choice.TiffPixelSize)) {
    choice.IsTiff = true;
    return choice;
  }
  // The outputs are zeroed because a declining reader may have written partial values into them.
  choice.TiffWidth = choice.TiffHeight = choice.TiffImageCount = 0;
  choice.TiffPixelSize = 0;
  if (formats.ChooseReader) choice.ReaderClass = formats.ChooseReader(fileName);
  return choice;
}

const TImageFormats& DefaultImageFormats() {
  // The lambda runs once, on the first call, and later calls return the same object.
  static const TImageFormats formats = [] {
    TImageFormats result;
    result.ReadTiff = ReadTiffFile;
    result.ChooseReader = RegisteredReaderFor;
    return result;
  }();
  return formats;
}

}  // namespace orbelin
