#pragma once
// The fixed part of a string grid: the header above the scrolling columns
// draws the fixed rows of each column, the header beside the scrolling rows
// the fixed columns of each row, and the corner the cells that are fixed both
// ways. A press on a header cell of a grid whose columns (rows) may be moved
// is held back: released quickly it is a click, moved or held for 400 ms it
// starts moving the column (row).
#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace orbelin {

class TqzStringGrid;

// Dragging the edge between the fixed and the scrolling columns (rows).
struct TFixedSizer {
  enum TKind { skNone, skCol, skRow } Kind = skNone;
  int Index = -1;
  int Grab = 0;
  int OldSize = 0;

  bool Press(TqzStringGrid& grid, QPoint position);
  void Move(TqzStringGrid& grid, QPoint position) const;
  void Release(TqzStringGrid& grid, QPoint position);
  // The cursor over a position: split arrows on a sizing zone.
  static void UpdateCursor(TqzStringGrid& grid, QWidget& widget, QPoint position);
};

class TGridFixedHeader : public QHeaderView {
public:
  TGridFixedHeader(Qt::Orientation orientation, TqzStringGrid& grid);

  QSize sizeHint() const override;
  // How long a press waits before it becomes a move.
  static constexpr int kMoveDelay = 400;
  bool PressHeldBack() const { return heldPress_ != nullptr; }

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  QPoint ToGrid(QPoint position) const;
  // The section whose resize handle is at a position, -1 for none.
  int SectionHandleAt(QPoint position) const;
  void HandOverPress();

  TqzStringGrid& grid_;
  std::unique_ptr<QMouseEvent> heldPress_;
  QTimer moveDelay_;
  TFixedSizer sizer_;
  int resizing_ = -1;  // section being resized by its handle
  int resizingFrom_ = 0;
};

class TGridCorner : public QWidget {
public:
  explicit TGridCorner(TqzStringGrid& grid);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  QPoint ToGrid(QPoint position) const;

  TqzStringGrid& grid_;
  TFixedSizer sizer_;
};

}  // namespace orbelin
