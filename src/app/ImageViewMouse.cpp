// The image control's mouse protocol.
//
// Drawing a cell: Ctrl + left press starts an outline, dragging draws it
// freehand, releasing continues with a straight segment that follows the
// pointer, a press fixes the segment and draws on, a double click finishes
// the outline. The right button cancels it. Everything else (selecting,
// dragging outlines and vertices, inserting and deleting vertices, moving an
// MTOC marker) is the ROI group's. Input is ignored while the document is busy.
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <algorithm>

#include "app/ImageView.h"
#include "document/Document.h"
#include "roi/RoiGroup.h"

namespace orbelin {

namespace {

TShiftState ShiftState(const QMouseEvent* event, bool doubleClick) {
  return TShiftState{event->modifiers(), event->buttons(), doubleClick};
}

}  // namespace

TImageCanvas::TImageCanvas(TImageView& view, TDocument& document, TRoiGroup& group)
    : view_(view), document_(document), group_(group) {
  setObjectName(QStringLiteral("ImageCanvas"));
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QPoint TImageCanvas::ClampedPosition(const QMouseEvent* event) const {
  const QPoint p = event->position().toPoint();
  return {std::clamp(p.x(), 0, std::max(width() - 1, 0)), std::clamp(p.y(), 0, std::max(height() - 1, 0))};
}

void TImageCanvas::Press(QMouseEvent* event, bool doubleClick) {
  swallowContextMenu_ = false;
  if (document_.IsBusy()) return;
  // Keys go to the window's own handling, not to a control that had the focus.
  setFocus(Qt::MouseFocusReason);
  if (!document_.IsOpen()) return;
  const TPoint p = view_.ViewToImage(event->position().toPoint());
  const Qt::MouseButton button = event->button();
  const TShiftState shift = ShiftState(event, doubleClick);
  view_.Run([&] {
    if (document_.IsDrawing()) {
      if (doubleClick)
        document_.FinishOutline();
      else
        document_.ContinueOutline(p);
      if (button == Qt::RightButton) {
        document_.CancelDrawing();
        swallowContextMenu_ = true;
      }
      return;
    }
    const TPoint q = group_.ImageToView(p.x, p.y);
    if (group_.MouseDown(this, button, shift, q.x, q.y)) return;
    if (button == Qt::LeftButton && (shift.modifiers & Qt::ControlModifier) && document_.MouseMode() == kDrawCellsMode)
      document_.StartOutline(p);
  });
}

void TImageCanvas::mousePressEvent(QMouseEvent* event) { Press(event, false); }

void TImageCanvas::mouseDoubleClickEvent(QMouseEvent* event) { Press(event, true); }

void TImageCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (document_.IsBusy() || !document_.IsOpen()) return;
  const TPoint p = view_.ViewToImage(ClampedPosition(event));
  const TShiftState shift = ShiftState(event, false);
  view_.Run([&] {
    if (view_.OnReadout) view_.OnReadout(QString::fromStdString(document_.PixelReadout(p)));
    if (document_.IsDrawing()) {
      document_.DrawOutlineTo(p);
      return;
    }
    const TPoint q = group_.ImageToView(p.x, p.y);
    group_.MouseMove(this, shift, q.x, q.y);
  });
}

void TImageCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (document_.IsBusy() || !document_.IsOpen()) return;
  const TPoint p = view_.ViewToImage(ClampedPosition(event));
  const Qt::MouseButton button = event->button();
  const TShiftState shift = ShiftState(event, false);
  view_.Run([&] {
    if (document_.IsDrawing()) {
      document_.PauseOutline();
      return;
    }
    const TPoint q = group_.ImageToView(p.x, p.y);
    group_.MouseUp(this, button, shift, q.x, q.y);
  });
}

void TImageCanvas::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (std::exchange(swallowContextMenu_, false) || document_.IsDrawing() || document_.IsBusy()) return;
  if (view_.OnContextMenu) view_.OnContextMenu(event->globalPos());
}

}  // namespace orbelin
