/*
 * Writes one plane of an image as a 16-bit binary PGM. The request is parsed into non-negative int
 * indexes, and the file is opened as the other single-file commands open it. A TIFF/STK stack
 * addresses its images only by position. Other files are read through their reader after time,
 * position, plane and channel are set. The sample count is checked against width × height before
 * anything is written.
 */
#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "cli/Commands.h"
#include "cli/ImageFile.h"
#include "foundation/Exceptions.h"

namespace orbelin::cli {

namespace {

constexpr const char* kUsage =
    "usage: orbelin-cli plane FILE --position P --channel C [--time T] [--plane Z] --out plane.pgm\n";

// Position and Channel start at -1, so a missing option is caught by ParseRequest. Time and Plane
// default to 0.
struct TPlaneRequest {
  std::string File;
  int Position = -1;
  int Channel = -1;
  int Time = 0;
  int Plane = 0;
  std::string Out;
};

// The whole text must be consumed: "3x" stops after one character and is rejected, and "-1" is
// rejected. stol throws on text that is not a number or exceeds long, and that becomes false.
bool ParseIndex(const std::string& text, int& value) {
  try {
    size_t used = 0;
    const long parsed = std::stol(text, &used);
    if (used != text.size() || parsed < 0 || parsed > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(parsed);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A second file name, an unknown option, an option without a value or an unparsable index all make
// this return false.
bool ParseRequest(const TArguments& arguments, TPlaneRequest& request) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--out" && hasValue)
      request.Out = arguments[++i];
    else if (argument == "--position" && hasValue) {
      if (!ParseIndex(arguments[++i], request.Position)) return false;
    } else if (argument == "--channel" && hasValue) {
      if (!ParseIndex(arguments[++i], request.Channel)) return false;
    } else if (argument == "--time" && hasValue) {
      if (!ParseIndex(arguments[++i], request.Time)) return false;
    } else if (argument == "--plane" && hasValue) {
      if (!ParseIndex(arguments[++i], request.Plane)) return false;
    } else if (request.File.empty() && argument.rfind("--", 0) != 0)
      request.File = argument;
    else
      return false;
  }
  return !request.File.empty() && !request.Out.empty() && request.Position >= 0 && request.Channel >= 0;
}

// Binary PGM with 16-bit samples, most significant byte first.
void WritePgm16(const std::string& path, int width, int height, const TWordDynArray& plane) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) RaiseErrorFmt<EInOutError>("cannot write %s", path.c_str());
  // The maximum value 65535 is what makes PGM store two bytes per sample.
  out << "P5\n" << width << " " << height << "\n65535\n";
  std::vector<char> bytes(plane.size() * 2);
  for (size_t i = 0; i < plane.size(); ++i) {
    // For example, 0x1234 is written as 0x12 then 0x34.
    bytes[2 * i] = static_cast<char>(plane[i] >> 8);
    bytes[2 * i + 1] = static_cast<char>(plane[i] & 0xFF);
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write too, so a write that fails partway raises instead of leaving a
  // silently short file.
  if (!out) RaiseErrorFmt<EInOutError>("cannot write %s", path.c_str());
}

}  // namespace

int RunPlane(const TArguments& arguments) {
  TPlaneRequest request;
  if (!ParseRequest(arguments, request)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  TImageFile file =
      OpenImageFile(request.File, [&request](const std::string& text) { PrintWarning(request.File, text); });
  TWordDynArray plane;
  int width = 0, height = 0;
  if (file.IsTiff) {
    // A TIFF/STK stack is grey; its images are the frames the application shows as positions.
    if (request.Channel != 0 || request.Time != 0 || request.Plane != 0)
      RaiseError<ESciImageReaderError>("TIFF stacks have one channel, one time point and one plane per image");
    // Each image of the stack is one position, so the position must be below the stack's image
    // count.
    if (request.Position >= file.Tiff.PlaneCount)
      RaiseErrorFmt<ESciImageReaderError>("Index of position (%d) out of range.", request.Position);
    if (!ReadTiffImage(request.File, request.Position, plane, width, height))
      RaiseErrorFmt<ESciImageReaderError>("Failed to open file. The plane cannot be read from \"%s\".",
                                          request.File.c_str());
  } else {
    TSciImageReader& reader = *file.Reader;
    // The selectors are set before ReadCurrentImage. Width and height are then taken from the
    // entry of the image that was read.
    reader.SetTimePoint(request.Time);
    reader.SetPosition(request.Position);
    reader.SetPlane(request.Plane);
    reader.SetChannel(request.Channel);
    if (!reader.ReadCurrentImage(plane))
      RaiseErrorFmt<ESciImageReaderError>("Failed to open file. The plane cannot be read from \"%s\".",
                                          request.File.c_str());
    width = reader.ImageInfos()[static_cast<size_t>(reader.CurrentImage())].Width;
    height = reader.ImageInfos()[static_cast<size_t>(reader.CurrentImage())].Height;
  }
  // The plane is checked against the header before writing, so the PGM header and its data always
  // agree.
  if (plane.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    RaiseErrorFmt<ESciImageReaderError>("the plane holds %zu samples, not %d x %d", plane.size(), width, height);
  WritePgm16(request.Out, width, height, plane);
  return 0;
}

}  // namespace orbelin::cli
