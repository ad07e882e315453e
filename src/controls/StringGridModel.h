#pragma once
// The texts of a string grid, addressed by grid column and row (fixed ones
// included). The table view sees only the scrolling part: its row r and
// column c are grid row r + fixed rows and column c + fixed columns; the
// fixed cells are drawn by the grid's headers.
#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace orbelin {

class TqzStringGridModel : public QAbstractTableModel {
public:
  explicit TqzStringGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }
  // Counts below the fixed counts raise those to fit; texts of cells that
  // remain are kept.
  void SetSize(int colCount, int rowCount, int fixedCols, int fixedRows);

  // Empty outside the grid.
  const QString& Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);

  // Inside the bracket cell writes are collected into one change at its end.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

private:
  size_t At(int col, int row) const { return static_cast<size_t>(row) * static_cast<size_t>(colCount_) + col; }
  void CellsChanged(int col, int row);
  // New counts, keeping the texts of the cells that remain.
  void Reshape(int colCount, int rowCount);

  std::vector<QString> cells_;
  int colCount_ = 0;
  int rowCount_ = 0;
  int fixedCols_ = 0;
  int fixedRows_ = 0;
  int updateCount_ = 0;
  bool cellsChanged_ = false;
};

}  // namespace orbelin
