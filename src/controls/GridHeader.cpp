/*
 * Handles painting and the mouse for a string grid's fixed rows and columns. TGridFixedHeader is a
 * QHeaderView whose sections are the grid's scrolling columns or rows, each painted as the fixed
 * cells across it, and TGridCorner paints where fixed rows and fixed columns meet. Both map event
 * positions into grid coordinates and forward clicks, double-clicks and hovering to the grid.
 * TFixedSizer follows one drag of the last fixed column or row edge from Press through Move to
 * Release. With movable sections, a press is held for kMoveDelay and only replayed to QHeaderView
 * on movement or timeout, so a plain click remains a HeaderClick.
 */
#include "controls/GridHeader.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "controls/StringGrid.h"

namespace orbelin {

namespace {

// The position in the receiving widget's coordinates, rounded to whole pixels.
QPoint EventPoint(const QMouseEvent* event) { return event->position().toPoint(); }

// Fixed cells drawn side by side (or stacked) along one section, each
// followed by its grid line.
void PaintFixedCells(const TqzStringGrid& grid, QPainter& painter, const QRect& rect, int col, int row,
                     Qt::Orientation along) {
  // Each cell is drawn g pixels short on the side across the section, and the grid lines fill that
  // gap.
  const int g = grid.GridLineWidth();
  const QColor line = grid.GridLineColor();
  if (along == Qt::Vertical) {
    int y = rect.top();
    for (int r = 0; r < grid.FixedRows(); ++r) {
      // Vertical: one cell per fixed row, stacked down the section; row is unused here.
      const QRect cell(rect.left(), y, rect.width() - g, grid.RowHeight(r));
      grid.PaintCell(painter, cell, col, r, grid.CellState(col, r));
      if (g > 0) {
        // With a line width of 0 no lines are drawn and the cells touch.
        painter.fillRect(QRect(cell.right() + 1, y, g, cell.height() + g), line);
        painter.fillRect(QRect(rect.left(), cell.bottom() + 1, rect.width(), g), line);
      }
      // Example: rows 20 high with g 1 start at y 0, 21 and 42.
      y += cell.height() + g;
    }
  } else {
    // Horizontal: one cell per fixed column across the section; col is unused here.
    int x = rect.left();
    for (int c = 0; c < grid.FixedCols(); ++c) {
      const QRect cell(x, rect.top(), grid.ColWidth(c), rect.height() - g);
      grid.PaintCell(painter, cell, c, row, grid.CellState(c, row));
      if (g > 0) {
        painter.fillRect(QRect(cell.right() + 1, rect.top(), g, rect.height()), line);
        painter.fillRect(QRect(x, cell.bottom() + 1, cell.width() + g, g), line);
      }
      x += cell.width() + g;
    }
  }
}

}  // namespace

// The column zone is checked first, so where both zones apply a column drag wins. Grab and OldSize
// record where the drag started.
bool TFixedSizer::Press(TqzStringGrid& grid, QPoint position) {
  if (grid.InFixedColSizingZone(position)) {
    Kind = skCol;
    Index = grid.FixedCols() - 1;
    Grab = position.x();
    OldSize = grid.ColWidth(Index);
  } else if (grid.InFixedRowSizingZone(position)) {
    Kind = skRow;
    Index = grid.FixedRows() - 1;
    Grab = position.y();
    OldSize = grid.RowHeight(Index);
  } else {
    return false;
  }
  // The grid is told that fixed sizing is under way until Release clears it.
  grid.SetFixedSizing(true);
  grid.HideHint();
  return true;
}

void TFixedSizer::Move(TqzStringGrid& grid, QPoint position) const {
  // The size follows the pointer's offset from Grab: OldSize 80, grabbed at x 100 and moved to 130
  // gives 110; the size never drops below 1.
  if (Kind == skCol) grid.SetColWidth(Index, std::max(1, position.x() + OldSize - Grab));
  if (Kind == skRow) grid.SetRowHeight(Index, std::max(1, position.y() + OldSize - Grab));
}

// The final position is applied before Kind is cleared, and the resize is reported only when the
// size actually changed.
void TFixedSizer::Release(TqzStringGrid& grid, QPoint position) {
  Move(grid, position);
  const TKind kind = Kind;
  Kind = skNone;
  grid.SetFixedSizing(false);
  if (kind == skCol) {
    const int size = grid.ColWidth(Index);
    if (size != OldSize) grid.ColResized(Index, OldSize, size);
  } else if (kind == skRow) {
    const int size = grid.RowHeight(Index);
    if (size != OldSize) grid.RowResized(Index, OldSize, size);
  }
}

// Outside both zones the cursor is left as it is; the corner unsets it before calling.
void TFixedSizer::UpdateCursor(TqzStringGrid& grid, QWidget& widget, QPoint position) {
  if (grid.InFixedColSizingZone(position))
    widget.setCursor(Qt::SplitHCursor);
  else if (grid.InFixedRowSizingZone(position))
    widget.setCursor(Qt::SplitVCursor);
}

TGridFixedHeader::TGridFixedHeader(Qt::Orientation orientation, TqzStringGrid& grid)
    : QHeaderView(orientation, &grid), grid_(grid) {
  setSectionsClickable(false);  // clicks are told from drags here, not by the header
  setHighlightSections(false);
  setMinimumSectionSize(1);
  setMouseTracking(true);
  moveDelay_.setSingleShot(true);
  // The timer's timeout replays a held press to the header.
  QObject::connect(&moveDelay_, &QTimer::timeout, this, [this] { HandOverPress(); });
}

// The header's depth follows the grid: the height of the fixed rows, or the width of the fixed
// columns.
QSize TGridFixedHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  if (orientation() == Qt::Horizontal)
    size.setHeight(grid_.FixedRowsHeight());
  else
    size.setWidth(grid_.FixedColsWidth());
  return size;
}

// Section 0 is the first column or row after the fixed ones, hence the offset by FixedCols or
// FixedRows.
void TGridFixedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (orientation() == Qt::Horizontal)
    PaintFixedCells(grid_, *painter, rect, logicalIndex + grid_.FixedCols(), -1, Qt::Vertical);
  else
    PaintFixedCells(grid_, *painter, rect, -1, logicalIndex + grid_.FixedRows(), Qt::Horizontal);
}

// Header events arrive in the coordinates of its viewport.
void TGridFixedHeader::paintEvent(QPaintEvent* event) {
  QHeaderView::paintEvent(event);
  // Beyond the last cell the grid shows its own background, not a header's.
  const int end = length() - offset();
  QPainter painter(viewport());
  const QColor base = grid_.palette().color(QPalette::Base);
  if (orientation() == Qt::Horizontal && end < viewport()->width())
    painter.fillRect(QRect(end, 0, viewport()->width() - end, viewport()->height()), base);
  if (orientation() == Qt::Vertical && end < viewport()->height())
    painter.fillRect(QRect(0, end, viewport()->width(), viewport()->height() - end), base);
}

QPoint TGridFixedHeader::ToGrid(QPoint position) const { return viewport()->mapTo(&grid_, position); }

// Near a section's start (within the grip margin) the handle belongs to the nearest visible
// section before it, and near its end to this section. Only interactively resizable sections
// count; otherwise the result is -1.
int TGridFixedHeader::SectionHandleAt(QPoint position) const {
  const int at = orientation() == Qt::Horizontal ? position.x() : position.y();
  int visual = visualIndexAt(at);
  if (visual < 0) return -1;
  const int logical = logicalIndex(visual);
  const int start = sectionViewportPosition(logical);
  const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
  int handle = -1;
  if (at < start + grip) {
    while (--visual >= 0 && handle < 0)
      if (!isSectionHidden(logicalIndex(visual))) handle = logicalIndex(visual);
  } else if (at > start + sectionSize(logical) - grip) {
    handle = logical;
  }
  return handle >= 0 && sectionResizeMode(handle) == Interactive ? handle : -1;
}

void TGridFixedHeader::mousePressEvent(QMouseEvent* event) {
  // The grid hears about every press, whatever the button.
  grid_.PointerPressed();
  const QPoint at = ToGrid(EventPoint(event));
  if (event->button() != Qt::LeftButton) return QHeaderView::mousePressEvent(event);
  // A drag of the fixed edge takes priority over section handles and cells.
  if (sizer_.Press(grid_, at)) return;
  if (const int handle = SectionHandleAt(EventPoint(event)); handle >= 0) {
    // The section and its starting size are remembered, so the release can report the resize once.
    resizing_ = handle;
    resizingFrom_ = sectionSize(handle);
    return QHeaderView::mousePressEvent(event);
  }
  const TqzStringGrid::TCellHit hit = grid_.CellAt(at);
  // A press outside every cell does nothing more.
  if (hit.Col < 0 || hit.Row < 0) return;
  if (sectionsMovable()) {
    // A copy is kept so that HandOverPress can replay the press later.
    heldPress_ =
        std::make_unique<QMouseEvent>(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                                      event->button(), event->buttons(), event->modifiers());
    moveDelay_.start(kMoveDelay);
    return;
  }
  grid_.HeaderClick(hit.Col, hit.Row);
}

void TGridFixedHeader::HandOverPress() {
  moveDelay_.stop();
  if (!heldPress_) return;
  // The timer is stopped and the held press is moved out before the replay, so the timer and a
  // mouse move cannot both hand it over.
  const std::unique_ptr<QMouseEvent> press = std::move(heldPress_);
  grid_.HideHint();
  QHeaderView::mousePressEvent(press.get());
}

void TGridFixedHeader::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = ToGrid(EventPoint(event));
  // During a fixed-edge drag, moves go only to the sizer.
  if (sizer_.Kind != TFixedSizer::skNone) return sizer_.Move(grid_, at);
  // Any movement while a press is held ends the delay early, so QHeaderView can start moving the
  // section.
  if (heldPress_) HandOverPress();
  QHeaderView::mouseMoveEvent(event);
  // Cursor and hover updates happen only while no button is down.
  if (event->buttons() == Qt::NoButton) {
    TFixedSizer::UpdateCursor(grid_, *this, at);
    grid_.PointerMoved(at);
  }
}

void TGridFixedHeader::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = ToGrid(EventPoint(event));
  if (sizer_.Kind != TFixedSizer::skNone) return sizer_.Release(grid_, at);
  // A release before the delay ended counts as a click on the cell under the pointer, and focus
  // goes to the grid.
  if (heldPress_) {
    heldPress_.reset();
    moveDelay_.stop();
    grid_.setFocus(Qt::MouseFocusReason);
    const TqzStringGrid::TCellHit hit = grid_.CellAt(at);
    if (hit.Col >= 0 && hit.Row >= 0) grid_.HeaderClick(hit.Col, hit.Row);
    return;
  }
  QHeaderView::mouseReleaseEvent(event);
  // A resize by a section's handle is reported once, when it ends.
  const int section = std::exchange(resizing_, -1);
  if (section < 0 || sectionSize(section) == resizingFrom_) return;
  const int g = grid_.GridLineWidth();
  // Sections include the grid line, so g is subtracted to report cell sizes: a section of 81 with
  // g 1 reports 80.
  const int oldSize = resizingFrom_ - g, newSize = sectionSize(section) - g;
  if (orientation() == Qt::Horizontal)
    grid_.ColResized(section + grid_.FixedCols(), oldSize, newSize);
  else
    grid_.RowResized(section + grid_.FixedRows(), oldSize, newSize);
}

void TGridFixedHeader::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double-click on a section handle is left to QHeaderView; anywhere else it goes to the grid
  // as a cell double-click.
  if (SectionHandleAt(EventPoint(event)) >= 0) return QHeaderView::mouseDoubleClickEvent(event);
  grid_.CellDoubleClicked(ToGrid(EventPoint(event)));
}

void TGridFixedHeader::leaveEvent(QEvent* event) {
  QHeaderView::leaveEvent(event);
  // (-1, -1) lies outside every cell, which tells the grid the pointer has left.
  grid_.PointerMoved(QPoint(-1, -1));
}

TGridCorner::TGridCorner(TqzStringGrid& grid) : QWidget(&grid), grid_(grid) { setMouseTracking(true); }

QPoint TGridCorner::ToGrid(QPoint position) const { return mapTo(&grid_, position); }

void TGridCorner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int g = grid_.GridLineWidth();
  int y = 0;
  // One band per fixed row, each band painted across the fixed columns and including its grid
  // line.
  for (int r = 0; r < grid_.FixedRows(); ++r) {
    const int h = grid_.RowHeight(r) + g;
    PaintFixedCells(grid_, painter, QRect(0, y, width(), h), -1, r, Qt::Horizontal);
    y += h;
  }
}

void TGridCorner::mousePressEvent(QMouseEvent* event) {
  grid_.PointerPressed();
  // Apart from PointerPressed, only the left button acts; the corner reports a click on the press
  // itself.
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = ToGrid(EventPoint(event));
  if (sizer_.Press(grid_, at)) return;
  const TqzStringGrid::TCellHit hit = grid_.CellAt(at);
  if (hit.Col >= 0 && hit.Row >= 0) grid_.HeaderClick(hit.Col, hit.Row);
}

void TGridCorner::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = ToGrid(EventPoint(event));
  if (sizer_.Kind != TFixedSizer::skNone) return sizer_.Move(grid_, at);
  // The cursor is reset first, so outside the sizing zones it goes back to the default.
  unsetCursor();
  TFixedSizer::UpdateCursor(grid_, *this, at);
  if (event->buttons() == Qt::NoButton) grid_.PointerMoved(at);
}

void TGridCorner::mouseReleaseEvent(QMouseEvent* event) {
  // A release only ends a fixed-edge drag; the click was already handled on the press.
  if (sizer_.Kind != TFixedSizer::skNone) sizer_.Release(grid_, ToGrid(EventPoint(event)));
}

void TGridCorner::mouseDoubleClickEvent(QMouseEvent* event) { grid_.CellDoubleClicked(ToGrid(EventPoint(event))); }

}  // namespace orbelin
