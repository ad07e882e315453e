/*
 * Keeps a string grid's texts in one row-major vector whose size is columns times rows, fixed
 * cells included, and shows Qt's table view only the block past the fixed columns and rows.
 * SetSize clamps the counts, then either resets the whole model or wraps Reshape in insert and
 * remove notices. Cell writes pass through CellsChanged, which signals fixed cells as header
 * changes and other cells as data changes. While a BeginUpdate bracket is open, CellsChanged only
 * records the change, and the outermost EndUpdate signals everything once.
 */
#include "controls/StringGridModel.h"

#include <algorithm>

namespace orbelin {

// Texts move only for cells inside both the old and new bounds. At still uses the old colCount_,
// so the counts are stored after copying. Example: going from 3×2 to 2×3 keeps columns 0–1 of rows
// 0–1, and row 2 starts empty.
void TqzStringGridModel::Reshape(int colCount, int rowCount) {
  std::vector<QString> cells(static_cast<size_t>(colCount) * static_cast<size_t>(rowCount));
  const int keepCols = std::min(colCount, colCount_);
  const int keepRows = std::min(rowCount, rowCount_);
  for (int r = 0; r < keepRows; ++r)
    for (int c = 0; c < keepCols; ++c)
      cells[static_cast<size_t>(r) * static_cast<size_t>(colCount) + c] = std::move(cells_[At(c, r)]);
  cells_ = std::move(cells);
  colCount_ = colCount;
  rowCount_ = rowCount;
}

void TqzStringGridModel::SetSize(int colCount, int rowCount, int fixedCols, int fixedRows) {
  fixedCols = std::max(fixedCols, 0);
  fixedRows = std::max(fixedRows, 0);
  colCount = std::max(colCount, fixedCols);
  rowCount = std::max(rowCount, fixedRows);
  if (colCount == colCount_ && rowCount == rowCount_ && fixedCols == fixedCols_ && fixedRows == fixedRows_) return;

  // A change of the fixed counts moves every section of the view: start afresh.
  if (fixedCols != fixedCols_ || fixedRows != fixedRows_) {
    beginResetModel();
    Reshape(colCount, rowCount);
    fixedCols_ = fixedCols;
    fixedRows_ = fixedRows;
    endResetModel();
    return;
  }
  // Otherwise the view's sections follow the counts, so widths and heights
  // set on the columns and rows that stay survive. Rows first, then columns.
  const int oldRows = rowCount_ - fixedRows_, newRows = rowCount - fixedRows_;
  if (newRows > oldRows) {
    beginInsertRows(QModelIndex(), oldRows, newRows - 1);
    // This step keeps the old column count, so the column step below starts from the row count
    // just stored.
    Reshape(colCount_, rowCount);
    endInsertRows();
  } else if (newRows < oldRows) {
    beginRemoveRows(QModelIndex(), newRows, oldRows - 1);
    Reshape(colCount_, rowCount);
    endRemoveRows();
  }
  const int oldCols = colCount_ - fixedCols_, newCols = colCount - fixedCols_;
  if (newCols > oldCols) {
    beginInsertColumns(QModelIndex(), oldCols, newCols - 1);
    Reshape(colCount, rowCount_);
    endInsertColumns();
  } else if (newCols < oldCols) {
    beginRemoveColumns(QModelIndex(), newCols, oldCols - 1);
    Reshape(colCount, rowCount_);
    endRemoveColumns();
  }
}

const QString& TqzStringGridModel::Cell(int col, int row) const {
  static const QString empty;
  // Returns a shared static empty string, so the reference stays valid after the call.
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return empty;
  return cells_[At(col, row)];
}

void TqzStringGridModel::SetCell(int col, int row, const QString& text) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
  QString& cell = cells_[At(col, row)];
  // Writing the same text again emits no signal.
  if (cell == text) return;
  cell = text;
  CellsChanged(col, row);
}

void TqzStringGridModel::CellsChanged(int col, int row) {
  if (updateCount_ > 0) {
    cellsChanged_ = true;
    return;
  }
  // Fixed cells are the headers' business; they repaint with the grid.
  if (col < fixedCols_ || row < fixedRows_) {
    // A cell in a fixed column goes to the vertical header, a corner cell included. Any other
    // fixed-row cell goes to the horizontal header, and only section 0 is named.
    emit headerDataChanged(col < fixedCols_ ? Qt::Vertical : Qt::Horizontal, 0, 0);
    return;
  }
  const QModelIndex at = index(row - fixedRows_, col - fixedCols_);
  emit dataChanged(at, at, {Qt::DisplayRole});
}

void TqzStringGridModel::EndUpdate() {
  // Surplus EndUpdate calls are ignored, and only the outermost EndUpdate with pending writes
  // signals.
  if (updateCount_ == 0 || --updateCount_ > 0 || !cellsChanged_) return;
  cellsChanged_ = false;
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
  emit headerDataChanged(Qt::Horizontal, 0, std::max(columnCount() - 1, 0));
  emit headerDataChanged(Qt::Vertical, 0, std::max(rowCount() - 1, 0));
}

int TqzStringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rowCount_ - fixedRows_;
}

int TqzStringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : colCount_ - fixedCols_;
}

QVariant TqzStringGridModel::data(const QModelIndex& index, int role) const {
  // Tooltips show the same text as the display.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  return Cell(index.column() + fixedCols_, index.row() + fixedRows_);
}

}  // namespace orbelin
