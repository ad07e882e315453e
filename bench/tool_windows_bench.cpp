// The tool windows' work at the sizes a user meets: the results grid filled
// with 500 cells of 57 measurements each (lines split, model filled, columns
// sized, the view laid out and painted), alone and through the results
// window; one step of dragging a histogram panel's max marker (the drag
// arithmetic and the channel's new display table); and the same step in the
// histogram window over a 2048 × 2048 four-channel frame with the
// document's table and composite redraw that follow it.
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <memory>
#include <random>
#include <string>

#include "BenchSummary.h"
#include "analysis/ResultTableText.h"
#include "app/ActionIcons.h"
#include "app/HistogramForm.h"
#include "app/MainActions.h"
#include "app/ResultForm.h"
#include "controls/ResultsGrid.h"
#include "document/Document.h"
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

void BM_ResultsWindowShow(benchmark::State& state) {
  // A closed document: the window only needs one to observe.
  TDocument document(TImageFormats{});
  QWidget main;
  const TMainActions actions = CreateMainActions(&main, MakeActionIcons());
  TResultForm form(document, actions, nullptr);
  form.show();
  QApplication::processEvents();
  QPixmap canvas(form.size());
  const TArrayOfStrings tables[2] = {MakeLines(0), MakeLines(1)};
  int turn = 0;
  for (auto _ : state) {
    form.ShowResults(tables[turn++ % 2], kCells);
    form.render(&canvas);
  }
}
BENCHMARK(BM_ResultsWindowShow)->Unit(benchmark::kMillisecond);

// Four channels of noisy 2048 × 2048 samples served from memory.
constexpr int32_t kSide = 2048;
constexpr int32_t kChannels = 4;

const std::vector<TWordDynArray>& FramePlanes() {
  static const std::vector<TWordDynArray> planes = [] {
    std::vector<TWordDynArray> made;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(0, 4000);
    for (int32_t c = 0; c < kChannels; ++c) {
      TWordDynArray plane(static_cast<size_t>(kSide) * kSide);
      for (auto& v : plane) v = static_cast<uint16_t>(100 * (c + 1) + noise(random));
      made.push_back(std::move(plane));
    }
    return made;
  }();
  return planes;
}

class TMemoryReader final : public TPlaneReader {
public:
  void Open(const std::string&) override {}
  TFileDescription Describe() const override {
    TFileDescription description;
    description.Width = description.Height = kSide;
    description.PlaneCount = description.PositionCount = description.TimePointCount = 1;
    description.BitsPerSample = 16;
    description.ChannelNames = {"DAPI", "GFP", "RFP", "Cy5"};
    return description;
  }
  bool ReadPlane(int32_t, int32_t channel, TWordDynArray& plane) override {
    plane = FramePlanes()[static_cast<size_t>(channel)];
    return true;
  }
};

TImageFormats MemoryFormats() {
  static const TPlaneReaderClass readerClass{"Memory", [](const std::string&) { return 1; },
                                             [] { return std::make_unique<TMemoryReader>(); }};
  TImageFormats formats;
  formats.ChooseReader = [](const std::string&) { return &readerClass; };
  return formats;
}

// One step: the pointer moves the max marker (the panel's arithmetic and
// picture), then the redraw the window's timer would run after the pause:
// the channel's table in the document and the composite of all four channels.
void BM_MaxMarkerDragWithRedraw(benchmark::State& state) {
  TDocument document(MemoryFormats());
  document.OpenFiles({"/proc/self/exe"});  // any existing file; the planes come from memory
  if (document.ChannelCount() != kChannels) return state.SkipWithError("the frame did not open");
  THistogramForm form(document, nullptr);
  form.show();
  QApplication::processEvents();
  const THistogramPanel& panel = form.Panels()[1];
  THistogramImage& image = form.View().PanelWidget(1).Image();
  const int x = panel.ValueColumn(panel.Max());
  auto send = [&image](QEvent::Type type, int atX, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(atX, 40), image.mapToGlobal(QPointF(atX, 40)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&image, &event);
  };
  send(QEvent::MouseButtonPress, x, Qt::LeftButton);
  const int64_t renders = document.RenderCount();
  int step = 0;
  for (auto _ : state) {
    send(QEvent::MouseMove, x - 1 - step % 50, Qt::LeftButton);
    form.ApplyChanges();
    ++step;
  }
  send(QEvent::MouseButtonRelease, x - 1 - (step - 1) % 50, Qt::NoButton);
  if (document.RenderCount() - renders != step) state.SkipWithError("a step did not redraw once");
}
BENCHMARK(BM_MaxMarkerDragWithRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto& collector = orbelin::bench::RunAll(argc, argv);
  orbelin::bench::PrintTarget("results_grid_show_500x57_ms", collector.MedianNs("BM_ShowResults") / 1e6, "<=", 50);
  // A third of the 15 ms a drag step may take with the composite redraw.
  orbelin::bench::PrintTarget("histogram_max_drag_table_ms", collector.MedianNs("BM_MaxMarkerDragStep") / 1e6, "<=", 5);
  orbelin::bench::PrintTarget("results_form_show_500x57_ms", collector.MedianNs("BM_ResultsWindowShow") / 1e6,
                              "<=", 50);
  orbelin::bench::PrintTarget("histogram_drag_step_with_redraw_2048x2048x4_ms",
                              collector.MedianNs("BM_MaxMarkerDragWithRedraw") / 1e6, "<=", 15);
  return 0;
}
