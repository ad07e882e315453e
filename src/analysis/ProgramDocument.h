#pragma once
// The document as the program uses it: the real file formats and the cell
// analysis. The window and orbelin-cli both build theirs here, so they open,
// analyse and measure alike.
#include <memory>
#include <string>

#include "document/Document.h"

namespace orbelin {

// formats: the program's own unless a caller (a test) brings others.
std::unique_ptr<TDocument> CreateProgramDocument(TImageFormats formats = DefaultImageFormats());

// The factory that gives a document the cell analysis.
TFrameAnalyserFactory CellAnalyserFactory();

// Keeps the cells of every image the document opens in their sidecar, in the
// program's cells file format (analysis/CellsFile.h). The window calls it
// once with QStandardPaths' AppDataLocation (DefaultUserDataFolder() is the
// same folder without Qt). The command line does not: it only reads sidecars.
void EnableProgramCellsSidecar(TDocument& document, const std::string& userDataFolder);

}  // namespace orbelin
