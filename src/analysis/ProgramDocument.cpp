/*
 * Builds the program's documents. The factory makes one TCellAnalyser per frame analysis input, a
 * new TDocument gets it along with the given formats, and the sidecar switch sets only the user
 * data folder and leaves the other options at their defaults.
 */
#include "analysis/ProgramDocument.h"

#include "analysis/CellAnalyser.h"
#include "analysis/CellsFile.h"

namespace orbelin {

TFrameAnalyserFactory CellAnalyserFactory() {
  return [](const TFrameAnalysisInput& input) { return std::make_unique<TCellAnalyser>(input); };
}

std::unique_ptr<TDocument> CreateProgramDocument(TImageFormats formats) {
  return std::make_unique<TDocument>(std::move(formats), CellAnalyserFactory());
}

void EnableProgramCellsSidecar(TDocument& document, const std::string& userDataFolder) {
  TCellsSidecarOptions options;
  options.UserDataFolder = userDataFolder;
  document.EnableCellsSidecar(ProgramCellsFileFormat(), std::move(options));
}

}  // namespace orbelin
