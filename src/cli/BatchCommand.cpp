// orbelin-cli batch: one table of the saved cells of many images, one image at a time.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "analysis/BatchInputs.h"
#include "analysis/BatchTable.h"
#include "analysis/CellsFile.h"
#include "analysis/MeasurementTable.h"
#include "analysis/ProgramDocument.h"
#include "cli/Commands.h"
#include "cli/TableOutput.h"
#include "cli/WarningPrinter.h"
#include "document/ChannelFiles.h"
#include "foundation/Exceptions.h"

namespace orbelin::cli {

namespace {

const char* const kUsage =
    "usage: orbelin-cli batch PATH... [--out table.tsv] [--by-cell]\n"
    "  PATH       an image, or a folder searched for images with saved cells (FILE.cells.json)\n"
    "  --out FILE write the table there instead of to standard output\n"
    "  --by-cell  one row per cell instead of one row per measurement\n"
    "Every image is analysed with the cells and kinds saved with it; the table's first\n"
    "column (first row without --by-cell) is the image's file.\n";

// Filled by ParseOptions. Paths keep their command-line order, and an empty out means standard
// output.
struct TBatchOptions {
  std::vector<std::string> paths;
  std::string out;
  bool byCell = false;
};

// A trailing "--out" without a value reaches the "--" branch and fails, as does any unknown
// option. At least one path is required.
bool ParseOptions(const TArguments& arguments, TBatchOptions& options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--out" && i + 1 < arguments.size())
      options.out = arguments[++i];
    else if (argument == "--by-cell")
      options.byCell = true;
    else if (argument.rfind("--", 0) == 0)
      return false;
    else
      options.paths.push_back(argument);
  }
  return !options.paths.empty();
}

// Error texts may span lines. Flattening them keeps one progress line per image; for example
// "a\nb" becomes "a b".
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Analyses one image with its saved cells and adds its rows; the number of cells.
int AnalyseImage(const TBatchInput& input, TBatchTable& table) {
  // Probing first means an unreadable image raises EInOutError with the reader's reason. RunBatch
  // catches it and moves on to the next image.
  const TImageFormats& formats = DefaultImageFormats();
  TChannelInfos channels;
  std::string problem;
  if (!ReadChannelsOfFile(input.Image, formats, channels, &problem))
    RaiseErrorFmt<EInOutError>("not a readable image (%s)", problem.c_str());
  // A document per image: memory holds one image set at a time.
  const std::unique_ptr<TDocument> document = CreateProgramDocument(formats);
  document->SetDrawsPicture(false);  // measured, never shown
  TWarningPrinter warnings(*document);
  document->OpenFiles({input.Image});
  document->RestoreCells(ReadCellsFile(input.Sidecar), input.Sidecar);
  TArrayOfStrings lines;
  // The callback analyses each frame on demand. A negative result means no channel has a kind,
  // which is raised as EConvertError.
  const int cells = BuildMeasurementTable(
      document->Frames(), document->Channels(), [&document](int32_t frame) { document->AnalyseFrame(frame, false); },
      lines, false, '.');
  if (cells < 0) RaiseError<EConvertError>(kNoKindMessage);
  // The image's file name goes with its rows, giving the table's first column (or first row).
  table.Add(input.Image, lines);
  return cells;
}

}  // namespace

// A failing image is reported and skipped, so the others are still analysed. The exit status is 1
// if any image or any path failed, and also when the table cannot be written.
int RunBatch(const TArguments& arguments) {
  TBatchOptions options;
  if (!ParseOptions(arguments, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const TBatchInputs found = FindBatchInputs(options.paths, DefaultUserDataFolder());
  // Problems found while searching the paths do not stop the images that were found, but they make
  // the exit status 1.
  bool failed = !found.Problems.empty();
  for (const std::string& problem : found.Problems) std::fprintf(stderr, "orbelin-cli batch: %s\n", problem.c_str());
  // With both lists empty there is nothing to do. When only problems were found, the run goes on
  // and writes an empty table.
  if (found.Inputs.empty() && found.Problems.empty()) {
    std::fputs("orbelin-cli batch: no image with saved cells found\n", stderr);
    return 1;
  }

  TBatchTable table;
  const size_t total = found.Inputs.size();
  for (size_t i = 0; i < total; ++i) {
    const TBatchInput& input = found.Inputs[i];
    try {
      const int cells = AnalyseImage(input, table);
      std::fprintf(stderr, "[%zu/%zu] %s: %d cells\n", i + 1, total, input.Image.c_str(), cells);
    } catch (const std::exception& error) {
      failed = true;
      std::fprintf(stderr, "[%zu/%zu] %s: error: %s\n", i + 1, total, input.Image.c_str(),
                   OneLine(error.what()).c_str());
    }
    // Flushed after each image, so progress shows while a long batch runs.
    std::fflush(stderr);
  }
  // Written even after failures; it then holds the rows of the images that succeeded.
  if (!WriteTableText(options.out, table.Text(!options.byCell))) {
    std::fprintf(stderr, "orbelin-cli batch: %s: cannot write the table\n",
                 options.out.empty() ? "standard output" : options.out.c_str());
    return 1;
  }
  if (!options.out.empty())
    std::fprintf(stderr, "Measurements of %d cells written to %s\n", table.CellCount(), options.out.c_str());
  return failed ? 1 : 0;
}

}  // namespace orbelin::cli
