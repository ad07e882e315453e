#pragma once
// The document as the program uses it: the real file formats and the cell
// analysis. The window and orbelin-cli both build theirs here, so they open,
// analyse and measure alike.
#include <memory>

#include "document/Document.h"

namespace orbelin {

// formats: the program's own unless a caller (a test) brings others.
std::unique_ptr<TDocument> CreateProgramDocument(TImageFormats formats = DefaultImageFormats());

// The factory that gives a document the cell analysis.
TFrameAnalyserFactory CellAnalyserFactory();

}  // namespace orbelin
