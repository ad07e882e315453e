/*
 * Adapts framework image readers to the document's TPlaneReader interface. Each plane reader owns
 * one TSciImageReader, builds a TFileDescription from its getters and channel names, and reads a
 * plane by selecting a position and channel. PlaneReaderClassOf makes, once per reader class, a
 * TPlaneReaderClass whose CanRead and Create forward to that class. It caches the result under the
 * class's address in a map guarded by a mutex; map entries do not move on insertion, so the
 * returned reference stays usable.
 */
#include "document/FrameworkPlaneReaders.h"

#include <map>
#include <mutex>

#include "readers/Registry.h"
#include "readers/framework/SciImageReader.h"

namespace orbelin {

namespace {

class TFrameworkPlaneReader final : public TPlaneReader {
public:
  explicit TFrameworkPlaneReader(std::unique_ptr<TSciImageReader> reader) : reader_(std::move(reader)) {}

  void Open(const std::string& fileName) override { reader_->Open(fileName); }

  TFileDescription Describe() const override {
    TFileDescription description;
    description.Width = reader_->Width();
    description.Height = reader_->Height();
    description.PlaneCount = reader_->PlaneCount();
    description.PositionCount = reader_->PositionCount();
    description.TimePointCount = reader_->TimePointCount();
    description.PixelWidth = reader_->PixelWidth();
    description.SignificantBits = reader_->SignificantBits();
    description.BitsPerSample = reader_->BitsPerSample();
    for (int i = 0; i < reader_->ChannelCount(); ++i) {
      TSciImageReader::TChannelInfo info;
      reader_->GetChannelInfo(i, info);
      description.ChannelNames.push_back(info.Name);
    }
    return description;
  }

  bool ReadPlane(int32_t position, int32_t channel, TWordDynArray& plane) override {
    // Time point and plane are always 0; only position and channel choose the image.
    reader_->SetTimePoint(0);
    reader_->SetPlane(0);
    reader_->SetPosition(position);
    reader_->SetChannel(channel);
    return reader_->ReadCurrentImage(plane);
  }

  void SetReportSink(TReportSink sink) override { reader_->OnReport = std::move(sink); }

private:
  std::unique_ptr<TSciImageReader> reader_;
};

}  // namespace

const TPlaneReaderClass& PlaneReaderClassOf(const TReaderClass& readerClass) {
  static std::mutex mutex;
  static std::map<const TReaderClass*, TPlaneReaderClass> classes;
  std::lock_guard<std::mutex> lock(mutex);
  // try_emplace inserts a default entry only on the first request for this class; later calls
  // return the entry already filled.
  auto [entry, added] = classes.try_emplace(&readerClass);
  if (added) {
    const TReaderClass* source = &readerClass;
    entry->second.Name = readerClass.Name;
    entry->second.CanRead = [source](const std::string& fileName) { return source->CanRead(fileName); };
    entry->second.Create = [source] { return std::make_unique<TFrameworkPlaneReader>(source->Create()); };
    entry->second.Framework = source;
  }
  return entry->second;
}

}  // namespace orbelin
