#pragma once
// The text of a cells file: the cells of the command line's batch mode and
// the sidecar kept beside an image (document/CellsFileData.h has the data).
//   {"version": 2, "image": "cell-G.tif", "width": 1024, "height": 1024, "frames": 3,
//    "channels": [{"name": "G", "kind": "golgi"}, ...],
//    "cells": [{"frame": 0, "outline": [[x, y], ...], "mtoc": [x, y], "manual": true}, ...]}
// Everything but "cells" may be left out; a file without "version" is of
// format 1 (image and cells only) and reads as it always did.
#include <string>

#include "document/CellsFileData.h"

namespace orbelin {

// Raises EConvertError naming fileName and the place in the text (line and
// column for a syntax error or a number no double holds, the JSON pointer of
// the offending value otherwise): coordinates and frames must be 32-bit
// integers (or reals within that range, rounded); kinds are the keys of
// kDetectionAlgorithmKeys; a version above kCellsFileVersion is refused.
// Outlines are kept as the drawing tool keeps them: repeated consecutive
// points dropped, more than 50 simplified to at most 50; fewer than 3 points
// left is an error. A cell whose "manual" is false has no hand-placed marker.
TCellsFile ParseCellsFile(const std::string& text, const std::string& fileName);
// Raises EInOutError naming the file when it cannot be read, else as ParseCellsFile.
TCellsFile ReadCellsFile(const std::string& fileName);

// Always of the current version; the image set's size, frames and channels
// only when they are known (not 0, not empty).
std::string CellsFileText(const TCellsFile& cells);
void WriteCellsFile(const std::string& fileName, const TCellsFile& cells);

// The two above for the document's sidecar.
TCellsFileFormat ProgramCellsFileFormat();

}  // namespace orbelin
