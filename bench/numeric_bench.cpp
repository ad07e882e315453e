// Speed of the numeric core: every bulk array operation on each instruction-set
// path, and the automatic thresholds the object detector uses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "NumericLatticeBench.h"
#include "foundation/CpuLevel.h"
#include "numeric/ArrayOps.h"
#include "numeric/AutoThreshold.h"
#include "numeric/PlaneFilters.h"

namespace orbelin {
namespace {

// 4 << 20 = 4 194 304 words, exactly 2048², so one large operand is one plane. 64 << 10 = 65 536
// words, 128 KiB per array.
constexpr size_t kLarge = size_t{4} << 20;    // 4 Mi words: a large plane
constexpr size_t kCached = size_t{64} << 10;  // 64 Ki words: fits the caches
// kPlaneSide² must equal kLarge so the plane passes read and write within the operands.
constexpr int32_t kPlaneSide = 2048;          // kLarge words as a square plane

// name goes into the benchmark name; level is handed to SetInstructionSetLevelOverride while that
// benchmark runs.
struct TPath {
  const char* name;
  int level;
};

// Every path this processor can run, each forced at the level it starts at.
std::vector<TPath> Paths() {
  // The plain path is forced one level below isSse2. main relies on this to leave plain out of the
  // speed-up columns.
  std::vector<TPath> paths = {{"plain", isSse2 - 1}};
#if defined(__x86_64__)
  // The vector paths exist only on x86-64 builds, and each is added only when the processor
  // reports it.
  if (HasSse2()) paths.push_back({"v128", isSse2});
  if (HasAvx2()) paths.push_back({"v256", isAvx2});
#endif
  return paths;
}

// Operands shared by every array benchmark, made once per size.
struct TOperands {
  // a and b are inputs, dest is the output. The other arrays feed the sum, search, widening and
  // narrowing operations.
  TWordDynArray a, b, dest;
  std::vector<uint32_t> cardinals, narrowed;
  TIntegers ints;
  TByteDynArray bytes;
  std::vector<uint16_t> widened;

  // All arrays get the same length n, so any operation can pair any two of them.
  explicit TOperands(size_t n) : a(n), b(n), dest(n), cardinals(n), narrowed(n), ints(n), bytes(n), widened(n) {
    std::mt19937 random(7);
    for (size_t i = 0; i < n; ++i) {
      a[i] = static_cast<uint16_t>(random());
      b[i] = static_cast<uint16_t>(random());
      cardinals[i] = 5;  // constant, so that the searches scan everything
      // Values run from 1000 to 1 000 999, beyond the 16-bit range, for the NarrowTo16 variants.
      narrowed[i] = 1000 + static_cast<uint32_t>(random() % 1000000);
      ints[i] = static_cast<int32_t>(random());
      bytes[i] = static_cast<uint8_t>(random());
    }
  }
};

// Both sizes are built together on the first call. Any n other than kLarge gets the cached set.
TOperands& Operands(size_t n) {
  static TOperands large(kLarge), cached(kCached);
  return n == kLarge ? large : cached;
}

using TOperation = std::function<void(TOperands&)>;

struct TNamedOperation {
  const char* name;
  TOperation run;
};

// One static list drives both the registration and the speed-up table, so its order is the print
// order. Every operation shares the same operands.
const std::vector<TNamedOperation>& ArrayOperations() {
  static const std::vector<TNamedOperation> operations = {
      {"FillWords", [](TOperands& o) { FillWords(o.dest, 7); }},
      {"MinInPlace", [](TOperands& o) { MinInPlace(o.a, o.b); }},
      {"MaxInPlace", [](TOperands& o) { MaxInPlace(o.a, o.b); }},
      {"Normalize", [](TOperands& o) { Normalize(o.dest); }},
      {"BoolOf", [](TOperands& o) { BoolOf(o.dest, o.a); }},
      {"ThresholdAbove", [](TOperands& o) { ThresholdAbove(o.dest, o.a, 30000); }},
      {"SubtractSat", [](TOperands& o) { SubtractSat(o.dest, o.b); }},
      {"SubtractFromSat", [](TOperands& o) { SubtractFromSat(o.dest, o.b); }},
      {"Equal", [](TOperands& o) { benchmark::DoNotOptimize(Equal(o.a, o.a)); }},
      {"CountEqual", [](TOperands& o) { benchmark::DoNotOptimize(CountEqual(o.a, 12345)); }},
      {"MaxWord", [](TOperands& o) { benchmark::DoNotOptimize(MaxWord(o.a)); }},
      {"MaxInt", [](TOperands& o) { benchmark::DoNotOptimize(MaxInt(o.ints)); }},
      {"Sum",
       [](TOperands& o) {
         benchmark::DoNotOptimize(Sum(o.cardinals.data(), static_cast<int64_t>(o.cardinals.size())));
       }},
      {"WeightedSum",
       [](TOperands& o) {
         benchmark::DoNotOptimize(WeightedSum(o.cardinals.data(), static_cast<int64_t>(o.cardinals.size()), 0));
       }},
      {"FirstNotEqual",
       [](TOperands& o) {
         benchmark::DoNotOptimize(FirstNotEqual(o.cardinals.data(), static_cast<int64_t>(o.cardinals.size()), 5));
       }},
      {"LastNotEqual",
       [](TOperands& o) {
         benchmark::DoNotOptimize(LastNotEqual(o.cardinals.data(), static_cast<int64_t>(o.cardinals.size()), 5));
       }},
      {"WidenBytes", [](TOperands& o) { WidenBytes(o.bytes.data(), o.widened.data(), o.bytes.size()); }},
      {"NarrowTo16.1", [](TOperands& o) { NarrowTo16(o.narrowed.data(), o.dest.data(), o.dest.size(), 1); }},
      {"NarrowTo16.2", [](TOperands& o) { NarrowTo16(o.narrowed.data(), o.dest.data(), o.dest.size(), 2); }},
      {"NarrowTo16.4", [](TOperands& o) { NarrowTo16(o.narrowed.data(), o.dest.data(), o.dest.size(), 4); }},
      // The plane passes of the analysis on a 2048 × 2048 plane (4 Mi words).
      {"BoxMean3x3", [](TOperands& o) { BoxMean3x3(o.dest.data(), o.a.data(), kPlaneSide, kPlaneSide); }},
      {"HalveByMinimum", [](TOperands& o) { HalveByMinimum(o.dest.data(), o.a.data(), kPlaneSide, kPlaneSide); }},
      {"SubtractEnlarged", [](TOperands& o) { SubtractEnlarged(o.dest.data(), o.b.data(), kPlaneSide, kPlaneSide); }},
  };
  return operations;
}

// Names take the form "operation/size/path", for example "MinInPlace/64Ki/v256", which is exactly
// what main looks up.
std::string ArrayBenchmarkName(const char* operation, const char* size, const char* path) {
  return std::string(operation) + "/" + size + "/" + path;
}

// Registers every operation at 4 Mi words on every available path, then MinInPlace alone at 64 Ki
// words.
void RegisterArrayBenchmarks() {
  for (const TNamedOperation& operation : ArrayOperations()) {
    for (const TPath& path : Paths()) {
      benchmark::RegisterBenchmark(ArrayBenchmarkName(operation.name, "4Mi", path.name).c_str(),
                                   [run = operation.run, level = path.level](benchmark::State& state) {
                                     TOperands& operands = Operands(kLarge);
                                     // The level is forced only around the timed loop. It is reset
                                     // to -1 afterwards so the next benchmark does not inherit the
                                     // forced level.
                                     SetInstructionSetLevelOverride(level);
                                     for (auto _ : state) run(operands);
                                     SetInstructionSetLevelOverride(-1);
                                     // Counts words rather than iterations, so the report shows
                                     // words per second.
                                     state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLarge));
                                   })
          ->MinTime(0.05)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  // At the cached size the arrays stay in cache, so this comparison measures the paths without the
  // memory-bandwidth limit of the 4 Mi runs.
  for (const TPath& path : Paths()) {
    benchmark::RegisterBenchmark(ArrayBenchmarkName("MinInPlace", "64Ki", path.name).c_str(),
                                 [level = path.level](benchmark::State& state) {
                                   TOperands& operands = Operands(kCached);
                                   SetInstructionSetLevelOverride(level);
                                   for (auto _ : state) MinInPlace(operands.a, operands.b);
                                   SetInstructionSetLevelOverride(-1);
                                 })
        ->MinTime(0.05)
        ->Unit(benchmark::kMicrosecond);
  }
}

// A plane-like histogram: a dark background peak and a broad bright tail over
// 16-bit values, reduced to 256 bins by the threshold call itself.
THistogram& CellHistogram() {
  // Only values 0..19999 are filled; ClearHistogram zeroes the rest. The peak at 900 has height
  // 4000 and σ = 100, and the tail at 6000 has height 40 and σ ≈ 1414. At v = 900 the sum is about
  // 4000.08, truncated to 4000; at v = 6000 it is 40.
  static const std::unique_ptr<THistogram> histogram = [] {
    auto h = std::make_unique<THistogram>();
    ClearHistogram(*h);
    for (int v = 0; v < 20000; ++v)
      (*h)[v] = static_cast<uint32_t>(4000 * std::exp(-(v - 900.0) * (v - 900.0) / 20000.0) +
                                      40 * std::exp(-(v - 6000.0) * (v - 6000.0) / 4e6));
    return h;
  }();
  return *histogram;
}

void BM_AutoThresholdHuang(benchmark::State& state) {
  // The histogram is built once, outside the timed loop, so only the threshold computation is
  // measured.
  for (auto _ : state) benchmark::DoNotOptimize(AutoThreshold(8, CellHistogram(), kThresholdHuang));
}
BENCHMARK(BM_AutoThresholdHuang)->Unit(benchmark::kMicrosecond);

void BM_AutoThresholdYen(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(AutoThreshold(8, CellHistogram(), kThresholdYen));
}
BENCHMARK(BM_AutoThresholdYen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbelin

int main(int argc, char** argv) {
  using namespace orbelin;
  // Must run before RunAll so the array benchmarks exist when the run starts.
  RegisterArrayBenchmarks();
  bench::TMedianCollector& results = bench::RunAll(argc, argv);

  // Speed-up of every vector path over the plain loop (medians).
  std::printf("\nspeed-up over the plain loop (4 Mi words)\n");
  for (const TNamedOperation& operation : ArrayOperations()) {
    const double plain = results.MedianNs(ArrayBenchmarkName(operation.name, "4Mi", "plain"));
    // A plain median of zero or less means its benchmark was filtered out, so the row is skipped.
    if (plain <= 0) continue;  // filtered out
    std::printf("  %-16s", operation.name);
    for (const TPath& path : Paths()) {
      // Skips the plain path, which would only divide by itself.
      if (path.level < isSse2) continue;
      const double time = results.MedianNs(ArrayBenchmarkName(operation.name, "4Mi", path.name));
      // Prints plain / path, so 2.00x means the path takes half the time.
      if (plain > 0 && time > 0) std::printf("  %s %5.2fx", path.name, plain / time);
    }
    std::printf("\n");
  }
  std::printf("\n");

  // ---- summary: one line per target ------------------------------------
  const double minPlain = results.MedianNs(ArrayBenchmarkName("MinInPlace", "64Ki", "plain"));
  // v256 is registered only when AVX2 is present. Without it the median is not positive and the
  // target is not printed.
  const double minWide = results.MedianNs(ArrayBenchmarkName("MinInPlace", "64Ki", "v256"));
  // The wide path must be at least four times faster than the plain loop on cache-resident data.
  if (minPlain > 0 && minWide > 0) bench::PrintTarget("min_in_place_64ki_v256_vs_plain", minPlain / minWide, ">=", 4.0);
  // Prints the lattice figures from the results of the same run.
  PrintLatticeTargets(results);
  return 0;
}
