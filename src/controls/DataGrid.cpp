/*
 * Implements the data grid's update bracket and field binding. SetFields and SetColumnFields only
 * request a rebuild, which runs at once outside a bracket or is left to the outermost EndUpdate.
 * RebuildColumns styles and sizes each column from its field. FieldOfColumn maps a column to a
 * valid field index or to -1, and every field-aware method checks that result before touching
 * fields_.
 */
#include "controls/DataGrid.h"

#include "controls/StringGridModel.h"

namespace orbelin {

namespace {
constexpr int kDefaultFieldWidth = 100;
}

TqzDataGrid::TqzDataGrid(QWidget* parent) : TqzStringGrid(parent) {}

void TqzDataGrid::BeginUpdate() {
  // Only the first BeginUpdate turns repaints off, while the model gets one bracket per call so
  // its count stays paired with this one.
  if (updateCount_++ == 0) setUpdatesEnabled(false);
  Model().BeginUpdate();
}

void TqzDataGrid::EndUpdate() {
  // An unmatched EndUpdate is ignored, so the count never goes below zero and the model gets no
  // extra EndUpdate.
  if (updateCount_ == 0) return;
  Model().EndUpdate();
  if (--updateCount_ > 0) return;
  if (rebuildPending_) RebuildColumns();
  setUpdatesEnabled(true);
}

void TqzDataGrid::RequestRebuild() {
  rebuildPending_ = true;
  if (updateCount_ == 0) RebuildColumns();
}

void TqzDataGrid::SetFields(std::vector<TDataGridFieldInfo> fields) {
  fields_ = std::move(fields);
  RequestRebuild();
}

void TqzDataGrid::SetColumnFields(std::vector<int> columnFields) {
  columnFields_ = std::move(columnFields);
  RequestRebuild();
}

int TqzDataGrid::FieldOfColumn(int col) const {
  if (col < 0 || col >= static_cast<int>(columnFields_.size())) return -1;
  const int field = columnFields_[static_cast<size_t>(col)];
  return field >= 0 && field < static_cast<int>(fields_.size()) ? field : -1;
}

void TqzDataGrid::RebuildColumns() {
  rebuildPending_ = false;
  // Without fields the grid falls back to one column and two rows.
  if (fields_.empty()) {
    SetColCount(1);
    SetRowCount(2);
    return;
  }
  SetColCount(static_cast<int>(columnFields_.size()));
  for (int col = 0; col < ColCount(); ++col) {
    // A column whose entry names no valid field keeps the style and width it had before.
    const int field = FieldOfColumn(col);
    if (field < 0) continue;
    const TDataGridFieldInfo& info = fields_[static_cast<size_t>(field)];
    SetColumnStyle(col, info.Style);
    // A width of 0 or less takes kDefaultFieldWidth.
    SetColWidth(col, info.Width > 0 ? info.Width : kDefaultFieldWidth);
  }
}

void TqzDataGrid::ColResized(int col, int oldSize, int newSize) {
  // The user's widths stay with the fields.
  if (const int field = FieldOfColumn(col); field >= 0) fields_[static_cast<size_t>(field)].Width = newSize;
  TqzStringGrid::ColResized(col, oldSize, newSize);
}

bool TqzDataGrid::CanSortBy(int col) const {
  const int field = FieldOfColumn(col);
  return field >= 0 && !(fields_[static_cast<size_t>(field)].Flags & dfUnsortable);
}

QString TqzDataGrid::CellText(int col, int row) const {
  QString text = TqzStringGrid::CellText(col, row);
  const int field = FieldOfColumn(col);
  if (field >= 0 && OnGetFieldText) {
    const bool header = row < FixedRows();
    // The handler takes a non-const grid, hence the cast. With one fixed row, header row 0 asks
    // with row 0, and grid row 3 asks as data row 2.
    OnGetFieldText(const_cast<TqzDataGrid&>(*this), header, text, header ? row : row - FixedRows(), field);
  }
  return text;
}

}  // namespace orbelin
