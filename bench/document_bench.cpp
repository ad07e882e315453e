// Composite rendering against the memory traffic it cannot avoid; plane
// loading against what it must do (read the plane, count its histogram), and
// that counting pass against OpenCV's calcHist when OpenCV is installed.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "BenchSummary.h"
#include "document/Composite.h"
#include "document/ImageSet.h"
#include "fixtures/TiffWriter.h"
#include "foundation/Stream.h"
#include "numeric/Histogram.h"
#include "readers/tiff/TiffImage.h"

#ifdef ORBELIN_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace orbelin;

// Each plane holds kSide × kSide = 4 194 304 samples, 8 MiB at two bytes each. kChannels has to
// agree with the four names in Describe and with the check in OpenSet.
constexpr int32_t kSide = 2048;
constexpr int32_t kChannels = 4;

// Four channels of noisy 16-bit samples served from memory.
struct TMemoryFile {
  // One sample vector per channel, indexed by channel number, each kSide × kSide long.
  std::vector<TWordDynArray> planes;
  TMemoryFile() {
    // The fixed seed 7 gives every run the same samples. Channel c gets 100 × (c + 1) plus noise
    // in 0..4000, so channel 0 spans 100..4100 and channel 3 spans 400..4400.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(0, 4000);
    for (int32_t c = 0; c < kChannels; ++c) {
      TWordDynArray plane(static_cast<size_t>(kSide) * kSide);
      for (auto& v : plane) v = static_cast<uint16_t>(100 * (c + 1) + noise(random));
      planes.push_back(std::move(plane));
    }
  }
};

// The function-local static is built on the first call and then shared by the reader, the copy
// benchmark, the TIFF fixture and the histogram benchmarks.
TMemoryFile& File() {
  static TMemoryFile file;
  return file;
}

// Plane reader that answers from File() instead of from the file it was opened on.
class TMemoryReader final : public TPlaneReader {
public:
  // The path is ignored, so any existing file can be opened.
  void Open(const std::string&) override {}
  // Describes a fixed file of one plane, one position and one time point at 16 bits per sample,
  // with four named channels.
  TFileDescription Describe() const override {
    TFileDescription description;
    description.Width = description.Height = kSide;
    description.PlaneCount = description.PositionCount = description.TimePointCount = 1;
    description.BitsPerSample = 16;
    description.ChannelNames = {"DAPI", "GFP", "RFP", "Cy5"};
    return description;
  }
  // The plane index is ignored and every call reports success. The channel index selects the plane
  // and must be below kChannels.
  bool ReadPlane(int32_t, int32_t channel, TWordDynArray& plane) override {
    plane = File().planes[static_cast<size_t>(channel)];
    return true;
  }
};

// Built once. The format chooser always returns the memory reader class, and the set is allocated
// with new so it lives for the whole process.
TImageSet& OpenSet() {
  static TPlaneReaderClass readerClass{"Memory", [](const std::string&) { return 1; },
                                       [] { return std::make_unique<TMemoryReader>(); }};
  static TImageSet* set = [] {
    TImageFormats formats;
    formats.ChooseReader = [](const std::string&) { return &readerClass; };
    auto* opened = new TImageSet(formats);
    // Any existing file will do; the reader serves the planes from memory.
    opened->OpenFiles({"/proc/self/exe"});
    // Aborting here keeps the benchmarks from timing a set that did not open all four channels.
    if (opened->ChannelCount() != kChannels) std::abort();
    return opened;
  }();
  return *set;
}

// Renders the four-channel composite into the same image object on every iteration.
void BM_ComposeFourChannels(benchmark::State& state) {
  TImageSet& set = OpenSet();
  TBgrImage image;
  for (auto _ : state) {
    ComposeFrame(set, image);
    benchmark::DoNotOptimize(image.Pixels.data());
  }
}
BENCHMARK(BM_ComposeFourChannels)->Unit(benchmark::kMillisecond)->UseRealTime();

// Lower bound for composition: each of the four 8 MiB planes is copied into one 12 MiB buffer, so
// every copy fits. Each iteration reads 32 MiB in total.
void BM_CopyFourPlanes(benchmark::State& state) {
  std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 3);
  for (auto _ : state) {
    for (const auto& plane : File().planes) {
      std::memcpy(out.data(), plane.data(), plane.size() * sizeof(uint16_t));
      // Makes the written bytes count as observed, so the copies cannot be dropped.
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_CopyFourPlanes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A one-plane 2048 × 2048 16-bit TIFF in the temporary folder.
const std::string& TiffFile() {
  // Written once, on first use. The samples are widened to uint32_t for WriteTiff, and plane 0 of
  // the memory file gives the same values the counting benchmarks use.
  static const std::string path = [] {
    std::vector<uint32_t> samples(File().planes[0].begin(), File().planes[0].end());
    const std::vector<uint8_t> bytes = fixtures::WriteTiff({}, kSide, kSide, {samples});
    std::string name = (std::filesystem::temp_directory_path() / "orbelin-document-bench.tif").string();
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return name;
  }();
  return path;
}

// Opens the real TIFF through the set's default formats. LoadPlane(0, 0) reads the plane and
// counts its histogram, and reading MaxValue keeps that work observable.
void BM_LoadPlaneWithHistogram(benchmark::State& state) {
  TImageSet set;
  set.OpenFiles({TiffFile()});
  if (set.ChannelCount() != 1) std::abort();
  for (auto _ : state) {
    set.LoadPlane(0, 0);
    benchmark::DoNotOptimize(set.Frames()[0].ChannelData[0].MaxValue);
  }
}
BENCHMARK(BM_LoadPlaneWithHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the read: the stream is reopened on every iteration, and the reported width, height, plane
// count and pixel size are discarded.
void BM_ReadTiffPlane(benchmark::State& state) {
  TWordDynArray plane;
  for (auto _ : state) {
    TFileStream stream(TiffFile());
    int width = 0, height = 0, planes = 0;
    double pixelSize = 0;
    if (!ReadTiffPlane(stream, 0, plane, width, height, planes, pixelSize)) std::abort();
    benchmark::DoNotOptimize(plane.data());
  }
}
BENCHMARK(BM_ReadTiffPlane)->Unit(benchmark::kMillisecond)->UseRealTime();

// The counting pass LoadPlane makes, alone: every bin zeroed, every sample counted.
void BM_CountHistogram(benchmark::State& state) {
  // Plane 0 of the memory file, the same samples the TIFF holds.
  const TWordDynArray& plane = File().planes[0];
  TPlaneHistogram histogram;
  for (auto _ : state) {
    AddToHistogram(histogram.Cleared(), plane);
    benchmark::DoNotOptimize(histogram.Bins().data());
  }
}
BENCHMARK(BM_CountHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ORBELIN_HAVE_OPENCV
// The same plane into 65536 bins of one per sample value.
void BM_OpenCvCalcHist(benchmark::State& state) {
  // A mutable copy is taken because this cv::Mat constructor wraps the given buffer without owning
  // it.
  TWordDynArray plane = File().planes[0];
  const cv::Mat image(kSide, kSide, CV_16U, plane.data());
  const int channels[] = {0};
  // 65536 uniform bins over [0, 65536) give exactly one bin per 16-bit value.
  const int bins[] = {65536};
  const float range[] = {0, 65536};
  const float* ranges[] = {range};
  cv::Mat histogram;
  for (auto _ : state) {
    // With accumulate false, each call starts the histogram from zero, matching the cleared bins
    // on our side.
    cv::calcHist(&image, 1, channels, cv::Mat(), histogram, 1, bins, ranges, true, false);
    benchmark::DoNotOptimize(histogram.data);
  }
}
BENCHMARK(BM_OpenCvCalcHist)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) {
  auto& results = orbelin::bench::RunAll(argc, argv);
  const double compose = results.MedianNs("BM_ComposeFourChannels");
  const double copy = results.MedianNs("BM_CopyFourPlanes");
  const double load = results.MedianNs("BM_LoadPlaneWithHistogram");
  const double read = results.MedianNs("BM_ReadTiffPlane");
  const double count = results.MedianNs("BM_CountHistogram");
  // Without OpenCV this benchmark is never registered, so its median follows the same path as a
  // filtered-out one.
  const double openCv = results.MedianNs("BM_OpenCvCalcHist");
  // A target whose benchmarks were filtered out is not reported.
  if (compose > 0 && copy > 0) orbelin::bench::PrintTarget("compose_vs_memcpy", compose / copy, "<=", 3.0);
  // Loading must count every sample, so it is held to reading plus counting: the composition adds nothing.
  if (load > 0 && read > 0 && count > 0)
    orbelin::bench::PrintTarget("load_plane_vs_read_tiff_plus_count", load / (read + count), "<=", 1.1);
  // A ratio of at most 1.0 requires the counting pass to be at least as fast as calcHist.
  if (count > 0 && openCv > 0)
    orbelin::bench::PrintTarget("count_histogram_vs_opencv_calchist", count / openCv, "<=", 1.0);
  // If TiffFile was never called, this call writes the file and then removes it at once.
  std::filesystem::remove(TiffFile());
  return 0;
}
