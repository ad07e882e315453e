/*
 * Turns a file path into channel records. ReadChannelsOfFile first checks that the file opens at
 * all. ChooseFormat then picks either the TIFF branch, which describes one channel from the
 * choice's own sizes, or a reader class whose description gives one record per channel name. Every
 * failure leaves no records and yields a reason. SplitChannelFileName splits one-channel file
 * names into stem, suffix and extension, and SiblingChannelFiles uses those parts to build the
 * paths of possible sibling channels.
 */
#include "document/ChannelFiles.h"

#include <exception>
#include <filesystem>

#include "document/ColorSlots.h"
#include "foundation/Exceptions.h"
#include "foundation/Stream.h"

namespace orbelin {

namespace {

bool DescribeTiff(const std::string& path, const TFormatChoice& choice, TChannelInfos& channels) {
  // One channel named by the file's suffix ("cell-G.tif" gives "G") with a null ReaderClass. The
  // pixel size is divided by one million to get the metres per pixel TChannelInfo keeps.
  if (choice.TiffWidth <= 0 || choice.TiffHeight <= 0) return false;
  TChannelInfo info;
  info.FileName = path;
  info.Name = SplitChannelFileName(path).Suffix;
  info.Index = 0;
  info.ReaderClass = nullptr;
  info.Width = choice.TiffWidth;
  info.Height = choice.TiffHeight;
  info.PlaneCount = 1;
  info.TimePointCount = 1;
  info.PositionCount = choice.TiffImageCount;
  info.PixelSize = choice.TiffPixelSize / 1000000.0;
  info.SignificantBits = 0;
  channels.Add(info);
  return true;
}

bool DescribeWithReader(const std::string& path, const TPlaneReaderClass& readerClass, TChannelInfos& channels,
                        const TReportSink& report) {
  if (!readerClass.Create) return false;
  std::unique_ptr<TPlaneReader> reader = readerClass.Create();
  // Each reader warning is prefixed with the file's name before it reaches report.
  if (report) reader->SetReportSink([report, path](const std::string& text) { report(FileReport(path, text)); });
  reader->Open(path);
  const TFileDescription description = reader->Describe();
  if (description.Width <= 0 || description.Height <= 0) return false;
  int32_t significantBits = description.SignificantBits;
  // A reader that reports no significant bits for samples of 8 bits or fewer gets 8; wider samples
  // keep 0.
  if (significantBits == 0 && description.BitsPerSample <= 8) significantBits = 8;
  // Index is the channel's position in the file. Each record stores a pointer to readerClass, so
  // the class must outlive the records.
  for (size_t i = 0; i < description.ChannelNames.size(); ++i) {
    TChannelInfo info;
    info.FileName = path;
    info.Index = static_cast<int32_t>(i);
    info.ReaderClass = &readerClass;
    info.Name = description.ChannelNames[i];
    info.Width = description.Width;
    info.Height = description.Height;
    info.PlaneCount = description.PlaneCount;
    info.PositionCount = description.PositionCount;
    info.TimePointCount = description.TimePointCount;
    info.PixelSize = description.PixelWidth;
    info.SignificantBits = significantBits;
    channels.Add(info);
  }
  return true;
}

}  // namespace

bool ReadChannelsOfFile(const std::string& path, const TImageFormats& formats, TChannelInfos& channels,
                        std::string* problem, const TReportSink& report) {
  channels.Clear();
  std::string why = FileReadProblem(path);
  if (why.empty()) {
    try {
      const TFormatChoice choice = ChooseFormat(path, formats);
      // A choice that is neither TIFF nor has a reader class describes nothing.
      const bool described = choice.IsTiff ? DescribeTiff(path, choice, channels)
                             : choice.ReaderClass != nullptr
                                 ? DescribeWithReader(path, *choice.ReaderClass, channels, report)
                                 : false;
      if (described) return true;
      // An accepted format that still gave no pixels is reported as empty; anything else gets the
      // generic not-supported text.
      why = choice.Accepted() ? FormatText("The image in \"%s\" has no pixels.", path.c_str()) : kNotSupportedImage;
    } catch (const std::exception& error) {
      why = error.what();
    }
  }
  // Clears again because an exception part-way through a reader's channel loop can leave some
  // records added.
  channels.Clear();
  if (problem != nullptr) *problem = why;
  return false;
}

std::string FileReadProblem(const std::string& path) {
  try {
    // Opening the stream is the whole probe; its exception's message becomes the reason, and the
    // stream closes on leaving scope.
    TFileStream probe(path);
    return {};
  } catch (const std::exception& error) {
    return error.what();
  }
}

std::string FileReport(const std::string& path, const std::string& text) {
  return std::filesystem::path(path).filename().string() + ": " + text;
}

TChannelFileName SplitChannelFileName(const std::string& path) {
  TChannelFileName result;
  std::string body = path;
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    body = path.substr(0, dot);
    result.Ext = path.substr(dot);
  }
  const size_t hyphen = body.rfind('-');
  // "folder/cell-g.tif" gives body "folder/cell-g", Stem "folder/cell", Suffix "G", Ext ".tif".
  // Without a hyphen, as in "img.tif", Stem is the whole path and Suffix stays empty.
  if (hyphen != std::string::npos && hyphen > 0) {
    result.Stem = body.substr(0, hyphen);
    result.Suffix = UpperCase(body.substr(hyphen + 1));
  } else {
    result.Stem = path;
  }
  return result;
}

std::vector<std::string> SiblingChannelFiles(const std::string& path) {
  const TChannelFileName parts = SplitChannelFileName(path);
  bool isChannelFile = false;
  // The suffix is already upper-cased by the split, so "cell-g.tif" counts and yields eight
  // siblings: "cell-R.tif", "cell-B.tif" and so on, one per other suffix.
  for (const char* suffix : kChannelSuffixes) isChannelFile = isChannelFile || parts.Suffix == suffix;
  std::vector<std::string> siblings;
  if (!isChannelFile) return siblings;
  for (const char* suffix : kChannelSuffixes)
    if (parts.Suffix != suffix) siblings.push_back(parts.Stem + "-" + suffix + parts.Ext);
  return siblings;
}

}  // namespace orbelin
