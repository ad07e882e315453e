// orbelin-cli analyse: the measurement table of hand-drawn cells, without the windows.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CellsFile.h"
#include "analysis/MeasurementTable.h"
#include "analysis/ProgramDocument.h"
#include "cli/Commands.h"
#include "cli/WarningPrinter.h"
#include "document/ChannelFiles.h"
#include "foundation/Exceptions.h"
#include "foundation/StringHelpers.h"

namespace orbelin::cli {

namespace {

const char* const kUsage =
    "usage: orbelin-cli analyse FILE... --cells cells.json [--kind NAME_OR_INDEX=KIND ...] [--by-cell] [--out "
    "table.tsv]\n"
    "  --cells FILE          the cell outlines (JSON); FILE... may be left out when it names the image\n"
    "  --kind CHANNEL=KIND   assign a kind to a channel given by name or index (from 0);\n"
    "                        KIND is nucleus, centrosome, golgi, cilium, vesicles or none\n"
    "  --by-cell             one row per cell instead of one row per measurement\n"
    "  --out FILE            write the table there instead of to standard output\n";

struct TKindOverride {
  std::string channel;
  TDetectionAlgorithm kind = daNone;
};

struct TAnalyseOptions {
  std::vector<std::string> files;
  std::string cells;
  std::vector<TKindOverride> kinds;
  bool byCell = false;
  std::string out;
};

bool ParseKindName(const std::string& text, TDetectionAlgorithm& kind) {
  static const struct {
    const char* name;
    TDetectionAlgorithm kind;
  } kKinds[] = {{"none", daNone},   {"nucleus", daNucleus}, {"centrosome", daCentrosome}, {"mtoc", daCentrosome},
                {"golgi", daGolgi}, {"cilium", daCilium},   {"vesicles", daVesicles}};
  for (const auto& entry : kKinds)
    if (SameText(text, entry.name)) {
      kind = entry.kind;
      return true;
    }
  return false;
}

bool ParseOptions(const TArguments& arguments, TAnalyseOptions& options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--cells" && hasValue) {
      options.cells = arguments[++i];
    } else if (argument == "--kind" && hasValue) {
      const std::string& value = arguments[++i];
      const size_t equals = value.rfind('=');
      TKindOverride entry;
      if (equals == std::string::npos || equals == 0 || !ParseKindName(value.substr(equals + 1), entry.kind)) {
        std::fprintf(stderr, "orbelin-cli analyse: \"%s\" is not CHANNEL=KIND\n", value.c_str());
        return false;
      }
      entry.channel = value.substr(0, equals);
      options.kinds.push_back(entry);
    } else if (argument == "--by-cell") {
      options.byCell = true;
    } else if (argument == "--out" && hasValue) {
      options.out = arguments[++i];
    } else if (argument.rfind("--", 0) == 0) {
      return false;
    } else {
      options.files.push_back(argument);
    }
  }
  return !options.cells.empty();
}

// The channel a --kind names: an exact index from 0, else a channel name ignoring case.
int32_t FindChannel(const TChannelInfos& channels, const std::string& name) {
  if (name.find_first_not_of("0123456789") == std::string::npos && name.size() < 9) {
    const int32_t index = std::atoi(name.c_str());
    return index < channels.Count() ? index : -1;
  }
  for (int32_t i = 0; i < channels.Count(); ++i)
    if (SameText(channels[i].Name, name)) return i;
  return -1;
}

bool WriteText(const std::string& fileName, const std::string& text) {
  if (fileName.empty()) return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  std::ofstream out(fileName, std::ios::binary);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int RunAnalyse(const TArguments& arguments) {
  TAnalyseOptions options;
  if (!ParseOptions(arguments, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const TCellsFile cellsFile = ReadCellsFile(options.cells);
  if (options.files.empty()) {
    if (cellsFile.Image.empty()) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    // The image named by the cells file lies beside it unless the name says otherwise.
    options.files.push_back((std::filesystem::path(options.cells).parent_path() / cellsFile.Image).string());
  }

  // Stricter than the window: every named file must be an image.
  const TImageFormats& formats = DefaultImageFormats();
  for (const auto& file : options.files) {
    TChannelInfos channels;
    std::string problem;
    if (!ReadChannelsOfFile(file, formats, channels, &problem)) {
      std::fprintf(stderr, "orbelin-cli analyse: %s: not a readable image (%s)\n", file.c_str(), problem.c_str());
      return 1;
    }
  }
  const std::unique_ptr<TDocument> document = CreateProgramDocument(formats);
  TWarningPrinter warnings(*document);
  document->OpenFiles(options.files);

  std::vector<TDetectionAlgorithm> kinds;
  for (int32_t c = 0; c < document->ChannelCount(); ++c) kinds.push_back(document->Channels().Algorithm(c));
  for (const auto& entry : options.kinds) {
    const int32_t channel = FindChannel(document->Channels(), entry.channel);
    if (channel < 0) {
      std::fprintf(stderr, "orbelin-cli analyse: no channel \"%s\"; the channels are:", entry.channel.c_str());
      for (int32_t i = 0; i < document->ChannelCount(); ++i)
        std::fprintf(stderr, " %d=%s", i, document->Channels()[i].Name.c_str());
      std::fputc('\n', stderr);
      return 2;
    }
    kinds[static_cast<size_t>(channel)] = entry.kind;
  }
  document->SetChannelAlgorithms(kinds);

  CheckCellsFitImage(cellsFile, options.cells, document->ImageWidth(), document->ImageHeight(), document->FrameCount());
  for (const TCellsFileCell& cell : cellsFile.Cells) document->AddCell(cell.Frame, cell.Outline);

  // As in the window: the analysis places each marker, then a hand-moved one
  // is dragged to its place and stays there through every later analysis.
  for (int32_t f = 0; f < document->FrameCount(); ++f) document->AnalyseFrame(f, false);
  std::vector<int32_t> cellOfFrame(static_cast<size_t>(document->FrameCount()), 0);
  for (const TCellsFileCell& cell : cellsFile.Cells) {
    const int32_t index = cellOfFrame[static_cast<size_t>(cell.Frame)]++;
    if (cell.Mtoc) document->MoveMarker(cell.Frame, index, *cell.Mtoc);
  }

  const TCopiedMeasurements table = CopyMeasurements(
      document->Frames(), document->Channels(), [&document](int32_t frame) { document->AnalyseFrame(frame, false); },
      !options.byCell, '.');
  if (table.CellCount <= 0) {
    std::fprintf(stderr, "%s\n", table.Message.c_str());
    return 2;
  }
  if (!WriteText(options.out, table.Text)) {
    std::fprintf(stderr, "orbelin-cli analyse: %s: cannot write the table\n",
                 options.out.empty() ? "standard output" : options.out.c_str());
    return 1;
  }
  if (!options.out.empty())
    std::fprintf(stderr, "Measurements of %d cells written to %s\n", table.CellCount, options.out.c_str());
  return 0;
}

}  // namespace orbelin::cli
