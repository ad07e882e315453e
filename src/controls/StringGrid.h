#pragma once
// TqzStringGrid: a grid of texts on Qt's model/view. Cells are addressed by
// (column, row) with the fixed columns and rows first, as in a spreadsheet's
// title row and column; the fixed ones stay in place while the rest scrolls.
// Every cell is drawn by the grid's own painter from merged TDrawTextStyle
// records; header cells tell a click from a drag; the grid keeps a sort
// column and shows the whole text of a clipped cell as a hint after a pause.
#include <QTableView>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "controls/DrawTextStyle.h"

namespace orbelin {

class TqzStringGridModel;
class TGridFixedHeader;
class TGridCorner;
class TGridHintWindow;

// Bits of a cell's draw state.
using TGridDrawState = uint8_t;
inline constexpr TGridDrawState gdSelected = 0x01;
inline constexpr TGridDrawState gdFocused = 0x02;
inline constexpr TGridDrawState gdFixed = 0x04;

enum TSortIndicator : uint8_t { siGradient = 0, siArrow = 1, siText = 2 };

// StyleOf's indexes of the grid-wide styles; 0 and above are columns.
inline constexpr int kDefaultStyleIndex = -1;
inline constexpr int kFixedColsStyleIndex = -2;
inline constexpr int kFixedRowsStyleIndex = -3;
inline constexpr int kSelectedStyleIndex = -4;
inline constexpr int kFocusedStyleIndex = -5;

class TqzStringGrid : public QTableView {
public:
  explicit TqzStringGrid(QWidget* parent = nullptr);
  ~TqzStringGrid() override;

  // --- size and texts ---
  int ColCount() const;
  int RowCount() const;
  int FixedCols() const;
  int FixedRows() const;
  void SetColCount(int count);
  void SetRowCount(int count);
  void SetFixedCols(int count);
  void SetFixedRows(int count);
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);
  // The text drawn: the cell, then OnGetCellText, then the sort marker when
  // the sort indicator is text.
  QString GetCellText(int col, int row) const;
  TqzStringGridModel& Model() const { return *model_; }

  // Widths and heights exclude the grid line drawn after each cell.
  int DefaultColWidth() const { return defaultColWidth_; }
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultColWidth(int width);
  void SetDefaultRowHeight(int height);
  int ColWidth(int col) const;
  int RowHeight(int row) const;
  void SetColWidth(int col, int width);
  void SetRowHeight(int row, int height);
  int GridLineWidth() const { return showGrid() ? 1 : 0; }

  // --- options ---
  void SetColumnsMovable(bool on);
  void SetRowsMovable(bool on);
  void SetColumnSizing(bool on);
  void SetRowSizing(bool on);
  void SetRowSelect(bool on);  // whole rows are selected
  bool RowSelect() const { return selectionBehavior() == SelectRows; }

  // --- styles ---
  TDrawTextStyle& StyleOf(int index);
  const TDrawTextStyle& StyleOf(int index) const;
  void SetColumnHorzAlign(int index, uint8_t value);
  void SetColumnVertAlign(int index, uint8_t value);
  void SetColumnLeftMargin(int index, int value);
  void SetColumnRightMargin(int index, int value);
  void SetColumnStyle(int col, const TDrawTextStyle& style);
  uint32_t AlternateColor() const { return alternateColor_; }
  void SetAlternateColor(uint32_t color);
  // The style a cell is drawn with, every rule and OnGetCellStyle applied.
  TDrawTextStyle CellStyle(int col, int row, TGridDrawState state) const;
  // Draws one cell (background, sort header decoration, text) into rect.
  void PaintCell(QPainter& painter, const QRect& rect, int col, int row, TGridDrawState state) const;
  TGridDrawState CellState(int col, int row) const;

  // --- sorting ---
  int SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return sortDescending_; }
  TSortIndicator SortIndicator() const { return sortIndicator_; }
  void SetSortColumn(int col);
  void SetSortDescending(bool descending);
  void SetSortIndicator(TSortIndicator indicator);
  uint32_t GradientColor = kUnsetColor;      // set at creation from the palette
  uint32_t GradientBaseColor = kUnsetColor;  // likewise

  // --- fixed sizing, wheel, hints ---
  bool SizeFixedCols = true;
  bool SizeFixedRows = true;
  bool WheelScrollsRows = false;
  bool HintsDisabled = false;
  int HintDelay = 700;
  bool HintShowing() const;
  QString HintText() const;
  QRect HintRect() const;  // on the screen
  void HideHint();

  // --- geometry ---
  struct TCellHit {
    int Col = -1;
    int Row = -1;
  };
  // The cell at a position in the grid's own coordinates; -1, -1 outside the cells.
  TCellHit CellAt(QPoint position) const;
  // A cell's rectangle in the grid's coordinates, grid line excluded.
  QRect CellRect(int col, int row) const;

  // --- events ---
  std::function<void(TqzStringGrid&, int col, int row, TDrawTextStyle& style, TGridDrawState state)> OnGetCellStyle;
  std::function<void(TqzStringGrid&, int col, QString& text, int row)> OnGetCellText;
  std::function<void(TqzStringGrid&, int col, int row)> OnHeaderClick;
  std::function<void(TqzStringGrid&, int previousRow)> OnSortChanged;
  std::function<void(TqzStringGrid&, int index, int oldSize, int newSize)> OnColResized;
  std::function<void(TqzStringGrid&, int index, int oldSize, int newSize)> OnRowResized;
  // A double click on any cell, fixed ones included.
  std::function<void(TqzStringGrid&, int col, int row)> OnCellDblClick;

  // Called by the headers and the corner, with positions in the grid's coordinates.
  void HeaderClick(int col, int row);
  void PointerMoved(QPoint position);
  void PointerPressed();
  void CellDoubleClicked(QPoint position);
  bool InFixedColSizingZone(QPoint position) const;
  bool InFixedRowSizingZone(QPoint position) const;
  void SetFixedSizing(bool on) { fixedSizing_ = on; }
  // A column (row) was resized by the user: raises OnColResized (OnRowResized).
  virtual void ColResized(int col, int oldSize, int newSize);
  virtual void RowResized(int row, int oldSize, int newSize);
  int FixedColsWidth() const;  // grid lines included
  int FixedRowsHeight() const;
  QColor GridLineColor() const;

protected:
  // Whether a header click may make col the sort column.
  virtual bool CanSortBy(int col) const;
  virtual QString CellText(int col, int row) const;
  // Column count changed: the per-column styles follow.
  virtual void ColumnsChanged();

  void updateGeometries() override;
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void FixedSizesChanged();
  void SyncColumnStyles();
  void ShowPendingHint();
  void PollHint();
  void PaintHint(QPainter& painter, const QRect& rect, TCellHit cell) const;
  void Repaint();

  TqzStringGridModel* model_;
  TGridFixedHeader* horizontal_ = nullptr;
  TGridFixedHeader* vertical_ = nullptr;
  TGridCorner* corner_ = nullptr;
  std::vector<int> fixedColWidths_;
  std::vector<int> fixedRowHeights_;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;

  TDrawTextStyle defaultStyle_ = DefaultGridStyle();
  TDrawTextStyle fixedColsStyle_;
  TDrawTextStyle fixedRowsStyle_;
  TDrawTextStyle selectedStyle_;
  TDrawTextStyle focusedStyle_;
  std::vector<TDrawTextStyle> columnStyles_;
  uint32_t alternateColor_ = kUnsetColor;

  int sortColumn_ = -1;
  bool sortDescending_ = false;
  TSortIndicator sortIndicator_ = siGradient;
  bool fixedSizing_ = false;

  std::unique_ptr<TGridHintWindow> hint_;
  TCellHit hintCell_;
  QRect pendingHintRect_;
  QTimer hintDelayTimer_;
  QTimer hintPollTimer_;
};

}  // namespace orbelin
