// The cost of decoding JPEG XR in the helper program rather than in this
// process: the same 2048 × 2048 16-bit subblock both ways, wall time (the
// helper's processor time is not this process's).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchSummary.h"
#include "fixtures/CziWriter.h"
#include "readers/czi/CziJpegXr.h"

namespace {

using namespace orbelin;

constexpr int kJxrSide = 2048;

// Built once, it holds the encoded stream and the shape the decoders are told it has: 2048 square,
// 2 bytes per sample.
struct TJxrSubblock {
  std::vector<uint8_t> stream;
  TCziPlaneShape shape;

  TJxrSubblock() {
    // A microscope-like plane: smooth background, bright blobs, a little noise.
    std::vector<uint16_t> samples(static_cast<size_t>(kJxrSide) * kJxrSide);
    // The seed is fixed, so every run encodes the same plane; state >> 28 adds noise of 0 to 15,
    // and the largest sample, 400 + 127 + 63 + 1500 + 15 = 2105, fits in 16 bits.
    uint32_t state = 1;
    for (int y = 0; y < kJxrSide; ++y)
      for (int x = 0; x < kJxrSide; ++x) {
        state = state * 1664525 + 1013904223;
        const int blob = ((x / 64 + y / 64) % 5 == 0) ? 1500 : 0;
        samples[static_cast<size_t>(y) * kJxrSide + x] =
            static_cast<uint16_t>(400 + x / 16 + y / 32 + blob + (state >> 28));
      }
    stream = test::CompressJpegXr(test::WordBytes(samples), kJxrSide, kJxrSide, 1, 2);
    shape.Width = shape.Height = kJxrSide;
    shape.SampleBytes = 2;
    shape.PixelType = 1;
  }
};

// As a function-local static, the stream is encoded on the first call, outside any timed loop, and
// both benchmarks decode the very same stream.
const TJxrSubblock& JxrSubblock() {
  static const TJxrSubblock subblock;
  return subblock;
}

// The decoder is a template argument, so both benchmarks share one loop and differ only in the
// function called; the result is rebuilt each iteration, so its allocation counts on both sides.
template <TByteDynArray (*Decode)(const uint8_t*, size_t, const TCziPlaneShape&)>
void DecodeJxr(benchmark::State& state) {
  const TJxrSubblock& subblock = JxrSubblock();
  for (auto _ : state) {
    const TByteDynArray pixels = Decode(subblock.stream.data(), subblock.stream.size(), subblock.shape);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_CziJpegXrInProcess(benchmark::State& state) { DecodeJxr<DecodeCziJpegXrInProcess>(state); }
void BM_CziJpegXrIsolated(benchmark::State& state) { DecodeJxr<DecodeCziJpegXr>(state); }

BENCHMARK(BM_CziJpegXrInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CziJpegXrIsolated)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The ratio is skipped when the in-process median is not positive, so it never divides by zero.
void PrintCziJpegXrTargets(orbelin::bench::TMedianCollector& collector) {
  const double inProcess = collector.MedianNs("BM_CziJpegXrInProcess");
  if (inProcess > 0)
    orbelin::bench::PrintTarget("czi_jpegxr_isolated_vs_inprocess",
                                collector.MedianNs("BM_CziJpegXrIsolated") / inProcess, "<=", 1.1);
}
