// Speed of the lattice work of the detector: single erosions and dilations
// with the 3×3 square and cross, the radius-16 opening as the analysis builds
// it, and particle labelling, all on one 2048 × 2048 image of blobs covering
// about 10 % of the pixels. With OpenCV present the same work runs through
// OpenCV as a yardstick, and the summary gives the ratio ours / OpenCV.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "BenchSummary.h"
#include "NumericLatticeBench.h"
#include "numeric/Labelling.h"
#include "numeric/Morphology.h"

#ifdef ORBELIN_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace orbelin;

constexpr int32_t kSide = 2048;
// The opening is 16 erosions followed by 16 dilations of 3×3 steps.
constexpr int kOpeningRadius = 16;

// Discs of random radius 3..12 until about 10 % of the pixels are set; blob
// pixels carry a random intensity, the background is 0.
const TLattice& BlobImage() {
  // Built once with seed 2026. The loop stops once set reaches kSide² / 10 = 419 430. Only pixels
  // that go from 0 to nonzero are counted, so where discs overlap, no pixel is counted twice.
  static const TLattice image = [] {
    TLattice l;
    l.Init(kSide, kSide, liZero);
    std::mt19937 rng(2026);
    int64_t set = 0;
    while (set < int64_t{kSide} * kSide / 10) {
      // Radius 3..12. The centre may be anywhere in the image, so discs at the edge are clipped by
      // the bounds below.
      const int32_t r = 3 + int32_t(rng() % 10);
      const int32_t cx = int32_t(rng() % kSide), cy = int32_t(rng() % kSide);
      for (int32_t y = std::max(0, cy - r); y <= std::min(kSide - 1, cy + r); ++y)
        for (int32_t x = std::max(0, cx - r); x <= std::min(kSide - 1, cx + r); ++x) {
          // Keeps pixels within distance r of the centre. For r = 3, (3, 0) is kept since 9 ≤ 9,
          // but (3, 1) is dropped since 10 > 9.
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
          uint16_t& v = l.Data[size_t(y) * kSide + size_t(x)];
          if (v == 0) ++set;
          // 1000..60999 is never zero, so a set pixel stays set when a later disc overwrites its
          // intensity.
          v = uint16_t(1000 + rng() % 60000);
        }
    }
    return l;
  }();
  return image;
}

// Step 1 is the square and step 16 the cross, so a radius-16 opening uses eight of each.
const TStructureElement& StepElement(int step) {  // step 1..n: odd square, even cross
  return step % 2 ? SquareElement : CrossElement;
}

// The element arrives through RegisterBenchmark's extra argument. out is reused across iterations.
void OursErode(benchmark::State& state, const TStructureElement* element) {
  TLattice out;
  for (auto _ : state) {
    Erode(out, BlobImage(), *element, true);
    benchmark::DoNotOptimize(out.Data.data());
  }
}

void OursDilate(benchmark::State& state, const TStructureElement* element) {
  TLattice out;
  for (auto _ : state) {
    Dilate(out, BlobImage(), *element);
    benchmark::DoNotOptimize(out.Data.data());
  }
}

// a is copied back from the image on every iteration so each opening starts from the same input.
// After each swap a holds the latest result. The dilations run from step 16 down to 1, mirroring
// the erosions' element order.
void OursOpening(benchmark::State& state) {
  TLattice a, b;
  for (auto _ : state) {
    a.InitLike(BlobImage(), liCopy);
    for (int step = 1; step <= kOpeningRadius; ++step) {
      Erode(b, a, StepElement(step), true);
      std::swap(a, b);
    }
    for (int step = kOpeningRadius; step >= 1; --step) {
      Dilate(b, a, StepElement(step));
      std::swap(a, b);
    }
    benchmark::DoNotOptimize(a.Data.data());
  }
}

// The particle count reported is the one from the last iteration.
void OursLabel(benchmark::State& state) {
  TWordDynArray labels;
  TParticleObjects particles;
  for (auto _ : state) {
    LabelParticles(labels, particles, BlobImage().Data, kSide);
    benchmark::DoNotOptimize(labels.data());
  }
  state.counters["particles"] = double(particles.size());
}

#ifdef ORBELIN_HAVE_OPENCV

// Wraps the blob data without copying it. The const_cast only satisfies the constructor; the users
// either read the matrix or derive a new mask from it.
cv::Mat BlobMat() { return cv::Mat(kSide, kSide, CV_16U, const_cast<uint16_t*>(BlobImage().Data.data())); }

// Any element other than SquareElement maps to the cross kernel.
const cv::Mat& Kernel(const TStructureElement* element) {
  static const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  static const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, {3, 3});
  return element == &SquareElement ? square : cross;
}

// OpenCV's default border for erosion is the maximum and for dilation the
// minimum: the same outside values as ours.
void CvErode(benchmark::State& state, const TStructureElement* element) {
  const cv::Mat src = BlobMat();
  cv::Mat out;
  for (auto _ : state) {
    cv::erode(src, out, Kernel(element));
    benchmark::DoNotOptimize(out.data);
  }
}

void CvDilate(benchmark::State& state, const TStructureElement* element) {
  const cv::Mat src = BlobMat();
  cv::Mat out;
  for (auto _ : state) {
    cv::dilate(src, out, Kernel(element));
    benchmark::DoNotOptimize(out.data);
  }
}

// copyTo on each iteration mirrors InitLike with liCopy on our side.
void CvOpening(benchmark::State& state) {
  const cv::Mat src = BlobMat();
  cv::Mat a, b;
  for (auto _ : state) {
    src.copyTo(a);
    for (int step = 1; step <= kOpeningRadius; ++step) {
      cv::erode(a, b, Kernel(&StepElement(step)));
      std::swap(a, b);
    }
    for (int step = kOpeningRadius; step >= 1; --step) {
      cv::dilate(a, b, Kernel(&StepElement(step)));
      std::swap(a, b);
    }
    benchmark::DoNotOptimize(a.data);
  }
}

// connectedComponents takes an 8-bit image: it gets the mask ready-made.
void CvLabel(benchmark::State& state) {
  cv::Mat mask;
  // The mask is 255 wherever a blob pixel is nonzero. It is built once, outside the timed loop.
  cv::compare(BlobMat(), 0, mask, cv::CMP_NE);
  cv::Mat labels;
  int count = 0;
  for (auto _ : state) {
    // Connectivity 4, with 16-bit labels like our label plane.
    count = cv::connectedComponents(mask, labels, 4, CV_16U);
    benchmark::DoNotOptimize(labels.data);
  }
  // connectedComponents counts the background as label 0, so one is subtracted.
  state.counters["particles"] = double(count - 1);
}

// Ours runs on one thread; OpenCV's default spreads over all cores. The same
// work again with OpenCV held to one thread shows the per-core ratio.
template <void (*Run)(benchmark::State&)>
void CvSingleThread(benchmark::State& state) {
  // The thread count is saved and restored so the benchmarks that follow run with OpenCV's setting
  // again.
  const int threads = cv::getNumThreads();
  cv::setNumThreads(1);
  Run(state);
  cv::setNumThreads(threads);
}

#endif

// The namespace-scope initializer registers all lattice benchmarks before main runs, so no
// explicit registration call is needed.
[[maybe_unused]] const bool kRegistered = [] {
  const std::pair<const char*, const TStructureElement*> elements[] = {{"square", &SquareElement},
                                                                       {"cross", &CrossElement}};
  for (const auto& [name, element] : elements) {
    // Names such as "lattice_erode_square_ours", which PrintLatticeTargets builds again from the
    // same parts.
    benchmark::RegisterBenchmark((std::string("lattice_erode_") + name + "_ours").c_str(), OursErode, element)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("lattice_dilate_") + name + "_ours").c_str(), OursDilate, element)
        ->Unit(benchmark::kMillisecond);
#ifdef ORBELIN_HAVE_OPENCV
    benchmark::RegisterBenchmark((std::string("lattice_erode_") + name + "_opencv").c_str(), CvErode, element)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("lattice_dilate_") + name + "_opencv").c_str(), CvDilate, element)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  benchmark::RegisterBenchmark("lattice_opening16_ours", OursOpening)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("lattice_label_ours", OursLabel)->Unit(benchmark::kMillisecond);
#ifdef ORBELIN_HAVE_OPENCV
  benchmark::RegisterBenchmark("lattice_opening16_opencv", CvOpening)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("lattice_label_opencv", CvLabel)->Unit(benchmark::kMillisecond);
  // The template wrapper runs the ordinary OpenCV benchmark with the thread limit around it.
  benchmark::RegisterBenchmark("lattice_opening16_1thread_opencv", CvSingleThread<CvOpening>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("lattice_label_1thread_opencv", CvSingleThread<CvLabel>)->Unit(benchmark::kMillisecond);
#endif
  return true;
}();

}  // namespace

// Each median is converted from nanoseconds to milliseconds before printing.
void PrintLatticeTargets(orbelin::bench::TMedianCollector& collector) {
  const auto ms = [&](const char* name) { return collector.MedianNs(name) / 1e6; };
  for (const char* op : {"erode_square", "erode_cross", "dilate_square", "dilate_cross"})
    std::printf("lattice %s: %.3f ms\n", op, ms((std::string("lattice_") + op + "_ours").c_str()));
  std::printf("lattice opening radius 16: %.2f ms, labelling: %.2f ms\n", ms("lattice_opening16_ours"),
              ms("lattice_label_ours"));
#ifdef ORBELIN_HAVE_OPENCV
  // Reports the thread count that the multi-threaded ratios ran with, restored by CvSingleThread.
  std::printf("OpenCV threads: %d\n", cv::getNumThreads());
  for (const char* op : {"erode_square", "erode_cross", "dilate_square", "dilate_cross"})
    std::printf(
        "lattice %s ours/OpenCV: %.2f\n", op,
        ms((std::string("lattice_") + op + "_ours").c_str()) / ms((std::string("lattice_") + op + "_opencv").c_str()));
  std::printf("opening ours/OpenCV on one thread: %.2f, labelling: %.2f\n",
              ms("lattice_opening16_ours") / ms("lattice_opening16_1thread_opencv"),
              ms("lattice_label_ours") / ms("lattice_label_1thread_opencv"));
  // The opening is held to the multi-threaded OpenCV time, at a ratio of at most 1.0. Labelling is
  // allowed up to twice OpenCV's time.
  orbelin::bench::PrintTarget("lattice_opening16_vs_opencv",
                              ms("lattice_opening16_ours") / ms("lattice_opening16_opencv"), "<=", 1.0);
  orbelin::bench::PrintTarget("lattice_label_vs_opencv", ms("lattice_label_ours") / ms("lattice_label_opencv"),
                              "<=", 2.0);
#endif
}
