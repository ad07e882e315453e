#pragma once
// TqzDataGrid: a string grid with an update bracket and, optionally, columns
// bound to field definitions whose texts are fetched on demand. Without
// fields it is filled cell by cell like its base; the bracket then gathers
// every cell change into one repaint.
#include <functional>
#include <vector>

#include "controls/StringGrid.h"

namespace orbelin {

inline constexpr uint32_t dfNaturalOrderDescending = 0x01;  // rows keep their order when sorted descending
inline constexpr uint32_t dfUnsortable = 0x02;

struct TDataGridFieldInfo {
  TDrawTextStyle Style;
  int Width = 0;  // 100 when not above 0
  int ImageIndex = -1;
  uint32_t Flags = 0;
};

class TqzDataGrid : public TqzStringGrid {
public:
  explicit TqzDataGrid(QWidget* parent = nullptr);

  // Nestable; the outermost EndUpdate rebuilds the columns when the fields
  // changed meanwhile and repaints once.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  const std::vector<TDataGridFieldInfo>& Fields() const { return fields_; }
  void SetFields(std::vector<TDataGridFieldInfo> fields);
  // The field shown by each column.
  const std::vector<int>& ColumnFields() const { return columnFields_; }
  void SetColumnFields(std::vector<int> columnFields);
  int FieldOfColumn(int col) const;
  int SortField() const { return FieldOfColumn(SortColumn()); }

  // The text of a bound column's cell: header rows ask with isHeader and
  // their row, data rows with the row counted after the fixed ones.
  std::function<void(TqzDataGrid&, bool isHeader, QString& text, int row, int field)> OnGetFieldText;

  void ColResized(int col, int oldSize, int newSize) override;

protected:
  bool CanSortBy(int col) const override;
  QString CellText(int col, int row) const override;

private:
  void RequestRebuild();
  void RebuildColumns();

  int updateCount_ = 0;
  bool rebuildPending_ = false;
  std::vector<TDataGridFieldInfo> fields_;
  std::vector<int> columnFields_;
};

}  // namespace orbelin
