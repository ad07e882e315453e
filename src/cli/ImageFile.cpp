/*
 * Opens a single file for the describing commands. FileReadProblem is checked first, then
 * ChooseFormat decides. A TIFF/STK file is described from the chooser's own numbers and keeps no
 * reader. Any other file gets a reader of the chosen class, opened with its warnings sent to
 * report. ReadTiffImage rereads one image through the formats' TIFF function.
 */
#include "cli/ImageFile.h"

#include <cstdio>

#include "document/ChannelFiles.h"
#include "foundation/Exceptions.h"
#include "readers/Registry.h"

namespace orbelin::cli {

TImageFile OpenImageFile(const std::string& fileName, const TReportSink& report) {
  if (const std::string problem = FileReadProblem(fileName); !problem.empty()) RaiseError<EInOutError>(problem);
  const TFormatChoice choice = ChooseFormat(fileName, DefaultImageFormats());
  TImageFile file;
  if (choice.IsTiff) {
    file.IsTiff = true;
    file.ReaderName = "TIFF";
    file.Tiff = {choice.TiffWidth, choice.TiffHeight, choice.TiffImageCount, choice.TiffPixelSize};
    return file;
  }
  if (choice.ReaderClass == nullptr || choice.ReaderClass->Framework == nullptr)
    RaiseError<ESciImageReaderError>(kNotSupportedImage);
  const TReaderClass& readerClass = *choice.ReaderClass->Framework;
  file.Reader = readerClass.Create();
  file.ReaderName = readerClass.Name;
  // Set before Open, so warnings raised while opening already reach report.
  file.Reader->OnReport = report;
  file.Reader->Open(fileName);
  return file;
}

bool ReadTiffImage(const std::string& fileName, int index, TWordDynArray& plane, int& width, int& height) {
  const TImageFormats& formats = DefaultImageFormats();
  int planeCount = 0;
  double pixelSize = 0;
  // False when the formats have no TIFF function. The plane count and pixel size it returns are
  // dropped.
  return formats.ReadTiff && formats.ReadTiff(fileName, index, plane, width, height, planeCount, pixelSize);
}

void PrintWarning(const std::string& fileName, const std::string& text) {
  std::fprintf(stderr, "warning: %s: %s\n", fileName.c_str(), text.c_str());
}

}  // namespace orbelin::cli
