// Writing the cells sidecar must never hold up drawing: 500 cells of 50
// vertices (a day's work on 20 positions), half of them with a hand-placed
// marker. The autosave tick builds the text and hands it to the writer's
// thread; the durable write (temporary file, fsync, rename, folder fsync)
// into the system's temporary folder is measured apart.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchSummary.h"
#include "analysis/CellsFile.h"
#include "document/Document.h"

namespace {

using namespace orbelin;
using TClock = std::chrono::steady_clock;

constexpr int32_t kSide = 1024;
constexpr int32_t kFrames = 20;
constexpr int32_t kCells = 500;

class TBlankReader final : public TPlaneReader {
public:
  void Open(const std::string&) override {}
  TFileDescription Describe() const override {
    TFileDescription description;
    description.Width = description.Height = kSide;
    description.PlaneCount = description.TimePointCount = 1;
    description.PositionCount = kFrames;
    description.BitsPerSample = 16;
    description.ChannelNames = {"DAPI", "GFP", "RFP"};
    return description;
  }
  bool ReadPlane(int32_t, int32_t, TWordDynArray& plane) override {
    plane.assign(static_cast<size_t>(kSide) * kSide, 100);
    return true;
  }
};

// A cell as drawn: a 50-vertex polygon around (cx, cy).
TPoints Outline(int32_t cx, int32_t cy) {
  TPoints points;
  for (int k = 0; k < 50; ++k) {
    const double angle = 2 * 3.141592653589793 * k / 50;
    points.push_back({cx + static_cast<int32_t>(40 * std::cos(angle) + (k % 3)),
                      cy + static_cast<int32_t>(35 * std::sin(angle) - (k % 2))});
  }
  return points;
}

struct TBench {
  std::filesystem::path folder;
  std::unique_ptr<TDocument> document;

  TBench() {
    folder = std::filesystem::temp_directory_path() / "orbelin-sidecar-bench";
    std::filesystem::create_directories(folder);
    const std::string image = (folder / "position-G.tif").string();
    std::ofstream(image).put('x');  // opened through the reader below; it only has to exist
    static TPlaneReaderClass readerClass{"Blank", [](const std::string&) { return 1; },
                                         [] { return std::make_unique<TBlankReader>(); }};
    TImageFormats formats;
    formats.ChooseReader = [](const std::string&) { return &readerClass; };
    document = std::make_unique<TDocument>(formats);
    document->EnableCellsSidecar(ProgramCellsFileFormat(), {});
    document->OpenFiles({image});
    TCellsFile cells;
    for (int32_t i = 0; i < kCells; ++i) {
      const int32_t cx = 60 + (i % 5) * 200, cy = 60 + (i / 5 % 5) * 200;
      TCellsFileCell cell{i / (kCells / kFrames), Outline(cx, cy), std::nullopt};
      if (i % 2 == 0) cell.Mtoc = TPoint{cx + 3, cy - 4};
      cells.Cells.push_back(std::move(cell));
    }
    document->RestoreCells(cells, "bench");
    if (document->TotalCellCount() != kCells) std::abort();
  }
  ~TBench() {
    document.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

TBench& Bench() {
  static TBench bench;
  return bench;
}

void BM_SidecarText500Cells(benchmark::State& state) {
  TDocument& document = *Bench().document;
  for (auto _ : state) {
    const std::string text = CellsFileText(document.CellsToSave());
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_SidecarText500Cells)->Unit(benchmark::kMillisecond)->UseRealTime();

// A marker moved by hand, then the autosave timer's tick: what drawing waits for.
void BM_SidecarAutosaveTick500Cells(benchmark::State& state) {
  TDocument& document = *Bench().document;
  int32_t step = 0;
  for (auto _ : state) {
    document.MoveMarker(0, 0, {63 + step % 7, 56});
    ++step;
    const auto start = TClock::now();
    if (!document.SaveCellsIfDue(start + std::chrono::hours(1))) std::abort();
    state.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
    document.SaveCellsNow();  // the write itself finishes outside the measured time
  }
}
BENCHMARK(BM_SidecarAutosaveTick500Cells)->Unit(benchmark::kMillisecond)->UseManualTime();

// The whole durable write, waited for (closing, a frame change): fsync included.
void BM_SidecarDurableWrite500Cells(benchmark::State& state) {
  TDocument& document = *Bench().document;
  int32_t step = 0;
  for (auto _ : state) {
    document.MoveMarker(0, 0, {63 + step % 7, 57});
    ++step;
    const auto start = TClock::now();
    if (!document.SaveCellsNow()) std::abort();
    state.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
  }
}
BENCHMARK(BM_SidecarDurableWrite500Cells)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  auto& results = orbelin::bench::RunAll(argc, argv);
  orbelin::bench::PrintTarget("sidecar_text_500_cells_ms", results.MedianNs("BM_SidecarText500Cells") / 1e6, "<=", 5);
  // Drawing never waits for the disk: the tick only builds the text and hands it over.
  orbelin::bench::PrintTarget("sidecar_autosave_tick_500_cells_ms",
                              results.MedianNs("BM_SidecarAutosaveTick500Cells") / 1e6, "<=", 5);
  // The disk's flush dominates; on a slow disk this is what a frame change or closing waits for.
  orbelin::bench::PrintTarget("sidecar_durable_write_500_cells_ms",
                              results.MedianNs("BM_SidecarDurableWrite500Cells") / 1e6, "<=", 50);
  return 0;
}
