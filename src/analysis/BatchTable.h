#pragma once
// The one table of a batch run: the measurement tables of many images, the
// file's name in front of every cell. Images analysed for different kinds
// have different columns; the table has every column that any image has, in
// the measurement table's order, and leaves the cells of a missing one empty.
#include <string>
#include <vector>

#include "foundation/ArrayOfStrings.h"

namespace orbelin {

class TBatchTable {
public:
  // cellRows: the image's measurement table with one line per cell
  // (BuildMeasurementTable's header line, then a line per cell).
  void Add(const std::string& fileName, const TArrayOfStrings& cellRows);
  int CellCount() const { return static_cast<int>(rows_.size()); }

  // One line per cell under a header ("File", then the columns), or one line
  // per column ("File" first) with a value per cell. Tab-separated, every
  // line ended by CR LF as in the saved results, so that tables of several
  // runs can be joined by concatenation. Empty when no cell was added.
  std::string Text(bool byMeasurement) const;

private:
  struct TRow {
    std::string file;
    size_t header = 0;  // index into headers_
    std::vector<std::string> values;
  };
  std::vector<std::vector<std::string>> headers_;
  std::vector<std::string> columns_;
  std::vector<TRow> rows_;
};

}  // namespace orbelin
