// The main window as a user meets it, driven offscreen: finishing an outline
// until the view shows the new cell with its results, changing the frame of
// a loaded file until the view is painted again, and opening a file until
// its composite is painted, against the document alone doing the same.
// Besides the timings, the resident set while stepping through every
// position of a large file (measured in a child process of its own; a
// --benchmark_filter without "Resident" in it leaves that out).
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSummary.h"
#include "analysis/DemoImage.h"
#include "analysis/ProgramDocument.h"
#include "app/ImageView.h"
#include "app/QuantifySignalForm.h"
#include "document/ResidentSet.h"
#include "readers/common/CommonFormatReader.h"
#include "readers/common/CommonFormatRegistration.h"
#include "readers/tiff/TiffWriter.h"

namespace {

using namespace orbelin;
namespace fs = std::filesystem;

constexpr int32_t kSide = 2048;
constexpr int kDemoCells = 20;
constexpr int kMemoryPositions = 30;
const char* const kChannelSuffixes[] = {"B", "G", "R", "FARRED"};

fs::path BenchFolder() {
  static const fs::path folder = fs::temp_directory_path() / ("orbelin-main-window-bench-" + std::to_string(getpid()));
  return folder;
}

// Four sibling channel files of kSide² samples with one page per position.
std::string WriteFourChannelSet(const std::string& stem, int positions) {
  fs::create_directories(BenchFolder());
  for (int c = 0; c < 4; ++c) {
    std::vector<TWordDynArray> pages;
    for (int p = 0; p < positions; ++p) {
      TWordDynArray plane(static_cast<size_t>(kSide) * kSide);
      for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
          plane[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] =
              static_cast<uint16_t>(100 + ((x * 7 + y * 3 + p * 101 + c * 13) & 0x0FFF));
      pages.push_back(std::move(plane));
    }
    WriteGrayTiff16((BenchFolder() / (stem + "-" + kChannelSuffixes[c] + ".tif")).string(), kSide, kSide, pages,
                    0.1e-6);
  }
  return (BenchFolder() / (stem + "-B.tif")).string();
}

// Waits until the image view has painted once more.
void WaitForPaint(const TQuantifySignalForm& form, int64_t paintsBefore) {
  const TImageCanvas* canvas = form.View()->Canvas();
  for (int turns = 0; canvas->PaintCount() == paintsBefore && turns < 100000; ++turns)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, keys);
  QApplication::sendEvent(widget, &event);
}

std::unique_ptr<TQuantifySignalForm> ShownForm() {
  auto form = std::make_unique<TQuantifySignalForm>();
  form->SetCommandLine({});
  form->show();
  QCoreApplication::processEvents();
  return form;
}

// ---- finishing an outline -------------------------------------------------------

struct TDrawingSetup {
  TDemoImage demo;
  std::unique_ptr<TQuantifySignalForm> form;
};

// The windows the benchmarks share; they go before the application object.
std::unique_ptr<TDrawingSetup> gDrawing;
std::unique_ptr<TQuantifySignalForm> gFramesForm;
std::unique_ptr<TQuantifySignalForm> gOpenForm;

TDrawingSetup& Drawing() {
  if (!gDrawing) {
    gDrawing = std::make_unique<TDrawingSetup>();
    TDrawingSetup& made = *gDrawing;
    TDemoOptions options;
    options.Size = kSide;
    options.CellCount = kDemoCells;
    made.demo = MakeDemoImage(options);
    WriteDemoImage(made.demo, (BenchFolder() / "demo").string());
    made.form = ShownForm();
    made.form->OpenFiles({QString::fromStdString((BenchFolder() / "demo" / kDemoNucleiFile).string())});
    TDocument& document = made.form->Document();
    // B is the nucleus channel by its colour; R and G as the batch mode's demo kinds.
    for (int32_t c = 0; c < document.ChannelCount(); ++c) {
      if (document.Channels()[c].Name == "R") document.SetChannelAlgorithm(c, daCentrosome);
      if (document.Channels()[c].Name == "G") document.SetChannelAlgorithm(c, daGolgi);
    }
    for (int i = 0; i + 1 < kDemoCells; ++i) document.AddCell(0, made.demo.Cells[static_cast<size_t>(i)].Outline);
    document.AnalyseFrame(0, false);
    QCoreApplication::processEvents();
  }
  return *gDrawing;
}

void BM_FinishOutlineToPaint(benchmark::State& state) {
  TDrawingSetup& setup = Drawing();
  TQuantifySignalForm& form = *setup.form;
  QWidget* canvas = form.View()->Canvas();
  std::vector<QPoint> points;
  for (const TPoint& p : setup.demo.Cells.back().Outline) points.push_back(form.View()->ImageToView(p));
  for (auto _ : state) {
    // Draw the twentieth cell: half freehand, half in straight segments.
    SendMouse(canvas, QEvent::MouseButtonPress, points[0], Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    const size_t half = points.size() / 2;
    for (size_t i = 1; i <= half; ++i) SendMouse(canvas, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
    SendMouse(canvas, QEvent::MouseButtonRelease, points[half], Qt::LeftButton, Qt::NoButton);
    for (size_t i = half + 1; i < points.size(); ++i) {
      SendMouse(canvas, QEvent::MouseMove, points[i], Qt::NoButton, Qt::NoButton);
      SendMouse(canvas, QEvent::MouseButtonPress, points[i], Qt::LeftButton, Qt::LeftButton);
      SendMouse(canvas, QEvent::MouseButtonRelease, points[i], Qt::LeftButton, Qt::NoButton);
    }
    QCoreApplication::processEvents();
    const int64_t paints = form.View()->Canvas()->PaintCount();
    const auto start = std::chrono::steady_clock::now();
    SendMouse(canvas, QEvent::MouseButtonDblClick, points.back(), Qt::LeftButton, Qt::LeftButton);
    SendMouse(canvas, QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton);
    WaitForPaint(form, paints);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (form.Document().Frames()[0].Cells.size() != kDemoCells ||
        form.Document().Frames()[0].Cells.back()->NeedsAnalysis)
      state.SkipWithError("the outline did not become an analysed cell");
    // Untimed: remove it again (the frame is analysed anew with re-detection).
    form.Document().DeleteSelectedCell();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_FinishOutlineToPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// ---- changing the frame --------------------------------------------------------

const std::string& TwoPositionSet() {
  static const std::string path = WriteFourChannelSet("frames", 2);
  return path;
}

TQuantifySignalForm& FramesForm() {
  if (!gFramesForm) {
    gFramesForm = ShownForm();
    gFramesForm->OpenFiles({QString::fromStdString(TwoPositionSet())});
    // Both positions loaded once.
    gFramesForm->GoToFrame(1);
    gFramesForm->GoToFrame(0);
    QCoreApplication::processEvents();
  }
  return *gFramesForm;
}

void BM_ChangeFrameToPaint(benchmark::State& state) {
  TQuantifySignalForm& form = FramesForm();
  if (form.Document().ChannelCount() != 4) state.SkipWithError("the four channels did not open");
  QCoreApplication::processEvents();
  for (auto _ : state) {
    const int64_t paints = form.View()->Canvas()->PaintCount();
    const auto start = std::chrono::steady_clock::now();
    form.Actions()[form.Document().CurrentFrame() == 0 ? acNextFrame : acPrevFrame]->trigger();
    WaitForPaint(form, paints);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_ChangeFrameToPaint)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- opening -------------------------------------------------------------------------
// Both sides open the file over the images already open (the document
// replaces them), as a user opens one file after another; the window keeps
// its size.

void BM_OpenToFirstPaint(benchmark::State& state) {
  if (!gOpenForm) gOpenForm = ShownForm();
  TQuantifySignalForm* form = gOpenForm.get();
  const QString path = QString::fromStdString(TwoPositionSet());
  for (auto _ : state) {
    const int64_t paints = form->View()->Canvas()->PaintCount();
    const auto start = std::chrono::steady_clock::now();
    form->OpenFiles({path});
    WaitForPaint(*form, paints);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime();

// The document alone: open, which renders the composite.
void BM_CoreOpenWithComposite(benchmark::State& state) {
  std::unique_ptr<TDocument> document = CreateProgramDocument();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    document->OpenFiles({TwoPositionSet()});
    benchmark::DoNotOptimize(document->Picture().Pixels.data());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_CoreOpenWithComposite)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- memory ------------------------------------------------------------------------

// Opens the 30-position set in a window and shows every position; returns the
// largest resident set seen, in bytes.
uint64_t LargestResidentSetWhileStepping(const std::string& path, int argc, char** argv) {
  QApplication application(argc, argv);
  auto form = ShownForm();
  uint64_t largest = ResidentSetBytes();
  form->OpenFiles({QString::fromStdString(path)});
  QCoreApplication::processEvents();
  largest = std::max(largest, ResidentSetBytes());
  for (int position = 1; position < form->Document().FrameCount(); ++position) {
    const int64_t paints = form->View()->Canvas()->PaintCount();
    form->Actions()[acNextFrame]->trigger();
    WaitForPaint(*form, paints);
    largest = std::max(largest, ResidentSetBytes());
  }
  if (form->Document().CurrentFrame() != kMemoryPositions - 1) return 0;
  return largest;
}

// The child process measures; the parent reads its figure from a pipe.
double ResidentMiBInChild(const std::string& path, int argc, char** argv) {
  int channel[2];
  if (pipe(channel) != 0) return 0;
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const uint64_t bytes = LargestResidentSetWhileStepping(path, argc, argv);
    const ssize_t written = write(channel[1], &bytes, sizeof bytes);
    _exit(written == sizeof bytes ? 0 : 1);
  }
  close(channel[1]);
  uint64_t bytes = 0;
  const ssize_t got = child > 0 ? read(channel[0], &bytes, sizeof bytes) : 0;
  close(channel[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return got == sizeof bytes ? static_cast<double>(bytes) / (1024.0 * 1024.0) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  SetCommonFormatFrameDimension(fdPositions);
  RegisterCommonFormatReader();

  // The memory figure first, in a process that has done nothing else; the
  // large set is written before the fork, and removed at once. A filter that
  // does not name it ("Resident") leaves it out.
  bool measureMemory = true;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--benchmark_filter=", 0) == 0) measureMemory = argument.find("Resident") != std::string::npos;
  }
  double residentMiB = 0;
  if (measureMemory) {
    const std::string large = WriteFourChannelSet("positions", kMemoryPositions);
    residentMiB = ResidentMiBInChild(large, argc, argv);
    for (const char* suffix : kChannelSuffixes)
      fs::remove(BenchFolder() / (std::string("positions-") + suffix + ".tif"));
  }

  double finish = 0, change = 0, open = 0, core = 0;
  {
    QApplication application(argc, argv);
    auto& results = orbelin::bench::RunAll(argc, argv);
    finish = results.MedianNs("BM_FinishOutlineToPaint");
    change = results.MedianNs("BM_ChangeFrameToPaint");
    open = results.MedianNs("BM_OpenToFirstPaint");
    core = results.MedianNs("BM_CoreOpenWithComposite");
    gDrawing.reset();
    gFramesForm.reset();
    gOpenForm.reset();
  }
  orbelin::bench::PrintTarget("finish_outline_to_paint_ms", finish / 1e6, "<=", 50);
  orbelin::bench::PrintTarget("change_frame_to_paint_ms", change / 1e6, "<=", 30);
  if (open > 0 && core > 0) orbelin::bench::PrintTarget("open_to_paint_vs_core", open / core, "<=", 1.3);
  orbelin::bench::PrintTarget("positions_resident_mib", residentMiB, "<=", 1024);
  std::error_code ignored;
  fs::remove_all(BenchFolder(), ignored);
  return 0;
}
