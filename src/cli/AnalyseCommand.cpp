// orbelin-cli analyse: the measurement table of hand-drawn cells, without the windows.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CellsFile.h"
#include "analysis/DocumentMeasurements.h"
#include "analysis/ProgramDocument.h"
#include "cli/Commands.h"
#include "cli/TableOutput.h"
#include "cli/WarningPrinter.h"
#include "document/CellsSidecarPlace.h"
#include "document/ChannelFiles.h"
#include "foundation/Exceptions.h"
#include "foundation/StringHelpers.h"

namespace orbelin::cli {

namespace {

// Printed on standard error, with exit status 2, whenever the arguments cannot be parsed, or when
// --cells is given alone and the cells file names no image.
const char* const kUsage =
    "usage: orbelin-cli analyse FILE... [--cells cells.json] [--kind NAME_OR_INDEX=KIND ...] [--by-cell] [--out "
    "table.tsv]\n"
    "  --cells FILE          the cell outlines (JSON); FILE... may be left out when it names the image;\n"
    "                        without it the cells and kinds saved with the image (FILE.cells.json)\n"
    "  --kind CHANNEL=KIND   assign a kind to a channel given by name or index (from 0);\n"
    "                        KIND is nucleus, centrosome, golgi, cilium, vesicles or none\n"
    "  --by-cell             one row per cell instead of one row per measurement\n"
    "  --out FILE            write the table there instead of to standard output\n";

// One --kind option: the channel text before the last '=' and the kind parsed from the text after
// it.
struct TKindOverride {
  std::string channel;
  TDetectionAlgorithm kind = daNone;
};

// Filled by ParseOptions. Empty cells means the saved cells are looked up beside the image, and
// empty out means standard output.
struct TAnalyseOptions {
  std::vector<std::string> files;
  std::string cells;
  std::vector<TKindOverride> kinds;
  bool byCell = false;
  std::string out;
};

// Matching ignores case through SameText. "mtoc" is accepted as another name for daCentrosome.
// Otherwise the position of the key in kDetectionAlgorithmKeys becomes the enum value. On false,
// kind is left unchanged.
bool ParseKindName(const std::string& text, TDetectionAlgorithm& kind) {
  if (SameText(text, "mtoc")) {
    kind = daCentrosome;
    return true;
  }
  for (int k = 0; k < kDetectionAlgorithmCount; ++k)
    if (SameText(text, kDetectionAlgorithmKeys[static_cast<size_t>(k)])) {
      kind = static_cast<TDetectionAlgorithm>(k);
      return true;
    }
  return false;
}

// An option that takes a value is recognised only when another argument follows. So a trailing
// "--cells" falls to the "--" branch and rejects the whole line, as does any unknown option.
bool ParseOptions(const TArguments& arguments, TAnalyseOptions& options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--cells" && hasValue) {
      options.cells = arguments[++i];
    } else if (argument == "--kind" && hasValue) {
      const std::string& value = arguments[++i];
      // The last '=' splits, so "a=b=nucleus" names channel "a=b". A leading '=' (equals == 0)
      // leaves no channel and is rejected.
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
  // Parsing succeeds only if there is something to analyse: a cells file or at least one image.
  return !options.cells.empty() || !options.files.empty();
}

// The channel a --kind names: an exact index from 0, else a channel name ignoring case.
int32_t FindChannel(const TChannelInfos& channels, const std::string& name) {
  // Digits only and at most 8 of them, so atoi stays far below the int32 limit. With 3 channels,
  // "2" gives 2 and "7" gives -1. "123456789" is too long and is looked up as a name instead.
  if (name.find_first_not_of("0123456789") == std::string::npos && name.size() < 9) {
    const int32_t index = std::atoi(name.c_str());
    return index < channels.Count() ? index : -1;
  }
  for (int32_t i = 0; i < channels.Count(); ++i)
    if (SameText(channels[i].Name, name)) return i;
  return -1;
}

std::vector<std::string> ChannelNamesOf(const TChannelInfos& channels) {
  std::vector<std::string> names;
  for (int32_t c = 0; c < channels.Count(); ++c) names.push_back(channels[c].Name);
  return names;
}

}  // namespace

// Exit status 2 for bad arguments, an unknown channel or no measurable cells; 1 for an unreadable
// image, missing saved cells or an unwritable table; 0 on success.
int RunAnalyse(const TArguments& arguments) {
  TAnalyseOptions options;
  if (!ParseOptions(arguments, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Stays empty until either --cells or the saved cells beside the first image fill it.
  std::optional<TCellsFile> cellsFile;
  std::string cellsName = options.cells;
  if (!options.cells.empty()) {
    cellsFile = ReadCellsFile(options.cells);
    if (options.files.empty()) {
      // With neither images nor an image name in the cells file, there is nothing to open.
      if (cellsFile->Image.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      // The image named by the cells file lies beside it unless the name says otherwise.
      options.files.push_back((std::filesystem::path(options.cells).parent_path() / cellsFile->Image).string());
    }
  }

  // Stricter than the window: every named file must be an image.
  const TImageFormats& formats = DefaultImageFormats();
  // Each file is probed before the document opens them, so a bad file gets its own message and
  // exit status 1.
  for (const auto& file : options.files) {
    TChannelInfos channels;
    std::string problem;
    if (!ReadChannelsOfFile(file, formats, channels, &problem)) {
      std::fprintf(stderr, "orbelin-cli analyse: %s: not a readable image (%s)\n", file.c_str(), problem.c_str());
      return 1;
    }
  }
  const std::unique_ptr<TDocument> document = CreateProgramDocument(formats);
  document->SetDrawsPicture(false);  // measured, never shown
  // Created before OpenFiles and kept until RunAnalyse returns, so it is in place while the files
  // open and while they are measured.
  TWarningPrinter warnings(*document);
  document->OpenFiles(options.files);

  if (!cellsFile) {
    // The cells the window saved with the image, found where the window keeps them.
    const TCellsSidecarPlace place = FindCellsSidecar(document->FirstFileName(), DefaultUserDataFolder());
    // An empty ReadPath means nothing was found. WritePath is shown as the place the window would
    // save the cells.
    if (place.ReadPath.empty()) {
      std::fprintf(stderr, "orbelin-cli analyse: %s: no saved cells (no %s); draw them in the window or pass --cells\n",
                   document->FirstFileName().c_str(), place.WritePath.c_str());
      return 1;
    }
    cellsName = place.ReadPath;
    cellsFile = ReadCellsFile(cellsName);
  }
  // Indexed by channel number; used both for the check below and for the default kinds.
  const std::vector<std::string> names = ChannelNamesOf(document->Channels());
  CheckCellsMatchImages(*cellsFile, cellsName, document->ImageWidth(), document->ImageHeight(), document->FrameCount(),
                        names);

  // The kinds: the file's, else the channel names' defaults; then the --kind options.
  if (cellsFile->Channels.empty())
    for (int32_t c = 0; c < document->ChannelCount(); ++c)
      cellsFile->Channels.push_back({names[static_cast<size_t>(c)], document->Channels().Algorithm(c)});
  // The overrides are applied after the defaults, so --kind wins. Of two --kind options for one
  // channel, the later one wins.
  for (const auto& entry : options.kinds) {
    const int32_t channel = FindChannel(document->Channels(), entry.channel);
    if (channel < 0) {
      std::fprintf(stderr, "orbelin-cli analyse: no channel \"%s\"; the channels are:", entry.channel.c_str());
      for (int32_t i = 0; i < document->ChannelCount(); ++i)
        std::fprintf(stderr, " %d=%s", i, document->Channels()[i].Name.c_str());
      std::fputc('\n', stderr);
      return 2;
    }
    cellsFile->Channels[static_cast<size_t>(channel)].Kind = entry.kind;
  }
  // As the window restores them: kinds, cells, hand-placed markers.
  document->RestoreCells(*cellsFile, cellsName);

  // Exactly the text the window's copy command puts on the clipboard.
  const TCopiedMeasurements table = CopyDocumentMeasurements(*document, !options.byCell, '.');
  // When no cell can be measured, the table's Message explains why.
  if (table.CellCount <= 0) {
    std::fprintf(stderr, "%s\n", table.Message.c_str());
    return 2;
  }
  if (!WriteTableText(options.out, table.Text)) {
    std::fprintf(stderr, "orbelin-cli analyse: %s: cannot write the table\n",
                 options.out.empty() ? "standard output" : options.out.c_str());
    return 1;
  }
  // The summary goes to standard error, so that standard output holds only the table when no --out
  // is given.
  if (!options.out.empty())
    std::fprintf(stderr, "Measurements of %d cells written to %s\n", table.CellCount, options.out.c_str());
  return 0;
}

}  // namespace orbelin::cli
