#pragma once
// The cells file of the batch mode: which image the cells were drawn on and,
// per cell, its frame, outline and optionally a hand-placed MTOC marker.
//   {"image": "...", "cells": [{"frame": 0, "outline": [[x, y], ...], "mtoc": [x, y]}]}
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Types.h"

namespace orbelin {

struct TCellsFileCell {
  int32_t Frame = 0;
  TPoints Outline;
  std::optional<TPoint> Mtoc;
};

struct TCellsFile {
  std::string Image;  // may be empty
  std::vector<TCellsFileCell> Cells;
};

// Raises EConvertError naming fileName and the place in the text (line and
// column for a syntax error or a number no double holds, the JSON pointer of
// the offending value otherwise): coordinates and frames must be 32-bit
// integers (or reals within that range, rounded). Outlines are kept as the
// drawing tool keeps them: repeated consecutive points dropped, more than 50
// simplified to at most 50; fewer than 3 points left is an error.
TCellsFile ParseCellsFile(const std::string& text, const std::string& fileName);
// Raises EInOutError naming the file when it cannot be read, else as ParseCellsFile.
TCellsFile ReadCellsFile(const std::string& fileName);

// Raises EConvertError naming fileName, the cell's index and JSON place when
// a cell's frame is not among frameCount, its outline lies wholly outside
// the width × height image, or its MTOC marker lies outside the image.
void CheckCellsFitImage(const TCellsFile& cells, const std::string& fileName, int32_t width, int32_t height,
                        int32_t frameCount);

std::string CellsFileText(const TCellsFile& cells);
void WriteCellsFile(const std::string& fileName, const TCellsFile& cells);

}  // namespace orbelin
