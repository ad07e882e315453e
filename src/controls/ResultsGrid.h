#pragma once
// The data grid as the results window uses it: one column per analysed cell
// with the frame and cell numbers in two fixed rows, the measurement names in
// a fixed column, every other row tinted, columns sized to their texts.
#include <string>
#include <vector>

#include "controls/DataGrid.h"

namespace orbelin {

// Every second row's tint (0x00BBGGRR: a pale blue).
inline constexpr uint32_t kResultsRowTint = 0xFFEFEF;

// Font, row height, column widths, styles, the row-colour rule and the
// options (column sizing and moving, whole-row selection).
void SetUpResultsGrid(TqzDataGrid& grid);

// Fills the grid with the table's rows, already split into cells: one grid
// row per table row, cellCount + 1 columns. Cells beyond the columns are not
// shown, missing ones stay empty. Then every column becomes as wide as its
// widest text plus 8 pixels.
void ShowResultRows(TqzDataGrid& grid, const std::vector<std::vector<std::string>>& rows, int cellCount);

// The frame and cell (from 0) of a result column, from its "Image" and
// "Cell#" rows. Raises EConvertError when one of them is not an integer.
struct TResultCellRef {
  int Frame = -1;
  int Cell = -1;
};
TResultCellRef ResultCellOfColumn(const TqzStringGrid& grid, int col);

}  // namespace orbelin
