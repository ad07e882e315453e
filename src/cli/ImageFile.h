#pragma once
// Opening one file the way the application does, for the commands that
// describe single files: the format is chosen by the document's own chooser
// (the TIFF/STK function first, then the reader class for the file), and the
// reader's warnings go to a sink.
#include <memory>
#include <string>

#include "document/ImageFormats.h"
#include "foundation/Types.h"
#include "readers/framework/SciImageReader.h"

namespace orbelin::cli {

// What the TIFF/STK reader says of a file it accepts.
struct TTiffFile {
  int Width = 0;
  int Height = 0;
  int PlaneCount = 0;
  double PixelSize = 0;  // micrometres per pixel, 0 when unknown
};

struct TImageFile {
  bool IsTiff = false;
  TTiffFile Tiff;
  std::unique_ptr<TSciImageReader> Reader;  // opened; null for TIFF files
  std::string ReaderName;
};

// Describes the file; raises with the reason when it cannot be read (the
// system's for a file that cannot be opened, else the reader's message or
// "not a supported image"). report receives the reader's warnings.
TImageFile OpenImageFile(const std::string& fileName, const TReportSink& report = {});
// Reads image `index` of a TIFF/STK file; false when it cannot.
bool ReadTiffImage(const std::string& fileName, int index, TWordDynArray& plane, int& width, int& height);

// Prints a reader's warning about fileName on standard error.
void PrintWarning(const std::string& fileName, const std::string& text);

}  // namespace orbelin::cli
