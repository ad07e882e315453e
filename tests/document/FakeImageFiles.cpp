/*
 * Serves in-memory images for real files on disk through two paths: the TIFF function in formats_
 * and readers made by readerClass_, both looking paths up in images_. viaReader_ decides which of
 * the two may serve each file. Readers share the open counter through a shared_ptr, so tests can
 * read the count after the readers are gone.
 */
#include "FakeImageFiles.h"

#include <stdexcept>

namespace orbelin::test {

namespace {

// A reader over one entry of the shared image map; Open must come before Describe or ReadPlane,
// since both dereference image_.
class TFakeReader final : public TPlaneReader {
public:
  TFakeReader(const std::map<std::string, TFakeImage>& images, std::shared_ptr<int> opens)
      : images_(images), opens_(std::move(opens)) {}

  void Open(const std::string& fileName) override {
    // Counted before the lookup, so an open that throws still counts.
    ++*opens_;
    auto found = images_.find(fileName);
    if (found == images_.end()) throw std::runtime_error("not a fake file");
    image_ = &found->second;
    // Only a sink set before Open receives the warnings.
    if (report_)
      for (const auto& warning : image_->Warnings) report_(warning);
  }

  TFileDescription Describe() const override {
    TFileDescription description;
    description.Width = image_->Width;
    description.Height = image_->Height;
    description.PlaneCount = 1;
    description.TimePointCount = 1;
    // Each entry of Planes is one position; plane and time point counts are fixed at 1.
    description.PositionCount = static_cast<int32_t>(image_->Planes.size());
    description.PixelWidth = image_->PixelSize;
    description.SignificantBits = image_->SignificantBits;
    description.BitsPerSample = image_->BitsPerSample;
    description.ChannelNames = image_->ChannelNames;
    return description;
  }

  bool ReadPlane(int32_t position, int32_t channel, TWordDynArray& plane) override {
    // at() throws for a position past the end, while a missing channel or an empty plane only
    // returns false.
    const auto& planes = image_->Planes.at(static_cast<size_t>(position));
    if (static_cast<size_t>(channel) >= planes.size() || planes[static_cast<size_t>(channel)].empty()) return false;
    plane = planes[static_cast<size_t>(channel)];
    return true;
  }

  void SetReportSink(TReportSink sink) override { report_ = std::move(sink); }

private:
  const std::map<std::string, TFakeImage>& images_;
  std::shared_ptr<int> opens_;
  const TFakeImage* image_ = nullptr;
  TReportSink report_;
};

}  // namespace

TWordDynArray FilledPlane(const TFakeImage& image, uint16_t value) {
  // Non-positive dimensions give an empty plane; the default 4 × 3 image gives 12 samples.
  if (image.Width <= 0 || image.Height <= 0) return {};
  return TWordDynArray(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height), value);
}

TFakeImageFiles::TFakeImageFiles() {
  readerClass_.Name = "Fake";
  readerClass_.CanRead = [](const std::string&) { return 0; };
  // These lambdas capture this, so the formats and reader class stay bound to this object and must
  // not be used after it is gone.
  readerClass_.Create = [this] {
    ++*created_;
    return std::make_unique<TFakeReader>(images_, opens_);
  };
  formats_.ChooseReader = [this](const std::string& fileName) -> const TPlaneReaderClass* {
    // Only the .czi suffix decides, so a junk .czi file is still handed to the reader, whose Open
    // then throws.
    return fileName.ends_with(".czi") ? &readerClass_ : nullptr;
  };
  formats_.ReadTiff = [this](const std::string& fileName, int32_t index, TWordDynArray& plane, int32_t& width,
                             int32_t& height, int32_t& planeCount, double& pixelSize) {
    // Cleared first so every failed read leaves no samples behind.
    plane.clear();
    auto found = images_.find(fileName);
    // Only looks: the image set reads planes of several files at once.
    const auto via = viaReader_.find(fileName);
    // Refused for unknown paths and for files handed to the reader.
    if (found == images_.end() || via == viaReader_.end() || via->second) return false;
    const TFakeImage& image = found->second;
    width = image.Width;
    height = image.Height;
    planeCount = static_cast<int32_t>(image.Planes.size());
    pixelSize = image.PixelSize;
    if (index < 0) return true;
    if (index >= planeCount || image.Planes[static_cast<size_t>(index)].empty()) return false;
    // Only channel 0 of the position is served.
    plane = image.Planes[static_cast<size_t>(index)][0];
    return true;
  };
}

std::string TFakeImageFiles::AddTiff(const std::string& name, const TFakeImage& image) {
  const std::string path = dir_.File(name);
  // An empty file is written so the path exists on disk; adding the same name again replaces its
  // image.
  WriteFile(path, {});
  images_[path] = image;
  viaReader_[path] = false;
  return path;
}

std::string TFakeImageFiles::AddReaderFile(const std::string& name, const TFakeImage& image) {
  std::string path = AddTiff(name, image);
  // Flipping the flag moves the file from the TIFF function to the reader.
  viaReader_[path] = true;
  return path;
}

std::string TFakeImageFiles::AddJunk(const std::string& name) {
  const std::string path = dir_.File(name);
  // Not entered in images_, so neither path serves it.
  WriteFile(path, {1, 2, 3});
  return path;
}

}  // namespace orbelin::test
