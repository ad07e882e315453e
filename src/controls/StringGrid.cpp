/*
 * Builds a string grid on top of QTableView. The model holds every cell, but the view and its
 * model indexes cover only the scrolling part, shifted by FixedCols and FixedRows; fixed columns
 * and rows are drawn by the two custom headers and the corner. Scrolling sizes live in header
 * sections, each one grid line wider than its cell, and fixed sizes live in the two vectors here,
 * kept as long as the fixed counts. PaintCell paints every cell with a style layered in CellStyle,
 * and HeaderClick changes the sort state. A pointer resting on a cell whose text does not fit
 * starts a delayed hint, which two timers show and withdraw.
 */
#include "controls/StringGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "controls/GridCellPainter.h"
#include "controls/GridHeader.h"
#include "controls/GridHintWindow.h"
#include "controls/StringGridModel.h"

namespace orbelin {

namespace {

// Draws the scrolling cells with the grid's painter.
class TGridCellDelegate : public QStyledItemDelegate {
public:
  explicit TGridCellDelegate(TqzStringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TGridDrawState state = 0;
    if (option.state & QStyle::State_Selected) state |= gdSelected;
    if (option.state & QStyle::State_HasFocus) state |= gdFocused;
    // Model indexes count only scrolling cells, so the fixed counts are added back; fixed cells
    // never reach this delegate, so gdFixed is not set here.
    grid_.PaintCell(*painter, option.rect, index.column() + grid_.FixedCols(), index.row() + grid_.FixedRows(), state);
  }

private:
  TqzStringGrid& grid_;
};

// The small triangle beside a sorted header's text.
void DrawSortArrow(QPainter& painter, const QRect& textRect, const QString& text, const QFont& font, bool rightAligned,
                   bool descending, const QColor& color) {
  const int size = 7;
  const int textWidth = QFontMetrics(font).horizontalAdvance(text);
  // Right-aligned text gets the arrow 4 pixels to its left, other text 4 pixels to its right: text
  // at x 10 that is 30 wide puts the 7-pixel arrow from 44 to 51.
  const int x = rightAligned ? textRect.right() - textWidth - size - 4 : textRect.left() + textWidth + 4;
  const double top = textRect.center().y() - size / 2.0;
  QPainterPath path;
  // Descending points down with its flat edge on top; ascending points up.
  if (descending) {
    path.moveTo(x, top);
    path.lineTo(x + size, top);
    path.lineTo(x + size / 2.0, top + size - 1);
  } else {
    path.moveTo(x, top + size - 1);
    path.lineTo(x + size, top + size - 1);
    path.lineTo(x + size / 2.0, top);
  }
  path.closeSubpath();
  // save and restore keep antialiasing out of the caller's later drawing.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path, color);
  painter.restore();
}

}  // namespace

// The model is a child of the grid and goes with it.
TqzStringGrid::TqzStringGrid(QWidget* parent) : QTableView(parent), model_(new TqzStringGridModel(this)) {
  horizontal_ = new TGridFixedHeader(Qt::Horizontal, *this);
  vertical_ = new TGridFixedHeader(Qt::Vertical, *this);
  setModel(model_);
  setHorizontalHeader(horizontal_);
  setVerticalHeader(vertical_);
  setItemDelegate(new TGridCellDelegate(*this));
  setCornerButtonEnabled(false);
  setEditTriggers(NoEditTriggers);
  setWordWrap(false);
  corner_ = new TGridCorner(*this);
  horizontal_->setSectionResizeMode(QHeaderView::Interactive);
  vertical_->setSectionResizeMode(QHeaderView::Fixed);
  // Section sizes include one grid line; ColWidth and RowHeight subtract it again.
  horizontal_->setDefaultSectionSize(defaultColWidth_ + GridLineWidth());
  vertical_->setDefaultSectionSize(defaultRowHeight_ + GridLineWidth());
  viewport()->setMouseTracking(true);

  const QPalette& colours = palette();
  // The colours of the siGradient sort header, taken from the palette at construction.
  GradientColor = BlendColors(FromQColor(colours.color(QPalette::Highlight)), 0xFFFFFF, 40);
  GradientBaseColor = FromQColor(colours.color(QPalette::Button));

  // The delay timer shows a pending hint once; the poll timer checks every 30 ms whether the hint
  // should go.
  hintDelayTimer_.setSingleShot(true);
  connect(&hintDelayTimer_, &QTimer::timeout, this, [this] { ShowPendingHint(); });
  hintPollTimer_.setInterval(30);
  connect(&hintPollTimer_, &QTimer::timeout, this, [this] { PollHint(); });

  // Changes to the column count keep one style per column and drop a sort column that no longer
  // exists.
  connect(model_, &QAbstractItemModel::columnsInserted, this, [this] { ColumnsChanged(); });
  connect(model_, &QAbstractItemModel::columnsRemoved, this, [this] { ColumnsChanged(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { ColumnsChanged(); });
  // The headers and the corner draw the fixed cells, not the viewport, so text changes there need
  // their own repaint.
  connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] {
    horizontal_->viewport()->update();
    vertical_->viewport()->update();
    corner_->update();
  });

  // One fixed column and one fixed row at the default size. They are set before SetSize, so the
  // vectors already match the counts when FixedSizesChanged sums them.
  fixedColWidths_.assign(1, defaultColWidth_);
  fixedRowHeights_.assign(1, defaultRowHeight_);
  model_->SetSize(5, 5, 1, 1);
  FixedSizesChanged();
}

TqzStringGrid::~TqzStringGrid() = default;

// --- size and texts ---

int TqzStringGrid::ColCount() const { return model_->ColCount(); }
int TqzStringGrid::RowCount() const { return model_->RowCount(); }
int TqzStringGrid::FixedCols() const { return model_->FixedCols(); }
int TqzStringGrid::FixedRows() const { return model_->FixedRows(); }

void TqzStringGrid::SetColCount(int count) {
  // Fixed columns are clamped to the new count: with 2 fixed, SetColCount(1) leaves 1 fixed column
  // and trims the width vector to one entry.
  model_->SetSize(count, RowCount(), std::min(FixedCols(), std::max(count, 0)), FixedRows());
  // New fixed columns start at the default width.
  fixedColWidths_.resize(static_cast<size_t>(FixedCols()), defaultColWidth_);
  FixedSizesChanged();
}

void TqzStringGrid::SetRowCount(int count) {
  model_->SetSize(ColCount(), count, FixedCols(), std::min(FixedRows(), std::max(count, 0)));
  fixedRowHeights_.resize(static_cast<size_t>(FixedRows()), defaultRowHeight_);
  FixedSizesChanged();
}

void TqzStringGrid::SetFixedCols(int count) {
  model_->SetSize(ColCount(), RowCount(), count, FixedRows());
  // Resized to the count the model reports, not to the one requested.
  fixedColWidths_.resize(static_cast<size_t>(FixedCols()), defaultColWidth_);
  FixedSizesChanged();
}

void TqzStringGrid::SetFixedRows(int count) {
  model_->SetSize(ColCount(), RowCount(), FixedCols(), count);
  fixedRowHeights_.resize(static_cast<size_t>(FixedRows()), defaultRowHeight_);
  FixedSizesChanged();
}

QString TqzStringGrid::Cell(int col, int row) const { return model_->Cell(col, row); }

void TqzStringGrid::SetCell(int col, int row, const QString& text) { model_->SetCell(col, row, text); }

QString TqzStringGrid::CellText(int col, int row) const { return model_->Cell(col, row); }

QString TqzStringGrid::GetCellText(int col, int row) const {
  QString text = CellText(col, row);
  // The hook may rewrite the text from this const method, hence the const_cast; the sort glyph is
  // appended after it, on row 0 only.
  if (OnGetCellText) OnGetCellText(const_cast<TqzStringGrid&>(*this), col, text, row);
  if (row == 0 && col == sortColumn_ && sortIndicator_ == siText)
    text += sortDescending_ ? QStringLiteral(" \u25BC") : QStringLiteral(" \u25B2");
  return text;
}

// --- widths and heights ---

void TqzStringGrid::SetDefaultColWidth(int width) {
  // Negative widths become 0. Every column, fixed ones included, is reset to the new default, so
  // custom widths must be set after this call.
  defaultColWidth_ = std::max(width, 0);
  horizontal_->setDefaultSectionSize(defaultColWidth_ + GridLineWidth());
  for (int c = 0; c < ColCount() - FixedCols(); ++c) horizontal_->resizeSection(c, defaultColWidth_ + GridLineWidth());
  std::fill(fixedColWidths_.begin(), fixedColWidths_.end(), defaultColWidth_);
  FixedSizesChanged();
}

void TqzStringGrid::SetDefaultRowHeight(int height) {
  defaultRowHeight_ = std::max(height, 0);
  vertical_->setDefaultSectionSize(defaultRowHeight_ + GridLineWidth());
  for (int r = 0; r < RowCount() - FixedRows(); ++r) vertical_->resizeSection(r, defaultRowHeight_ + GridLineWidth());
  std::fill(fixedRowHeights_.begin(), fixedRowHeights_.end(), defaultRowHeight_);
  FixedSizesChanged();
}

int TqzStringGrid::ColWidth(int col) const {
  if (col < 0 || col >= ColCount()) return defaultColWidth_;
  // Fixed widths come from the vector and scrolling ones from the header section minus its grid
  // line; a column out of range gives the default.
  if (col < FixedCols()) return fixedColWidths_[static_cast<size_t>(col)];
  return horizontal_->sectionSize(col - FixedCols()) - GridLineWidth();
}

int TqzStringGrid::RowHeight(int row) const {
  if (row < 0 || row >= RowCount()) return defaultRowHeight_;
  if (row < FixedRows()) return fixedRowHeights_[static_cast<size_t>(row)];
  return vertical_->sectionSize(row - FixedRows()) - GridLineWidth();
}

void TqzStringGrid::SetColWidth(int col, int width) {
  width = std::max(width, 0);
  // A width equal to the current one does nothing, so no resize or repaint follows.
  if (col < 0 || col >= ColCount() || width == ColWidth(col)) return;
  if (col < FixedCols()) {
    fixedColWidths_[static_cast<size_t>(col)] = width;
    FixedSizesChanged();
  } else {
    // Header sections are counted from the first scrolling column.
    horizontal_->resizeSection(col - FixedCols(), width + GridLineWidth());
  }
}

void TqzStringGrid::SetRowHeight(int row, int height) {
  height = std::max(height, 0);
  if (row < 0 || row >= RowCount() || height == RowHeight(row)) return;
  if (row < FixedRows()) {
    fixedRowHeights_[static_cast<size_t>(row)] = height;
    FixedSizesChanged();
  } else {
    vertical_->resizeSection(row - FixedRows(), height + GridLineWidth());
  }
}

int TqzStringGrid::FixedColsWidth() const {
  int width = 0;
  // Each fixed column adds its grid line: one 160-pixel column with a 1-pixel line gives 161.
  for (const int w : fixedColWidths_) width += w + GridLineWidth();
  return width;
}

int TqzStringGrid::FixedRowsHeight() const {
  int height = 0;
  for (const int h : fixedRowHeights_) height += h + GridLineWidth();
  return height;
}

void TqzStringGrid::FixedSizesChanged() {
  // A header with no fixed cells to draw is hidden.
  horizontal_->setVisible(FixedRows() > 0);
  vertical_->setVisible(FixedCols() > 0);
  horizontal_->updateGeometry();
  vertical_->updateGeometry();
  // Geometry comes first, so the viewport margins and the corner follow the new fixed sizes before
  // the repaint.
  updateGeometries();
  horizontal_->viewport()->update();
  vertical_->viewport()->update();
  corner_->update();
}

void TqzStringGrid::Repaint() {
  viewport()->update();
  FixedSizesChanged();
}

void TqzStringGrid::updateGeometries() {
  QTableView::updateGeometries();
  // Covers calls made before the constructor has created the corner.
  if (!corner_) return;
  corner_->setVisible(FixedCols() > 0 && FixedRows() > 0);
  const QRect area = viewport()->geometry();
  // The corner fills the area left of and above the viewport, where the fixed columns and fixed
  // rows cross.
  corner_->setGeometry(area.left() - FixedColsWidth(), area.top() - FixedRowsHeight(), FixedColsWidth(),
                       FixedRowsHeight());
  // Raised so the headers do not cover it.
  corner_->raise();
}

// --- options ---

void TqzStringGrid::SetColumnsMovable(bool on) { horizontal_->setSectionsMovable(on); }
void TqzStringGrid::SetRowsMovable(bool on) { vertical_->setSectionsMovable(on); }
void TqzStringGrid::SetColumnSizing(bool on) {
  horizontal_->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}
void TqzStringGrid::SetRowSizing(bool on) {
  vertical_->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}
void TqzStringGrid::SetRowSelect(bool on) { setSelectionBehavior(on ? SelectRows : SelectItems); }

// --- styles ---

TDrawTextStyle& TqzStringGrid::StyleOf(int index) {
  // Both overloads share one lookup, which the const one does.
  return const_cast<TDrawTextStyle&>(static_cast<const TqzStringGrid&>(*this).StyleOf(index));
}

const TDrawTextStyle& TqzStringGrid::StyleOf(int index) const {
  switch (index) {
    case kDefaultStyleIndex:
      return defaultStyle_;
    case kFixedColsStyleIndex:
      return fixedColsStyle_;
    case kFixedRowsStyleIndex:
      return fixedRowsStyle_;
    case kSelectedStyleIndex:
      return selectedStyle_;
    case kFocusedStyleIndex:
      return focusedStyle_;
    default:
      break;
  }
  // Named style indexes are handled above; any other index in range names a column, and anything
  // else gives kUnsetStyle.
  if (index < 0 || index >= static_cast<int>(columnStyles_.size())) return kUnsetStyle;
  return columnStyles_[static_cast<size_t>(index)];
}

// Existing column styles are kept; new ones are default-constructed.
void TqzStringGrid::SyncColumnStyles() { columnStyles_.resize(static_cast<size_t>(ColCount())); }

void TqzStringGrid::ColumnsChanged() {
  SyncColumnStyles();
  if (sortColumn_ >= ColCount()) sortColumn_ = -1;
}

namespace {

template <class T>
bool Assign(T& field, T value) {
  // Reports a change, so setters repaint only when a value really changed.
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

void TqzStringGrid::SetColumnHorzAlign(int index, uint8_t value) {
  if (index < -5 || index >= ColCount()) return;
  if (Assign(StyleOf(index).HorzAlign, value)) Repaint();
}

void TqzStringGrid::SetColumnVertAlign(int index, uint8_t value) {
  if (index < -5 || index >= ColCount()) return;
  if (Assign(StyleOf(index).VertAlign, value)) Repaint();
}

void TqzStringGrid::SetColumnLeftMargin(int index, int value) {
  if (index < -5 || index >= ColCount()) return;
  if (Assign(StyleOf(index).MarginLeft, static_cast<int32_t>(value))) Repaint();
}

void TqzStringGrid::SetColumnRightMargin(int index, int value) {
  if (index < -5 || index >= ColCount()) return;
  if (Assign(StyleOf(index).MarginRight, static_cast<int32_t>(value))) Repaint();
}

void TqzStringGrid::SetColumnStyle(int col, const TDrawTextStyle& style) {
  if (col < 0 || col >= ColCount()) return;
  if (Assign(columnStyles_[static_cast<size_t>(col)], style)) Repaint();
}

void TqzStringGrid::SetAlternateColor(uint32_t color) {
  if (Assign(alternateColor_, color)) viewport()->update();
}

TGridDrawState TqzStringGrid::CellState(int col, int row) const {
  // Fixed cells get only gdFixed and are never marked selected or focused.
  if (col < FixedCols() || row < FixedRows()) return gdFixed;
  TGridDrawState state = 0;
  const QModelIndex index = model_->index(row - FixedRows(), col - FixedCols());
  if (selectionModel() && selectionModel()->isSelected(index)) state |= gdSelected;
  // Focus counts only while the grid itself has keyboard focus.
  if (index == currentIndex() && hasFocus()) state |= gdFocused;
  return state;
}

TDrawTextStyle TqzStringGrid::CellStyle(int col, int row, TGridDrawState state) const {
  // Layers, later ones winning: the default style, then the column's style. Fixed cells then get
  // the button colour and the fixed-column and fixed-row styles (row last); odd data rows get the
  // alternate colour instead. The selected and focused styles follow, and OnGetCellStyle sees the
  // result last.
  TDrawTextStyle style = defaultStyle_;
  MergeStyle(style, StyleOf(col));
  const bool fixedCol = col < FixedCols();
  const bool fixedRow = row < FixedRows();
  if (fixedCol || fixedRow) {
    style.BackColor = FromQColor(palette().color(QPalette::Button));
    if (fixedCol) MergeStyle(style, fixedColsStyle_);
    if (fixedRow) MergeStyle(style, fixedRowsStyle_);
  } else if (IsSetColor(alternateColor_) && (row - FixedRows()) % 2 == 1) {
    style.BackColor = alternateColor_;
  }
  if (state & gdSelected) {
    // Selected fixed cells keep their colours but still get the selected style.
    if (!(state & gdFixed)) {
      style.BackColor = FromQColor(palette().color(QPalette::Highlight));
      style.FontColor = FromQColor(palette().color(QPalette::HighlightedText));
    }
    MergeStyle(style, selectedStyle_);
  }
  if (state & gdFocused) MergeStyle(style, focusedStyle_);
  if (OnGetCellStyle) OnGetCellStyle(const_cast<TqzStringGrid&>(*this), col, row, style, state);
  return style;
}

void TqzStringGrid::PaintCell(QPainter& painter, const QRect& rect, int col, int row, TGridDrawState state) const {
  const TDrawTextStyle style = CellStyle(col, row, state);
  // An unset background falls back to the palette's base colour.
  const QColor back = IsSetColor(style.BackColor) ? ToQColor(style.BackColor) : palette().color(QPalette::Base);
  const bool sortHeader = row == 0 && col == sortColumn_ && col >= 0;
  // The height check keeps the percent below from dividing by zero.
  if (sortHeader && sortIndicator_ == siGradient && rect.height() > 0) {
    // Base colour at the top running towards the gradient colour at the bottom.
    const uint32_t top = sortDescending_ ? GradientColor : GradientBaseColor;
    const uint32_t bottom = sortDescending_ ? GradientBaseColor : GradientColor;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      // One 1-pixel line per row of pixels, with the percent rising from 0 at the top: in a
      // 20-pixel cell, the 11th line gets 50.
      const auto percent = static_cast<int32_t>(std::nearbyint((y - rect.top()) * 100.0 / rect.height()));
      painter.fillRect(QRect(rect.left(), y, rect.width(), 1), ToQColor(BlendColors(bottom, top, percent)));
    }
  } else {
    painter.fillRect(rect, back);
  }
  // The text after OnGetCellText and any sort glyph, so the arrow is placed against what is drawn.
  const QString text = GetCellText(col, row);
  const QFont font = StyleFont(this->font(), style);
  DrawStyledText(painter, rect, text, style, font, palette().color(QPalette::Text), layoutDirection());
  if (sortHeader && sortIndicator_ == siArrow) {
    const QColor arrow = ToQColor(BlendColors(FromQColor(palette().color(QPalette::ButtonText)),
                                              FromQColor(palette().color(QPalette::Light)), 50));
    DrawSortArrow(painter, StyleTextRect(rect, style), text, font, style.HorzAlign == haRight, sortDescending_, arrow);
  }
}

QColor TqzStringGrid::GridLineColor() const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // The style decides the colour; the option passes it the view's item settings.
  return QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
}

// --- sorting ---

bool TqzStringGrid::CanSortBy(int col) const { return col >= 0 && col < ColCount(); }

void TqzStringGrid::SetSortColumn(int col) {
  if (col == sortColumn_) return;
  // The current row before the change, as a grid row with the fixed rows included, or -1;
  // OnSortChanged gets it before the repaint.
  const int previousRow = currentIndex().isValid() ? currentIndex().row() + FixedRows() : -1;
  sortColumn_ = col;
  if (OnSortChanged) OnSortChanged(*this, previousRow);
  FixedSizesChanged();
}

void TqzStringGrid::SetSortDescending(bool descending) {
  if (descending == sortDescending_) return;
  const int previousRow = currentIndex().isValid() ? currentIndex().row() + FixedRows() : -1;
  sortDescending_ = descending;
  if (OnSortChanged) OnSortChanged(*this, previousRow);
  FixedSizesChanged();
}

void TqzStringGrid::SetSortIndicator(TSortIndicator indicator) {
  // Repaints only when the indicator changed.
  if (Assign(sortIndicator_, indicator)) FixedSizesChanged();
}

void TqzStringGrid::HeaderClick(int col, int row) {
  // A handler replaces the default behaviour completely, for every row.
  if (OnHeaderClick) return OnHeaderClick(*this, col, row);
  if (row != 0) return;
  // Clicking the sort column flips the direction, and another column becomes the sort column with
  // the direction kept: sorted on 2 ascending, a click on 2 gives descending, and then a click on
  // 3 sorts 3 descending.
  if (col == sortColumn_)
    SetSortDescending(!sortDescending_);
  else if (CanSortBy(col))
    SetSortColumn(col);
}

void TqzStringGrid::ColResized(int col, int oldSize, int newSize) {
  if (OnColResized) OnColResized(*this, col, oldSize, newSize);
}

void TqzStringGrid::RowResized(int row, int oldSize, int newSize) {
  if (OnRowResized) OnRowResized(*this, row, oldSize, newSize);
}

// --- geometry ---

TqzStringGrid::TCellHit TqzStringGrid::CellAt(QPoint position) const {
  const QRect area = viewport()->geometry();
  const int g = GridLineWidth();
  TCellHit hit;
  // Positions are widget coordinates. Left of the viewport, the fixed columns are walked from
  // their left edge, each ColWidth plus one grid line wide.
  if (position.x() < area.left()) {
    int x = area.left() - FixedColsWidth();
    for (int c = 0; c < FixedCols() && hit.Col < 0; x += ColWidth(c) + g, ++c)
      if (position.x() >= x && position.x() < x + ColWidth(c) + g) hit.Col = c;
  } else if (position.x() <= area.right()) {
    // Inside the viewport the header maps the position, allowing for scrolling and moved sections;
    // right of it, no column is hit.
    const int logical = horizontal_->logicalIndexAt(position.x() - area.left());
    if (logical >= 0) hit.Col = logical + FixedCols();
  }
  if (position.y() < area.top()) {
    int y = area.top() - FixedRowsHeight();
    for (int r = 0; r < FixedRows() && hit.Row < 0; y += RowHeight(r) + g, ++r)
      if (position.y() >= y && position.y() < y + RowHeight(r) + g) hit.Row = r;
  } else if (position.y() <= area.bottom()) {
    const int logical = vertical_->logicalIndexAt(position.y() - area.top());
    if (logical >= 0) hit.Row = logical + FixedRows();
  }
  // A miss on either axis gives the default hit, which callers test with Col < 0.
  if (hit.Col < 0 || hit.Row < 0) return {};
  return hit;
}

// Cells out of range give an empty rectangle.
QRect TqzStringGrid::CellRect(int col, int row) const {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
  const QRect area = viewport()->geometry();
  const int g = GridLineWidth();
  int x = area.left();
  if (col < FixedCols()) {
    x -= FixedColsWidth();
    for (int c = 0; c < col; ++c) x += ColWidth(c) + g;
  } else {
    // A scrolling cell can lie outside the viewport when it is scrolled away.
    x += horizontal_->sectionViewportPosition(col - FixedCols());
  }
  int y = area.top();
  if (row < FixedRows()) {
    y -= FixedRowsHeight();
    for (int r = 0; r < row; ++r) y += RowHeight(r) + g;
  } else {
    y += vertical_->sectionViewportPosition(row - FixedRows());
  }
  // The rectangle leaves out the grid line.
  return QRect(x, y, ColWidth(col), RowHeight(row));
}

// Only with SizeFixedCols and at least one fixed column. The zone straddles the viewport's left
// edge and runs from the top of the fixed rows to the viewport's bottom.
bool TqzStringGrid::InFixedColSizingZone(QPoint position) const {
  if (!SizeFixedCols || FixedCols() == 0) return false;
  // From b pixels before the boundary to 7 - b after it.
  const int g = GridLineWidth();
  // The zone is 7 pixels wide across the boundary: with a 1-pixel line it runs from 3 pixels
  // before up to 4 after, not included. A line of 7 pixels or more makes the zone the line itself.
  const int before = g < 7 ? (7 - g) / 2 : 0;
  const int after = g < 7 ? 7 - before : g;
  const int boundary = viewport()->geometry().left();
  return position.x() >= boundary - before && position.x() < boundary + after &&
         position.y() >= viewport()->geometry().top() - FixedRowsHeight() &&
         position.y() <= viewport()->geometry().bottom();
}

bool TqzStringGrid::InFixedRowSizingZone(QPoint position) const {
  // The same zone for the fixed rows, across the viewport's top edge, from the left of the fixed
  // columns to the viewport's right.
  if (!SizeFixedRows || FixedRows() == 0) return false;
  const int g = GridLineWidth();
  const int before = g < 7 ? (7 - g) / 2 : 0;
  const int after = g < 7 ? 7 - before : g;
  const int boundary = viewport()->geometry().top();
  return position.y() >= boundary - before && position.y() < boundary + after &&
         position.x() >= viewport()->geometry().left() - FixedColsWidth() &&
         position.x() <= viewport()->geometry().right();
}

// --- mouse ---

bool TqzStringGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    // Viewport positions are mapped to the widget coordinates CellAt expects; the event still goes
    // on to the base class.
    PointerMoved(viewport()->mapTo(this, move->position().toPoint()));
  }
  return QTableView::viewportEvent(event);
}

void TqzStringGrid::mousePressEvent(QMouseEvent* event) {
  // Any press withdraws the hint before the view reacts.
  PointerPressed();
  QTableView::mousePressEvent(event);
}

void TqzStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class runs first, so the selection and current cell are updated before
  // OnCellDblClick.
  QTableView::mouseDoubleClickEvent(event);
  CellDoubleClicked(viewport()->mapTo(this, event->position().toPoint()));
}

void TqzStringGrid::CellDoubleClicked(QPoint position) {
  HideHint();
  const TCellHit hit = CellAt(position);
  // Called only when a cell is hit, and fixed cells count too.
  if (OnCellDblClick && hit.Col >= 0) OnCellDblClick(*this, hit.Col, hit.Row);
}

void TqzStringGrid::wheelEvent(QWheelEvent* event) {
  HideHint();
  // One step per 120 units of angle delta; smaller deltas leave steps at 0 and go to the base
  // class.
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return QTableView::wheelEvent(event);
  if (WheelScrollsRows) {
    // A positive delta lowers the scroll bar value.
    verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
  } else {
    // The wheel moves the current cell, as the arrow keys do.
    const QModelIndex current = currentIndex().isValid() ? currentIndex() : model_->index(0, 0);
    // Clamped to the rows: current row 5 and a delta of 240 give row 3; with no current cell it
    // starts from row 0.
    const int row = std::clamp(current.row() - steps, 0, std::max(model_->rowCount() - 1, 0));
    // On an empty model, next is invalid and nothing changes.
    const QModelIndex next = model_->index(row, std::max(current.column(), 0));
    if (next.isValid()) setCurrentIndex(next);
  }
  // The wheel event is accepted, so it does not go on to a parent.
  event->accept();
}

void TqzStringGrid::scrollContentsBy(int dx, int dy) {
  // Scrolling, a new current cell, a context menu and leaving the widget all hide the hint, which
  // no longer matches the cell under the pointer.
  HideHint();
  QTableView::scrollContentsBy(dx, dy);
}

void TqzStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  HideHint();
  QTableView::currentChanged(current, previous);
}

void TqzStringGrid::contextMenuEvent(QContextMenuEvent* event) {
  HideHint();
  QTableView::contextMenuEvent(event);
}

void TqzStringGrid::leaveEvent(QEvent* event) {
  HideHint();
  QTableView::leaveEvent(event);
}

void TqzStringGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // The frame is drawn only with focus, row selection and a selection model.
  if (!hasFocus() || !RowSelect() || !selectionModel()) return;
  // A focus frame around the selected rows.
  QRect rows;
  // Each selected row spans the full header length in viewport rows; the union also covers the
  // gaps between rows.
  for (const QModelIndex& index : selectionModel()->selectedRows())
    rows |= QRect(0, rowViewportPosition(index.row()), horizontal_->length(), rowHeight(index.row()));
  if (rows.isEmpty()) return;
  QPainter painter(viewport());
  QStyleOptionFocusRect option;
  option.initFrom(this);
  // One pixel smaller, so the right and bottom edges fall inside, then shifted by the horizontal
  // scroll.
  option.rect = rows.adjusted(0, 0, -1, -1).translated(-horizontalOffset(), 0);
  option.backgroundColor = palette().color(QPalette::Highlight);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// --- hints ---

void TqzStringGrid::PointerPressed() { HideHint(); }

// Showing means created and visible; only ShowPendingHint creates the hint window.
bool TqzStringGrid::HintShowing() const { return hint_ && hint_->isVisible(); }
QString TqzStringGrid::HintText() const { return hint_ ? hint_->Text() : QString(); }
QRect TqzStringGrid::HintRect() const { return HintShowing() ? hint_->geometry() : QRect(); }

void TqzStringGrid::HideHint() {
  hintDelayTimer_.stop();
  hintPollTimer_.stop();
  // Clearing the cell makes the next move over the same cell start a new hint.
  hintCell_ = {};
  if (hint_) hint_->hide();
}

void TqzStringGrid::PointerMoved(QPoint position) {
  // No hints while they are disabled or while a fixed size is being dragged.
  if (HintsDisabled || fixedSizing_) return;
  const TCellHit hit = CellAt(position);
  if (hit.Col < 0) return HideHint();
  // Moves within the same cell leave a pending timer or a shown hint as they are.
  if (hit.Col == hintCell_.Col && hit.Row == hintCell_.Row) return;
  HideHint();
  // Recorded before the checks below, so a cell whose text fits is not measured again until the
  // pointer leaves it.
  hintCell_ = hit;

  const QString text = GetCellText(hit.Col, hit.Row);
  if (text.isEmpty()) return;
  const TDrawTextStyle style = CellStyle(hit.Col, hit.Row, CellState(hit.Col, hit.Row));
  const QRect cell = CellRect(hit.Col, hit.Row);
  const QSize needed = StyledTextExtent(text, style, StyleFont(font(), style), cell.width());
  // A hint only for text that does not fit the cell in width or height.
  if (needed.width() <= cell.width() && needed.height() <= cell.height()) return;

  // Widened or heightened to the text, anchored as the text is aligned.
  QRect rect = cell;
  if (needed.width() > cell.width()) {
    rect.setWidth(needed.width());
    if (style.HorzAlign == haRight) rect.moveRight(cell.right());
    // The hint grows as the text is aligned: a centred 60-pixel cell at left 100 with text 80 wide
    // gives a hint starting at 90.
    if (style.HorzAlign == haCenter) rect.moveLeft(cell.left() - (needed.width() - cell.width()) / 2);
  }
  if (needed.height() > cell.height()) {
    rect.setHeight(needed.height());
    if (style.VertAlign == vaBottom) rect.moveBottom(cell.bottom());
    if (style.VertAlign == vaCenter) rect.moveTop(cell.top() - (needed.height() - cell.height()) / 2);
  }
  // One pixel of border all round, lifted by one pixel, and stored in global coordinates for the
  // hint window.
  rect = rect.adjusted(-1, -1, 1, 1).translated(0, -1);
  pendingHintRect_ = QRect(mapToGlobal(rect.topLeft()), rect.size());
  // A negative delay shows the hint at once.
  hintDelayTimer_.start(std::max(HintDelay, 0));
  // Polling starts along with the delay, so a pending hint can be cancelled too.
  hintPollTimer_.start();
}

void TqzStringGrid::ShowPendingHint() {
  // Guards a timeout that comes after the cell was reset.
  if (hintCell_.Col < 0) return;
  // Created on first use and owned by the grid.
  if (!hint_) hint_ = std::make_unique<TGridHintWindow>();
  const TCellHit cell = hintCell_;
  hint_->ShowAt(pendingHintRect_, GetCellText(cell.Col, cell.Row), [this, cell](QPainter& painter, const QRect& rect) {
    // The cell is copied into the callback; if the grid has shrunk below it, nothing is painted.
    if (cell.Col >= ColCount() || cell.Row >= RowCount()) return;
    PaintHint(painter, rect, cell);
  });
}

void TqzStringGrid::PaintHint(QPainter& painter, const QRect& rect, TCellHit cell) const {
  TDrawTextStyle style = CellStyle(cell.Col, cell.Row, CellState(cell.Col, cell.Row));
  const uint32_t back = IsSetColor(style.BackColor) ? style.BackColor : FromQColor(palette().color(QPalette::Base));
  // The cell's own background, or the base colour, is blended with a fixed colour at weight 20.
  style.BackColor = BlendColors(0xC0FFFF, back, 20);
  painter.fillRect(rect, ToQColor(style.BackColor));
  const QRect inner = rect.adjusted(1, 1, -1, -1);
  // The text is inset by the 1-pixel border and drawn in the tooltip text colour.
  DrawStyledText(painter, inner, GetCellText(cell.Col, cell.Row), style, StyleFont(font(), style),
                 palette().color(QPalette::ToolTipText), layoutDirection());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

void TqzStringGrid::PollHint() {
  // Runs every 30 ms from PointerMoved until HideHint stops it. The hint goes when the cursor
  // leaves the grid, the grid is hidden, or its window or the application stops being active.
  const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
  if (!inside || !isVisible() || !window()->isActiveWindow() ||
      QGuiApplication::applicationState() != Qt::ApplicationActive)
    HideHint();
}

}  // namespace orbelin
