// The tool windows' work at the sizes a user meets: the results grid filled
// with 500 cells of 57 measurements each (lines split, model filled, columns
// sized, the view laid out and painted), and one step of dragging a
// histogram panel's max marker (the drag arithmetic and the channel's new
// display table; the composite redraw that follows is timed elsewhere).
#include <QApplication>
#include <QPixmap>
#include <memory>
#include <string>

#include "BenchSummary.h"
#include "analysis/ResultTableText.h"
#include "controls/ResultsGrid.h"
#include "document/HistogramPanel.h"

namespace {

using namespace orbelin;

constexpr int kCells = 500;
constexpr int kMeasurements = 57;

// Measurement rows as the table builds them: a name, then a value per cell.
// Two tables whose every value differs, so that each filling changes every cell.
TArrayOfStrings MakeLines(int variant) {
  TArrayOfStrings result;
  for (int m = 0; m < kMeasurements; ++m) {
    std::string line = m == 0 ? "Image" : m == 1 ? "Cell#" : "Measurement " + std::to_string(m);
    for (int c = 0; c < kCells; ++c) {
      line += '\t';
      if (m == 0)
        line += std::to_string(c / 20 + 1);
      else if (m == 1)
        line += std::to_string(c % 20 + 1);
      else if (m % 3 == 0)
        line += std::to_string((c * 7919 + m * 104729 + variant) % 100000);
      else
        line += std::to_string((c * 31 + m + variant) % 1000) + "." + std::to_string(10 + (c + m) % 90);
    }
    result.Add(line);
  }
  return result;
}

void BM_ShowResults(benchmark::State& state) {
  TqzDataGrid grid;
  SetUpResultsGrid(grid);
  grid.resize(656, 400);
  grid.show();
  QApplication::processEvents();
  QPixmap canvas(grid.size());
  const TArrayOfStrings tables[2] = {MakeLines(0), MakeLines(1)};
  int turn = 0;
  for (auto _ : state) {
    ShowResultRows(grid, SplitResultLines(tables[turn++ % 2]), kCells);
    grid.render(&canvas);  // layout and the first paint of the visible part
  }
}
BENCHMARK(BM_ShowResults)->Unit(benchmark::kMillisecond);

void BM_MaxMarkerDragStep(benchmark::State& state) {
  auto histogram = std::make_unique<THistogram>();
  for (size_t v = 0; v < histogram->size(); ++v) (*histogram)[v] = static_cast<uint32_t>((v * 2654435761u) % 97);
  THistogramPanel panel(0, 344, 120);
  panel.SetSource(histogram.get());
  panel.SetDisplay(1000, 40000, 0.8);
  const int32_t x = panel.ValueColumn(40000);
  if (!panel.BeginDrag(x, 40)) state.SkipWithError("the max marker was not hit");
  int step = 0;
  for (auto _ : state) {
    panel.DragTo(x - 1 - step % 50, 40);
    benchmark::DoNotOptimize(panel.DisplayLut());
    ++step;
  }
}
BENCHMARK(BM_MaxMarkerDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto& collector = orbelin::bench::RunAll(argc, argv);
  orbelin::bench::PrintTarget("results_grid_show_500x57_ms", collector.MedianNs("BM_ShowResults") / 1e6, "<=", 50);
  // A third of the 15 ms a drag step may take with the composite redraw.
  orbelin::bench::PrintTarget("histogram_max_drag_table_ms", collector.MedianNs("BM_MaxMarkerDragStep") / 1e6, "<=", 5);
  return 0;
}
